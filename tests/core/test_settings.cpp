/*
 * Checks Settings persistence through a SettingsStore. save writes one JSON value under the key
 * "settings", and load reads it back. A missing or malformed value loads as the default Settings,
 * and the stored bytes are left as they were.
 */
#include "core/settings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>

#include <gtest/gtest.h>

namespace tessaro {
namespace {

// In-memory SettingsStore backed by a QMap, so the tests can put raw bytes in and read the saved
// bytes out.
class MemoryStore : public SettingsStore {
public:
    // Returns nullopt only for an absent key, so an empty stored value is still distinct from no
    // value.
    std::optional<QByteArray> data(const QString &key) const override {
        if (!values.contains(key)) return std::nullopt;
        return values.value(key);
    }
    void setData(const QString &key, const QByteArray &value) override { values.insert(key, value); }
    QString string(const QString &key) const override { return QString::fromUtf8(values.value(key)); }
    void setString(const QString &key, const QString &value) override { values.insert(key, value.toUtf8()); }
    void remove(const QString &key) override { values.remove(key); }

    QMap<QString, QByteArray> values;
};

TEST(Settings, SaveThenLoadGivesTheSameRecord) {
    // Fields are given in order: excluded apps, direct sites, and an optional server name. The
    // cases include an empty-string server, which must stay distinct from nullopt, along with
    // emoji and a punycode domain.
    const Settings records[] = {
        {},
        {{"telegram-desktop", "steam"}, {"example.com", "10.0.0.1"}, QStringLiteral("Германия 🇩🇪")},
        {{"qbittorrent"}, {}, std::nullopt},
        {{}, {"xn--e1afmkfd.xn--p1ai"}, QString()},
    };
    for (const Settings &record : records) {
        MemoryStore store;
        record.save(store);
        EXPECT_EQ(Settings::load(store), record);
    }
}

// With no server the "server" key is left out entirely. A second save to the same store replaces
// the value under "settings".
TEST(Settings, PersistentFormHasServerOnlyWhenPresent) {
    MemoryStore store;
    Settings{{"steam"}, {"example.com"}, std::nullopt}.save(store);
    const QJsonObject saved = QJsonDocument::fromJson(store.values.value("settings")).object();
    EXPECT_EQ(saved, (QJsonObject{{"excludedApps", QJsonArray{"steam"}},
                                  {"directSites", QJsonArray{"example.com"}}}));

    Settings{{}, {}, QStringLiteral("Сервер 1")}.save(store);
    EXPECT_EQ(QJsonDocument::fromJson(store.values.value("settings")).object().value("server"), "Сервер 1");
}

// An explicit JSON null for "server" loads the same as a missing key.
TEST(Settings, NullServerReadsAsAbsent) {
    EXPECT_EQ(Settings::fromJson(R"({"excludedApps":["a"],"directSites":[],"server":null})"),
              (Settings{{"a"}, {}, std::nullopt}));
}

// Both lists must be present and hold only strings, "server" must be a string when present, and
// the top level must be an object. Any breach, unparsable text or an empty value gives default
// Settings. An empty store gives the default as well.
TEST(Settings, UnreadableStoredValueLoadsAsDefault) {
    const char *stored[] = {
        R"({"excludedApps":["steam"]})",                    // "directSites" missing
        R"({"directSites":["example.com"]})",               // "excludedApps" missing
        R"({"excludedApps":"steam","directSites":[]})",     // a list of the wrong type
        R"({"excludedApps":["steam",1],"directSites":[]})", // an element of the wrong type
        R"({"excludedApps":[],"directSites":[],"server":7})",
        R"(["steam"])",
        "{not json",
        "",
    };
    for (const char *bytes : stored) {
        MemoryStore store;
        store.values.insert("settings", bytes);
        EXPECT_EQ(Settings::load(store), Settings{}) << bytes;
        EXPECT_EQ(store.values.value("settings"), QByteArray(bytes)) << "the bad value stays until a save";
    }
    EXPECT_EQ(Settings::load(MemoryStore{}), Settings{});
}

} // namespace
} // namespace tessaro
