// The page's figures in headless Chromium (run by tools/web/bench.sh): the busy park's frame
// times through the page's benchmark mode ("?bench=busypark"), drawn from the atlases and with
// one texture per picture, each without and with a pixel read back per frame, over ROUNDS rounds
// (the four runs of a round one after another, so that the machine's other work falls on all
// four alike); and the time from navigation to the first logo frame, over LOADS loads. Prints
// one JSON object: each run's figures, and per kind the median over the rounds.
// usage: node bench.js URL [LOADS] [ROUNDS]
const { launch, W, H } = require('./launch.js');

const [url, loadsArg, roundsArg] = process.argv.slice(2);
if (!url) {
  console.error('usage: node bench.js URL [LOADS]');
  process.exit(2);
}
const loads = Number(loadsArg || 5), rounds = Number(roundsArg || 3);

(async () => {
  const browser = await launch();
  const out = { frames: [], kinds: [], startup: {} };
  let failed = null;
  try {
    for (let round = 0; round < rounds; ++round) for (const atlas of [1, 0]) {
      for (const sync of [0, 1]) {
        const page = await browser.newPage();
        const errors = [];
        page.on('pageerror', (e) => errors.push(e.message));
        await page.goto(`${url}?bench=busypark&atlas=${atlas}&sync=${sync}`, { waitUntil: 'load' });
        await page.waitForFunction(() => window.Module && Module._romp_bench && Module.UTF8ToString(Module._romp_bench()) !== '',
          { timeout: 180000, polling: 200 });
        out.frames.push(JSON.parse(await page.evaluate(() => Module.UTF8ToString(Module._romp_bench()))));
        if (errors.length) throw new Error(errors.join('\n'));
        await page.close();
      }
    }
    const median = (v) => v.slice().sort((a, b) => a - b)[Math.floor(v.length / 2)];
    for (const atlas of [1, 0]) for (const sync of [0, 1]) {
      const runs = out.frames.filter((f) => (f.renderer === 'atlas') === (atlas === 1) && f.sync === (sync === 1));
      const kind = { renderer: runs[0].renderer, sync: runs[0].sync, rounds: runs.length };
      for (const k of ['cpu_ms', 'interval_ms'])
        kind[k] = { median: median(runs.map((r) => r[k].median)), p90: median(runs.map((r) => r[k].p90)),
          rounds: runs.map((r) => r[k].median) };
      for (const k of ['quads', 'draw_calls', 'skipped', 'frames']) kind[k] = median(runs.map((r) => r[k]));
      out.kinds.push(kind);
    }
    for (const atlas of [1, 0]) {
      const times = [];
      for (let i = 0; i < loads; ++i) {
        // A context of its own: nothing cached, as a first visit.
        const context = await browser.createBrowserContext();
        const page = await context.newPage();
        await page.goto(atlas ? url : `${url}?atlas=0`, { waitUntil: 'load' });
        await page.waitForFunction(() => window.romp && romp.firstFrameMs !== null, { timeout: 60000, polling: 10 });
        times.push(await page.evaluate(() => romp.firstFrameMs));
        await context.close();
      }
      times.sort((a, b) => a - b);
      out.startup[atlas ? 'atlas' : 'per-picture'] = { median_ms: times[Math.floor(times.length / 2)], all_ms: times };
    }
  } catch (e) {
    failed = e;
  } finally {
    await browser.close();
  }
  if (failed) {
    console.error('bench: FAILED: ' + failed.message);
    process.exit(1);
  }
  console.log(JSON.stringify(out));
})();
