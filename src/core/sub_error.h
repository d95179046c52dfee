#pragma once
// The subscription error: what went wrong turning a source into server entries.

#include <QString>

namespace tessaro {

// A subscription body above this is refused; real ones are a few hundred kilobytes at most.
inline constexpr qsizetype kMaxBodyBytes = 16 * 1024 * 1024;

extern const char *const kTooLargeMessage;

struct SubError {
    enum class Kind { http, network, blocked, empty, tooLarge };

    Kind kind = Kind::empty;
    int status = 0;      // http: the HTTP status, 0 when the response was not HTTP
    QString description; // network: the system's description of the transport failure;
                         // empty: why the lines that were there are not servers ("" when none were)

    static SubError http(int status) { return {Kind::http, status, {}}; }
    static SubError network(QString description) { return {Kind::network, 0, std::move(description)}; }
    static SubError blocked() { return {Kind::blocked, 0, {}}; }
    static SubError empty(QString why = {}) { return {Kind::empty, 0, std::move(why)}; }
    // The body is above kMaxBodyBytes; it is refused before it is parsed.
    static SubError tooLarge() { return {Kind::tooLarge, 0, {}}; }

    // "http", "network", "blocked", "empty", "too_large"
    QString code() const;
    // The message the user sees for this error.
    QString userMessage() const;
    // The longer network message shown while adding a subscription (description included);
    // the same as userMessage() for the other kinds.
    QString addMessage() const;

    bool operator==(const SubError &) const = default;
};

} // namespace tessaro
