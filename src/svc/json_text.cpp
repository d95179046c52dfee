/*
 * Parses JSON in two steps: a quick scan that rejects bracket nesting beyond the bound, then
 * nlohmann's parser with exceptions turned off, so that bad input yields nullopt instead of
 * throwing. Output is the library's compact dump.
 */
#include "json_text.h"

namespace tessaro::svc {
namespace {

constexpr int maxDepth = 128;

// Bracket depth outside strings; the parser itself checks everything else.
bool nestsTooDeep(std::string_view text) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // A backslash skips the next character, so an escaped quote does not end the string.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth) return true;
        } else if (c == ']' || c == '}') {
            // Stray closers can drive depth below zero. The parser rejects such text afterwards.
            --depth;
        }
    }
    return false;
}

} // namespace

std::optional<Json> parseJson(std::string_view text) {
    if (nestsTooDeep(text)) return std::nullopt;
    Json value = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    // With exceptions off, a parse error comes back as a discarded value.
    if (value.is_discarded()) return std::nullopt;
    return value;
}

std::string compact(const Json &value) {
    // Indent -1 gives the single-line form. Invalid UTF-8 in strings becomes U+FFFD instead of
    // raising an error.
    return value.dump(-1, ' ', /*ensure_ascii=*/false, Json::error_handler_t::replace);
}

} // namespace tessaro::svc
