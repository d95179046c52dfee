#pragma once
// Strict percent-decoding: the text is absent when a "%" is not followed by two hex digits or the
// decoded bytes are not valid UTF-8.

#include <QString>

#include <optional>

namespace tessaro {

std::optional<QString> percentDecoded(const QString &text);

} // namespace tessaro
