#pragma once
// The keys the service sets in the cores' documents before writing them.

#include "json_text.h"

#include <optional>
#include <string>
#include <string_view>

namespace tessaro::svc {

// The document in `text` when it is a JSON object.
std::optional<Json> parseDocument(std::string_view text);

// Warning-level log; no API, statistics, metrics or policy sections.
void adjustXray(Json &doc);

// Puts first in the routing a rule that sends connections to the loopback ports of the service and
// of sing-box's control interface to a blackhole outbound (appended to the outbounds).
void guardLoopbackPorts(Json &doc);

// Warn-level log with time stamps, only the control interface on `controller` (without any secret
// the document brought) as "experimental", and no local rule sets (their files would not exist in
// the service folder).
void adjustSingbox(Json &doc, std::string_view controller);

// Whether sing-box would look up the program behind connections: "find_process", or a rule (or
// DNS rule) on a process name or path. Keys fold case, as sing-box reads them.
bool matchesByProgram(const Json &doc);

// The control interface's secret for one launch, in an adjusted document.
void setControlSecret(Json &doc, const std::string &secret);

} // namespace tessaro::svc
