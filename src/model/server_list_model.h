#pragma once
// The server list as the views show it: one row per server with its latency and whether it is the
// chosen one, and what the list as a whole says (failed, what it left out, whether pinging is done).
// Reads the model and follows its signals; rows are rebuilt only when the list itself changes.

#include <QAbstractListModel>
#include <QString>

namespace tessaro {

class AppModel;

class ServerListModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY changed)
    // What the current list left out ("2 сервера пропущены: hysteria2 не поддерживается"), or "".
    Q_PROPERTY(QString note READ note NOTIFY changed)
    Q_PROPERTY(bool pingDone READ pingDone NOTIFY changed)
    // The chosen server's name and country code ("" when none) and its latency (undefined until measured).
    Q_PROPERTY(QString chosenName READ chosenName NOTIFY chosenChanged)
    Q_PROPERTY(QString chosenCountry READ chosenCountry NOTIFY chosenChanged)
    Q_PROPERTY(QVariant chosenPing READ chosenPing NOTIFY chosenChanged)

public:
    enum Role { ServerIdRole = Qt::UserRole + 1, NameRole, CountryRole, ProtoRole, PingRole, ChosenRole };

    explicit ServerListModel(const AppModel &model);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const;
    bool failed() const;
    QString note() const;
    bool pingDone() const;
    QString chosenName() const;
    QString chosenCountry() const;
    QVariant chosenPing() const;

signals:
    void countChanged();
    void changed();
    void chosenChanged();

private:
    void rowsChanged(int role);
    QVariant ping(const QString &name) const;

    const AppModel &model_;
    QString chosen_; // the chosen server's name, kept so that a row need not search the list
};

} // namespace tessaro
