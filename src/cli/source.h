#pragma once
// Where tessaroctl's server lists come from.

#include "core/server_config.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace tessaro::cli {

// A "links:" text or a URL is a subscription source, fetched as the application fetches it; anything
// else names a file holding a subscription body ("-": standard input). Prints the error itself.
QCoro::Task<std::optional<ServerList>> loadSource(QString source);

} // namespace tessaro::cli
