/*
 * Derives a stable device identifier from the machine identifier and sets it, together with fixed
 * client headers, on requests sent to subscription servers.
 */
#include "device_id.h"

#include "platform/machine_id.h"

#include <QCryptographicHash>

namespace tessaro {

namespace {

// Never changes between releases: servers know devices by the digest it yields.
constexpr const char *kHwidPrefix = "tessaroid:";

const QByteArray kUserAgent = "Happ/3.8.0 Tessaro-Desktop/" TESSARO_APP_VERSION " (Linux)";

} // namespace

QString hwid(SettingsStore &store) {
    const QByteArray digest = QCryptographicHash::hash(QByteArray(kHwidPrefix) + machineID(store).toUtf8(),
                                                       QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.first(16).toHex());
}

void setDeviceHeaders(QNetworkRequest &request, SettingsStore &store) {
    request.setRawHeader("User-Agent", kUserAgent);
    // hwid is recomputed on every call, so each request hashes the machine identifier again.
    request.setRawHeader("x-hwid", hwid(store).toLatin1());
    request.setRawHeader("x-device-os", "Linux");
    request.setRawHeader("x-device-model", "PC");
}

} // namespace tessaro
