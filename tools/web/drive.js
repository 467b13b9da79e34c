// What the scripts that drive the page in a browser share: reading the toy's state through its
// page hooks, touching what is on its stage with real touch events, and reading screenshots.
const zlib = require('zlib');
const { launch } = require('./launch.js');

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The pixels of a PNG screenshot (8-bit RGB or RGBA, not interlaced): pixel(x, y) gives [r, g, b].
function decoded(png) {
  let off = 8, width = 0, height = 0;
  const idat = [];
  while (off < png.length) {
    const len = png.readUInt32BE(off), type = png.toString('ascii', off + 4, off + 8);
    const body = png.subarray(off + 8, off + 8 + len);
    if (type === 'IHDR') width = body.readUInt32BE(0), height = body.readUInt32BE(4);
    if (type === 'IDAT') idat.push(body);
    off += 12 + len;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const bpp = (raw.length / height - 1) / width; // 3 or 4, 8-bit channels
  const stride = width * bpp + 1, rows = [];
  // Rows are filtered: undo the filters to read real pixels.
  let prev = Buffer.alloc(width * bpp);
  for (let y = 0; y < height; ++y) {
    const f = raw[y * stride], cur = Buffer.alloc(width * bpp);
    for (let i = 0; i < width * bpp; ++i) {
      const x = raw[y * stride + 1 + i], a = i >= bpp ? cur[i - bpp] : 0, b = prev[i], c = i >= bpp ? prev[i - bpp] : 0;
      const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
      const pred = f === 1 ? a : f === 2 ? b : f === 3 ? (a + b) >> 1 : f === 4 ? (pa <= pb && pa <= pc ? a : pb <= pc ? b : c) : 0;
      cur[i] = (x + pred) & 255;
    }
    rows.push(cur);
    prev = cur;
  }
  return { width, height, pixel: (x, y) => [...rows[y].subarray(x * bpp, x * bpp + 3)] };
}

// Distinct colours in a PNG screenshot, sampled: a blank or one-colour page has one or two.
function colours(png) {
  const d = decoded(png), seen = new Set();
  for (let y = 0; y < d.height; y += 8)
    for (let x = 0; x < d.width; x += 8) seen.add(d.pixel(x, y).join());
  return seen.size;
}

// The toy in PAGE (with its DevTools session CDP): its state and its stage under a finger.
function drive(page, cdp) {
  const call = (fn, arg) => page.evaluate((fn, arg) => Module.ccall(fn, 'string', ['string'], [arg]), fn, arg);
  const read = (pathProp) => call('romp_read', pathProp);
  const sounds = () => call('romp_sounds', '');
  const check = async (pathProp, want) => {
    const got = await read(pathProp);
    if (got !== want) throw new Error(`expected ${pathProp} = ${want}, found ${got}`);
  };
  const until = async (pathProp, want, ms) => {
    const end = Date.now() + ms;
    let got;
    while ((got = await read(pathProp)) !== want) {
      if (Date.now() > end) throw new Error(`until ${pathProp} = ${want} not reached in ${ms} ms (found ${got})`);
      await sleep(50);
    }
  };
  const expectSounds = async (...want) => {
    const got = (await sounds()).split(' ').filter(Boolean);
    for (const w of want) if (!got.includes(w)) throw new Error(`expected ${w} played, found sounds: ${got.join(' ')}`);
  };
  // A point of the stage object at PATH, in page pixels.
  const where = async (p) => {
    const s = await call('romp_where', p);
    if (!s) throw new Error(`${p} is not on the stage`);
    const [fx, fy] = s.split(' ').map(Number);
    const r = await page.evaluate(() => { const b = Module.canvas.getBoundingClientRect(); return [b.left, b.top, b.width, b.height]; });
    return { x: r[0] + fx * r[2], y: r[1] + fy * r[3] };
  };
  const stagePoint = (x, y) => page.evaluate((x, y) => {
    // The stage letterboxed into the canvas, as the toy draws it.
    const b = Module.canvas.getBoundingClientRect(), s = Math.min(b.width / 1024, b.height / 768);
    return { x: b.left + (b.width - 1024 * s) / 2 + x * s, y: b.top + (b.height - 768 * s) / 2 + y * s };
  }, x, y);
  // Whole pixels with a finger's size, as a real screen reports them.
  const touch = (type, points) => cdp.send('Input.dispatchTouchEvent', {
    type, touchPoints: points.map((p) => ({ x: Math.round(p.x), y: Math.round(p.y), id: p.id, radiusX: 8, radiusY: 8, force: 0.5 })) });
  const tap = async (p) => {
    const at = await where(p);
    await touch('touchStart', [{ ...at, id: 1 }]);
    await sleep(60);
    await touch('touchEnd', []);
    await sleep(60);
  };
  // A press held where it is for `ms`: how the gate takes an answer.
  const hold = async (p, ms) => {
    const at = await where(p);
    await touch('touchStart', [{ ...at, id: 1 }]);
    await sleep(ms);
    await touch('touchEnd', []);
    await sleep(60);
  };
  // Fingers move in steps, each one frame or more apart, as a hand does.
  const drag = async (moves) => {
    const starts = [];
    for (const m of moves) starts.push(m.from.x !== undefined ? m.from : await where(m.from));
    await touch('touchStart', starts.map((p, i) => ({ ...p, id: i + 1 })));
    await sleep(100);
    for (let k = 1; k <= 10; ++k) {
      await touch('touchMove', moves.map((m, i) => ({
        x: starts[i].x + (m.to.x - starts[i].x) * k / 10, y: starts[i].y + (m.to.y - starts[i].y) * k / 10, id: i + 1 })));
      await sleep(40);
    }
    await sleep(60);
    await touch('touchEnd', []);
    await sleep(100);
  };
  // Whether PATH is on the stage and can be touched.
  const shown = async (p) => (await call('romp_where', p)) !== '';
  const untilShown = async (p, want, ms) => {
    const end = Date.now() + ms;
    while ((await shown(p)) !== want) {
      if (Date.now() > end) throw new Error(`${p} ${want ? 'not shown' : 'still shown'} after ${ms} ms`);
      await sleep(50);
    }
  };
  return { call, read, sounds, check, until, expectSounds, where, stagePoint, touch, tap, hold, drag, shown, untilShown };
}

// Runs the test NAME: BODY(page, browser) on a new page of a fresh browser. It fails on the first
// error BODY throws, or after it on any error the page raised or a thread the toy could not
// start, printing the page's last lines; its verdict is printed last.
async function runTest(name, body) {
  const browser = await launch();
  const logs = [];
  let failed = null;
  try {
    const page = await browser.newPage();
    page.on('console', (m) => logs.push(`[${m.type()}] ${m.text()}`));
    page.on('pageerror', (e) => logs.push(`[pageerror] ${e.message}`));
    await body(page, browser);
    // The pool of workers made before the start holds every thread the toy starts.
    const problems = logs.filter((l) => l.startsWith('[pageerror]') || /thread pool is exhausted/.test(l));
    if (problems.length) throw new Error(problems.join('\n'));
  } catch (e) {
    failed = e;
    for (const l of logs.slice(-30)) console.error('  ' + l);
  } finally {
    await browser.close();
  }
  if (failed) {
    console.error(`${name}: FAILED: ${failed.message}`);
    process.exit(1);
  }
  console.log(`${name}: passed`);
}

module.exports = { sleep, decoded, colours, drive, runTest };
