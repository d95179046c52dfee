/*
 * Maps the model's enumerations to and from their lowercase names through one constant table of
 * value–name pairs per enum. The `enumName` overloads scan a table for the value, and the
 * `enumFromName` specialisations scan the same table for the text, so both directions agree as
 * long as each pair appears once. Lookups are linear, which suits tables of at most ten entries.
 */
#include "enum_names.h"

#include <array>
#include <utility>

namespace tessaro {

namespace {

using M = AppModel;

// Each name must stay unique in its table, because valueIn returns the first match; renaming one
// changes what outside readers, such as stored settings or scene names, get back.
constexpr std::array vpnStates{
    std::pair{M::VpnState::Off, "off"},
    std::pair{M::VpnState::Connecting, "connecting"},
    std::pair{M::VpnState::On, "on"},
    std::pair{M::VpnState::Error, "error"},
};
constexpr std::array tabs{
    std::pair{M::Tab::Vpn, "vpn"},           std::pair{M::Tab::Subs, "subs"},
    std::pair{M::Tab::Telegram, "telegram"}, std::pair{M::Tab::Settings, "settings"},
    std::pair{M::Tab::Account, "account"},
};
constexpr std::array views{
    std::pair{M::WinView::Full, "full"},
    std::pair{M::WinView::Mini, "mini"},
};
constexpr std::array themes{
    std::pair{M::ThemeChoice::Dark, "dark"},
    std::pair{M::ThemeChoice::Light, "light"},
};
constexpr std::array modals{
    std::pair{M::Modal::Qr, "qr"},
    std::pair{M::Modal::AddKey, "addKey"},
    std::pair{M::Modal::TgHow, "tgHow"},
    std::pair{M::Modal::OfferAutostart, "offerAutostart"},
    std::pair{M::Modal::OfferHelp, "offerHelp"},
    std::pair{M::Modal::AskAccount, "askAccount"},
    std::pair{M::Modal::Uninstall, "uninstall"},
    std::pair{M::Modal::Logout, "logout"},
    std::pair{M::Modal::RunningApps, "runningApps"},
    std::pair{M::Modal::CoresHelp, "coresHelp"},
};

// A value missing from the table yields an empty QString rather than an error, for example an enum
// value added to the model without a row here.
template <class Table, class E> QString nameIn(const Table &table, E value) {
    for (const auto &[key, name] : table)
        if (key == value) return QString::fromLatin1(name);
    return {};
}

// The enum type comes from the pair's first member, so each specialisation needs no explicit type.
// Comparison is exact and case-sensitive: "Mini" gives nullopt.
template <class Table> auto valueIn(const Table &table, QStringView name) {
    using E = typename Table::value_type::first_type;
    for (const auto &[key, text] : table)
        if (name == QLatin1String(text)) return std::optional<E>(key);
    return std::optional<E>();
}

} // namespace

QString enumName(M::VpnState value) {
    return nameIn(vpnStates, value);
}
QString enumName(M::Tab value) {
    return nameIn(tabs, value);
}
QString enumName(M::WinView value) {
    return nameIn(views, value);
}
QString enumName(M::ThemeChoice value) {
    return nameIn(themes, value);
}
QString enumName(M::Modal value) {
    return nameIn(modals, value);
}

// Each specialisation binds one enum to its table; outside text, such as a scene name, gives
// nullopt when it names no entry.
template <> std::optional<M::VpnState> enumFromName(QStringView name) {
    return valueIn(vpnStates, name);
}
template <> std::optional<M::Tab> enumFromName(QStringView name) {
    return valueIn(tabs, name);
}
template <> std::optional<M::WinView> enumFromName(QStringView name) {
    return valueIn(views, name);
}
template <> std::optional<M::ThemeChoice> enumFromName(QStringView name) {
    return valueIn(themes, name);
}
template <> std::optional<M::Modal> enumFromName(QStringView name) {
    return valueIn(modals, name);
}

} // namespace tessaro
