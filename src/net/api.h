#pragma once
// The client of the website's JSON backend: sign-in through the browser, the account, its
// purchases, key attachment, settings sync, signed-in website links and sign-out.

#include "api_records.h"

#include "core/expected.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

namespace tessaro {

// A failed backend call: the server's machine word, the HTTP status (0 when none applies) and its
// human message. A success body that does not decode fails with reason "decoding", status 0.
struct ApiError {
    QString reason;
    int status = 0;
    std::optional<QString> detail;

    // The Russian message shown to the user; looks at `reason` alone.
    QString text() const;
    bool operator==(const ApiError &) const = default;
};

template <class T> using ApiResult = Expected<T, ApiError>;

inline constexpr std::chrono::seconds kApiTimeout{15};
// The secret-store key of the bearer token.
inline constexpr const char *kTokenKey = "token";

struct API {
    // The bearer token sent with every request from now on: the signed-in model's own copy, so a
    // keyring that cannot be read never turns a request into a signed-out one. Absent: none sent.
    static void setToken(std::optional<QString> token);

    // One request to the web origin + `path`; the raw body of a successful answer.
    static QCoro::Task<ApiResult<QByteArray>> request(QString path, QString method,
                                                      std::optional<QJsonObject> body = std::nullopt);

    static QCoro::Task<ApiResult<Me>> me();
    static QCoro::Task<ApiResult<QList<Order>>> history();
    static QCoro::Task<ApiResult<LinkStart>> linkStart();
    static QCoro::Task<ApiResult<LinkPoll>> linkPoll(QString secret);
    // Absent on success.
    static QCoro::Task<std::optional<ApiError>> attachKey(QString key);
    // The server's view of the lists after the save.
    static QCoro::Task<ApiResult<RemoteSettings>> saveAppSettings(QStringList sites, QStringList apps);
    // A signed-in link to `next` on the website; the plain address when that cannot be had.
    static QCoro::Task<QString> webURL(QString next);
    // Signs out on the server as far as it answers; the token is forgotten and removed from the
    // secret store in every case.
    static QCoro::Task<> logout();
    // The settings document of "/api/app/settings"; every missing or mistyped part falls back.
    static RemoteSettings remote(const QByteArray &bytes);
};

} // namespace tessaro
