/*
 * Presents the model's server list to the views as rows, with roles for id, name, country,
 * protocol, latency and whether the server is chosen. Every value is read live from the model, not
 * copied. Only a change to the list itself resets the rows. New pings or a new choice emit
 * dataChanged over all rows for just that role, so the views keep their delegates. The chosen
 * server's name is cached in chosen_, and the three list-wide flags are passed on as changed().
 */
#include "server_list_model.h"

#include "app_model.h"

namespace tessaro {

ServerListModel::ServerListModel(const AppModel &model)
    : model_(model)
    , chosen_(model.chosenServerName()) {
    connect(&model, &AppModel::serversChanged, this, [this] {
        // The chosen name is read again inside the reset, so any data() call made after
        // endResetModel sees the choice that belongs to the new list.
        beginResetModel();
        chosen_ = model_.chosenServerName();
        endResetModel();
        emit countChanged();
    });
    connect(&model, &AppModel::pingsChanged, this, [this] {
        rowsChanged(PingRole);
        emit chosenChanged();
    });
    connect(&model, &AppModel::chosenServerChanged, this, [this] {
        chosen_ = model_.chosenServerName();
        rowsChanged(ChosenRole);
        emit chosenChanged();
    });
    // The three flags share one notify signal, so each model signal is wired straight to
    // changed().
    for (auto signal :
         {&AppModel::serversFailedChanged, &AppModel::serversNoteChanged, &AppModel::pingDoneChanged})
        connect(&model, signal, this, &ServerListModel::changed);
}

int ServerListModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(model_.servers().size());
}

QVariant ServerListModel::data(const QModelIndex &index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) return {};
    // checkIndex has passed, so the row lies within the size that rowCount reports and at() stays
    // in range.
    const ServerConfig &server = *model_.servers().at(index.row());
    switch (role) {
    case ServerIdRole:
        return server.id.toString(QUuid::WithoutBraces);
    case NameRole:
        return server.name;
    case CountryRole:
        return server.country.value_or(QString());
    case ProtoRole:
        return server.proto;
    case PingRole:
        return ping(server.name);
    case ChosenRole:
        return server.name == chosen_;
    default:
        return {};
    }
}

QHash<int, QByteArray> ServerListModel::roleNames() const {
    return {{ServerIdRole, "serverId"}, {NameRole, "name"}, {CountryRole, "country"},
            {ProtoRole, "proto"},       {PingRole, "ping"}, {ChosenRole, "chosen"}};
}

int ServerListModel::count() const {
    return int(model_.servers().size());
}

bool ServerListModel::failed() const {
    return model_.serversFailed();
}

QString ServerListModel::note() const {
    return model_.serversNote();
}

bool ServerListModel::pingDone() const {
    return model_.pingDone();
}

QString ServerListModel::chosenName() const {
    return chosen_;
}

QString ServerListModel::chosenCountry() const {
    const auto server = model_.chosenServer();
    return server ? server->country.value_or(QString()) : QString();
}

QVariant ServerListModel::chosenPing() const {
    return chosen_.isEmpty() ? QVariant() : ping(chosen_);
}

// Absent (undefined in the views) until measured.
QVariant ServerListModel::ping(const QString &name) const {
    const auto found = model_.pings().constFind(name);
    return found == model_.pings().constEnd() ? QVariant() : QVariant(*found);
}

void ServerListModel::rowsChanged(int role) {
    // This is skipped on an empty list, where index(0) to index(-1) would give a range that ends
    // before it starts.
    if (rowCount() > 0) emit dataChanged(index(0), index(rowCount() - 1), {role});
}

} // namespace tessaro
