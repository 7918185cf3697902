// Frame rate of the demo at 640 x 480: the browser build in headless Chromium on
// the rasterizer's one-thread path (-RGBDEVICE) and on its parallel path (the HAL
// device on workers), vertical sync off by F4, timed over 300 frames;
// each against the native program's one-thread path (headless, -RGBDEVICE,
// unpaced) measured in the same rounds, both over the same number of frames; and
// the page's load figures.
// Rounds interleaved, medians printed.
//
//   node bench/web/frame_rate.mjs --page build-web/page --native build/app/vantrel [--rounds 3]
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';

const require = createRequire(new URL('../../tests/web/package.json', import.meta.url));
const puppeteer = require('puppeteer-core');
const options = { chromium: '/usr/bin/chromium', rounds: '3' };
for (let i = 2; i < process.argv.length; i += 2) options[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
if (!options.page || !options.native) {
  console.error('usage: node bench/web/frame_rate.mjs --page DIR --native PROGRAM [--rounds N]');
  process.exit(2);
}

const kFrames = 300;

// The native program's start (loading, the first frames' set-up) is left out as
// the page's is: a short run's time is taken from a run kFrames frames longer.
function nativeFps() {
  const run = (frames) => {
    const t0 = process.hrtime.bigint();
    spawnSync(options.native, ['-RGBDEVICE', `-AUTOKILL_TIME=${frames}`], { env: { ...process.env, VANTREL_BACKEND: 'headless' } });
    return Number(process.hrtime.bigint() - t0) / 1e9;
  };
  const short = run(30);
  return kFrames / (run(30 + kFrames) - short);
}

const server = spawn('python3', [new URL('../../web/serve.py', import.meta.url).pathname, options.page, '--port', '0',
  '--quiet'], { stdio: ['ignore', 'pipe', 'inherit'] });
server.on('exit', (code, signal) => console.error(`the server stopped: ${code} ${signal}`));
const url = await new Promise((resolve) => server.stdout.on('data', (c) => {
  const m = /http:\/\/127\.0\.0\.1:\d+\//.exec(c.toString());
  if (m) resolve(m[0]);
}));
const browser = await puppeteer.launch({ executablePath: options.chromium, headless: true,
  args: ['--no-sandbox', '--headless=new'] });

async function browserRun(query) {
  const page = await browser.newPage();
  await page.setViewport({ width: 800, height: 640 });
  let bytes = 0;
  page.on('response', async (r) => { try { bytes += (await r.buffer()).length; } catch (e) { /* redirects */ } });
  await page.goto(url + query);
  await page.waitForFunction('window.vantrel && window.vantrel.frames > 30', { timeout: 60000 });
  const first = await page.evaluate(() => window.vantrel.firstFrameMs);
  await page.keyboard.press('F4');
  // Timed over as many frames as the native run draws, once F4 has taken effect.
  await new Promise((r) => setTimeout(r, 1000));
  const timed = await page.evaluate((count) => new Promise((resolve) => {
    const f0 = window.vantrel.frames;
    const t0 = performance.now();
    const poll = () => {
      if (window.vantrel.frames >= f0 + count) resolve({ frames: window.vantrel.frames - f0, ms: performance.now() - t0 });
      else setTimeout(poll, 5);
    };
    poll();
  }), kFrames);
  await page.close();
  return { fps: timed.frames / (timed.ms / 1000), first, bytes };
}

const runs = { native: [], one: [], threads: [], firstMs: [], bytes: 0 };
for (let r = 0; r < Number(options.rounds); r++) {
  runs.native.push(nativeFps());
  const one = await browserRun('?args=-RGBDEVICE');
  runs.one.push(one.fps);
  runs.native.push(nativeFps());
  const threads = await browserRun('');
  runs.threads.push(threads.fps);
  runs.firstMs.push(threads.first);
  runs.bytes = threads.bytes;
}
await browser.close();
server.kill();

const median = (v) => [...v].sort((a, b) => a - b)[v.length >> 1];
const native = median(runs.native);
console.log(`native one-thread path (headless, -RGBDEVICE): ${native.toFixed(1)} fps`);
console.log(`browser, one thread (-RGBDEVICE):  ${median(runs.one).toFixed(1)} fps, ${(median(runs.one) / native).toFixed(2)} of native`);
console.log(`browser, threads (${await hardware()}): ${median(runs.threads).toFixed(1)} fps, ${(median(runs.threads) / native).toFixed(2)} of native`);
console.log(`first frame ${median(runs.firstMs)} ms after navigation start (threaded page, served locally)`);
console.log(`download: ${(runs.bytes / 1e6).toFixed(2)} MB for the threaded page`);
for (const f of fs.readdirSync(options.page)) console.log(`  ${f}: ${(fs.statSync(path.join(options.page, f)).size / 1e6).toFixed(2)} MB`);

async function hardware() { return `${(await import('node:os')).cpus().length} cores`; }
