import QtQuick
import QtTest
import Tessaro.Model
import "qrc:/qt/qml/Tessaro/vpn/vpn_logic.js" as L

TestCase {
    name: "VpnLogic"

    function test_programs_plural_data() {
        return [
            { tag: "0", n: 0, text: "Весь компьютер" },
            { tag: "1", n: 1, text: "Весь компьютер · 1 программа без VPN" },
            { tag: "2", n: 2, text: "Весь компьютер · 2 программы без VPN" },
            { tag: "5", n: 5, text: "Весь компьютер · 5 программ без VPN" },
            { tag: "11", n: 11, text: "Весь компьютер · 11 программ без VPN" },
            { tag: "12", n: 12, text: "Весь компьютер · 12 программ без VPN" },
            { tag: "14", n: 14, text: "Весь компьютер · 14 программ без VPN" },
            { tag: "20", n: 20, text: "Весь компьютер · 20 программ без VPN" },
            { tag: "21", n: 21, text: "Весь компьютер · 21 программа без VPN" },
            { tag: "22", n: 22, text: "Весь компьютер · 22 программы без VPN" },
            { tag: "111", n: 111, text: "Весь компьютер · 111 программ без VPN" },
        ]
    }
    function test_programs_plural(d) {
        compare(L.modeText(d.n, Fmt.plural(d.n, "программа", "программы", "программ")), d.text)
    }

    function test_ping_data() {
        return [
            { tag: "89", ms: 89, done: false, text: "89 мс", colour: "green" },
            { tag: "90", ms: 90, done: false, text: "90 мс", colour: "orange" },
            { tag: "199", ms: 199, done: true, text: "199 мс", colour: "orange" },
            { tag: "200", ms: 200, done: true, text: "200 мс", colour: "red" },
            { tag: "0", ms: 0, done: false, text: "0 мс", colour: "green" },
            { tag: "absent, measuring", ms: undefined, done: false, text: "…", colour: "faint" },
            { tag: "absent, done", ms: undefined, done: true, text: "нет ответа", colour: "red" },
        ]
    }
    function test_ping(d) {
        const p = Fmt.pingText(d.ms, d.done)
        compare(p.text, d.text)
        compare(p.colour, d.colour)
    }

    function test_status_data() {
        return [
            { tag: "on", state: "on", sub: true, signed: true,
              title: "Подключено", line: "00:12:05" },
            { tag: "connecting", state: "connecting", sub: true, signed: false,
              title: "Подключаемся…", line: "Получаем подписку и запускаем VPN" },
            { tag: "off with sub", state: "off", sub: true, signed: false,
              title: "Не подключено", line: "Нажмите, чтобы включить VPN" },
            { tag: "off, signed in", state: "off", sub: false, signed: true,
              title: "Нет подписки", line: "Купите подписку или добавьте свою по ключу" },
            { tag: "off, signed out", state: "off", sub: false, signed: false,
              title: "Нет подписки", line: "Войдите в аккаунт или добавьте подписку по ключу" },
            { tag: "error", state: "error", sub: true, signed: true,
              title: "Не подключено", line: "Помощник не отвечает" },
            { tag: "blocked after a give-up", state: "error", sub: true, signed: true, blocked: true,
              title: "Не подключено", line: "Интернет заблокирован — VPN не работает" },
            { tag: "blocked flag while connecting", state: "connecting", sub: true, signed: true, blocked: true,
              title: "Подключаемся…", line: "Получаем подписку и запускаем VPN" },
        ]
    }
    function test_status(d) {
        const s = L.status(d.state, d.sub, d.signed, "Помощник не отвечает", "00:12:05", !!d.blocked)
        compare(s.title, d.title)
        compare(s.line, d.line)
    }

    function test_no_sub_data() {
        const now = 1000000
        const blocked = { blocked: true }
        const over = { blocked: false, expiresAt: now - 1 }
        const live = { blocked: false, expiresAt: now + 1 }
        return [
            { tag: "none", subs: [], message: "", button: "Купить подписку" },
            { tag: "live", subs: [live], message: "", button: "Купить подписку" },
            { tag: "blocked", subs: [blocked, live],
              message: "Пробный доступ выдаётся один раз на устройство. Доступ вернётся после оплаты любого тарифа.",
              button: "Купить подписку" },
            { tag: "expired wins over blocked", subs: [blocked, over],
              message: "Подписка закончилась — продлите, и VPN снова заработает.",
              button: "Продлить подписку" },
        ].map(r => Object.assign(r, { now: now }))
    }
    function test_no_sub(d) {
        const r = L.noSub(d.subs, d.now)
        compare(r.message, d.message)
        compare(r.button, d.button)
    }

    function test_sub_header_data() {
        const left = ms => "<" + ms + ">"
        return [
            { tag: "local named", sub: { local: true, name: "example.org" },
              title: "example.org", line: "своя подписка" },
            { tag: "local unnamed", sub: { local: true }, title: "Своя подписка", line: "своя подписка" },
            { tag: "local with traffic and expiry", sub: { local: true, quota: "1 из 5 ГБ · до 2 мая" },
              title: "Своя подписка", line: "своя подписка · 1 из 5 ГБ · до 2 мая" },
            { tag: "account forever", sub: { name: "Месяц" }, title: "Tessaro", line: "бессрочная" },
            { tag: "account dated", sub: { expiresAt: 5 }, title: "Tessaro", line: "осталось <5>" },
        ].map(r => Object.assign(r, { left: left }))
    }
    function test_sub_header(d) {
        compare(L.subTitle(d.sub), d.title)
        compare(L.subLine(d.sub, d.left), d.line)
    }

    function test_recommended() {
        verify(L.recommended("Автовыбор"))
        verify(L.recommended("AUTO select"))
        verify(!L.recommended("Германия"))
    }

    // A gesture driven through the rule: rows of [ms, dy, flags...].
    function drive(events, initial) {
        const g = L.newGesture()
        const s = Object.assign({ open: false, atTop: true, changed: -10000 }, initial)
        const actions = []
        for (const e of events) {
            const a = L.wheel(g, { dy: e.dy, nowMs: e.t, momentum: !!e.momentum, ended: !!e.ended,
                                   eligible: e.eligible !== false, sheetOpen: s.open,
                                   sheetAtTop: s.atTop, sheetChangedMs: s.changed })
            if (a === "open" || a === "close") {
                s.open = a === "open"
                s.changed = e.t
            }
            actions.push(a)
        }
        return actions.join(",")
    }

    function test_wheel_data() {
        return [
            { tag: "one notch down opens", events: [{ t: 0, dy: -15 }], actions: "open" },
            { tag: "small touchpad deltas are summed", events: [{ t: 0, dy: -2 }, { t: 10, dy: -2 },
                  { t: 20, dy: -3 }, { t: 30, dy: -3 }], actions: ",,open," },
            { tag: "slow drips do not add up", events: [{ t: 0, dy: -4 }, { t: 300, dy: -4 },
                  { t: 600, dy: -4 }], actions: ",," },
            { tag: "momentum is ignored", events: [{ t: 0, dy: -20, momentum: true }], actions: "" },
            { tag: "not eligible", events: [{ t: 0, dy: -20, eligible: false }], actions: "" },
            { tag: "up with the sheet closed does nothing", events: [{ t: 0, dy: 20 }], actions: "" },
            { tag: "fast reverse scroll after opening is guarded", events: [{ t: 0, dy: -15 },
                  { t: 300, dy: 15 }, { t: 440, dy: 15 }], actions: "open,," },
            { tag: "reverse scroll after the guard closes", events: [{ t: 0, dy: -15 },
                  { t: 700, dy: 15 }], actions: "open,close" },
            { tag: "one long gesture acts once", events: [{ t: 0, dy: -8 }, { t: 100, dy: -8 },
                  { t: 200, dy: -8 }, { t: 300, dy: -8 }, { t: 400, dy: -8 }, { t: 500, dy: -8 },
                  { t: 600, dy: 8 }, { t: 700, dy: 8 }], actions: "open,,,,,,," },
            { tag: "end phase starts a new gesture", events: [{ t: 0, dy: -7, ended: true },
                  { t: 600, dy: 4 }, { t: 610, dy: 4 }], actions: "open,,close" },
        ]
    }
    function test_wheel(d) {
        compare(drive(d.events, {}), d.actions)
    }

    function test_wheel_closes_only_at_top() {
        compare(drive([{ t: 1000, dy: 20 }], { open: true, atTop: false }), "")
        compare(drive([{ t: 1000, dy: 20 }], { open: true, atTop: true }), "close")
        compare(drive([{ t: 1000, dy: -20 }], { open: true, atTop: true }), "")
    }
}
