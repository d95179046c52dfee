/*
 * Turns the catalog's last scan and the split-tunnel settings into the lists and maps the views
 * bind to. The results are cached in installed_ and listed_ and built on first read. A settings
 * change drops only the listed cache, since the running list and the names depend on the excluded
 * programs. A new scan drops both caches. Each drop is followed by programsChanged so the views
 * read again.
 */
#include "split_tunnel_face.h"

#include "app_model.h"

namespace tessaro {

namespace {

// Uses the same keys the installed and running properties document: name, icon and executable.
QVariantMap entryOf(const DesktopApp &app) {
    return {{"name", app.name}, {"icon", app.icon}, {"executable", app.executable}};
}

} // namespace

SplitTunnelFace::SplitTunnelFace(const AppModel &model)
    : model_(model) {
    connect(&model, &AppModel::settingsChanged, this, [this] {
        listed_.reset(); // the running list leaves out what is excluded; the names follow the list
        emit changed();
        emit programsChanged();
    });
    connect(&model.programs(), &ProgramCatalog::changed, this, [this] {
        installed_.reset();
        listed_.reset();
        emit programsChanged();
    });
}

QStringList SplitTunnelFace::excludedApps() const {
    return model_.settings().excludedApps;
}

QStringList SplitTunnelFace::directSites() const {
    return model_.settings().directSites;
}

QVariantList SplitTunnelFace::installed() const {
    // Built on first read after a scan and kept until the catalog changes.
    if (!installed_) {
        installed_.emplace();
        for (const auto &app : model_.programs().installed())
            *installed_ << entryOf(app);
    }
    return *installed_;
}

QVariantList SplitTunnelFace::running() const {
    return listed().running;
}

QVariantMap SplitTunnelFace::names() const {
    return listed().names;
}

QVariantMap SplitTunnelFace::icons() const {
    return listed().icons;
}

QStringList SplitTunnelFace::wellKnown() const {
    return wellKnownPrograms();
}

void SplitTunnelFace::refresh() {
    model_.programs().refresh();
}

const SplitTunnelFace::Listed &SplitTunnelFace::listed() const {
    if (listed_) return *listed_;
    const ProgramCatalog &catalog = model_.programs();
    Listed listed;
    // Only the programs the settings page names: a view reading a map converts all of it.
    for (const QString &name : model_.settings().excludedApps + wellKnownPrograms()) {
        listed.names.insert(name, model_.programName(name));
        const DesktopApp *entry = catalog.entry(name);
        listed.icons.insert(name, entry ? entry->icon : QString());
    }
    for (const QString &name : model_.runningApps()) {
        // A running program with no desktop entry gets an entry built from its executable name.
        const DesktopApp *entry = catalog.entry(name);
        listed.running << entryOf(entry ? *entry : DesktopApp{name, {}, name});
    }
    // emplace stores the result and returns a reference to it, which stays valid until the next
    // reset of listed_.
    return listed_.emplace(std::move(listed));
}

} // namespace tessaro
