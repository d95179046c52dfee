#pragma once
// What every networking test program shares: one QCoreApplication, the user's folders moved into a
// temporary folder, the website pointed at a refused loopback port unless a test says otherwise, and
// the secret store kept in files there.

#include "core/settings.h"
#include "platform/secret_store.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace tessaro::testing {

class NetTestEnv : public ::testing::Environment {
public:
    void SetUp() override {
        dir_ = std::make_unique<QTemporaryDir>();
        for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR"})
        {
            const QString path = dir_->path() + '/' + QLatin1String(name);
            QDir().mkpath(path);
            qputenv(name, path.toUtf8());
        }
        qputenv("TESSARO_WEB_ORIGIN", "http://127.0.0.1:1");
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");  // no keyring: the file fallback is used
        static int argc = 1;
        static char name[] = "tessaro-net-test";
        static char *argv[] = {name, nullptr};
        app_ = std::make_unique<QCoreApplication>(argc, argv);
        QCoreApplication::setOrganizationName(QStringLiteral("Tessaro"));
        QCoreApplication::setApplicationName(QStringLiteral("Tessaro"));
        setSecretStore(std::make_unique<FileSecretStore>(dir_->path() + QStringLiteral("/secrets")));
    }
    void TearDown() override {
        setSecretStore(nullptr);
        app_.reset();
        dir_.reset();
    }

private:
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<QCoreApplication> app_;
};

inline ::testing::Environment *const netTestEnv = ::testing::AddGlobalTestEnvironment(new NetTestEnv);

// Points the website at `origin` for one test.
inline void setWebOrigin(const std::string &origin) { qputenv("TESSARO_WEB_ORIGIN", QByteArray::fromStdString(origin)); }

// Runs a task to its end on a local event loop.
template <class T>
T run(QCoro::Task<T> task) {
    std::optional<T> result;
    QCoro::waitFor([&]() -> QCoro::Task<> { result.emplace(co_await std::move(task)); }());
    return std::move(*result);
}
inline void run(QCoro::Task<> task) { QCoro::waitFor(std::move(task)); }

class MemoryStore : public SettingsStore {
public:
    std::optional<QByteArray> data(const QString &key) const override {
        return values.contains(key) ? std::optional(values.value(key)) : std::nullopt;
    }
    void setData(const QString &key, const QByteArray &value) override { values[key] = value; }
    QString string(const QString &key) const override { return QString::fromUtf8(values.value(key)); }
    void setString(const QString &key, const QString &value) override { values[key] = value.toUtf8(); }
    void remove(const QString &key) override { values.remove(key); }

    QMap<QString, QByteArray> values;
};

} // namespace tessaro::testing
