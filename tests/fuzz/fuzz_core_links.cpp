// Share links of every scheme and the headers a subscription server sends: any bytes must give a
// document or a reason, never a crash or a hang.

#include "core/link_converters.h"
#include "core/server_config.h"
#include "core/sub_info.h"

#include <cstddef>
#include <cstdint>

namespace {

void convert(tessaro::LinkDocument (*converter)(const QString &), const QString &link) {
    const auto document = converter(link);
    if (document.hasValue()) {
        const tessaro::ServerConfig server(*document, 0);
        server.endpoints();
    } else {
        tessaro::linkFaultCode(document.error());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString text = QString::fromUtf8(bytes);
    convert(tessaro::vmessToConfig, QStringLiteral("vmess://") + text);
    convert(tessaro::trojanToConfig, QStringLiteral("trojan://") + text);
    convert(tessaro::shadowsocksToConfig, QStringLiteral("ss://") + text);
    convert(tessaro::socksToConfig, QStringLiteral("socks://") + text);

    // The same bytes as the three headers, split at the first two line breaks.
    const QList<QByteArray> headers = bytes.split('\n');
    const tessaro::SubInfo info =
        tessaro::subInfoFromHeaders(headers.value(0), headers.value(1), headers.value(2));
    tessaro::quotaLine(info, 1'772'668'800'000);
    tessaro::SubInfo::fromJson(info.toJson());
    return 0;
}
