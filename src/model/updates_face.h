#pragma once
// What the views show of the application's own updates: the newer version on offer and the progress
// line of one being fetched. Reads the model; `changed` follows the model's update signals.

#include <QObject>
#include <QString>

namespace tessaro {

class AppModel;

class UpdatesFace : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool available READ available NOTIFY changed)
    Q_PROPERTY(QString version READ version NOTIFY changed)
    // Empty while no update is being fetched or installed.
    Q_PROPERTY(QString progress READ progress NOTIFY changed)

public:
    explicit UpdatesFace(const AppModel &model);

    bool available() const;
    QString version() const;
    QString progress() const;

signals:
    void changed();

private:
    const AppModel &model_;
};

} // namespace tessaro
