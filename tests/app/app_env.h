#pragma once
// What the application's test programs share: one QApplication (offscreen unless a display is given),
// the user's folders in a temporary folder, the website at a refused loopback port, no session bus,
// and a model over settings held in memory.

#include "fixtures/app_test_env.h"
#include "model/app_model.h"

#include <QApplication>
#include <QTest>

namespace tessaro::testing {

class AppGuiEnv : public BasicAppTestEnv<QApplication> {
public:
    AppGuiEnv()
        : BasicAppTestEnv("tessaro-app-test") {}
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("DISPLAY")) qputenv("QT_QPA_PLATFORM", "offscreen");
        BasicAppTestEnv::SetUp();
    }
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
