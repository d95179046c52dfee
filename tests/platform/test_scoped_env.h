/*
 * Changes environment variables for one scope and restores them when the object is destroyed.
 * `set` and `unset` first record the variable's earlier value, or that it was unset, then change
 * it. The destructor puts back every recorded variable. Copying is deleted so the restore happens
 * once.
 */
#pragma once
// Environment variables set for one test and put back afterwards.

#include <QByteArray>
#include <QString>

#include <map>
#include <optional>

namespace tessaro::test {

class ScopedEnv {
public:
    ScopedEnv() = default;
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;
    ~ScopedEnv() {
        // A recorded `nullopt` means the variable did not exist and is unset again, which is
        // different from restoring an empty value.
        for (const auto &[name, value] : saved_)
            value ? qputenv(name.constData(), *value) : qunsetenv(name.constData());
    }
    void set(const char *name, const QString &value) {
        remember(name);
        qputenv(name, value.toUtf8());
    }
    void unset(const char *name) {
        remember(name);
        qunsetenv(name);
    }

private:
    void remember(const char *name) {
        // Only the first change records, so after several changes the destructor restores the
        // value from before the first one.
        if (!saved_.contains(name))
            saved_[name] = qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt;
    }
    std::map<QByteArray, std::optional<QByteArray>> saved_;
};

} // namespace tessaro::test
