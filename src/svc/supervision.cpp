/*
 * Starts, checks and stops the two cores for the service. A start runs startProcedure and then
 * startRun: both documents are parsed, adjusted and checked before anything is written, the
 * firewall guard is raised and the config is stored. startCores then launches Xray and sing-box
 * and waits for each one's port, DNS is flushed, and verify probes the internet within what is
 * left of the start budget. Any failure after the config is stored goes through giveUp, which
 * drops the config and stops every core, and startProcedure then lowers the guard. state.children
 * keeps start order, with Xray at the front and sing-box at the back; state.control, under
 * controlLock, holds the running sing-box's pid and control secret.
 */
#include "supervision.h"

#include "core_account.h"
#include "document_rules.h"
#include "documents.h"
#include "guard.h"
#include "port_owner.h"
#include "probe.h"
#include "random_token.h"
#include "service_folder.h"
#include "text.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace tessaro::svc {
namespace {

// Pause between listener checks in waitForPort: about 53 polls fit in Xray's 8-second wait.
constexpr Millis portPollPause{150};
// Pause between internet probes in verify.
constexpr Millis verifyPause{250};
constexpr const char *pkill = "/usr/bin/pkill";
// How long killStrayCores waits, for each core name, for killed strays to vanish, checking every
// strayExitPoll: up to about 100 checks.
constexpr Millis strayExitWait{1000};
constexpr Millis strayExitPoll{10};

// data/ holds the user's server credentials: root writes it, the cores' group may only read it.
std::optional<SvcError> makeDataFolders(const std::string &data, gid_t coreGroup) {
    // An existing folder is accepted, and it is still given root ownership, the cores' group and
    // mode 0750 on every call.
    for (const std::string &dir : {data, data + "/sing-box"}) {
        if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return osError(errno);
        if (::chown(dir.c_str(), 0, coreGroup) != 0 || ::chmod(dir.c_str(), 0750) != 0) return osError(errno);
    }
    return std::nullopt;
}

std::optional<SvcError> writePrivateFile(const std::string &path, const std::string &content,
                                         gid_t coreGroup) {
    // O_NOFOLLOW refuses a symbolic link at the path and O_TRUNC drops any earlier content; mode
    // 0600 covers the file until its group becomes the cores'.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return osError(errno);
    std::string_view rest(content);
    // Group and mode are set before any byte is written, so content is written only into a
    // root:coreGroup 0640 file; if either call fails, nothing is written.
    int error = ::fchown(fd, 0, coreGroup) == 0 && ::fchmod(fd, 0640) == 0 ? 0 : errno;
    // Loops over short writes; an interrupted write is retried.
    while (error == 0 && !rest.empty()) {
        const ssize_t n = ::write(fd, rest.data(), rest.size());
        if (n < 0 && errno != EINTR)
            error = errno;
        else if (n > 0)
            rest.remove_prefix(static_cast<std::size_t>(n));
    }
    // A close failure is reported only when nothing failed earlier, so the first error is the one
    // returned.
    if (::close(fd) != 0 && error == 0) error = errno;
    return error == 0 ? std::nullopt : std::optional(osError(error));
}

std::string controllerAddress() {
    // The loopback address handed to adjustSingbox for sing-box's controller.
    return "127.0.0.1:" + std::to_string(singboxControlPort);
}

// A parsed, adjusted document that the service accepts to run, or bad_config naming what it refused.
std::variant<Json, SvcError> acceptedDocument(const std::string &text, const char *core) {
    // Text that doesn't parse is refused without detail.
    std::optional<Json> doc = parseDocument(text);
    if (!doc) return SvcError{errors::badConfig};
    std::optional<std::string> refused;
    // The checks run on the adjusted document, so whatever the adjustments put in is checked too;
    // Xray's loopback ports are guarded only once nothing was refused.
    if (std::string_view(core) == xrayName) {
        adjustXray(*doc);
        refused = refusedXrayKey(*doc);
        if (!refused) guardLoopbackPorts(*doc);
    } else {
        adjustSingbox(*doc, controllerAddress());
        refused = refusedSingboxKey(*doc);
    }
    // The detail names the core first, as in "sing-box: <key>".
    if (refused) return SvcError{errors::badConfig, std::string(core) + ": " + *refused};
    return std::move(*doc);
}

// Both documents checked, then the data folders and Xray's document written; sing-box's is
// written at each launch, with that launch's control secret.
std::optional<SvcError> writeDocuments(const std::string &xray, const std::string &singbox,
                                       const CoreAccount &account, CoreConfig &config) {
    // Both documents are checked before anything is written, so a refused sing-box document leaves
    // the Xray file on disk unchanged.
    auto xrayDoc = acceptedDocument(xray, xrayName);
    if (auto *error = std::get_if<SvcError>(&xrayDoc)) return *error;
    auto singboxDoc = acceptedDocument(singbox, singboxName);
    if (auto *error = std::get_if<SvcError>(&singboxDoc)) return *error;

    auto folder = serviceFolder();
    if (auto *error = std::get_if<SvcError>(&folder)) return *error;
    const std::string data = std::get<std::string>(folder) + "/data";
    if (auto error = makeDataFolders(data, account.gid)) return error;
    // Only sing-box's document is kept in memory; Xray's goes to disk here. startRun stores
    // `config` only when this returns no error.
    config = {data + "/xray.json", data + "/sing-box.json", std::move(std::get<Json>(singboxDoc))};
    return writePrivateFile(config.xrayPath, compact(std::get<Json>(xrayDoc)), account.gid);
}

std::optional<SvcError> launch(ServiceState &state, const std::string &name, const Launch &how) {
    // On failure nothing is pushed, so children holds only cores that did start.
    auto [core, error] = launchCore(name, how);
    if (!core) return launchError(name, error);
    // Clears the log kept under this core's name before its readers start.
    state.coreLogs->reset(name);
    startOutputReader(core->stdoutFd, name, state.coreLogs);
    startOutputReader(core->stderrFd, name, state.coreLogs);
    // children stays in start order; awaitXray takes the front and launchSingbox and awaitSingbox
    // take the back.
    state.children.push_back(core->process);
    return std::nullopt;
}

bool stopRequested(const ServiceState &state) {
    // Any pending stop counted in stopsWaiting makes the waits below give up early.
    return state.stopsWaiting.load() > 0;
}

enum class PortWait { open, ended, busy, stopped, timedOut };

// Polls until `core` listens on `port` itself. Another process's listener there is never taken
// for the core's: it ends the wait as busy, naming its uid in `detail`.
PortWait waitForPort(ServiceState &state, const CoreProcess &core, std::uint16_t port,
                     std::chrono::seconds limit, std::string &detail) {
    const auto start = Clock::now();
    // Each pass checks a stop request, then the port's listeners, then whether any core has ended,
    // so a core that dies is noticed within one pause.
    while (Clock::now() - start < limit) {
        if (stopRequested(state)) return PortWait::stopped;
        // Only the first listener listed decides: if the core holds its socket the port is open,
        // otherwise the wait ends as busy at once.
        for (const PortListener &listener : listenersOn(port)) {
            if (holdsSocket(core.pid, listener.inode)) return PortWait::open;
            detail = "port " + std::to_string(port) + " held by uid " + std::to_string(listener.uid);
            return PortWait::busy;
        }
        // Any core ending counts, not only `core`: sing-box's wait also ends when Xray has died.
        if (firstEnded(state) != nullptr) return PortWait::ended;
        std::this_thread::sleep_for(portPollPause);
    }
    return PortWait::timedOut;
}

// Launch steps. Each failure leaves no core running.

std::optional<SvcError> ensurePortsFree() {
    // All three ports are checked before any launch, so a busy port fails the start with nothing
    // running.
    const std::string busy = busyPort({xrayPort, xrayHttpPort, singboxControlPort});
    if (!busy.empty()) return SvcError{errors::portBusy, busy};
    return std::nullopt;
}

std::optional<SvcError> launchXray(ServiceState &state, const std::string &dir, const CoreAccount &account) {
    // Xray runs as the core account with no capabilities and finds its data files through
    // XRAY_LOCATION_ASSET; decodeLossy makes the config path argument valid UTF-8.
    const Launch xray{dir + "/" + xrayName,
                      {"run", "-c", decodeLossy(state.config->xrayPath)},
                      {{"XRAY_LOCATION_ASSET", dir + "/resources"}},
                      {account.uid, account.gid, xrayCapabilities}};
    return launch(state, xrayName, xray);
}

std::vector<int> capabilitiesFor(const Json &singboxDoc) {
    // For example, a document that matches connections by program gets NET_ADMIN, DAC_READ_SEARCH
    // and SYS_PTRACE; any other document gets NET_ADMIN alone.
    std::vector<int> caps = singboxCapabilities;
    if (matchesByProgram(singboxDoc))
        caps.insert(caps.end(), programMatchCapabilities.begin(), programMatchCapabilities.end());
    return caps;
}

std::optional<SvcError> launchSingbox(ServiceState &state, const std::string &dir,
                                      const CoreAccount &account) {
    // A copy: the stored document never holds a secret, and each launch writes its own fresh
    // secret to disk before the core starts.
    Json doc = state.config->singboxDocument;
    const std::string secret = randomToken();
    setControlSecret(doc, secret);
    if (auto error = writePrivateFile(state.config->singboxPath, compact(doc), account.gid)) return error;
    const Launch singbox{
        dir + "/" + singboxName,
        {"run", "-c", decodeLossy(state.config->singboxPath), "-D", decodeLossy(dir + "/data/sing-box")},
        {},
        {account.uid, account.gid, capabilitiesFor(doc)}};
    if (auto error = launch(state, singboxName, singbox)) return error;
    // children.back() is the sing-box just pushed by launch; the pid and secret are published
    // under controlLock, which stopAllCores also takes to clear them.
    const std::lock_guard guard(state.controlLock);
    state.control = ControlAccess{state.children.back().pid, secret};
    return std::nullopt;
}

// Until `core` listens on `port`; a core that ended or never opened it is `failure()`.
template <class Failure>
std::optional<SvcError> awaitCore(ServiceState &state, const CoreProcess &core, std::uint16_t port,
                                  std::chrono::seconds limit, Failure failure) {
    std::string detail;
    // Only open succeeds; busy and stopped carry their own errors, and an ended core or a timeout
    // falls through to the core's own failure.
    switch (waitForPort(state, core, port, limit, detail)) {
    case PortWait::open:
        return std::nullopt;
    case PortWait::busy:
        return SvcError{errors::portBusy, detail};
    case PortWait::stopped:
        return SvcError{errors::stopped};
    case PortWait::ended:
    case PortWait::timedOut:
        break;
    }
    return failure();
}

std::optional<SvcError> awaitXray(ServiceState &state) {
    // Xray is judged by its SOCKS port, for up to 8 seconds.
    return awaitCore(state, state.children.front(), xrayPort, xrayWait,
                     [] { return SvcError{errors::xrayNotStarted}; });
}

std::optional<SvcError> awaitSingbox(ServiceState &state) {
    // sing-box is judged by its control port, for up to 35 seconds. On failure its log is read:
    // that line about opening the interface becomes tunSlow, and any other output is appended to
    // singboxFailed.
    return awaitCore(state, state.children.back(), singboxControlPort, singboxWait, [&state] {
        const std::string log = exitDetail(*state.coreLogs);
        if (log.find("open interface take too much time") != std::string::npos)
            return SvcError{errors::tunSlow};
        if (log.empty()) return SvcError{errors::singboxFailed};
        return SvcError{std::string(errors::singboxFailed) + ": " + log};
    });
}

// Up to `window`, until the internet answers or a core ends.
std::optional<SvcError> verify(ServiceState &state, Clock::duration window) {
    const auto start = Clock::now();
    for (;;) {
        // The window is checked before the first probe, so a zero window returns success at once
        // without probing and leaves verified false.
        if (Clock::now() - start >= window) return std::nullopt;
        if (stopRequested(state)) return SvcError{errors::stopped};
        // A passing probe is the only place verified becomes true.
        if (probeInternet(state.settings.probeEndpoints)) {
            state.verified = true;
            return std::nullopt;
        }
        // A core that has ended stops verification with singboxStopped followed by the log's exit
        // detail.
        if (firstEnded(state) != nullptr)
            return SvcError{errors::singboxStopped + exitDetail(*state.coreLogs)};
        std::this_thread::sleep_for(verifyPause);
    }
}

// Nothing meant to run any more: no config, no cores.
void giveUp(ServiceState &state) {
    // The config is dropped and the generation increments, as when startRun stores a new config,
    // before the cores are stopped.
    state.config.reset();
    ++state.generation;
    stopAllCores(state);
}

// Raises the guard for the cores of `account`. Without it the tunnel still starts (the guard is
// a safety net), unless the user asked for strict blocking.
std::optional<SvcError> raiseGuard(ServiceState &state, const CoreAccount &account,
                                   const GuardRequest &request) {
    const GuardRules rules{tunInterface, account.uid, state.settings.ownerUid, request.probeTargets};
    // A guard failure is returned only for a strict request; otherwise the start goes on without
    // the guard.
    auto error = state.guard.raise(rules, request.strict);
    if (error && request.strict) return error;
    return std::nullopt;
}

std::optional<SvcError> startRun(ServiceState &state, const std::string &xray, const std::string &singbox,
                                 const GuardRequest &guard) {
    const auto account = lookupCoreAccount(state.settings.coreUser);
    if (!account) return SvcError{errors::noCoreUser, state.settings.coreUser};
    CoreConfig config;
    // Documents and guard both come before any change to the run state, so a failure here leaves
    // the config and generation as giveUp left them.
    if (auto error = writeDocuments(xray, singbox, *account, config)) return error;
    if (auto error = raiseGuard(state, *account, guard)) return error;

    // From here the run is committed: the generation increments, the restart history starts empty
    // and verification is pending.
    state.config = std::move(config);
    ++state.generation;
    state.restartHistory.clear();
    state.verified = false;
    const auto t0 = Clock::now();
    if (auto error = startCores(state)) {
        giveUp(state);
        return error;
    }
    const auto elapsed = Clock::now() - t0;
    flushDns(state.settings);
    // Verification gets what the 45-second start budget leaves, at most verifyWindow and never
    // negative. Cores up after 38 s leave min(15 s, 7 s) = 7 s; after 50 s the window is zero.
    const Clock::duration window =
        std::max(Clock::duration::zero(),
                 std::min<Clock::duration>(state.settings.verifyWindow, startBudget - elapsed));
    if (auto error = verify(state, window)) {
        giveUp(state);
        return error;
    }
    return std::nullopt;
}

} // namespace

