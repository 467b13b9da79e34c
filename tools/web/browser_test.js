// The web build in headless Chromium, driven through the DevTools protocol with real touch
// events: the logo, the title and the park appear; a tapped block reveals its ride with its
// sound; a character dragged by a finger boards the ride; two fingers drag two characters at
// once. The gate's requests go through the page's fetch to the fixtures that tools/web/serve.py
// answers beside the page (--fixtures): online, the banner opens the gate and the right answer
// opens the catalogue; offline, the more-apps button; no answer or a picture the toy does not
// take, neither. The first touch makes the page full screen; Escape and the browser's Back show
// the quit dialog, and Back again leaves the page. Saves a screenshot of each step into OUT and
// fails on the first thing that goes wrong.
// usage: node browser_test.js URL OUT
const fs = require('fs');
const path = require('path');
const { sleep, decoded, colours, drive, runTest } = require('./drive.js');

const [url, out] = process.argv.slice(2);
if (!url || !out) {
  console.error('usage: node browser_test.js URL OUT');
  process.exit(2);
}
fs.mkdirSync(out, { recursive: true });

runTest('browser test', async (page, browser) => {
  const cdp = await page.target().createCDPSession();
  const { call, read, sounds, check, until, expectSounds, where, stagePoint, touch, tap, hold, drag, shown, untilShown } = drive(page, cdp);
  // How the fixtures answer from now on (probe: redirect, ok or drop; banner: good, wide,
  // heavy or text), and how often each was asked so far.
  const fixtures = (mode) => page.evaluate((q) => fetch('/fixture/mode?' + q).then((r) => r.json()),
    new URLSearchParams(mode || {}).toString());
  // Waits until the fixture KEY has been asked more than `before` times, then for its answer
  // to reach the toy (a few frames).
  const asked = async (key, before, ms) => {
    const end = Date.now() + ms;
    while ((await fixtures()).hits[key] <= before) {
      if (Date.now() > end) throw new Error(`the toy did not ask the ${key} fixture within ${ms} ms`);
      await sleep(50);
    }
    await sleep(500);
  };
  const origin = new URL(url).origin;
  // The page with the gate pointed at the fixtures, opened from a page of their own so that
  // going back past the toy has somewhere to go.
  const settings = '?probe=/fixture/probe&site=/fixture/site';
  const openToy = async (mode, query = settings) => {
    await page.goto(origin + '/fixture/before.html', { waitUntil: 'load' });
    await fixtures(mode);
    await page.goto(url + query, { waitUntil: 'load' });
    await page.waitForFunction(() => window.romp && romp.firstFrameMs !== null, { timeout: 60000, polling: 20 });
  };
  const shot = async (name) => {
    const file = path.join(out, name);
    const png = await page.screenshot({ path: file });
    const n = colours(png);
    if (n < 20) throw new Error(`${name} looks blank (${n} colours)`);
    console.log(`shot ${file} (${n} colours)`);
    return png;
  };

  const t0 = Date.now();
  await openToy({ probe: 'redirect', banner: 'good' });
  const firstFrame = await page.evaluate(() => romp.firstFrameMs);
  console.log(`first frame: ${firstFrame.toFixed(0)} ms after navigation (${Date.now() - t0} ms in the test)`);
  // The logo plays before the first label ("Opening").
  const frame = Number(await read('root.currentFrame'));
  if (!(frame >= 1 && frame < 11)) throw new Error(`expected the logo's frames at first, found frame ${frame}`);
  await sleep(500);
  await shot('web_logo.png');

  await until('root.currentLabel', 'Title', 20000);
  // Online: the probe answered with a redirect, so the banner from the site, not the button.
  await until('imageLoader.visible', 'true', 10000);
  await check('moreApps.visible', 'false');
  await check('imageLoader.x', '128');
  await check('imageLoader.y', '14');
  await sleep(1500);
  const title = await shot('web_title.png');
  // The banner is in no atlas (the page fetched it): it is drawn all the same, its stripes
  // where the toy placed it (the fixture's orange and yellow, 20 pixels each), the 300 x 80
  // picture scaled into the 196 x 74 box and centred in it.
  const k = 196 / 300, top = 14 + (74 - 80 * k) / 2;
  for (const [x, want] of [[10, [240, 90, 60]], [30, [240, 210, 60]]]) {
    const px = Math.round(128 + x * k), py = Math.round(top + 40 * k);
    const got = decoded(title).pixel(px, py);
    if (got.some((v, i) => Math.abs(v - want[i]) > 12)) throw new Error(`the banner is not drawn: ${got} at ${px}, ${py}`);
  }

  // The banner opens the gate; this first touch also makes the page full screen.
  await tap('imageLoader');
  await untilShown('Pcontrol', true, 3000);
  await page.waitForFunction(() => document.fullscreenElement !== null, { timeout: 3000 })
    .catch(() => { throw new Error('the first touch did not make the page full screen'); });
  await shot('web_gate.png');
  // A tap on an answer, even the right one, answers nothing.
  await tap(`Pcontrol/opt${await read('root.rnd1')}`);
  await sleep(300);
  await check('root.url', 'null');
  await untilShown('Pcontrol', true, 1000);
  // The right answer, held until its ring is full, opens the site's catalogue page in the
  // browser and closes the gate.
  const catalogue = origin + '/fixture/site/mirouapps/index.html';
  const opened = browser.waitForTarget((t) => t.url() === catalogue, { timeout: 5000 });
  // The catalogue's tab takes the front while the finger is still down: the page acknowledges
  // the touch, and takes its lifting, only once it is in front again.
  const right = await where(`Pcontrol/opt${await read('root.rnd1')}`);
  const down = touch('touchStart', [{ ...right, id: 1 }]).catch(() => {});
  const tab = await (await opened).page();
  if (tab) await tab.close();
  await page.bringToFront();
  await down;
  await touch('touchEnd', []);
  await check('root.url', catalogue);
  await untilShown('Pcontrol', false, 3000);
  // A wrong answer held closes the gate and opens nothing; the same banner comes back, not
  // fetched again.
  const banners = (await fixtures()).hits.banner;
  const pages = (await browser.pages()).length;
  await tap('imageLoader');
  await untilShown('Pcontrol', true, 3000);
  await hold(`Pcontrol/opt${Number(await read('root.rnd1')) % 3 + 1}`, 1800);
  await untilShown('Pcontrol', false, 3000);
  await sleep(500);
  if ((await browser.pages()).length !== pages) throw new Error('a wrong answer opened a page');
  await check('imageLoader.visible', 'true');
  if ((await fixtures()).hits.banner !== banners) throw new Error('closing the gate fetched the banner again');

  // The park's sign: the first touch also starts the page's audio.
  await tap('ACT0/BT_ACT1');
  await until('root.currentLabel', 'ACT1', 10000);
  await until('Transition.isPlaying', 'false', 10000);
  await until('Transition.currentFrame', '1', 10000);  // at rest, not holding covered
  await sleep(300);
  await expectSounds('Panneau_A');
  await shot('web_park.png');

  await tap('ACT1/Block_Balancoire');
  await expectSounds('Bongos_3');
  await check('ACT1/Block_Balancoire/Block.visible', 'false');
  await sleep(2500);
  await shot('web_park_block.png');

  await drag([{ from: 'ACT1/Lapin', to: await where('ACT1/Balancoire') }]);
  await check('ACT1/Lapin.visible', 'false');
  await check('ACT1/Balancoire.LapinInside', 'true');
  await expectSounds('Perso_Drag');
  await shot('web_park_ride.png');

  await drag([{ from: 'ACT1/Renard', to: await stagePoint(300, 250) }, { from: 'ACT1/Cochon', to: await stagePoint(700, 250) }]);
  await check('ACT1/Renard.currentLabel', 'Dropped');
  await check('ACT1/Cochon.currentLabel', 'Dropped');
  for (const [p, want] of [['ACT1/Renard.x', 300], ['ACT1/Cochon.x', 700]]) {
    const x = Number(await read(p));
    if (Math.abs(x - want) > 8) throw new Error(`expected ${p} near ${want}, found ${x}`);
  }
  await shot('web_park_two_fingers.png');
  // Back: Escape, or the browser's back, stops the sounds and shows the quit dialog; its no
  // button closes it.
  const quitNo = async () => {
    await tap('//quit/ACTnon');
    await until('root.quitClick', 'false', 3000);
    await check('root.quitClip', 'null');
  };
  await sounds();
  await page.keyboard.press('Escape');
  await until('root.quitClick', 'true', 3000);
  await untilShown('//quit', true, 5000);
  await expectSounds('STOPALL');
  await shot('web_quit.png');
  await quitNo();
  await page.evaluate(() => history.back());
  await until('root.quitClick', 'true', 3000);
  await untilShown('//quit', true, 5000);
  if (!(await page.evaluate(() => history.state && history.state.romp)))
    throw new Error('the page did not keep its entry for Back after going back');
  await quitNo();

  const audio = await page.evaluate(() => (Module.SDL2 && Module.SDL2.audioContext) ? Module.SDL2.audioContext.state : 'none');
  if (audio !== 'running') throw new Error(`the page's audio is ${audio} after the first touches`);

  // The busy park: every block open, every character on a ride, the train and the car running.
  // Its frames' work (advance, ticks, drawing, present) over four seconds.
  for (const b of ['Cheval', 'Tourniquet', 'Toboggan', 'TapeCul', 'Bush_1', 'Bush_2', 'Marelle', 'Train_Station'])
    await tap('ACT1/Block_' + b).catch(() => {});
  await sleep(3000);
  for (const [who, ride] of [['Mirou', 'TapeCul_A'], ['Cochon', 'TapeCul_B'], ['Renard', 'Wagon1'], ['Ecureuil', 'Tourniquet']])
    await drag([{ from: 'ACT1/' + who, to: await where('ACT1/' + ride) }]).catch((e) => console.log(`busy park: ${who}: ${e.message}`));
  for (const p of ['ACT1/Locomotive', 'ACT1/Car_A']) await tap(p).catch(() => {});
  const work = await page.evaluate(() => new Promise((done) => {
    const v = [], end = performance.now() + 4000;
    let last = -1;
    const sample = () => {
      const n = Module._romp_presented();
      if (n !== last) last = n, v.push(Module._romp_frame_ms());
      if (performance.now() < end) requestAnimationFrame(sample); else done(v);
    };
    requestAnimationFrame(sample);
  }));
  work.sort((a, b) => a - b);
  const at = (q) => work[Math.min(work.length - 1, Math.floor(q * work.length))];
  console.log(`busy park frame work: median ${at(0.5).toFixed(2)} ms, 90th percentile ${at(0.9).toFixed(2)} ms over ${work.length} frames`);
  await shot('web_park_busy.png');

  // Back twice leaves: the page goes back to where it was opened from.
  await page.keyboard.press('Escape');
  await until('root.quitClick', 'true', 3000);
  await Promise.all([page.waitForNavigation({ timeout: 5000 }), page.keyboard.press('Escape')]);
  if (page.url() !== origin + '/fixture/before.html') throw new Error(`leaving went to ${page.url()}`);

  // The probe's other answers and the pictures the toy does not take, each on a fresh page:
  // what the title screen shows once the probe (and the banner) have been answered.
  const cases = [
    { name: 'no answer', mode: { probe: 'drop', banner: 'good' }, button: false, banner: false },
    { name: 'too wide a picture', mode: { probe: 'redirect', banner: 'wide' }, button: false, banner: false },
    { name: 'too heavy a picture', mode: { probe: 'redirect', banner: 'heavy' }, button: false, banner: false },
    { name: 'not a picture', mode: { probe: 'redirect', banner: 'text' }, button: false, banner: false },
    // The same fixtures by another name (localhost for 127.0.0.1) are another origin, which
    // the page does not take from its address: the built-in site is asked instead.
    { name: 'a site of another origin', mode: { probe: 'redirect', banner: 'good' }, button: false, banner: false,
      query: `?probe=/fixture/probe&site=http://localhost:${new URL(url).port}/fixture/site` },
    { name: 'offline', mode: { probe: 'ok', banner: 'good' }, button: true, banner: false },
  ];
  for (const c of cases) {
    const before = (await fixtures()).hits;
    await openToy(c.mode, c.query);
    await until('root.currentLabel', 'Title', 20000);
    await asked('probe', before.probe, 5000);
    if (c.query) {
      await sleep(1000);
      if ((await fixtures()).hits.banner !== before.banner) throw new Error(`${c.name}: the fixture's banner was asked`);
    } else if (c.mode.probe === 'redirect') {
      await asked('banner', before.banner, 5000);
    }
    // What should show may take a few frames more on a busy machine; what should not is read
    // once the answer has had its time.
    if (c.button) await until('moreApps.visible', 'true', 5000).catch(() => {});
    const got = { button: (await read('moreApps.visible')) === 'true', banner: (await read('imageLoader.visible')) === 'true' };
    if (got.button !== c.button || got.banner !== c.banner)
      throw new Error(`${c.name}: expected button ${c.button} and banner ${c.banner}, found ${JSON.stringify(got)}`);
    console.log(`gate, ${c.name}: button ${got.button}, banner ${got.banner}`);
  }
  // Offline (the last case), the button opens the gate; closing it brings no banner.
  await tap('moreApps');
  await untilShown('Pcontrol', true, 3000);
  await tap('Pcontrol/questionTxt');
  await untilShown('Pcontrol', false, 3000);
  await sleep(500);
  if ((await read('imageLoader.visible')) === 'true') throw new Error('closing the offline gate brought a banner');
});
