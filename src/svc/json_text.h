#pragma once
// JSON in and out: parsing with a nesting bound, and the compact sorted form of every JSON the
// service writes.

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace tessaro::svc {

using Json = nlohmann::json; // objects keep their keys in ascending byte order

// Parses `text` (surrounding white space allowed); nullopt when it is not JSON or nests deeper
// than 128 levels (deeper documents would exhaust a connection thread's stack).
std::optional<Json> parseJson(std::string_view text);

// Compact JSON, keys in ascending byte order.
std::string compact(const Json &value);

} // namespace tessaro::svc
