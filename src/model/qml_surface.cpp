// The model's additions for the window: the password-dialog announcement and cancelling a sign-in.

#include "app_model.h"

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

} // namespace tessaro
