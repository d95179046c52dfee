// Subscription bodies of any bytes: parsing, and every entry's derived fields, must not crash or hang.

#include "core/subscription.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto servers = tessaro::parseSubscription(text);
    if (servers.hasValue()) {
        for (const tessaro::ServerPtr &server : *servers)
            server->endpoints();
    }
    tessaro::vlessToConfig(text);
    return 0;
}
