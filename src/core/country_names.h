#pragma once
// Country and city names (Russian and English, lower case) that identify a server's country.

#include <QString>

#include <utility>
#include <vector>

namespace tessaro {

// (name, two-letter code) pairs; the names are unique.
const std::vector<std::pair<QString, QString>> &countryNames();

} // namespace tessaro
