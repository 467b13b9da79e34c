// The page's start on a phone's link, in headless Chromium: the network at 10 Mbit/s down with
// 70 ms latency and the processor slowed 4 times (the mobile profile of common web audits),
// each load in a fresh browser context (nothing cached, no service worker). Prints, as JSON, the
// median and each load's time from navigation to the first logo frame, to the title touchable
// (the title screen up with every picture drawn), the bytes that came before the first frame,
// the pictures left out of the logo and the opening run, and whether a scene chosen at once was whole when its transition uncovered it.
// usage: node mobile_bench.js URL LOADS
const { launch } = require('./launch.js');
const { sleep, drive } = require('./drive.js');

const [url, loads = '3'] = process.argv.slice(2);
const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];

(async () => {
  const browser = await launch();
  const runs = [];
  try {
    for (let i = 0; i < Number(loads); ++i) {
      const context = await browser.createBrowserContext();
      const page = await context.newPage();
      const cdp = await page.target().createCDPSession();
      await cdp.send('Network.enable');
      await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: 70, downloadThroughput: 10e6 / 8, uploadThroughput: 5e6 / 8 });
      await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
      await page.goto(url, { waitUntil: 'domcontentloaded' });
      await page.waitForFunction(() => window.romp && romp.firstFrameMs !== null, { timeout: 120000, polling: 20 });
      const first = await page.evaluate(() => romp.firstFrameMs);
      // Pictures left out of the logo and the opening run (their later pages come after the
      // first frame): the most on any frame before the title.
      const logoWhole = page.evaluate(() => new Promise((done) => {
        let worst = 0;
        const watch = () => {
          const f = Number(Module.ccall('romp_read', 'string', ['string'], ['root.currentFrame']));
          if (f >= 20) return done(worst);
          worst = Math.max(worst, Module._romp_skipped ? Module._romp_skipped() : 0);
          requestAnimationFrame(watch);
        };
        watch();
      }));
      const runtime = await page.evaluate(() => romp.runtimeMs || 0);
      const before = await page.evaluate((t) => performance.getEntriesByType('resource').concat(performance.getEntriesByType('navigation'))
        .filter((e) => e.responseEnd <= t).reduce((n, e) => n + e.transferSize, 0), first);
      await page.waitForFunction(() => Module.ccall('romp_read', 'string', ['string'], ['root.currentLabel']) === 'Title'
        && (!Module._romp_skipped || Module._romp_skipped() === 0), { timeout: 120000, polling: 20 });
      const title = await page.evaluate(() => performance.now());
      const logoSkipped = await logoWhole;
      // The park chosen at once: the pictures left out on the frames where its transition
      // uncovers it (after the covering frame 15).
      const watching = page.evaluate(() => new Promise((done) => {
        const read = (p) => Module.ccall('romp_read', 'string', ['string'], [p]);
        let worst = 0;
        const frames = [];
        const watch = () => {
          const f = Number(read('Transition.currentFrame'));
          if (read('root.currentLabel') === 'ACT1' && f > 15 && Module._romp_skipped) {
            worst = Math.max(worst, Module._romp_skipped());
            frames.push(f + ':' + Module._romp_skipped());
          }
          // Done once the wipe is back at rest (held at its covering frame it is not playing either).
          if (read('root.currentLabel') === 'ACT1' && f === 1 && read('Transition.isPlaying') === 'false') return done(worst + ' ' + frames.join(','));
          requestAnimationFrame(watch);
        };
        watch();
      }));
      const had = await page.evaluate(() => romp.assets.fetched.filter((f) => /\/(ACT1|ACT1_ACT2_ACT3_ACT4)-/.test(f)).length);
      await drive(page, cdp).tap('ACT0/BT_ACT1');
      const sceneWhole = await watching;
      runs.push({ runtimeReadyMs: Math.round(runtime), firstLogoMs: Math.round(first), titleTouchableMs: Math.round(title), bytesBeforeLogo: before, logoSkipped, parkSkippedAtUncover: sceneWhole, parkPagesFetchedAtTouch: had });
      await context.close();
      await sleep(200);
    }
  } finally {
    await browser.close();
  }
  console.log(JSON.stringify({
    profile: '10 Mbit/s, 70 ms, CPU 4x slower',
    firstLogoMs: median(runs.map((r) => r.firstLogoMs)),
    titleTouchableMs: median(runs.map((r) => r.titleTouchableMs)),
    bytesBeforeLogo: median(runs.map((r) => r.bytesBeforeLogo)),
    runs,
  }, null, 1));
})();
