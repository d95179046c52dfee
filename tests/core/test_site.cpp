#include "core/settings.h"

#include <gtest/gtest.h>

namespace tessaro {
namespace {

struct SiteCase {
    const char *input;
    const char *expected; // nullptr: rejected
};

class NormalizeSite : public ::testing::TestWithParam<SiteCase> {};

TEST_P(NormalizeSite, GivesCanonicalHostOrNothing) {
    const SiteCase &c = GetParam();
    const std::optional<QString> result = normalizeSite(QString::fromUtf8(c.input));
    EXPECT_EQ(result ? result->toStdString() : "(absent)", c.expected ? c.expected : "(absent)") << c.input;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NormalizeSite,
    ::testing::Values(
        // scheme, www, port, path, query, fragment, case and surrounding blanks all go
        SiteCase{"  HTTPS://WWW.Example.COM:8443/path/x?q=1#top \n", "example.com"},
        SiteCase{"example.com?x", "example.com"}, SiteCase{"example.com#frag", "example.com"},
        SiteCase{"ftp://files.example.org", "files.example.org"},
        SiteCase{"*.mail.example.com", "mail.example.com"}, SiteCase{"example.com.", "example.com"},
        SiteCase{"www.www.example.com", "www.example.com"},
        SiteCase{"sub.www.example.com", "sub.www.example.com"}, SiteCase{"my-site.co", "my-site.co"},
        // rejected names
        SiteCase{"", nullptr}, SiteCase{"   \t\n", nullptr}, SiteCase{"localhost", nullptr},
        SiteCase{"example.c", nullptr}, SiteCase{"exa mple.com", nullptr}, SiteCase{"a_b.com", nullptr},
        SiteCase{"https://", nullptr}, SiteCase{"///", nullptr}, SiteCase{"user@example.com", nullptr},
        SiteCase{"example.com:", nullptr},
        // a newline inside the text must not slip through as part of a host
        SiteCase{"example.com\n/path", nullptr},
        // IPv4: value checked per group, leading zeros kept, three groups is a bad host name
        SiteCase{"10.0.0.1", "10.0.0.1"}, SiteCase{"http://192.168.1.20:8080/admin", "192.168.1.20"},
        SiteCase{"010.001.000.255", "010.001.000.255"}, SiteCase{"1.2.3.256", nullptr},
        SiteCase{"1.2.3", nullptr}, SiteCase{"99999999999999999999.1.1.1", nullptr},
        // internationalised names become their punycode form
        SiteCase{"пример.рф", "xn--e1afmkfd.xn--p1ai"},
        SiteCase{"https://www.Пример.РФ/путь", "xn--e1afmkfd.xn--p1ai"},
        SiteCase{"яндекс.рф.", "xn--d1acpjx3f.xn--p1ai"}, SiteCase{"münchen.de", "xn--mnchen-3ya.de"}));

} // namespace
} // namespace tessaro
