/*
 * Passes the Telegram proxy's state to the views. The on switch reads and writes through the
 * model. Host and port are TgProxy's constants, while the secret and link are read from the
 * model's proxy on every call.
 */
#include "telegram_face.h"

#include "app_model.h"

#include "telegram/tg_proxy.h"

namespace tessaro {

TelegramFace::TelegramFace(AppModel &model)
    : model_(model) {
    connect(&model, &AppModel::tgOnChanged, this, &TelegramFace::changed);
}

bool TelegramFace::on() const {
    return model_.tgOn();
}

void TelegramFace::setOn(bool on) {
    model_.setTelegram(on);
}

QString TelegramFace::host() const {
    return QString::fromLatin1(TgProxy::kHost);
}

int TelegramFace::port() const {
    return TgProxy::kPort;
}

QString TelegramFace::secret() const {
    return model_.tg().config.secret;
}

QString TelegramFace::link() const {
    return model_.tg().link();
}

} // namespace tessaro
