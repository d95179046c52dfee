#pragma once
// Byte and text handling for requests and core output: UTF-8 checks, lossy decoding and the
// clean-ups applied to the cores' log lines.

#include <cstddef>
#include <string>
#include <string_view>

namespace tessaro::svc {

// True when `bytes` is well-formed UTF-8 (no overlong forms, surrogates or values above U+10FFFF).
bool isValidUtf8(std::string_view bytes);

// Decodes `bytes` as UTF-8, replacing each maximal invalid sequence with U+FFFD.
std::string decodeLossy(std::string_view bytes);

// Removes trailing white space (Unicode White_Space) from valid UTF-8 text.
std::string trimEnd(std::string_view text);

// Removes terminal colour sequences: from ESC up to and including the next ASCII letter.
std::string stripColours(std::string_view text);

// The first `count` Unicode scalar values of valid UTF-8 text.
std::string firstScalars(std::string_view text, std::size_t count);

} // namespace tessaro::svc
