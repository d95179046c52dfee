/*
 * Exposes the model's pending update and its progress line, both read on demand; either of the
 * model's two update signals fires the one changed().
 */
#include "updates_face.h"

#include "app_model.h"

namespace tessaro {

UpdatesFace::UpdatesFace(const AppModel &model)
    : model_(model) {
    connect(&model, &AppModel::updateChanged, this, &UpdatesFace::changed);
    connect(&model, &AppModel::updateProgressChanged, this, &UpdatesFace::changed);
}

bool UpdatesFace::available() const {
    return model_.update().has_value();
}

QString UpdatesFace::version() const {
    return model_.update() ? model_.update()->version : QString();
}

QString UpdatesFace::progress() const {
    return model_.updateProgress();
}

} // namespace tessaro
