#pragma once
// The keys the service sets in the cores' documents before writing them.

#include "json_text.h"

#include <optional>
#include <string_view>

namespace tessaro::svc {

// The document in `text` when it is a JSON object.
std::optional<Json> parseDocument(std::string_view text);

// Warning-level log; no API, statistics, metrics or policy sections.
void adjustXray(Json &doc);

// Puts first in the routing a rule that sends connections to the loopback ports of the service and
// of sing-box's control interface to a blackhole outbound (appended to the outbounds).
void guardLoopbackPorts(Json &doc);

// Warn-level log with time stamps, only the control interface on `controller` (keeping the
// document's secret for it) as "experimental", and no local rule sets (their files would not
// exist in the service folder).
void adjustSingbox(Json &doc, std::string_view controller);

} // namespace tessaro::svc
