#include "application.h"

#include "first_frame_stamp.h"
#include "kinemo_snap.h"
#include "qml_setup.h"
#include "url_request.h"
#include "window_sizer.h"

#include "model/control_bridge.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QSaveFile>
#include <QTextStream>
#include <QTimer>

namespace tessaro {

using namespace std::chrono_literals;

namespace {

constexpr auto kDevWindowDelay = 1500ms;
constexpr auto kSnapDelay = 3s;

} // namespace

QString devWindowFile() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return runtime.isEmpty() ? QStringLiteral("/tmp/tessaro-dev-window")
                             : QDir(runtime).filePath(QStringLiteral("tessaro-dev-window"));
}

Application::Application(AppModel &model, QStringList arguments, QObject *parent)
    : QObject(parent)
    , model_(model)
    , arguments_(std::move(arguments))
    , commands_(AppCommands::of(model)) {}

Application::~Application() = default;

QString Application::optionValue(const QString &option) const {
    const auto at = arguments_.indexOf(option);
    return at >= 0 && at + 1 < arguments_.size() ? arguments_[at + 1] : QString();
}

bool Application::start() {
    const QString snapFolder = optionValue(QStringLiteral("--kinemo-snap"));
    // The model has its first state before the window is built, so the window is built once, in the
    // view it opens with. The icon snapshot starts nothing of the model.
    if (snapFolder.isEmpty()) model_.bootstrap();

    setUpQml(engine_, model_);
    engine_.load(QUrl(QString::fromLatin1(kMainQml)));
    if (engine_.rootObjects().isEmpty()) return false;
    window_ = qobject_cast<QQuickWindow *>(engine_.rootObjects().constFirst());
    if (!window_) return false;
    window_->installEventFilter(this);

    if (!snapFolder.isEmpty()) {
        QTimer::singleShot(
            0, this, [this, snapFolder] { QCoreApplication::exit(KinemoSnap::run(engine_, snapFolder)); });
        return true;
    }

    // The tray would only delay the window's first frame, so it comes after it.
    stampFirstFrame(window_, [this] { startTray(); });
    QObject::connect(&commands_, &AppCommands::quitRequested, qApp, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    QObject::connect(&model_, &AppModel::quitRequested, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    QObject::connect(&model_, &AppModel::viewChanged, this,
                     [this] { WindowSizer::apply(window_, model_.view(), true); });
    WindowSizer::apply(window_, model_.view(), false);

    if (model_.isDemo()) {
        QTimer::singleShot(kDevWindowDelay, this, [this] {
            if (!window_) return;
            QSaveFile file(devWindowFile());
            if (file.open(QIODevice::WriteOnly)) {
                file.write(QByteArray::number(quint64(window_->winId())));
                file.commit();
            }
        });
    } else {
        ControlBridge::listen(model_);
        instance_.listen();
        QObject::connect(&instance_, &InstanceServer::received, this,
                         [this](const QStringList &arguments) { handle(arguments, true); });
    }

    if (const QString path = optionValue(QStringLiteral("--snap-mini")); !path.isEmpty())
        QTimer::singleShot(kSnapDelay, this, [this, path] { snapMini(path); });

    // Started into the tray there is no frame to wait for.
    const bool toTray = arguments_.contains(QStringLiteral("--tray"));
    const bool inTray = toTray && startTray();
    if (toTray && !inTray)
        QTextStream(stderr) << "tessaro: this desktop shows no tray icons, so the window opens instead of "
                               "staying hidden in the tray.\n";
    if (!inTray) showWindow();
    handle(arguments_.mid(1), false);
    return true;
}

bool Application::startTray() {
    if (tray_) return trayShown_;
    tray_ = std::make_unique<Tray>(model_);
    QObject::connect(tray_.get(), &Tray::openRequested, this, &Application::showWindow);
    QObject::connect(tray_.get(), &Tray::quitRequested, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    trayShown_ = tray_->show();
    // Without a tray the window is the only way back to the program: closing it quits.
    QGuiApplication::setQuitOnLastWindowClosed(!trayShown_);
    return trayShown_;
}

void Application::handle(const QStringList &arguments, bool forwarded) {
    for (const QString &argument : arguments)
        if (const auto on = urlRequest(argument)) model_.start(ControlBridge::set(model_, *on));
    if (forwarded && !hasSchemeLink(arguments) && !arguments.contains(QStringLiteral("--tray"))) showWindow();
}

void Application::showWindow() {
    if (!window_) return;
    window_->show();
    window_->raise();
    window_->requestActivate();
}

bool Application::eventFilter(QObject *watched, QEvent *event) {
    // The type first: comparing with the window casts it, which is wrong while it is being destroyed.
    if (event->type() == QEvent::KeyPress && watched == window_) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const QString id = commands_.forShortcut(QKeySequence(key->keyCombination()));
        if (!id.isEmpty()) {
            commands_.run(id);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void Application::snapMini(const QString &path) {
    const AppModel::WinView before = model_.view();
    model_.setView(AppModel::WinView::Mini);
    // The resize and the new content need a frame to settle.
    QTimer::singleShot(300ms, this, [this, path, before] {
        if (window_) window_->grabWindow().save(path, "PNG");
        model_.setView(before);
        QCoreApplication::exit(0);
    });
}

} // namespace tessaro
