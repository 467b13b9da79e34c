// The page as a phone toy, in headless Chromium: on a slow link it shows the title before the
// scenes' files have come, and a scene chosen has its files fetched first; its sound starts only from a finger's lift (a
// page script refuses it otherwise, as phones do) even when the first touch is a drag; a hidden
// page stops its sounds and suspends them, and resumes when shown; its files come compressed; it
// is installable; a second visit with the network gone plays every scene from the service
// worker's cache; on a phone held upright it asks to be turned, and lying down it plays; a host
// that does not isolate the page gets a plain picture instead of a page that never starts.
// usage: node phone_test.js URL OUT
const fs = require('fs');
const path = require('path');
const { sleep, colours, drive, runTest } = require('./drive.js');

const [url, out] = process.argv.slice(2);
if (!url || !out) {
  console.error('usage: node phone_test.js URL OUT');
  process.exit(2);
}
fs.mkdirSync(out, { recursive: true });
const origin = new URL(url).origin;

// As a phone's browser: a sound context starts suspended and resume() does nothing unless a
// finger's lift, a key or a click is being handled, until the page has had one such gesture
// (after which browsers let the page resume it, as after coming back to a hidden page).
function phoneAudio() {
  let lifting = 0, activated = false;
  window.__audio = { refused: 0, granted: 0 };
  for (const type of ['touchend', 'pointerup', 'keydown', 'click'])
    window.addEventListener(type, () => { ++lifting; setTimeout(() => { --lifting; activated = true; }, 0); }, { capture: true });
  const Base = window.AudioContext;
  const resume = Base.prototype.resume;
  Base.prototype.resume = function () {
    if (!lifting && !activated) {
      ++window.__audio.refused;
      return new Promise(() => {});  // as a phone does: the sound stays suspended
    }
    ++window.__audio.granted;
    return resume.call(this);
  };
  window.AudioContext = class extends Base {
    constructor(...args) {
      super(...args);
      Base.prototype.suspend.call(this);
    }
  };
}

