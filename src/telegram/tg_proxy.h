#pragma once
// "Telegram без VPN": the local MTProto proxy (R/bin/tgws) on 127.0.0.1:1443 that Telegram Desktop
// uses while the VPN is off. Owns the proxy process, its secret and its on/off setting; lives on the
// UI thread for the whole life of the application.

#include <QObject>
#include <QString>

#include <functional>

class QProcess;

namespace tessaro {

class TgProxy : public QObject {
    Q_OBJECT
public:
    struct Config {
        bool enabled = false;
        QString secret; // 32 hexadecimal digits: the 16-byte MTProto secret of this installation
    };

    static constexpr const char *kHost = "127.0.0.1";
    static constexpr int kPort = 1443;

    enum class Keeping { file, memory };
    // Loads telegram.json, or makes a fresh secret and writes it. Starts nothing. Kept in memory
    // (demonstration runs), the switch and a fresh secret stay in this object and no file is written.
    explicit TgProxy(Keeping keeping = Keeping::file, QObject *parent = nullptr);
    // Stops the proxy and gives the stopped processes a moment to end before they are killed.
    ~TgProxy() override;

    // (Re)starts the proxy with the current secret; fails silently. While enabled, an exit of the
    // proxy is followed by a new start 3 seconds later.
    void spawn();
    // Asks the proxy to terminate (without waiting); no restart follows.
    void stop();
    // Writes `config` to `file` (atomic replace); errors are ignored. Nothing when kept in memory.
    void save() const;

    // The link that points Telegram Desktop at the proxy.
    QString link() const;
    QString file() const { return file_; }
    bool running() const { return process_ != nullptr; }

    Config config;
    std::function<void(bool)> onChange; // set by the model, called by its switch

private:
    void processEnded(quint64 generation);

    QProcess *process_ = nullptr;
    quint64 generation_ = 0; // +1 on every stop: an ended process of an older generation is ignored
    QString file_;
};

} // namespace tessaro
