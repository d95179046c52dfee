#pragma once
// The running desktop application around the model: the window, the tray, the single-instance
// socket, links of the "tessaro" scheme, the command shortcuts, and the launch options.

#include "app_commands.h"
#include "single_instance.h"
#include "tray.h"

#include "model/app_model.h"

#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

#include <memory>

namespace tessaro {

inline constexpr const char *kMainQml = "qrc:/qt/qml/Tessaro/shell/Main.qml";

// Where demonstration runs leave the window's X11 id for screenshot tooling.
QString devWindowFile();

class Application : public QObject {
    Q_OBJECT

public:
    // `arguments` as the process got them, program name first.
    Application(AppModel &model, QStringList arguments, QObject *parent = nullptr);
    ~Application() override;

    // Starts the model, loads the window and everything around it; false when the window failed to load.
    bool start();
    // Acts on the arguments of this start (`forwarded` false) or of a later one.
    void handle(const QStringList &arguments, bool forwarded);
    void showWindow();

    QQuickWindow *window() const { return window_; }
    // Made after the window's first frame, or at once when starting into the tray.
    Tray *tray() const { return tray_.get(); }
    AppCommands &commands() { return commands_; }

private:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Makes the tray once; whether the desktop shows it.
    bool startTray();
    void snapMini(const QString &path);
    QString optionValue(const QString &option) const;

    AppModel &model_;
    QStringList arguments_;
    AppCommands &commands_;
    std::unique_ptr<Tray> tray_;
    bool trayShown_ = false;
    InstanceServer instance_;
    QQmlApplicationEngine engine_;
    QPointer<QQuickWindow> window_;
};

} // namespace tessaro