std::optional<SvcError> startProcedure(ServiceState &state, const std::string &xray,
                                       const std::string &singbox, const GuardRequest &guard) {
    // The guard of an earlier run stays up until this one replaces it: no gap between them.
    giveUp(state);
    // The previous run's exit report is cleared. Cores from the service folder that are still
    // running outside state.children are then killed, so their ports are free.
    state.exitReport.reset();
    killStrayCores();

    auto error = startRun(state, xray, singbox, guard);
    // Any failure lowers the guard, including a strict guard failure from raiseGuard, so a failed
    // start leaves no guard up.
    if (error) state.guard.lower();
    return error;
}

std::optional<SvcError> startCores(ServiceState &state) {
    // Without a stored config there is nothing to launch.
    if (!state.config) return SvcError{errors::notStarted};
    auto folder = serviceFolder();
    if (auto *error = std::get_if<SvcError>(&folder)) return *error;
    const std::string &dir = std::get<std::string>(folder);
    const auto account = lookupCoreAccount(state.settings.coreUser);
    if (!account) return SvcError{errors::noCoreUser, state.settings.coreUser};

    // Each step runs only if every earlier one succeeded; the first error is the one returned.
    std::optional<SvcError> error = ensurePortsFree();
    if (!error) error = launchXray(state, dir, *account);
    // Xray alone would hold the proxy ports without a tunnel: any later failure stops it too.
    if (!error) error = launchSingbox(state, dir, *account);
    if (!error) error = awaitXray(state);
    if (!error) error = awaitSingbox(state);
    // Any failure stops whatever did launch, so no core outlives a failed startCores.
    if (error) stopAllCores(state);
    return error;
}

