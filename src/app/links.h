#pragma once
// The two outside pages the menus open: the support chat and the service's website.

#include <QString>

namespace tessaro::links {

// The support chat (a Telegram chat); $TESSARO_SUPPORT_URL overrides it.
QString support();
// The website's host name, as the menus name it ("Сайт tessaro.pro").
QString siteHost();
// The website's address.
QString site();

} // namespace tessaro::links
