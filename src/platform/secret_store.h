#pragma once
// Secrets of the signed-in user (the bearer token): kept in the Secret Service keyring, or, where no
// keyring answers, in a file only the user can read.

#include "core/expected.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace tessaro {

// A read that found out nothing: the keyring refused or failed and no file copy exists, or the file is
// there but cannot be read. Unlike an absent value it says nothing about what is stored, so no caller
// may take it for "signed out".
struct SecretError {
    QString code; // "unreadable"
    static SecretError unreadable() { return {QStringLiteral("unreadable")}; }
    bool operator==(const SecretError &) const = default;
};

// The stored value, absent when nothing is stored under the key.
using SecretRead = Expected<std::optional<QString>, SecretError>;

class SecretStore {
public:
    virtual ~SecretStore() = default;
    virtual QCoro::Task<SecretRead> read(QString key) = 0;
    virtual QCoro::Task<> write(QString key, QString value) = 0;
    virtual QCoro::Task<> remove(QString key) = 0;
};

// One file per key, "<key>.secret" in `dir`, mode 0600, replaced atomically.
class FileSecretStore final : public SecretStore {
public:
    explicit FileSecretStore(QString dir);
    QCoro::Task<SecretRead> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

    QString pathOf(const QString &key) const;

private:
    QString dir_;
};

// The keyring under the service name "Tessaro"; the file store takes over whenever the keyring
// does not answer, and is read when the keyring holds nothing (a value saved while it was away). A
// keyring that refuses (locked, prompt dismissed) with no file copy is "unreadable".
class KeyringSecretStore final : public SecretStore {
public:
    explicit KeyringSecretStore(QString fallbackDir);
    QCoro::Task<SecretRead> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

private:
    FileSecretStore file_;
};

// The process-wide store: the keyring with the config folder as the fallback.
SecretStore &secretStore();
// Replaces the process-wide store (tests, demonstration mode).
void setSecretStore(std::unique_ptr<SecretStore> store);

} // namespace tessaro
