#pragma once
// Links of the "tessaro" scheme: tessaro://connect and tessaro://disconnect switch the VPN. Only the
// host counts (path, query and fragment are not read); any other host or scheme is ignored.

#include <QString>
#include <QStringList>

#include <optional>

namespace tessaro {

// true for connect, false for disconnect, absent for anything else.
std::optional<bool> urlRequest(const QString &argument);
// Whether any of `arguments` is a link of the scheme (acted on or not).
bool hasSchemeLink(const QStringList &arguments);

} // namespace tessaro
