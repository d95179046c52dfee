#pragma once
// What every model test program shares: one application object, the user's folders in a temporary
// folder, the website pointed at a refused loopback port unless a test says otherwise, the secret
// store in files there, and small helpers to build a model and drive its tasks.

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

class ModelTestEnv : public ::testing::Environment {
public:
    void SetUp() override {
        dir_ = std::make_unique<QTemporaryDir>();
        for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR"}) {
            const QString path = dir_->path() + '/' + QLatin1String(name);
            QDir().mkpath(path);
            qputenv(name, path.toUtf8());
        }
        qputenv("TESSARO_RESOURCES", (dir_->path() + QStringLiteral("/resources")).toUtf8());
        qputenv("TESSARO_WEB_ORIGIN", QByteArray("http://127.0.0.1:") + QByteArray::number(refusedPort()));
        static int argc = 1;
        static char name[] = "tessaro-model-test";
        static char *argv[] = {name, nullptr};
        app_ = std::make_unique<QCoreApplication>(argc, argv);
        QCoreApplication::setOrganizationName(QStringLiteral("Tessaro"));
        QCoreApplication::setApplicationName(QStringLiteral("Tessaro"));
        setSecretStore(std::make_unique<FileSecretStore>(dir_->path() + QStringLiteral("/secrets")));
    }
    void TearDown() override {
        setSecretStore(nullptr);
        app_.reset();
        dir_.reset();
    }
    QString path() const { return dir_->path(); }

private:
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<QCoreApplication> app_;
};

inline ModelTestEnv *const modelTestEnv =
    static_cast<ModelTestEnv *>(::testing::AddGlobalTestEnvironment(new ModelTestEnv));

inline void setWebOrigin(const std::string &origin) {
    qputenv("TESSARO_WEB_ORIGIN", QByteArray::fromStdString(origin));
}

template <class T> T run(QCoro::Task<T> task) {
    std::optional<T> result;
    QCoro::waitFor([&]() -> QCoro::Task<> { result.emplace(co_await std::move(task)); }());
    return std::move(*result);
}
inline void run(QCoro::Task<> task) {
    QCoro::waitFor(std::move(task));
}

// Processes events until `pred` holds; false after `ms` without it.
template <class Pred> bool waitFor(Pred pred, int ms = 10000) {
    return QTest::qWaitFor(pred, ms);
}

class MemoryStore : public SettingsStore {
public:
    std::optional<QByteArray> data(const QString &key) const override {
        return values.contains(key) ? std::optional(values.value(key)) : std::nullopt;
    }
    void setData(const QString &key, const QByteArray &value) override { values[key] = value; }
    QString string(const QString &key) const override { return QString::fromUtf8(values.value(key)); }
    void setString(const QString &key, const QString &value) override { values[key] = value.toUtf8(); }
    void remove(const QString &key) override { values.remove(key); }

    QMap<QString, QByteArray> values;
};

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
