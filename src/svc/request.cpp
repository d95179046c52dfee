/*
 * Turns one request line into one reply line. RequestLine collects bytes until a newline or the
 * size cap. replyTo rejects text that is not UTF-8, parses JSON under a semaphore, and dispatches
 * on the "cmd" string to a Commands implementation. Each reply is compact JSON with an "ok" field
 * and a trailing "\n", and errors go through errorReply.
 */
#include "request.h"

#include "settings.h"
#include "text.h"

#include <semaphore>

namespace tessaro::svc {
namespace {

// At most parsingSlots parses run at once; further callers block in acquire until one finishes.
std::counting_semaphore<parsingSlots> parsing(parsingSlots);

// Parses a request line within the service's bound on parses at once.
std::optional<Json> parseBounded(std::string_view request) {
    parsing.acquire();
    std::optional<Json> parsed = parseJson(request);
    parsing.release();
    return parsed;
}

std::string line(const Json &reply) {
    return compact(reply) + "\n";
}

std::string textOr(const Json &request, const char *key) {
    const auto it = request.find(key);
    return it != request.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Unusable entries are left out: the probes then fail for those servers, nothing else does.
GuardRequest guardRequest(const Json &request) {
    GuardRequest guard;
    const auto strict = request.find("strict");
    // Only a JSON true counts; a missing, string or numeric "strict" means false.
    guard.strict = strict != request.end() && strict->is_boolean() && strict->get<bool>();
    const auto probe = request.find("probe");
    if (probe == request.end() || !probe->is_array()) return guard;
    for (const Json &entry : *probe) {
        // Entries past maxProbeTargets are ignored, as are any that are not strings or that
        // parseProbeTarget rejects.
        if (guard.probeTargets.size() == maxProbeTargets) break;
        if (!entry.is_string()) continue;
        if (auto target = parseProbeTarget(entry.get<std::string>())) guard.probeTargets.push_back(*target);
    }
    return guard;
}

std::string dispatch(const Json &request, Commands &commands) {
    // A request that is not an object, or lacks a string "cmd", gets unknownCmd rather than
    // badRequest.
    const auto cmd = request.is_object() ? request.find("cmd") : request.end();
    if (cmd == request.end() || !cmd->is_string()) return errorReply(errors::unknownCmd);
    const std::string &name = cmd->get_ref<const std::string &>();
    namespace command = protocol::command;
    if (name == command::ping) return line({{"ok", true}, {"version", TESSARO_SVC_VERSION}});
    if (name == command::start) {
        if (auto error =
                commands.start(textOr(request, "xray"), textOr(request, "singbox"), guardRequest(request)))
            return errorReply(error->text, error->detail);
        return line({{"ok", true}});
    }
    if (name == command::stop) {
        commands.stop();
        return line({{"ok", true}});
    }
    if (name == command::status) {
        const Status s = commands.status();
        return line({{"guard", s.guard}, {"ok", true}, {"respawns", s.respawns}, {"running", s.running}});
    }
    if (name == command::takeExit) {
        std::optional<Json> report = commands.takeExit();
        return line({{"exit", report ? *report : Json(nullptr)}, {"ok", true}});
    }
    if (name == command::traffic) {
        const std::optional<Traffic> totals = commands.traffic();
        if (!totals) return line({{"ok", true}, {"running", false}});
        return line({{"down", totals->down}, {"ok", true}, {"running", true}, {"up", totals->up}});
    }
    return errorReply(errors::unknownCmd);
}

} // namespace

bool RequestLine::add(std::string_view chunk) {
    if (complete_) return true;
    const std::size_t room = maxRequestBytes - bytes_.size();
    // Only the part that still fits is searched: with 10 bytes held, the chunk "ab\ncd" appends
    // "ab\n", completes the line and drops "cd".
    const std::size_t nl = chunk.substr(0, room).find('\n');
    if (nl != std::string_view::npos) {
        bytes_.append(chunk.substr(0, nl + 1));
        complete_ = true;
    } else {
        bytes_.append(chunk.substr(0, room));
        // Reaching the cap without a newline also completes the line; the cut text then fails to
        // parse and gets badRequest.
        complete_ = bytes_.size() == maxRequestBytes;
    }
    return complete_;
}

std::optional<std::string> replyTo(std::string_view request, Commands &commands) {
    // Text that is not UTF-8 gets no reply at all; JSON that does not parse gets an error reply.
    if (!isValidUtf8(request)) return std::nullopt;
    const std::optional<Json> parsed = parseBounded(request);
    if (!parsed) return errorReply(errors::badRequest);
    return dispatch(*parsed, commands);
}

std::string errorReply(const std::string &error, const std::string &detail) {
    Json reply{{"error", error}, {"ok", false}};
    if (!detail.empty()) reply["detail"] = detail;
    return line(reply);
}

} // namespace tessaro::svc
