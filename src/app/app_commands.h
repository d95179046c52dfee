#pragma once
// The application's commands as the menu of the sidebar shows them, with their keyboard shortcuts and
// enable rules. The window runs a command when its shortcut is pressed; the menu lists them.

#include "model/app_model.h"

#include <QKeySequence>
#include <QObject>
#include <QVariantList>

namespace tessaro {

class AppCommands : public QObject {
    Q_OBJECT

public:
    struct Command {
        QString id;
        QString menu; // "Tessaro", "Файл", "VPN", "Вид", "Помощь"
        QString title;
        QKeySequence shortcut;
        bool enabled = true;
        bool separatorBefore = false;
    };

    explicit AppCommands(AppModel &model, QObject *parent = nullptr);
    // The one set of commands of `model`, made on first use and owned by the model.
    static AppCommands &of(AppModel &model);

    // In menu order.
    QList<Command> commands() const;
    // {id, menu, title, shortcut (as shown), enabled, separatorBefore} for QML.
    QVariantList list() const;
    // Runs the command `id` when it exists and is enabled; true when it ran.
    bool run(const QString &id);
    // The command bound to `keys`, if any ("" when none). While a dialog is open only quitting has
    // a shortcut: the dialog owns the keyboard (and Escape, which closes it).
    QString forShortcut(const QKeySequence &keys) const;

signals:
    // Any title or enable state may have changed.
    void changed();
    void quitRequested();

private:
    AppModel &model_;
};

} // namespace tessaro
