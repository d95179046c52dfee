#pragma once
// Opening a web page in the user's browser.

#include <QString>

namespace tessaro {

// Opens `text` with the system's default handler when it parses as a URL; does nothing otherwise.
void openLink(const QString &text);

} // namespace tessaro
