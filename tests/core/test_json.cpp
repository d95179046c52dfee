/*
 * Checks the JSON helpers. jsonString and jsonBytes give compact one-line JSON with non-ASCII text
 * and slashes left literal, and the bytes parse back to an equal object. deepCopy gives an object
 * whose nested arrays and objects can be changed without touching the original.
 */
#include "core/json_util.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace tessaro;

namespace {

TEST(JsonString, CompactUtf8WithSlashesUnescaped) {
    const QJsonObject rule{{"process_path_regex", QJsonArray{"(?i)/steamapps/common/"}},
                           {"name", "Франкфурт"}};
    const QString text = jsonString(rule);
    EXPECT_TRUE(text.contains(QStringLiteral("\"(?i)/steamapps/common/\""))) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8("Франкфурт")));
    EXPECT_FALSE(text.contains(QLatin1Char('\n')));
    EXPECT_EQ(QJsonDocument::fromJson(jsonBytes(rule)).object(), rule);
    EXPECT_EQ(jsonString(QJsonArray{1, "a/b"}), QStringLiteral("[1,\"a/b\"]"));
    EXPECT_EQ(jsonString(QJsonObject{}), QStringLiteral("{}"));
}

// Qt JSON containers are edited by copying each level out with toArray/toObject and assigning it
// back. The test does this three levels deep on the copy, then checks that the original still has
// one outbound with ports [1, 2].
TEST(DeepCopy, NestedContainersAreIndependent) {
    const QJsonObject original{
        {"outbounds", QJsonArray{QJsonObject{{"tag", "proxy"}, {"ports", QJsonArray{1, 2}}}}}};
    QJsonObject copy = deepCopy(original);
    ASSERT_EQ(copy, original);

    QJsonArray outbounds = copy["outbounds"].toArray();
    QJsonObject first = outbounds[0].toObject();
    QJsonArray ports = first["ports"].toArray();
    ports.append(3);
    first["ports"] = ports;
    outbounds[0] = first;
    outbounds.append(QJsonObject{{"tag", "direct"}});
    copy["outbounds"] = outbounds;

    EXPECT_EQ(original["outbounds"].toArray().size(), 1);
    EXPECT_EQ(original["outbounds"][0][u"ports"].toArray(), (QJsonArray{1, 2}));
    EXPECT_EQ(copy["outbounds"][0][u"ports"].toArray(), (QJsonArray{1, 2, 3}));
}

} // namespace
