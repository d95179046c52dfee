import QtQuick
import QtTest
import "qrc:/qt/qml/Tessaro/pages/pages_logic.js" as L

TestCase {
    name: "PagesLogic"

    readonly property real now: 1772668800000 // 2026-03-05
    function leftOf(ms) { return "<left " + ms + ">" }
    function dateOf(ms) { return "<date " + ms + ">" }

    function test_sub_detail_data() {
        return [
            { tag: "local subscription address", sub: { local: true, sub: "https://example.org/s" },
              text: "по ссылке подписки · хранится в приложении" },
            { tag: "local vless links", sub: { local: true, sub: "links:vless://a@b:1#x" },
              text: "по ссылке vless:// · хранится в приложении" },
            { tag: "local JSON", sub: { local: true, sub: "links:{\"outbounds\":[]}" },
              text: "конфиг JSON · хранится в приложении" },
            { tag: "local with traffic and expiry", sub: { local: true, sub: "https://example.org/s", quota: "1 из 5 ГБ" },
              text: "1 из 5 ГБ · хранится в приложении" },
            { tag: "blocked beats dates", sub: { sub: "u", blocked: true, expiresAt: now - 5 },
              text: "заблокирована — снимется после оплаты" },
            { tag: "no expiry", sub: { sub: "u" }, text: "бессрочная" },
            { tag: "expired", sub: { sub: "u", expiresAt: now - 5 }, text: "закончилась <date " + (now - 5) + ">" },
            { tag: "expires now", sub: { sub: "u", expiresAt: now }, text: "закончилась <date " + now + ">" },
            { tag: "running", sub: { sub: "u", expiresAt: now + 5 }, text: "осталось <left " + (now + 5) + ">" },
        ]
    }
    function test_sub_detail(d) {
        compare(L.subDetail(d.sub, now, leftOf, dateOf), d.text)
    }

    function test_sub_row_title_and_menu_data() {
        return [
            { tag: "local unnamed JSON", sub: { local: true, sub: "links:{}" },
              title: "Своя подписка", copy: false, qr: false, remove: true },
            { tag: "local named address", sub: { local: true, name: "example.org", sub: "https://e/s" },
              title: "example.org", copy: true, qr: false, remove: true },
            { tag: "account", sub: { sub: "https://e/a", name: "Месяц" },
              title: "Месяц", copy: true, qr: true, remove: false },
            { tag: "account unnamed blocked", sub: { sub: "https://e/a", blocked: true },
              title: "Tessaro", copy: true, qr: false, remove: false },
        ]
    }
    function test_sub_row_title_and_menu(d) {
        compare(L.subRowTitle(d.sub), d.title)
        const m = L.subMenu(d.sub)
        compare(m.copy, d.copy)
        compare(m.qr, d.qr)
        compare(m.remove, d.remove)
    }

    function test_plans_heading_data() {
        return [
            { tag: "none", subs: [], text: "Купить подписку" },
            { tag: "local only", subs: [{ local: true, sub: "x" }], text: "Купить подписку" },
            { tag: "expired", subs: [{ sub: "x", expiresAt: now - 1 }], text: "Купить подписку" },
            { tag: "blocked", subs: [{ sub: "x", blocked: true }], text: "Купить подписку" },
            { tag: "live", subs: [{ local: true, sub: "y" }, { sub: "x", expiresAt: now + 1 }],
              text: "Продлить или купить ещё" },
            { tag: "forever", subs: [{ sub: "x" }], text: "Продлить или купить ещё" },
        ]
    }
    function test_plans_heading(d) {
        compare(L.plansHeading(d.subs, now), d.text)
    }

    // The plans run from the shortest and cheapest up, with one of them highlighted.
    function test_plans_rise_in_price_with_one_highlighted() {
        for (let i = 1; i < L.plans.length; ++i)
            verify(L.plans[i].amount > L.plans[i - 1].amount, L.plans[i].key)
        compare(L.plans.filter(p => p.hit).length, 1)
    }

    function test_order_row_data() {
        return [
            { tag: "sbp with promo", order: { when: 7, amount: 349.99, method: "sbp", promo: "X", status: "paid" },
              line: "<date 7> · СБП · промокод X", amount: "349 ₽", word: "оплачено", colour: "green" },
            { tag: "card pending", order: { when: 7, amount: 149, method: "card", status: "pending" },
              line: "<date 7> · карта", amount: "149 ₽", word: "ждёт оплаты", colour: "orange" },
            { tag: "unknown method, key not issued", order: { when: 7, amount: 0.5, method: "paypal",
              status: "issue_failed" }, line: "<date 7> · paypal", amount: "0 ₽", word: "ключ не выдан",
              colour: "red" },
            { tag: "unknown status", order: { when: 7, amount: 99, method: "test", status: "refunded" },
              line: "<date 7> · проверка без денег", amount: "99 ₽", word: "refunded", colour: "muted" },
            { tag: "negative truncates toward zero", order: { when: 7, amount: -0.7, method: "stars",
              status: "paid" }, line: "<date 7> · Telegram Stars", amount: "0 ₽", word: "оплачено",
              colour: "green" },
            { tag: "infinite", order: { when: 7, amount: Infinity, method: "tg", status: "paid" },
              line: "<date 7> · бот", amount: "—", word: "оплачено", colour: "green" },
            { tag: "not a number", order: { when: 7, amount: NaN, method: "crypto", status: "paid" },
              line: "<date 7> · криптовалюта", amount: "—", word: "оплачено", colour: "green" },
            { tag: "beyond 64 bits", order: { when: 7, amount: 1e19, method: "sbp", status: "paid" },
              line: "<date 7> · СБП", amount: "—", word: "оплачено", colour: "green" },
            { tag: "large but in range", order: { when: 7, amount: 9e15, method: "sbp", status: "paid" },
              line: "<date 7> · СБП", amount: "9000000000000000 ₽", word: "оплачено", colour: "green" },
        ]
    }
    function test_order_row(d) {
        compare(L.orderLine(d.order, dateOf), d.line)
        compare(L.amountText(d.order.amount), d.amount)
        const s = L.orderStatus(d.order.status)
        compare(s.word, d.word)
        compare(s.colour, d.colour)
    }

    function test_account_line_data() {
        return [
            { tag: "telegram", me: { tg: "@demo", email: "d@example.com" }, text: "Telegram привязан: @demo" },
            { tag: "email", me: { email: "d@example.com" }, text: "d@example.com" },
            { tag: "neither", me: {}, text: "Аккаунт Tessaro" },
        ]
    }
    function test_account_line(d) {
        compare(L.accountLine(d.me), d.text)
    }
}
