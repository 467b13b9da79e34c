// The headless browser the page's test and benchmark drive: Debian's Chromium (or $CHROMIUM),
// WebGL through SwiftShader, a stage-sized window with touch, and sound only after a gesture,
// as on a phone.
const puppeteer = require('puppeteer-core');

const W = 1024, H = 768;

function launch() {
  return puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', `--window-size=${W},${H}`, '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
      '--autoplay-policy=user-gesture-required'],
    defaultViewport: { width: W, height: H, hasTouch: true },
  });
}

module.exports = { launch, W, H };
