// normalizeSite on arbitrary text: whatever it accepts must be a clean ASCII host or IPv4 address
// that normalises to itself (apart from one more "www." coming off).

#include "core/settings.h"

#include <QRegularExpression>

#include <cstdint>
#include <cstdlib>

using namespace tessaro;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<QString> site = normalizeSite(text);
    if (!site) return 0;

    static const QRegularExpression clean(QRegularExpression::anchoredPattern("[a-z0-9.-]+"));
    if (!clean.match(*site).hasMatch()) abort();
    if (!site->startsWith(QLatin1String("www.")) && normalizeSite(*site) != site) abort();
    return 0;
}
