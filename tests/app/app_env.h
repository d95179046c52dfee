#pragma once
// What the application's test programs share: one QApplication (offscreen unless a display is given),
// the user's folders in a temporary folder, the website at a refused loopback port, no session bus,
// and a model over settings held in memory.

#include "fixtures/app_test_env.h"
#include "model/app_model.h"

#include <QApplication>
#include <QFile>
#include <QTest>

namespace tessaro::testing {

class AppGuiEnv : public ::testing::Environment {
public:
    void SetUp() override {
        dir_ = std::make_unique<QTemporaryDir>();
        for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR"}) {
            const QString path = dir_->path() + '/' + QLatin1String(name);
            QDir().mkpath(path);
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            qputenv(name, path.toUtf8());
        }
        qputenv("TESSARO_RESOURCES", (dir_->path() + QStringLiteral("/resources")).toUtf8());
        qputenv("TESSARO_WEB_ORIGIN", QByteArray("http://127.0.0.1:") + QByteArray::number(refusedPort()));
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        if (qEnvironmentVariableIsEmpty("DISPLAY")) qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "tessaro-app-test";
        static char *argv[] = {name, nullptr};
        app_ = std::make_unique<QApplication>(argc, argv);
        QCoreApplication::setOrganizationName(QStringLiteral("Tessaro"));
        QCoreApplication::setApplicationName(QStringLiteral("Tessaro"));
        setSecretStore(std::make_unique<FileSecretStore>(dir_->path() + QStringLiteral("/secrets")));
    }
    void TearDown() override {
        setSecretStore(nullptr);
        app_.reset();
        dir_.reset();
    }

private:
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<QApplication> app_;
};

inline AppGuiEnv *const appGuiEnv =
    static_cast<AppGuiEnv *>(::testing::AddGlobalTestEnvironment(new AppGuiEnv));

// Ends a model as quitting does and lets its tasks finish, so none resumes once the model is gone.
inline void endModel(AppModel &model) {
    model.shutdown();
    (void)QTest::qWaitFor([&] { return model.pendingTasks() == 0; }, 30000);
}

struct ModelEnd {
    void operator()(AppModel *model) const {
        endModel(*model);
        delete model;
    }
};
using ModelPtr = std::unique_ptr<AppModel, ModelEnd>;

// A model over `store` in demonstration mode (no service, no network) or for real.
inline ModelPtr makeModel(MemoryStore &store, QStringList arguments = {}) {
    AppModel::Options options;
    options.store = &store;
    options.arguments = arguments;
    return ModelPtr(new AppModel(std::move(options)));
}

} // namespace tessaro::testing
