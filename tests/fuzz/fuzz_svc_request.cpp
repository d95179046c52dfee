// Request handling of the service: line framing, JSON parsing and command dispatch, with "start"
// carried as far as the document adjustments and allow-lists (nothing is launched).

#include "document_rules.h"
#include "documents.h"
#include "request.h"
#include "text.h"

#include <cstdint>
#include <cstdlib>

namespace {

using namespace tessaro::svc;

class DocumentsOnly final : public Commands {
public:
    std::optional<SvcError> start(const std::string &xray, const std::string &singbox,
                                  const GuardRequest &) override {
        std::optional<Json> x = parseDocument(xray), s = parseDocument(singbox);
        if (!x || !s) return SvcError{errors::badConfig};
        adjustXray(*x);
        adjustSingbox(*s, "127.0.0.1:9090");
        if (refusedXrayKey(*x) || refusedSingboxKey(*s)) return SvcError{errors::badConfig};
        guardLoopbackPorts(*x);
        if (compact(*x).empty() || compact(*s).empty()) std::abort();
        return std::nullopt;
    }
    void stop() override {}
    Status status() override { return {}; }
    std::optional<Json> takeExit() override { return std::nullopt; }
    std::optional<Traffic> traffic() override { return std::nullopt; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char *>(data), size);
    RequestLine line;
    for (std::size_t at = 0; at < input.size(); at += 8192) {
        if (line.add(input.substr(at, 8192))) break;
    }
    if (line.bytes().size() > input.size() || line.bytes() != input.substr(0, line.bytes().size()))
        std::abort();

    DocumentsOnly commands;
    const std::optional<std::string> reply = replyTo(line.bytes(), commands);
    if (!reply) return isValidUtf8(line.bytes()) ? (std::abort(), 0) : 0;
    // Every reply is one compact JSON object line with "ok", and "error" when not ok.
    const std::optional<Json> parsed = parseJson(*reply);
    if (!reply->ends_with("\n") || reply->find('\n') != reply->size() - 1 || !parsed ||
        !parsed->is_object() || !(*parsed)["ok"].is_boolean() ||
        ((*parsed)["ok"] == false && !(*parsed)["error"].is_string()) || compact(*parsed) + "\n" != *reply)
        std::abort();
    return 0;
}
