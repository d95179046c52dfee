/*
 * Names the keys under which the model stores its persisted values; renaming one abandons whatever
 * was saved under the old key.
 */
#pragma once
// The settings-store keys the model persists.

namespace tessaro::keys {

inline constexpr const char *guest = "guest";
inline constexpr const char *meCache = "meCache";
inline constexpr const char *selectedSub = "selectedSub";
inline constexpr const char *lowPower = "lowPower";
inline constexpr const char *blockWithoutVpn = "blockWithoutVpn";
inline constexpr const char *theme = "theme";
inline constexpr const char *view = "view";
inline constexpr const char *settingsDirty = "settingsDirty";
inline constexpr const char *settingsSyncedAt = "settingsSyncedAt";
inline constexpr const char *autostartAsked = "autostartAsked";

} // namespace tessaro::keys
