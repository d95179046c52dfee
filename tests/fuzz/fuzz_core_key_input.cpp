// Pasted text of any bytes: classification and the name helpers must not crash or hang.

#include "core/subscription.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    tessaro::parseKeyInput(text);
    tessaro::cleanName(text);
    tessaro::countryCode(text);
    return 0;
}
