// buildXray on arbitrary JSON text and sites (and buildSingbox on the same lines as programs and
// sites). Input: the JSON text, then a NUL byte, then one site per line.

#include "core/core_config.h"
#include "core/json_util.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <cstdint>
#include <cstdlib>

using namespace tessaro;

namespace {

// Aborting makes the fuzzer report the input as a crash.
void check(bool condition) {
    if (!condition) abort();
}

// Properties every built document must have, whatever the input: exactly two inbounds on ports
// 10808 and 10809 in that order, none of the dropped sections, and, when sites are given, a first
// rule that goes direct and an outbound tagged "direct". It must also serialise to non-empty text.
void checkXray(const QJsonObject &server, const QStringList &sites) {
    const QJsonObject built = buildXray(server, sites);
    const QJsonArray inbounds = built.value("inbounds").toArray();
    check(inbounds.size() == 2);
    check(inbounds.at(0).toObject().value("port") == 10808 &&
          inbounds.at(1).toObject().value("port") == 10809);
    for (const char *removed : {"remarks", "api", "stats", "policy"})
        check(!built.contains(removed));
    if (!sites.isEmpty()) {
        const QJsonArray rules = built.value("routing").toObject().value("rules").toArray();
        check(!rules.isEmpty() && rules.at(0).toObject().value("outboundTag") == "direct");
        bool hasDirect = false;
        for (const QJsonValue &outbound : built.value("outbounds").toArray())
            hasDirect |= outbound.toObject().value("tag") == "direct";
        check(hasDirect);
    }
    check(!jsonString(built).isEmpty());
}

// Every program pattern must stay a valid expression whatever the program's name.
void checkSingbox(const QStringList &lines) {
    // The same lines are passed as both Settings lists and as the sites.
    const QJsonObject built = buildSingbox(Settings{lines, lines, std::nullopt}, lines);
    for (const QJsonValue &rule : built.value("route").toObject().value("rules").toArray()) {
        for (const QJsonValue &pattern : rule.toObject().value("process_path_regex").toArray()) {
            const QString text = pattern.toString();
            check(text.startsWith(QLatin1String("(?i)/")));
            // mid(4) drops the "(?i)" flag, and what remains, starting at "/", must compile.
            check(QRegularExpression(text.mid(4)).isValid());
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    // The first NUL separates the JSON from the sites; without one, the whole input is JSON and
    // there are no sites.
    const qsizetype split = input.indexOf('\0');
    const QJsonDocument document = QJsonDocument::fromJson(split < 0 ? input : input.left(split));
    // Inputs whose JSON is not an object are skipped, since buildXray takes an object.
    if (!document.isObject()) return 0;
    // Bytes after the NUL are split into one site per line, and empty lines are dropped.
    const QStringList sites =
        split < 0 ? QStringList() : QString::fromUtf8(input.mid(split + 1)).split(u'\n', Qt::SkipEmptyParts);

    checkXray(document.object(), sites);
    checkSingbox(sites);
    return 0;
}
