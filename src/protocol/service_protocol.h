#pragma once
// What the service and the application agree on: where the command socket is, the loopback ports
// the cores serve, the command names and the error codes of replies. Plain constants only, so that
// the service includes it without anything of the application.

#include <cstdint>

namespace tessaro::protocol {

// The command socket; the variable overrides it on both sides (tests).
inline constexpr const char *serviceSocket = "/run/tessaro/svc.sock";
inline constexpr const char *serviceSocketEnv = "TESSARO_SVC_SOCKET";

// Xray's proxy inbounds (sing-box's proxy outbound points at the SOCKS one) and sing-box's
// control interface, all on loopback.
inline constexpr const char *coreLoopback = "127.0.0.1";
inline constexpr std::uint16_t xraySocksPort = 10808;
inline constexpr std::uint16_t xrayHttpPort = 10809;
inline constexpr std::uint16_t singboxControlPort = 9090;

namespace command {
inline constexpr const char *ping = "ping";
inline constexpr const char *start = "start";
inline constexpr const char *stop = "stop";
inline constexpr const char *status = "status";
inline constexpr const char *takeExit = "take_exit";
// The tunnel's byte totals: {"ok":true,"running":true,"down":N,"up":M}, or "running":false.
inline constexpr const char *traffic = "traffic";
} // namespace command

namespace error {
inline constexpr const char *badRequest = "bad_request";
inline constexpr const char *unknownCmd = "unknown_cmd";
inline constexpr const char *forbidden = "forbidden";
inline constexpr const char *badConfig = "bad_config";
inline constexpr const char *noDir = "no_dir";
inline constexpr const char *noCoreUser = "no_core_user";
inline constexpr const char *notStarted = "not_started";
inline constexpr const char *xrayNotStarted = "xray_not_started";
inline constexpr const char *tunSlow = "tun_slow";
// Another process listens on one of the cores' ports; the detail names the port and its uid.
inline constexpr const char *portBusy = "port_busy";
// A "stop" arrived while the start was still under way; the cores are stopped.
inline constexpr const char *stopped = "stopped";
// The firewall guard could not be raised in strict mode; the detail is nft's message.
inline constexpr const char *guardFailed = "guard_failed";
} // namespace error

// The service's firewall guard: its one nftables table, and its modes as "status" reports them
// ("guard"): none, up while the VPN is meant to be on, up also after a give-up until "stop", or
// not raised because nftables did not work.
namespace guard {
inline constexpr const char *tableFamily = "inet";
inline constexpr const char *tableName = "tessaro";
inline constexpr const char *off = "off";
inline constexpr const char *tunnel = "tunnel";
inline constexpr const char *strict = "strict";
inline constexpr const char *unavailable = "unavailable";
} // namespace guard

} // namespace tessaro::protocol
