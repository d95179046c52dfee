#include "documents.h"

namespace tessaro::svc {

std::optional<Json> parseDocument(std::string_view text) {
    std::optional<Json> doc = parseJson(text);
    if (!doc || !doc->is_object()) return std::nullopt;
    return doc;
}

void adjustXray(Json &doc) {
    doc["log"] = Json{{"loglevel", "warning"}};
    for (const char *key : {"api", "stats", "metrics", "policy"})
        doc.erase(key);
}

void adjustSingbox(Json &doc, std::string_view controller) {
    doc["log"] = Json{{"level", "warn"}, {"timestamp", true}};
    doc["experimental"] = Json{{"clash_api", {{"external_controller", controller}}}};
    auto route = doc.find("route");
    if (route == doc.end() || !route->is_object()) return;
    auto ruleSets = route->find("rule_set");
    if (ruleSets == route->end() || !ruleSets->is_array()) return;
    Json kept = Json::array();
    for (Json &entry : *ruleSets) {
        const bool local = entry.is_object() && entry.contains("type") && entry["type"] == "local";
        if (!local) kept.push_back(std::move(entry));
    }
    *ruleSets = std::move(kept);
}

} // namespace tessaro::svc
