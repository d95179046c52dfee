// Qt Quick Test runner for the interface: every tests/ui/tst_*.qml against a demonstration-mode
// model (no service, no network), with the compiled-in QML module.

#include "app/qml_setup.h"
#include "core/settings.h"
#include "model/app_model.h"

#include <QHash>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

#include <memory>

Q_IMPORT_QML_PLUGIN(TessaroPlugin)

namespace {

class MemoryStore : public tessaro::SettingsStore {
public:
    std::optional<QByteArray> data(const QString &key) const override {
        const auto it = data_.find(key);
        return it == data_.end() ? std::nullopt : std::optional<QByteArray>(*it);
    }
    void setData(const QString &key, const QByteArray &value) override { data_.insert(key, value); }
    QString string(const QString &key) const override { return strings_.value(key); }
    void setString(const QString &key, const QString &value) override { strings_.insert(key, value); }
    void remove(const QString &key) override {
        data_.remove(key);
        strings_.remove(key);
    }

private:
    QHash<QString, QByteArray> data_;
    QHash<QString, QString> strings_;
};

class Setup : public QObject {
    Q_OBJECT

public slots:
    void qmlEngineAvailable(QQmlEngine *engine) {
        // The runner makes an engine per test file (and one more to check each file compiles); all
        // of them share one model, which outlives them.
        if (!model_) {
            tessaro::AppModel::Options options;
            options.store = &store_;
            options.arguments = {QStringLiteral("tessaro"), QStringLiteral("--demo"), QStringLiteral("vpn")};
            model_ = std::make_unique<tessaro::AppModel>(std::move(options));
            model_->bootstrap();
        }
        tessaro::setUpQml(*engine, *model_);
    }
    void cleanupTestCase() {
        if (model_) model_->shutdown();
    }

private:
    MemoryStore store_;
    std::unique_ptr<tessaro::AppModel> model_;
};

} // namespace

QUICK_TEST_MAIN_WITH_SETUP(tessaro_ui, Setup)

#include "main.moc"
