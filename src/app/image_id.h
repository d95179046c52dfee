#pragma once
// Texts carried in image:// addresses. Base64url keeps every character of a link (#, ?, %, /) out of
// the address syntax, so the provider gets back exactly the text that went in.

#include <QString>

namespace tessaro {

inline QString imageId(const QString &text) {
    return QString::fromLatin1(
        text.toUtf8().toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

inline QString fromImageId(const QString &id) {
    return QString::fromUtf8(QByteArray::fromBase64(id.toLatin1(), QByteArray::Base64UrlEncoding));
}

} // namespace tessaro
