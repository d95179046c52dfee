#include "link_converters.h"

namespace tessaro {

QString linkFaultCode(LinkFault fault) {
    switch (fault) {
    case LinkFault::badLink:
        return QStringLiteral("bad_link");
    case LinkFault::badBase64:
        return QStringLiteral("bad_base64");
    case LinkFault::badPort:
        return QStringLiteral("bad_port");
    case LinkFault::noHost:
        return QStringLiteral("no_host");
    case LinkFault::emptyId:
        return QStringLiteral("empty_id");
    case LinkFault::emptyPassword:
        return QStringLiteral("empty_password");
    case LinkFault::unknownMethod:
        return QStringLiteral("unknown_method");
    case LinkFault::pluginUnsupported:
        break;
    }
    return QStringLiteral("plugin_unsupported");
}

std::optional<QByteArray> strictBase64(QStringView text) {
    QByteArray bytes = text.toLatin1();
    bytes.replace('-', '+').replace('_', '/');
    while (bytes.endsWith('='))
        bytes.chop(1);
    while (bytes.size() % 4 != 0)
        bytes += '=';
    auto decoded = QByteArray::fromBase64Encoding(bytes, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return std::nullopt;
    return *decoded;
}

} // namespace tessaro
