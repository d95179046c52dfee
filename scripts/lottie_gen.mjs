// Generates the animated icons: for each name below, a Lottie document that draws the icon's
// strokes on (a trim path growing from 0 to 100 %) from the same SVG the static icon uses.
// Stroke colours are white keyframes ("k":[1,1,1,1]) so the player can recolour them.
// Usage: node lottie_gen.mjs ICONS_DIR OUT_DIR
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

const NAMES = ['power', 'crown', 'telegram', 'settings', 'user', 'refresh', 'copy', 'chevronDown',
    'check', 'bolt', 'globe', 'download'];
const SIZE = 96;        // document size; the 24-unit icon is scaled to it
const DRAW_FRAMES = 24; // the draw-on; the document lasts 48 frames at 60 per second
const LAST_FRAME = 48;

const num = (s) => parseFloat(s);
const attrs = (tag) => Object.fromEntries([...tag.matchAll(/([a-z-]+)="([^"]*)"/g)].map((m) => [m[1], m[2]]));

// One subpath: vertices with in/out tangents relative to the vertex, as Lottie wants them.
class Sub {
    constructor(x, y) { this.v = [[x, y]]; this.i = [[0, 0]]; this.o = [[0, 0]]; this.closed = false; }
    get last() { return this.v[this.v.length - 1]; }
    line(x, y) { this.v.push([x, y]); this.i.push([0, 0]); this.o.push([0, 0]); }
    cubic(x1, y1, x2, y2, x, y) {
        const [px, py] = this.last;
        this.o[this.o.length - 1] = [x1 - px, y1 - py];
        this.v.push([x, y]); this.i.push([x2 - x, y2 - y]); this.o.push([0, 0]);
    }
    close() {
        // A closing vertex on the start point folds into it.
        const [sx, sy] = this.v[0];
        const [lx, ly] = this.last;
        if (this.v.length > 1 && Math.hypot(lx - sx, ly - sy) < 1e-6) {
            this.i[0] = this.i.pop();
            this.v.pop();
            this.o.pop();
        }
        this.closed = true;
    }
}

// Elliptical arc to cubic segments (SVG arc implementation notes, F.6).
function arcToCubics(sub, rx, ry, phiDeg, large, sweep, x, y) {
    const [x1, y1] = sub.last;
    if (rx === 0 || ry === 0) { sub.line(x, y); return; }
    const phi = (phiDeg * Math.PI) / 180;
    const cos = Math.cos(phi), sin = Math.sin(phi);
    const dx = (x1 - x) / 2, dy = (y1 - y) / 2;
    const xp = cos * dx + sin * dy, yp = -sin * dx + cos * dy;
    rx = Math.abs(rx); ry = Math.abs(ry);
    const lambda = (xp * xp) / (rx * rx) + (yp * yp) / (ry * ry);
    if (lambda > 1) { rx *= Math.sqrt(lambda); ry *= Math.sqrt(lambda); }
    const sign = large === sweep ? -1 : 1;
    const num2 = rx * rx * ry * ry - rx * rx * yp * yp - ry * ry * xp * xp;
    const coef = sign * Math.sqrt(Math.max(0, num2 / (rx * rx * yp * yp + ry * ry * xp * xp)));
    const cxp = (coef * rx * yp) / ry, cyp = (-coef * ry * xp) / rx;
    const cx = cos * cxp - sin * cyp + (x1 + x) / 2, cy = sin * cxp + cos * cyp + (y1 + y) / 2;
    const angle = (ux, uy, vx, vy) => {
        const a = Math.atan2(ux * vy - uy * vx, ux * vx + uy * vy);
        return a;
    };
    const t1 = angle(1, 0, (xp - cxp) / rx, (yp - cyp) / ry);
    let dt = angle((xp - cxp) / rx, (yp - cyp) / ry, (-xp - cxp) / rx, (-yp - cyp) / ry);
    if (!sweep && dt > 0) dt -= 2 * Math.PI;
    if (sweep && dt < 0) dt += 2 * Math.PI;
    const n = Math.ceil(Math.abs(dt) / (Math.PI / 2));
    const step = dt / n, k = (4 / 3) * Math.tan(step / 4);
    const pt = (t) => [cx + rx * Math.cos(t) * cos - ry * Math.sin(t) * sin, cy + rx * Math.cos(t) * sin + ry * Math.sin(t) * cos];
    const dv = (t) => [-rx * Math.sin(t) * cos - ry * Math.cos(t) * sin, -rx * Math.sin(t) * sin + ry * Math.cos(t) * cos];
    for (let s = 0; s < n; s++) {
        const a = t1 + s * step, b = a + step;
        const [ax, ay] = pt(a), [bx, by] = pt(b), [dax, day] = dv(a), [dbx, dby] = dv(b);
        sub.cubic(ax + k * dax, ay + k * day, bx - k * dbx, by - k * dby, bx, by);
    }
}

function parsePath(d) {
    const tokens = d.match(/[a-zA-Z]|-?(?:\d+\.?\d*|\.\d+)(?:e-?\d+)?/g) ?? [];
    const subs = [];
    let sub = null, cmd = '', cx = 0, cy = 0, lastCtrl = null, p = 0;
    const next = () => num(tokens[p++]);
    const flag = () => {
        // Arc flags may be packed ("a1 1 0 01 2 2"): take one digit at a time.
        const t = tokens[p];
        if (t.length > 1 && (t[0] === '0' || t[0] === '1')) { tokens[p] = t.slice(1); return t[0] === '1'; }
        p++; return t === '1';
    };
    while (p < tokens.length) {
        if (/[a-zA-Z]/.test(tokens[p])) cmd = tokens[p++];
        const rel = cmd === cmd.toLowerCase();
        const ox = rel ? cx : 0, oy = rel ? cy : 0;
        switch (cmd.toUpperCase()) {
        case 'M': {
            cx = ox + next(); cy = oy + next();
            sub = new Sub(cx, cy); subs.push(sub);
            cmd = rel ? 'l' : 'L'; lastCtrl = null; break;
        }
        case 'L': cx = ox + next(); cy = oy + next(); sub.line(cx, cy); lastCtrl = null; break;
        case 'H': cx = (rel ? cx : 0) + next(); sub.line(cx, cy); lastCtrl = null; break;
        case 'V': cy = (rel ? cy : 0) + next(); sub.line(cx, cy); lastCtrl = null; break;
        case 'C': {
            const x1 = ox + next(), y1 = oy + next(), x2 = ox + next(), y2 = oy + next();
            cx = ox + next(); cy = oy + next();
            sub.cubic(x1, y1, x2, y2, cx, cy); lastCtrl = [x2, y2]; break;
        }
        case 'S': {
            const [x1, y1] = lastCtrl ? [2 * cx - lastCtrl[0], 2 * cy - lastCtrl[1]] : [cx, cy];
            const x2 = ox + next(), y2 = oy + next();
            cx = ox + next(); cy = oy + next();
            sub.cubic(x1, y1, x2, y2, cx, cy); lastCtrl = [x2, y2]; break;
        }
        case 'Q': {
            const qx = ox + next(), qy = oy + next(), x = ox + next(), y = oy + next();
            sub.cubic(cx + (2 / 3) * (qx - cx), cy + (2 / 3) * (qy - cy), x + (2 / 3) * (qx - x), y + (2 / 3) * (qy - y), x, y);
            cx = x; cy = y; lastCtrl = null; break;
        }
        case 'A': {
            const rx = next(), ry = next(), rot = next(), large = flag(), sweep = flag();
            const x = ox + next(), y = oy + next();
            arcToCubics(sub, rx, ry, rot, large, sweep, x, y);
            cx = x; cy = y; lastCtrl = null; break;
        }
        case 'Z': {
            sub.close(); cx = sub.v[0][0]; cy = sub.v[0][1];
            lastCtrl = null; break;
        }
        default: throw new Error(`unsupported path command ${cmd}`);
        }
    }
    return subs;
}

const still = (k) => ({ a: 0, k });
const pathShape = (sub) => ({ ty: 'sh', ks: still({ i: sub.i, o: sub.o, v: sub.v, c: sub.closed }) });

function shapesOf(svg) {
    const out = [];
    for (const m of svg.matchAll(/<(path|circle|ellipse|rect|line|polyline|polygon)\b([^>]*)\/?>/g)) {
        const a = attrs(m[2]);
        switch (m[1]) {
        case 'path': parsePath(a.d).forEach((s) => out.push(pathShape(s))); break;
        case 'circle': out.push({ ty: 'el', p: still([num(a.cx), num(a.cy)]), s: still([2 * num(a.r), 2 * num(a.r)]) }); break;
        case 'ellipse': out.push({ ty: 'el', p: still([num(a.cx), num(a.cy)]), s: still([2 * num(a.rx), 2 * num(a.ry)]) }); break;
        case 'rect': {
            const w = num(a.width), h = num(a.height), x = num(a.x ?? 0), y = num(a.y ?? 0);
            out.push({ ty: 'rc', p: still([x + w / 2, y + h / 2]), s: still([w, h]), r: still(num(a.rx ?? 0)) });
            break;
        }
        case 'line': {
            const s = new Sub(num(a.x1), num(a.y1)); s.line(num(a.x2), num(a.y2)); out.push(pathShape(s)); break;
        }
        default: {
            const pts = a.points.trim().split(/[\s,]+/).map(num);
            const s = new Sub(pts[0], pts[1]);
            for (let i = 2; i < pts.length; i += 2) s.line(pts[i], pts[i + 1]);
            if (m[1] === 'polygon') s.close();
            out.push(pathShape(s));
        }
        }
    }
    return out;
}

function documentOf(name, svg) {
    const ease = { i: { x: [0.2], y: [1] }, o: { x: [0.3], y: [0] } };
    const group = {
        ty: 'gr', nm: name,
        it: [
            ...shapesOf(svg),
            // The closing keyframe carries only its time: Qt's player reads one with a value as an
            // unfinished segment and holds the property at its first frame (nothing drawn).
            { ty: 'tm', s: still(0), o: still(0), m: 1,
                e: { a: 1, k: [{ t: 0, s: [0], e: [100], ...ease }, { t: DRAW_FRAMES }] } },
            { ty: 'st', c: still([1, 1, 1, 1]), o: still(100), w: still(2), lc: 2, lj: 2 },
            { ty: 'tr', p: still([0, 0]), a: still([0, 0]), s: still([100, 100]), r: still(0), o: still(100) },
        ],
    };
    return {
        v: '5.5.2', fr: 60, ip: 0, op: LAST_FRAME + 1, w: SIZE, h: SIZE, nm: name, ddd: 0, assets: [],
        layers: [{
            ddd: 0, ind: 1, ty: 4, nm: name, sr: 1, ip: 0, op: LAST_FRAME + 1, st: 0, bm: 0,
            ks: { o: still(100), r: still(0), p: still([0, 0, 0]), a: still([0, 0, 0]), s: still([SIZE / 24 * 100, SIZE / 24 * 100, 100]) },
            shapes: [group],
        }],
    };
}

const [iconsDir, outDir] = process.argv.slice(2);
for (const name of NAMES) {
    const svg = readFileSync(join(iconsDir, `${name}.svg`), 'utf8');
    writeFileSync(join(outDir, `${name}.json`), JSON.stringify(documentOf(name, svg)));
}
