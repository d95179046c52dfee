#pragma once
// What every model test program shares: the application test environment, and small helpers to build
// a model and drive its tasks.

#include "fixtures/app_test_env.h"
#include "fixtures/fake_backend.h"
#include "helper/qt_print.h"
#include "model/app_model.h"
#include "net/api.h"
#include "platform/secret_store.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace tessaro::testing {

inline AppTestEnv *const modelTestEnv =
    static_cast<AppTestEnv *>(::testing::AddGlobalTestEnvironment(new AppTestEnv("tessaro-model-test")));

// Processes events until `pred` holds; false after `ms` without it.
template <class Pred> bool waitFor(Pred pred, int ms = 10000) {
    return QTest::qWaitFor(pred, ms);
}

// A model over `store`; the fixture ends its tasks before it goes.
struct ModelRun {
    explicit ModelRun(MemoryStore &store, std::optional<QString> token = std::nullopt, double speed = 1.0,
                      QStringList arguments = {}) {
        if (token)
            run(secretStore().write(QString::fromLatin1(kTokenKey), *token));
        else
            run(secretStore().remove(QString::fromLatin1(kTokenKey)));
        AppModel::Options options;
        options.store = &store;
        options.token = token;
        options.clockSpeed = speed;
        options.arguments = arguments;
        model = std::make_unique<AppModel>(std::move(options));
    }
    ~ModelRun() {
        if (!model) return; // destroyed by the test itself
        model->shutdown();
        waitFor([&] { return model->pendingTasks() == 0; }, 30000);
    }
    AppModel *operator->() const { return model.get(); }
    AppModel &operator*() const { return *model; }
    std::unique_ptr<AppModel> model;
};

inline Answer jsonAnswer(int status, const QJsonObject &body) {
    Answer a;
    a.status = status;
    a.body = QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString();
    return a;
}

inline Answer textAnswer(const QString &body) {
    Answer a;
    a.body = body.toStdString();
    a.contentType = "text/plain";
    return a;
}

// `n` VLESS links to documentation addresses, named "Сервер 1" … .
inline QString vlessLinks(int n, const QString &host = QStringLiteral("192.0.2.1"), int port = 443) {
    QStringList lines;
    for (int i = 1; i <= n; ++i)
        lines << QStringLiteral("vless://00000000-0000-4000-8000-%1@%2:%3?type=tcp&security=none#S%4")
                     .arg(i, 12, 10, QLatin1Char('0'))
                     .arg(host)
                     .arg(port)
                     .arg(i);
    return lines.join(u'\n');
}

inline QJsonObject subJson(const QString &key, const QString &sub, std::optional<double> expiresAt,
                           bool blocked = false) {
    Sub s{key, sub, expiresAt, blocked, std::nullopt, std::nullopt};
    return s.toJson();
}

inline QJsonObject meJson(QJsonArray subs) {
    return QJsonObject{{"login", "user"}, {"role", "user"}, {"subs", subs}};
}

} // namespace tessaro::testing
