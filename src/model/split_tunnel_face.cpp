#include "split_tunnel_face.h"

#include "app_model.h"

namespace tessaro {

SplitTunnelFace::SplitTunnelFace(const AppModel &model)
    : model_(model) {
    connect(&model, &AppModel::settingsChanged, this, &SplitTunnelFace::changed);
}

QStringList SplitTunnelFace::excludedApps() const {
    return model_.settings().excludedApps;
}

QStringList SplitTunnelFace::directSites() const {
    return model_.settings().directSites;
}

} // namespace tessaro
