// The model's additions for the window: the password-dialog announcement, cancelling a sign-in and
// quitting.

#include "app_model.h"

#include "telegram/tg_proxy.h"

#include <QCoro/QCoroTask>

namespace tessaro {

std::shared_ptr<void> AppModel::announceAdmin(const char *text) {
    assign(adminPrompt_, QString::fromUtf8(text), &AppModel::adminPromptChanged);
    return std::shared_ptr<void>(nullptr, [self = QPointer(this)](void *) {
        if (self) self->assign(self->adminPrompt_, QString(), &AppModel::adminPromptChanged);
    });
}

void AppModel::cancelLink() {
    ++linkGeneration_;
    setLink(std::nullopt);
}

void AppModel::terminate() {
    shutdown();
    tg_->stop();
    if (!isDemo_) QCoro::waitFor(stopService());
}

} // namespace tessaro
