/*
 * Checks parseKeyInput, which sorts pasted text into an account key, a subscription URL or share
 * links, or returns nullopt. The table covers trimming and upper-casing of keys, and http(s) URLs
 * whose inner white space rejects them. It also covers deep links, whose percent-decoded rest is
 * classified again without the key test, link schemes found in surrounding text, Xray JSON
 * objects, and text with nothing usable.
 */
#include "core/subscription.h"

#include <QUrl>

#include <gtest/gtest.h>

using namespace tessaro;

namespace {

using Kind = KeyInput::Kind;

// A complete vless link; one case percent-encodes it inside a deep link to check that the rest is
// decoded back to it.
const char *const kLink = "vless://3f1c9a6e-7b2d-4e0a-9c51-2d7f8e4b6a10@de1.example.net:443?security=tls#DE";
// An Xray object is accepted as links, with the text unchanged, only when its outbounds carry
// string protocols. "{}", "[]" and a numeric protocol are rejected.
const char *const kXrayObject =
    R"({"remarks":"x","outbounds":[{"protocol":"vless","settings":{}},{"protocol":"freedom"}]})";

TEST(ParseKeyInput, Classification) {
    const QString link = QString::fromLatin1(kLink);
    const struct {
        QString text;
        std::optional<KeyInput> expected;
    } cases[] = {
        // account keys: upper-cased, trimmed
        {" qd-ab12-cd34-ef56\n", KeyInput{Kind::accountKey, "QD-AB12-CD34-EF56"}},
        {"QD-AB12-CD34-EF5", std::nullopt},
        {"QD-AB12-CD34-EF567", std::nullopt},
        {"key QD-AB12-CD34-EF56", std::nullopt},
        // subscription links keep their case
        {"  https://Example.com/sub/AbC?x=1 \r\n",
         KeyInput{Kind::subscriptionUrl, "https://Example.com/sub/AbC?x=1"}},
        {"HTTP://example.com/s", KeyInput{Kind::subscriptionUrl, "HTTP://example.com/s"}},
        {"https://example.com/a b", std::nullopt},
        {QString::fromUtf8("https://example.com/a\u00a0b"),
         std::nullopt}, // a no-break space is white space too
        {"ftp://example.com/sub", std::nullopt},
        // deep links, any scheme, "add" or "import"
        {"tessaro://add/https%3A%2F%2Fexample.com%2Fsub%2Ftok",
         KeyInput{Kind::subscriptionUrl, "https://example.com/sub/tok"}},
        {"Happ-2://IMPORT/https://example.com/s", KeyInput{Kind::subscriptionUrl, "https://example.com/s"}},
        {"x://add/https%ZZexample.com", std::nullopt}, // undecodable: the raw rest, which is no URL
        {"x://add/" + QString::fromLatin1(QUrl::toPercentEncoding(link)), KeyInput{Kind::links, link}},
        {"x://add/QD-AB12-CD34-EF56", std::nullopt}, // the key test is not repeated on the rest
        {"vless://add/https://example.com", KeyInput{Kind::links, "vless://add/https://example.com"}},
        // links anywhere in the text, any case
        {"first line\n" + link + "\nlast line", KeyInput{Kind::links, "first line\n" + link + "\nlast line"}},
        {"VLESS://ABC@host:1", KeyInput{Kind::links, "VLESS://ABC@host:1"}},
        {"xvless://a@b:1", KeyInput{Kind::links, "xvless://a@b:1"}},
        // the other schemes Tessaro converts, at a word start
        {"trojan://pw@host:1", KeyInput{Kind::links, "trojan://pw@host:1"}},
        {"servers:\nss://YWVzLTEyOC1nY206dGVzdA@h:1",
         KeyInput{Kind::links, "servers:\nss://YWVzLTEyOC1nY206dGVzdA@h:1"}},
        {"Vmess://abc", KeyInput{Kind::links, "Vmess://abc"}},
        {"socks5://h:1080", KeyInput{Kind::links, "socks5://h:1080"}},
        {"class://x", std::nullopt},
        {"hysteria2://pw@host:1", std::nullopt},
        // Xray JSON
        {QString::fromLatin1(kXrayObject), KeyInput{Kind::links, QString::fromLatin1(kXrayObject)}},
        {"[]", std::nullopt},
        {"{}", std::nullopt},
        {R"({"outbounds":[{"protocol":1}]})", std::nullopt},
        {"{not json", std::nullopt},
        // nothing usable
        {"", std::nullopt},
        {" \n\t ", std::nullopt},
        {"hello world", std::nullopt},
    };
    // Presence is compared first; kind and value are compared only when both sides have a value,
    // so a case with the wrong presence fails once rather than three times.
    for (const auto &c : cases) {
        const std::optional<KeyInput> result = parseKeyInput(c.text);
        EXPECT_EQ(result.has_value(), c.expected.has_value()) << c.text.toStdString();
        if (result && c.expected) {
            EXPECT_EQ(result->kind, c.expected->kind) << c.text.toStdString();
            EXPECT_EQ(result->value, c.expected->value) << c.text.toStdString();
        }
    }
}

} // namespace
