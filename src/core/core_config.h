#pragma once
// The two core documents: Xray's client configuration and sing-box's tunnel configuration.

#include "settings.h"

#include <QJsonObject>
#include <QStringList>

namespace tessaro {

QJsonObject buildXray(const QJsonObject &serverDocument, const QStringList &directSites);
// Senders that bypass the tunnel besides the user's excluded programs.
struct DirectSenders {
    QString coreAccount;        // the cores' system account, matched by user id (no process lookup)
    bool telegramProxy = false; // our Telegram proxy runs: matched by program
};

// Programs are matched (and sing-box looks up the process behind each connection) only while
// there is an excluded program or the Telegram proxy runs; then our own and the always-direct
// programs are matched too.
QJsonObject buildSingbox(const Settings &settings, const QStringList &bypassIPs,
                         const DirectSenders &senders = {});

} // namespace tessaro
