#include "account_face.h"

#include "app_model.h"

namespace tessaro {

AccountFace::AccountFace(const AppModel &model)
    : model_(model) {
    connect(&model, &AppModel::meChanged, this, &AccountFace::changed);
    connect(&model, &AppModel::linkChanged, this, &AccountFace::changed);
}

bool AccountFace::signedIn() const {
    return model_.me().has_value();
}

QString AccountFace::login() const {
    return model_.me() ? model_.me()->login : QString();
}

QString AccountFace::email() const {
    return model_.me() ? model_.me()->email.value_or(QString()) : QString();
}

QString AccountFace::tg() const {
    return model_.me() ? model_.me()->tg.value_or(QString()) : QString();
}

QString AccountFace::linkCode() const {
    return model_.link() ? model_.link()->code : QString();
}

} // namespace tessaro
