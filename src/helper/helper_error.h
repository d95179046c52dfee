#pragma once
// The error of every service-related operation: a lower-snake-case code, or the service's own
// error text, and an optional detail.

#include "core/expected.h"

#include <QString>

#include <optional>
#include <variant>

namespace tessaro {

struct HelperError {
    QString code;
    std::optional<QString> detail;

    bool operator==(const HelperError &) const = default;
};

// Outcome of a service operation that yields nothing but can fail.
using HelperResult = Expected<std::monostate, HelperError>;

inline HelperResult helperOk() {
    return std::monostate{};
}
inline Unexpected<HelperError> helperFail(QString code) {
    return unexpected(HelperError{std::move(code), {}});
}

} // namespace tessaro
