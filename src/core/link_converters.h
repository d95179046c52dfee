#pragma once
// Share links other than vless:// to Xray client documents of the same shape as vlessToConfig's:
// the proxy outbound tagged "proxy", then direct and block.

#include "expected.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace tessaro {

// Why a link was not turned into a server.
enum class LinkFault {
    badLink,
    badBase64,
    badPort,
    noHost,
    emptyId,
    emptyPassword,
    unknownMethod,
    pluginUnsupported
};

// "bad_link", "bad_base64", …: what the log says.
QString linkFaultCode(LinkFault fault);

using LinkDocument = Expected<QJsonObject, LinkFault>;

// vmess://BASE64-JSON (the "v": "2" form) and vmess://uuid@host:port?…
LinkDocument vmessToConfig(const QString &link);
// trojan://password@host:port?…
LinkDocument trojanToConfig(const QString &link);
// ss:// in SIP002 (base64url or percent-encoded "method:password") and the whole-base64 legacy form.
LinkDocument shadowsocksToConfig(const QString &link);
// socks://BASE64(user:pass)@host:port, socks5://user:pass@host:port, either without a login.
LinkDocument socksToConfig(const QString &link);

// Base64 in either alphabet, padding optional; absent when anything else is in it.
std::optional<QByteArray> strictBase64(QStringView text);

} // namespace tessaro
