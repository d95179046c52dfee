/*
 * Sends JSON requests to the web origin and turns the answers into records or ApiError values.
 * Every call goes through request, which attaches the bearer token held in a function-local
 * static, reports connection failures as reason "network", and accepts a 2xx answer unless its
 * body says ok is false. The typed calls then decode the raw body with each record's fromJson, and
 * a body that will not decode becomes reason "decoding". setToken and logout share that token, and
 * logout clears it after the server call whether or not that call succeeded.
 */
#include "api.h"

#include "http.h"
#include "web_origin.h"

#include "core/json_util.h"
#include "platform/secret_store.h"

#include <QCoro/QCoroNetworkReply>
#include <QJsonArray>
#include <QJsonDocument>

namespace tessaro {

namespace {

const char *const kPlatform = "linux";
const char *const kDeviceName = "Tessaro для Linux";

QJsonObject objectOf(const QByteArray &bytes) {
    return QJsonDocument::fromJson(bytes).object();
}

// A missing or non-string "reason" becomes "error", and "message" becomes the detail only when it
// is a string. E.g. status 429 with {"reason":"rate_limited"} gives {"rate_limited", 429, none}.
ApiError failure(const QJsonObject &body, int status) {
    const QJsonValue reason = body.value(QLatin1String("reason"));
    const QJsonValue message = body.value(QLatin1String("message"));
    return {reason.isString() ? reason.toString() : QString::fromUtf8("error"), status,
            message.isString() ? std::optional(message.toString()) : std::nullopt};
}

// Set and read on the UI thread, where every request starts.
std::optional<QString> &bearerToken() {
    static std::optional<QString> token;
    return token;
}

ApiError decodingError() {
    return {QString::fromUtf8("decoding"), 0, std::nullopt};
}

// The body of a successful call decoded as one record.
template <class T> ApiResult<T> decode(const ApiResult<QByteArray> &bytes) {
    // Transport and server errors pass through unchanged; only a body that is not a JSON object,
    // or that T::fromJson rejects, becomes decodingError.
    if (!bytes) return unexpected(bytes.error());
    const QJsonDocument doc = QJsonDocument::fromJson(*bytes);
    const auto value = doc.isObject() ? T::fromJson(doc.object()) : std::nullopt;
    if (!value) return unexpected(decodingError());
    return *value;
}

// All or nothing: one non-string element rejects the whole array, and a non-array value gives
// none, so each caller chooses its own fallback.
std::optional<QStringList> stringsOf(const QJsonValue &value) {
    if (!value.isArray()) return std::nullopt;
    QStringList list;
    for (const auto &v : value.toArray()) {
        if (!v.isString()) return std::nullopt;
        list << v.toString();
    }
    return list;
}

} // namespace

// Any other reason, including "error" and "decoding", shares the generic retry message.
QString ApiError::text() const {
    if (reason == QLatin1String("network"))
        return QString::fromUtf8("Нет связи с сервером. Проверьте интернет.");
    if (reason == QLatin1String("rate_limited"))
        return QString::fromUtf8("Слишком много попыток. Подождите минуту.");
    if (reason == QLatin1String("not_found")) return QString::fromUtf8("Такой ключ не найден.");
    if (reason == QLatin1String("key_taken"))
        return QString::fromUtf8("Этот ключ уже привязан к другому аккаунту.");
    return QString::fromUtf8("Что-то пошло не так. Попробуйте ещё раз.");
}

void API::setToken(std::optional<QString> token) {
    bearerToken() = std::move(token);
}

QCoro::Task<ApiResult<QByteArray>> API::request(QString path, QString method,
                                                std::optional<QJsonObject> body) {
    const QUrl url = webUrl(path);
    // A path that does not form a valid URL fails before any network traffic, with the generic
    // reason and status 0.
    if (!url.isValid()) co_return unexpected(ApiError{QString::fromUtf8("error"), 0, std::nullopt});

    QNetworkRequest request = makeRequest(url, kApiTimeout);
    request.setRawHeader("Content-Type", "application/json");
    if (const auto &token = bearerToken(); token && !token->isEmpty())
        request.setRawHeader("Authorization", "Bearer " + token->toUtf8());
    const QByteArray payload = body ? jsonBytes(*body) : QByteArray();

    // sendCustomRequest lets one function serve both GET and POST; the payload is empty when no
    // body is given.
    ReplyPtr reply(network().sendCustomRequest(request, method.toLatin1(), payload));
    // Resumes once the reply has finished; ReplyPtr then deletes the reply later through the event
    // loop.
    co_await reply.get();
    if (isTransportError(*reply))
        co_return unexpected(ApiError{QString::fromUtf8("network"), 0, std::nullopt});

    const int status = httpStatus(*reply);
    const QByteArray bytes = reply->readAll();
    // A body that is not a JSON object yields an empty object here, so "ok" is undefined and the
    // status alone decides.
    const QJsonObject object = objectOf(bytes);
    const QJsonValue ok = object.value(QLatin1String("ok"));
    // E.g. status 200 with {"ok":false,"reason":"not_found"} is still a failure carrying status
    // 200, while status 200 with no "ok" key succeeds.
    if (status >= 200 && status <= 299 && !(ok.isBool() && !ok.toBool())) co_return bytes;
    co_return unexpected(failure(object, status));
}

QCoro::Task<ApiResult<Me>> API::me() {
    co_return decode<Me>(co_await request(QString::fromUtf8("/api/auth/me"), QString::fromUtf8("GET")));
}

QCoro::Task<ApiResult<QList<Order>>> API::history() {
    const auto bytes = co_await request(QString::fromUtf8("/api/account/history"), QString::fromUtf8("GET"));
    if (!bytes) co_return unexpected(bytes.error());
    const QJsonDocument doc = QJsonDocument::fromJson(*bytes);
    if (!doc.isObject()) co_return unexpected(decodingError());
    const QJsonValue orders = doc.object().value(QLatin1String("orders"));
    QList<Order> list;
    // A missing or null "orders" means an empty history, not an error. Any other non-array value,
    // or any element that Order::fromJson rejects, fails the whole list.
    if (orders.isUndefined() || orders.isNull()) co_return list;
    if (!orders.isArray()) co_return unexpected(decodingError());
    for (const auto &v : orders.toArray()) {
        const auto order = v.isObject() ? Order::fromJson(v.toObject()) : std::nullopt;
        if (!order) co_return unexpected(decodingError());
        list << *order;
    }
    co_return list;
}

QCoro::Task<ApiResult<LinkStart>> API::linkStart() {
    const QJsonObject body{{"device", QString::fromUtf8(kDeviceName)}};
    co_return decode<LinkStart>(
        co_await request(QString::fromUtf8("/api/app/link/start"), QString::fromUtf8("POST"), body));
}

QCoro::Task<ApiResult<LinkPoll>> API::linkPoll(QString secret) {
    // The secret is percent-encoded so that reserved characters cannot break the query string.
    const QString path = QString::fromUtf8("/api/app/link/poll?secret=") +
                         QString::fromLatin1(QUrl::toPercentEncoding(secret));
    co_return decode<LinkPoll>(co_await request(path, QString::fromUtf8("GET")));
}

QCoro::Task<std::optional<ApiError>> API::attachKey(QString key) {
    const QJsonObject body{{"key", key}};
    const auto bytes =
        co_await request(QString::fromUtf8("/api/auth/attach"), QString::fromUtf8("POST"), body);
    // Only the error matters here; the body of a successful answer is discarded.
    if (!bytes) co_return bytes.error();
    co_return std::nullopt;
}

QCoro::Task<ApiResult<RemoteSettings>> API::saveAppSettings(QStringList sites, QStringList apps) {
    const QJsonObject body{{"platform", QString::fromLatin1(kPlatform)},
                           {"sites", QJsonArray::fromStringList(sites)},
                           {"apps", QJsonArray::fromStringList(apps)}};
    const auto bytes =
        co_await request(QString::fromUtf8("/api/app/settings"), QString::fromUtf8("POST"), body);
    if (!bytes) co_return unexpected(bytes.error());
    // remote reads the reply leniently, so a 2xx answer never fails here because of its shape.
    co_return remote(*bytes);
}

QCoro::Task<QString> API::webURL(QString next) {
    const QJsonObject body{{"next", next}};
    const auto bytes =
        co_await request(QString::fromUtf8("/api/app/web-login"), QString::fromUtf8("POST"), body);
    // Any failure, or an answer without a string "url", falls back to the unsigned address, so the
    // caller always gets something to open.
    if (bytes) {
        const QJsonValue url = objectOf(*bytes).value(QLatin1String("url"));
        if (url.isString()) co_return url.toString();
    }
    co_return webOrigin() + next;
}

QCoro::Task<> API::logout() {
    // The result is ignored: a failed server sign-out still clears the local token and the stored
    // one.
    co_await request(QString::fromUtf8("/api/auth/logout"), QString::fromUtf8("POST"));
    setToken(std::nullopt);
    co_await secretStore().remove(QString::fromLatin1(kTokenKey));
}

RemoteSettings API::remote(const QByteArray &bytes) {
    const QJsonValue settings = objectOf(bytes).value(QLatin1String("settings"));
    const QJsonObject inner = settings.isObject() ? settings.toObject() : QJsonObject();
    const QJsonValue apps = inner.value(QLatin1String("apps"));
    const QJsonValue updatedAt = inner.value(QLatin1String("updatedAt"));
    return {stringsOf(inner.value(QLatin1String("sites"))).value_or(QStringList()),
            apps.isObject() ? stringsOf(apps.toObject().value(QLatin1String(kPlatform))) : std::nullopt,
            updatedAt.isDouble() ? updatedAt.toDouble() : 0};
}

} // namespace tessaro
