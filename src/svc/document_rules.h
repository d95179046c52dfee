#pragma once
// What the service will run: allow-lists of the places in each core's document where listeners,
// file paths and outbound targets may appear. Anything outside them is refused, never dropped.

#include "json_text.h"

#include <optional>
#include <string>

namespace tessaro::svc {

// The key path of the first thing the service refuses to run, e.g. "reverse" or
// "inbounds[2].listen"; nullopt when the document is acceptable. Expects the adjusted document.
std::optional<std::string> refusedXrayKey(const Json &doc);
std::optional<std::string> refusedSingboxKey(const Json &doc);

} // namespace tessaro::svc