runTest('phone test', async (page, browser) => {
  await page.evaluateOnNewDocument(phoneAudio);
  const cdp = await page.target().createCDPSession();
  const { until, tap, drag, where, stagePoint, untilShown, expectSounds } = drive(page, cdp);
  const audioState = () => page.evaluate(() => (Module.SDL2 && Module.SDL2.audioContext) ? Module.SDL2.audioContext.state : 'none');
  const untilAudio = async (want, ms) => {
    const end = Date.now() + ms;
    let got;
    while ((got = await audioState()) !== want) {
      if (Date.now() > end) throw new Error(`the sound is ${got}, not ${want}, after ${ms} ms`);
      await sleep(50);
    }
  };
  const fixtures = (mode) => page.evaluate((q) => fetch('/fixture/mode?' + q).then((r) => r.json()),
    new URLSearchParams(mode || {}).toString());
  // Every picture of the screen drawn: none left out for a page still to come.
  const whole = async (what, ms = 10000) => {
    const end = Date.now() + ms;
    let n;
    while ((n = await page.evaluate(() => Module._romp_skipped())) !== 0) {
      if (Date.now() > end) throw new Error(`${what}: ${n} pictures still not drawn after ${ms} ms`);
      await sleep(100);
    }
  };
  const shot = async (name) => {
    const file = path.join(out, name);
    const n = colours(await page.screenshot({ path: file }));
    if (n < 20) throw new Error(`${name} looks blank (${n} colours)`);
    console.log(`shot ${file} (${n} colours)`);
  };
  const open = async (query = '') => {
    await page.goto(url + query, { waitUntil: 'load' });
    await page.waitForFunction(() => window.romp && romp.firstFrameMs !== null, { timeout: 60000, polling: 20 });
    await until('root.currentLabel', 'Title', 20000);
    await whole('the title');
  };
  // Each scene from the title and back, by its sign and its home button.
  const tour = async (what) => {
    for (const n of [1, 2, 3, 4]) {
      await tap(`ACT0/BT_ACT${n}`);
      await until('root.currentLabel', `ACT${n}`, 10000);
      await until('Transition.isPlaying', 'false', 10000);
      await until('Transition.currentFrame', '1', 10000);  // at rest, not holding covered
      await whole(`${what}, ACT${n}`);
      await shot(`phone_${what}_act${n}.png`);
      await tap(`ACT${n}/BT_Home`);
      await until('root.currentLabel', 'Title', 10000);
      await until('Transition.isPlaying', 'false', 10000);
      await until('Transition.currentFrame', '1', 10000);  // at rest, not holding covered
    }
    console.log(`${what}: every scene played`);
  };

  // --- A host without cross-origin isolation (first, before the service worker keeps the page
  // with its headers): a plain picture, and the page fetches no toy.
  await page.goto(url + '?isolation=0', { waitUntil: 'load' });
  await sleep(500);
  const plain = await page.evaluate(() => ({ failed: document.body.classList.contains('failed'),
    why: document.getElementById('why').textContent, loaded: !!document.querySelector('script[src="romp.js"]') }));
  if (!plain.failed || plain.loaded) throw new Error(`without isolation: ${JSON.stringify(plain)}`);
  await page.screenshot({ path: path.join(out, 'phone_not_isolated.png') });
  console.log(`without isolation: "${plain.why}"`);


  // --- The files by screen, on a slow link (3 Mbit/s): the title comes before the scenes'
  // files, and a sign touched has its scene's files fetched before the scenes still waiting.
  await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: 70, downloadThroughput: 3e6 / 8, uploadThroughput: 1e6 / 8 });
  try {
    await open();
    const fetched = () => page.evaluate(() => romp.assets.fetched.slice());
    const before = await fetched();
    if (before.some((f) => /\/ACT[1-4]-/.test(f))) throw new Error(`scene pages fetched before the title: ${before.join(' ')}`);
    const asked = await page.evaluate(() => romp.assets.asked.length);
    await tap('ACT0/BT_ACT4');
    await until('root.currentLabel', 'ACT4', 10000);
    await whole('the countryside on a slow link', 30000);
    // Of the pages asked for after the touch, the countryside's come before any other scene's.
    const after = (await page.evaluate(() => romp.assets.asked.slice())).slice(asked).filter((f) => /\/ACT[1-4]-/.test(f));
    const others = after.findIndex((f) => !/\/ACT4-/.test(f));
    if (!/\/ACT4-/.test(after[0] || '') || after.slice(others < 0 ? after.length : others).some((f) => /\/ACT4-/.test(f)))
      throw new Error(`the countryside's pages were not asked for first: ${after.join(' ')}`);
    console.log(`by screen: ${before.length} files at the title, the countryside's pages first once its sign was touched`);
  } finally {
    await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
  }

  // --- Sound only from a finger's lift, and a first touch that is a drag.
  await open();
  await sleep(1000);
  await untilAudio('suspended', 100);
  await drag([{ from: await stagePoint(520, 120), to: await stagePoint(640, 200) }]);
  await untilAudio('running', 3000);
  const resumes = await page.evaluate(() => window.__audio);
  console.log(`sound: suspended before the first touch, running after a first drag (resume refused ${resumes.refused}, granted ${resumes.granted})`);

  // --- Hidden: the toy deactivates at once (its sounds stop) and the sound is suspended.
  await tap('ACT0/BT_ACT1');
  await expectSounds('Panneau_A');
  const visibility = (hidden) => page.evaluate((hidden) => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => hidden });
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (hidden ? 'hidden' : 'visible') });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
  await visibility(true);
  await expectSounds('STOPALL');
  await untilAudio('suspended', 2000);
  await visibility(false);
  await untilAudio('running', 2000);
  console.log('hidden: sounds stopped and suspended; shown again: running');

  // --- Compressed transfer: the big files came gzipped.
  const sizes = await page.evaluate(() => performance.getEntriesByType('resource')
    .filter((e) => /romp\.(wasm|data|js)$/.test(e.name)).map((e) => [e.name.split('/').pop(), e.encodedBodySize, e.decodedBodySize]));
  for (const [name, encoded, decoded] of sizes)
    if (!(encoded > 0 && encoded < decoded)) throw new Error(`${name} was not sent compressed (${encoded} of ${decoded} bytes)`);
  console.log(`compressed: ${sizes.map(([n, e, d]) => `${n} ${e} of ${d} bytes`).join(', ')}`);

  // --- Installable, and every file kept by the service worker.
  await page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
  const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
  if (installabilityErrors.length) throw new Error(`not installable: ${JSON.stringify(installabilityErrors)}`);
  const kept = async () => page.evaluate(async () => {
    const names = await caches.keys();
    const cache = names.find((k) => k.startsWith('romp-'));
    return cache ? (await (await caches.open(cache)).keys()).map((r) => new URL(r.url).pathname) : [];
  });
  const end = Date.now() + 30000;
  const assets = await page.evaluate(() => romp.assets.fetched.length);
  while ((await kept()).filter((p) => p.includes('/assets/')).length < assets) {
    if (Date.now() > end) throw new Error(`the service worker kept only ${(await kept()).join(' ')}`);
    await sleep(200);
  }
  const all = await kept();
  if (all.some((p) => p.includes('/atlas-2/'))) throw new Error('the service worker keeps pictures of another scale');
  console.log(`installable; the service worker keeps ${all.length} files (${assets} assets at this screen's scale)`);

  // --- The second visit with the network gone: every scene plays.
  await fixtures({ offline: '1' });
  try {
    await open();
    if (!(await page.evaluate(() => navigator.serviceWorker.controller !== null))) throw new Error('offline: the page is not the service worker\'s');
    await tour('offline');
  } finally {
    await page.evaluate(() => fetch('/fixture/mode?offline=0'));
  }

  // --- A phone: lying down it plays; upright it shows the turning phone over the toy. A
  // tablet: the larger pictures, since the stage is drawn at twice its size there.
  for (const [w, h, dpr, scale] of [[844, 390, 3, '1.5'], [390, 844, 3, '1.5'], [1180, 820, 2, '2']]) {
    await page.setViewport({ width: w, height: h, deviceScaleFactor: dpr, isMobile: true, hasTouch: true });
    await open();
    const chosen = await page.evaluate(() => [romp.assets.scale, romp.assets.fetched.filter((f) => !f.startsWith('son'))]);
    if (chosen[0] !== scale || chosen[1].some((f) => !f.startsWith(`atlas-${scale}/`)))
      throw new Error(`${w} x ${h} at ${dpr}x: pictures at ${chosen[0]}x (${chosen[1].slice(0, 3).join(' ')}), not ${scale}x`);
    await sleep(500);
    const upright = await page.evaluate(() => getComputedStyle(document.getElementById('turn')).display !== 'none');
    if (upright !== h > w) throw new Error(`${w} x ${h}: the turning phone is ${upright ? '' : 'not '}shown`);
    await shot(`phone_${w}x${h}.png`);
    if (w > h && dpr === 3) {
      await tap('ACT0/BT_ACT2');
      await until('root.currentLabel', 'ACT2', 10000);
      await until('Transition.isPlaying', 'false', 10000);
      await until('Transition.currentFrame', '1', 10000);  // at rest, not holding covered
      await untilShown('ACT2/BT_Home', true, 3000);
      await whole('the beach on a phone');
      // A finger's drop aimed well inside the ride boards it at this size too.
      await drag([{ from: 'ACT2/Mirou', to: await where('ACT2/Bench') }]);
      await until('ACT2/Bench/Mirou.visible', 'true', 2000);
      await shot(`phone_${w}x${h}_beach.png`);
    }
    console.log(`${w} x ${h} at ${dpr}x: pictures at ${scale}x, ${upright ? 'asks to be turned' : 'plays'}`);
  }

  // --- A new build: its worker waits while a page of the old one is open, then takes over
  // once none is, keeping only its own files; the toy plays from them. Last, as it closes the page.
  await fixtures({ build: '2' });
  await page.evaluate(() => navigator.serviceWorker.getRegistration().then((r) => r.update()));
  await page.waitForFunction(() => navigator.serviceWorker.getRegistration().then((r) => !!(r && r.waiting)), { timeout: 30000, polling: 200 });
  const next = await browser.newPage();
  await page.close();
  try {
    const end = Date.now() + 30000;
    let names = [];
    // No page of the site open for a moment (a reload alone would keep the old worker).
    for (;;) {
      await next.goto('about:blank');
      await sleep(1000);
      await next.goto(url, { waitUntil: 'load' });
      await next.waitForFunction(() => window.romp && romp.firstFrameMs !== null, { timeout: 60000, polling: 50 });
      names = await next.evaluate(() => caches.keys());
      if (names.length === 1 && names[0].endsWith('-build2')) break;
      if (Date.now() > end) throw new Error(`after a new build the caches are ${names.join(' ')}`);
      await sleep(1000);
    }
    console.log(`a new build: its worker took over, the old files gone (${names[0]})`);
  } finally {
    await next.evaluate(() => fetch('/fixture/mode?build=1'));
    await next.close();
  }
});
