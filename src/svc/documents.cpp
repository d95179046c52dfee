/*
 * Shapes the cores' documents before they are checked and launched. parseDocument accepts only a
 * JSON object. adjustXray and guardLoopbackPorts pin Xray's logging, drop sections and put
 * blocking rules for loopback ports first. adjustSingbox pins sing-box's logging, control address
 * and tun name, and drops local rule sets. setControlSecret must run after adjustSingbox, which
 * replaces the experimental section wholesale.
 */
#include "documents.h"

#include "settings.h"

#include <algorithm>

namespace tessaro::svc {
namespace {

constexpr const char *guardTag = "tessaro-guard";
// The port the service listened on before it moved to a local socket: whatever holds it now is
// nothing a core's client should reach.
constexpr std::uint16_t legacyServicePort = 47811;

std::string lowered(std::string text) {
    // Only ASCII letters are lowered, which is enough for the key names compared below.
    for (char &c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

bool hasProcessRule(const Json &value) {
    if (value.is_array())
        return std::any_of(value.begin(), value.end(), [](const Json &v) { return hasProcessRule(v); });
    if (!value.is_object()) return false;
    for (const auto &[key, child] : value.items()) {
        const std::string name = lowered(key);
        // Names are compared lowercased and at any depth, so "Process_Name" nested in a rule still
        // counts.
        if (name == "process_name" || name == "process_path" || name == "process_path_regex") return true;
        if (hasProcessRule(child)) return true;
    }
    return false;
}

} // namespace

std::optional<Json> parseDocument(std::string_view text) {
    std::optional<Json> doc = parseJson(text);
    if (!doc || !doc->is_object()) return std::nullopt;
    return doc;
}

void adjustXray(Json &doc) {
    // The whole log object is replaced, so any other log setting from the document is dropped.
    doc["log"] = Json{{"loglevel", "warning"}};
    for (const char *key : {"api", "stats", "metrics", "policy"})
        doc.erase(key);
}

void guardLoopbackPorts(Json &doc) {
    const std::string ports = std::to_string(legacyServicePort) + "," + std::to_string(singboxControlPort);
    // ports is a comma list such as "47811,<control port>". The rules send loopback and localhost
    // traffic to those ports into a blackhole.
    const Json guard = Json::array(
        {{{"type", "field"},
          {"ip", {"127.0.0.0/8", "0.0.0.0/32", "::1/128", "::/128"}},
          {"port", ports},
          {"outboundTag", guardTag}},
         {{"type", "field"}, {"domain", {"full:localhost"}}, {"port", ports}, {"outboundTag", guardTag}}});
    Json &outbounds = doc["outbounds"];
    if (!outbounds.is_array()) outbounds = Json::array();
    // The blackhole goes at the end, so whichever outbound the document listed first stays first.
    outbounds.push_back({{"protocol", "blackhole"}, {"tag", guardTag}});
    Json &routing = doc["routing"];
    if (!routing.is_object()) routing = Json::object();
    Json rules = guard;
    if (const auto existing = routing.find("rules"); existing != routing.end() && existing->is_array())
        rules.insert(rules.end(), existing->begin(), existing->end());
    routing["rules"] = std::move(rules);
}

void adjustSingbox(Json &doc, std::string_view controller) {
    doc["log"] = Json{{"level", "warn"}, {"timestamp", true}};
    // The secret is the service's, set for each launch; one from the document is never used.
    doc["experimental"] = Json{{"clash_api", {{"external_controller", controller}}}};
    // A name of ours, so the firewall guard can let exactly this device through.
    if (auto inbounds = doc.find("inbounds"); inbounds != doc.end() && inbounds->is_array()) {
        for (Json &inbound : *inbounds) {
            if (inbound.is_object() && inbound.value("type", Json()) == "tun")
                inbound["interface_name"] = tunInterface;
        }
    }
    auto route = doc.find("route");
    if (route == doc.end() || !route->is_object()) return;
    auto ruleSets = route->find("rule_set");
    if (ruleSets == route->end() || !ruleSets->is_array()) return;
    Json kept = Json::array();
    for (Json &entry : *ruleSets) {
        // Entries that are not objects are kept, so refusedSingboxKey can still report them.
        const bool local = entry.is_object() && entry.contains("type") && entry["type"] == "local";
        if (!local) kept.push_back(std::move(entry));
    }
    *ruleSets = std::move(kept);
}

bool matchesByProgram(const Json &doc) {
    for (const auto &[key, section] : doc.items()) {
        const std::string name = lowered(key);
        if (name != "route" && name != "dns") continue;
        if (!section.is_object()) continue;
        for (const auto &[inner, value] : section.items()) {
            const std::string innerName = lowered(inner);
            // Only the boolean true counts; a string "true" does not.
            if (innerName == "find_process" && value == true) return true;
            if (innerName == "rules" && hasProcessRule(value)) return true;
        }
    }
    return false;
}

void setControlSecret(Json &doc, const std::string &secret) {
    // operator[] creates any missing levels, but a later adjustSingbox would overwrite the whole
    // section and lose the secret.
    doc["experimental"]["clash_api"]["secret"] = secret;
}

} // namespace tessaro::svc
