#pragma once
// The loopback ports the two cores serve: Xray's proxy inbounds (sing-box's proxy outbound points
// at the SOCKS one) and sing-box's control interface.

namespace tessaro {

inline constexpr const char *kCoreLoopback = "127.0.0.1";
inline constexpr int kXraySocksPort = 10808;
inline constexpr int kXrayHttpPort = 10809;
inline constexpr int kSingboxControlPort = 9090;

} // namespace tessaro