void stopAllCores(ServiceState &state) {
    {
        // The control access is withdrawn before any core is killed, so by the time sing-box is
        // stopped it no longer names it.
        const std::lock_guard guard(state.controlLock);
        state.control.reset();
    }
    if (state.children.empty()) return;
    // Last started first: sing-box is killed and reaped before Xray.
    while (!state.children.empty()) {
        killAndReap(state.children.back());
        state.children.pop_back();
    }
    // Reached only when cores were stopped; an empty children list returns above without flushing.
    flushDns(state.settings);
}

void killStrayCores() {
    auto folder = serviceFolder();
    if (!std::holds_alternative<std::string>(folder)) return;
    for (const char *name : {singboxName, xrayName}) {
        // With -x and -f the whole command line must match the folder's binary followed by " run
        // "; sing-box is killed before Xray.
        const std::string pattern = std::get<std::string>(folder) + "/" + name + " run .*";
        runHelper(pkill, {"-9", "-x", "-f", pattern});
        // A killed core holds its ports until it has fully ended; the new one must find them free.
        const auto start = Clock::now();
        // pkill -0 only tests for a match and returns 0 while one is left; the wait ends when none
        // is left or after strayExitWait.
        while (runHelper(pkill, {"-0", "-x", "-f", pattern}) == 0 && Clock::now() - start < strayExitWait)
            std::this_thread::sleep_for(strayExitPoll);
    }
}

void flushDns(const Settings &settings) {
    // Skipped silently when the program isn't executable.
    if (::access(settings.resolvectl.c_str(), X_OK) == 0) runHelper(settings.resolvectl, {"flush-caches"});
}

CoreProcess *firstEnded(ServiceState &state) {
    // In start order, so Xray is reported before sing-box when both have ended.
    for (CoreProcess &core : state.children) {
        if (hasEnded(core)) return &core;
    }
    return nullptr;
}

} // namespace tessaro::svc
