#pragma once
// Whether the internet answers (through the tunnel, since sing-box captures all traffic).

#include "settings.h"

namespace tessaro::svc {

// True when the first of `endpoints` to answer an HTTP HEAD with "HTTP/1." does so; no name lookups.
bool probeInternet(const std::vector<ProbeEndpoint> &endpoints);

} // namespace tessaro::svc
