#pragma once
// What the views show of the split tunnel: the programs and sites that bypass the VPN, and the
// programs the choosers offer from the catalog's last scan. Reads the model; `changed` follows the
// settings, `programsChanged` a new scan as well. The views' forms of a scan are made once per change,
// the long list of installed programs only when a chooser reads it.

#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

namespace tessaro {

class AppModel;

class SplitTunnelFace : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList excludedApps READ excludedApps NOTIFY changed)
    Q_PROPERTY(QStringList directSites READ directSites NOTIFY changed)
    // {name, icon, executable} of the programs installed and of those running now that may still be
    // added; `icon` is the desktop entry's icon (a theme name or a path; "" when none).
    Q_PROPERTY(QVariantList installed READ installed NOTIFY programsChanged)
    Q_PROPERTY(QVariantList running READ running NOTIFY programsChanged)
    // By executable, for the excluded and the well-known programs: the shown name (well-known label,
    // desktop entry name or the executable) and the entry's icon.
    Q_PROPERTY(QVariantMap names READ names NOTIFY programsChanged)
    Q_PROPERTY(QVariantMap icons READ icons NOTIFY programsChanged)
    // The well-known programs' executables, as "Часто добавляют" offers them.
    Q_PROPERTY(QStringList wellKnown READ wellKnown CONSTANT)

public:
    explicit SplitTunnelFace(const AppModel &model);

    QStringList excludedApps() const;
    QStringList directSites() const;
    QVariantList installed() const;
    QVariantList running() const;
    QVariantMap names() const;
    QVariantMap icons() const;
    QStringList wellKnown() const;
    // Asks for a new scan of the installed and running programs (made off the interface thread).
    Q_INVOKABLE void refresh();

signals:
    void changed();
    void programsChanged();

private:
    struct Listed {
        QVariantList running;
        QVariantMap names, icons;
    };
    const Listed &listed() const;

    const AppModel &model_;
    mutable std::optional<QVariantList> installed_;
    mutable std::optional<Listed> listed_;
};

} // namespace tessaro
