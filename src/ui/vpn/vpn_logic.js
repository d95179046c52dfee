.pragma library
// Decisions of the VPN page that can go wrong, kept apart from the views so they can be tested:
// texts per state, the no-subscription offer, subscription lines and the wheel rule.

// The mode link's text; `word` is the plural form of "программа" for the count.
function modeText(excluded, word) {
    if (excluded < 1)
        return "Весь компьютер";
    return "Весь компьютер · " + excluded + " " + word + " без VPN";
}

// What the status line and the tray say while the firewall guard blocks without a tunnel.
var blockedLine = "Интернет заблокирован — VPN не работает"

// Title and line of the status block. `state` is the displayed state; `blocked`: the internet is
// closed until the VPN is switched off.
function status(state, hasSub, signedIn, vpnError, clock, blocked) {
    if (blocked && state === "error")
        return { title: "Не подключено", line: blockedLine };
    switch (state) {
    case "on":
        return { title: "Подключено", line: clock };
    case "connecting":
        return { title: "Подключаемся…", line: "Получаем подписку и запускаем VPN" };
    case "error":
        return { title: "Не подключено", line: vpnError };
    }
    if (hasSub)
        return { title: "Не подключено", line: "Нажмите, чтобы включить VPN" };
    return { title: "Нет подписки",
             line: signedIn ? "Купите подписку или добавьте свою по ключу"
                            : "Войдите в аккаунт или добавьте подписку по ключу" };
}

// Whether a subscription's end has come (one without an end never expires).
function isExpired(sub, nowMs) {
    return sub.expiresAt !== undefined && sub.expiresAt !== null && sub.expiresAt <= nowMs;
}

// What the no-subscription help says and offers, from the account's subscriptions.
function noSub(subs, nowMs) {
    var anyExpired = false, anyBlocked = false;
    for (var i = 0; i < subs.length; ++i) {
        if (isExpired(subs[i], nowMs))
            anyExpired = true;
        if (subs[i].blocked)
            anyBlocked = true;
    }
    if (anyExpired)
        return { message: "Подписка закончилась — продлите, и VPN снова заработает.",
                 button: "Продлить подписку" };
    if (anyBlocked)
        return { message: "Пробный доступ выдаётся один раз на устройство. Доступ вернётся после оплаты любого тарифа.",
                 button: "Купить подписку" };
    return { message: "", button: "Купить подписку" };
}

// Title of a subscription in the sheet header and the picker.
function subTitle(sub) {
    if (sub.local)
        return sub.name ? sub.name : "Своя подписка";
    return "Tessaro";
}

// The line under it; `left` formats a remaining time from an expiry in milliseconds.
function subLine(sub, left) {
    if (sub.local)
        return sub.quota ? "своя подписка · " + sub.quota : "своя подписка";
    if (sub.expiresAt === undefined || sub.expiresAt === null)
        return "бессрочная";
    return "осталось " + left(sub.expiresAt);
}

function recommended(name) {
    return /автовыбор|auto/i.test(name);
}

// ---- wheel rule ----
//
// The page reacts to a scroll gesture, not to single wheel events: a touchpad sends a stream of small
// deltas, a mouse wheel one event of 15 points per notch. Deltas (points, negative = scrolling down)
// are summed over a gesture, which ends after a pause of `gesturePauseMs` or an explicit end phase.
// A gesture acts at most once: when its sum falls below -6 with the sheet closed it opens the sheet,
// when it rises above +6 with the sheet open and its list at the top it closes it. Momentum events
// are ignored, and nothing acts within 0.45 s of the last sheet change, so the tail of the gesture
// that opened the sheet cannot close it again.

var gesturePauseMs = 200;
var sheetGuardMs = 450;
var threshold = 6;

function newGesture() {
    return { sum: 0, lastMs: -1e15, spent: false };
}

// `g` is the gesture state (mutated); `ev`: { dy, nowMs, momentum, ended, eligible, sheetOpen,
// sheetAtTop, sheetChangedMs }. Returns "open", "close" or "" (the event is swallowed on "open").
function wheel(g, ev) {
    if (ev.nowMs - g.lastMs > gesturePauseMs) {
        g.sum = 0;
        g.spent = false;
    }
    g.lastMs = ev.nowMs;
    var action = "";
    if (!ev.momentum && ev.eligible && !g.spent && ev.nowMs - ev.sheetChangedMs > sheetGuardMs) {
        g.sum += ev.dy;
        if (!ev.sheetOpen && g.sum < -threshold)
            action = "open";
        else if (ev.sheetOpen && ev.sheetAtTop && g.sum > threshold)
            action = "close";
        if (action !== "")
            g.spent = true;
    }
    if (ev.ended) {
        g.sum = 0;
        g.spent = false;
        g.lastMs = -1e15;
    }
    return action;
}
