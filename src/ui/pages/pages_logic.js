.pragma library
.import "../vpn/vpn_logic.js" as Vpn
// Decisions of the subscriptions, Telegram and account pages that can go wrong, kept apart from the
// views so they can be tested: plans, subscription detail lines and order rows.

var plans = [
    { key: "twoweek", name: "2 недели", amount: 99, note: "пробный срок", hit: false },
    { key: "month", name: "Месяц", amount: 149, note: "149 ₽/мес", hit: false },
    { key: "quarter", name: "3 месяца", amount: 349, note: "119 ₽/мес", hit: false },
    { key: "half", name: "Полгода", amount: 529, note: "89 ₽/мес", hit: false },
    { key: "year", name: "Год", amount: 699, note: "59 ₽/мес", hit: true }
];

var methodNames = { card: "карта", sbp: "СБП", crypto: "криптовалюта", stars: "Telegram Stars",
                    tg: "бот", test: "проверка без денег" };

function methodName(method) {
    return methodNames.hasOwnProperty(method) ? methodNames[method] : method;
}

var statusWords = { paid: { word: "оплачено", colour: "green" },
                    pending: { word: "ждёт оплаты", colour: "orange" },
                    issue_failed: { word: "ключ не выдан", colour: "red" } };

function orderStatus(status) {
    return statusWords.hasOwnProperty(status) ? statusWords[status] : { word: status, colour: "muted" };
}

// The amount in whole roubles, truncated toward zero. A value that is not a finite number or lies
// beyond the 64-bit integer range cannot be an amount and reads "—".
function amountText(amount) {
    if (typeof amount !== "number" || !isFinite(amount) || amount >= 9223372036854775808
            || amount < -9223372036854775808)
        return "—";
    var whole = Math.trunc(amount);
    return (whole === 0 ? 0 : whole) + " ₽";
}

// The line under an order's plan; `date` formats milliseconds since 1970.
function orderLine(order, date) {
    var line = date(order.when) + " · " + methodName(order.method);
    if (order.promo)
        line += " · промокод " + order.promo;
    return line;
}

// Title of a subscription row.
function subRowTitle(sub) {
    if (sub.local)
        return sub.name ? sub.name : "Своя подписка";
    return sub.name ? sub.name : "Tessaro";
}

// How a subscription kept on this computer was added, from its source.
function localKind(source) {
    if (source.indexOf("links:") !== 0)
        return "по ссылке подписки";
    return source.indexOf("://") >= 0 ? "по ссылке vless://" : "конфиг JSON";
}

// The detail line of a subscription row; `left` and `date` format milliseconds since 1970.
function subDetail(sub, nowMs, left, date) {
    if (sub.local)
        return (sub.quota ? sub.quota : localKind(sub.sub)) + " · хранится в приложении";
    if (sub.blocked)
        return "заблокирована — снимется после оплаты";
    if (sub.expiresAt === undefined || sub.expiresAt === null)
        return "бессрочная";
    if (Vpn.isExpired(sub, nowMs))
        return "закончилась " + date(sub.expiresAt);
    return "осталось " + left(sub.expiresAt);
}

// Which items the row menu offers.
function subMenu(sub) {
    return { copy: sub.sub.indexOf("links:") !== 0, qr: !sub.local && !sub.blocked, remove: !!sub.local };
}

// Whether the subscriptions include a live account one: the plans then offer an extension.
function hasLiveAccountSub(subs, nowMs) {
    for (var i = 0; i < subs.length; ++i)
        if (!subs[i].local && !subs[i].blocked && !Vpn.isExpired(subs[i], nowMs))
            return true;
    return false;
}

function plansHeading(subs, nowMs) {
    return hasLiveAccountSub(subs, nowMs) ? "Продлить или купить ещё" : "Купить подписку";
}

// The line under the login in the account header.
function accountLine(me) {
    if (me.tg)
        return "Telegram привязан: " + me.tg;
    return me.email ? me.email : "Аккаунт Tessaro";
}

