/*
 * Implements the UTF-8 helpers on one decoder, decodeAt. It reads a code point at a byte offset
 * and, for a bad sequence, how many bytes it spans under the maximal-subpart rule. Validation,
 * lossy decoding, trimming and counting all step through text by that length, so they agree on
 * where each sequence ends, valid or not.
 */
#include "text.h"

namespace tessaro::svc {
namespace {

struct Decoded {
    char32_t value;
    std::size_t length; // bytes consumed; for an invalid sequence, its maximal valid prefix (at least 1)
    bool valid;
};

// Decodes one code point at `i`, following the Unicode "maximal subpart" rule for errors.
Decoded decodeAt(std::string_view s, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b0 = byte(i);
    if (b0 < 0x80) return {b0, 1, true};
    std::size_t need;
    char32_t value;
    // E0, ED, F0 and F4 narrow the second byte. E0 from A0 and F0 from 90 reject overlong forms,
    // ED up to 9F rejects surrogates, and F4 up to 8F keeps values at most U+10FFFF.
    unsigned char lo = 0x80, hi = 0xBF; // allowed range of the second byte
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 1;
        value = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 2;
        value = b0 & 0x0F;
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 3;
        value = b0 & 0x07;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    } else {
        // C0, C1, F5 to FF and stray continuation bytes 80 to BF are each invalid on their own,
        // one byte long.
        return {0, 1, false};
    }
    for (std::size_t k = 1; k <= need; ++k) {
        // A missing or out-of-range byte at position k ends the sequence with length k. Bytes E0
        // 80 give length 1, since 80 is below E0's A0, and the 80 is then read on its own; F0 9F
        // 98 at the end gives length 3.
        const unsigned char bk = i + k < s.size() ? byte(i + k) : 0;
        const bool inRange =
            i + k < s.size() && (k == 1 ? (bk >= lo && bk <= hi) : (bk >= 0x80 && bk <= 0xBF));
        if (!inRange) return {0, k, false};
        value = (value << 6) | (bk & 0x3F);
    }
    return {value, need + 1, true};
}

bool isWhiteSpace(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

bool isAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

} // namespace

bool isValidUtf8(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        const Decoded d = decodeAt(bytes, i);
        if (!d.valid) return false;
        i += d.length;
    }
    return true;
}

std::string decodeLossy(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        const Decoded d = decodeAt(bytes, i);
        if (d.valid)
            out.append(bytes.substr(i, d.length));
        else
            out += "\xEF\xBF\xBD";
        i += d.length;
    }
    return out;
}

std::string trimEnd(std::string_view text) {
    std::size_t end = 0;
    for (std::size_t i = 0; i < text.size();) {
        const Decoded d = decodeAt(text, i);
        i += d.length;
        // end moves past every sequence that is invalid or not white space, so "ab" followed by a
        // space and U+00A0 keeps "ab".
        if (!d.valid || !isWhiteSpace(d.value)) end = i;
    }
    return std::string(text.substr(0, end));
}

std::string stripColours(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\x1b') {
            out += text[i];
            continue;
        }
        // Skips to the letter that ends the sequence, and the loop's ++i then steps over it, so
        // ESC "[31mred" gives "red". With no letter left, the rest is dropped.
        while (i < text.size() && !isAsciiLetter(text[i]))
            ++i;
    }
    return out;
}

std::string firstScalars(std::string_view text, std::size_t count) {
    std::size_t i = 0;
    for (std::size_t n = 0; n < count && i < text.size(); ++n)
        i += decodeAt(text, i).length;
    return std::string(text.substr(0, i));
}

} // namespace tessaro::svc
