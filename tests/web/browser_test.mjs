// The program in a real browser: headless Chromium loads the served page of the
// browser build and drives it as a user would, reading the canvas back.
//
//   node browser_test.mjs --page DIR --native PROGRAM [--chromium PATH] [--shots DIR]
//
// DIR is the built page (build-web/page); PROGRAM the native build, whose headless
// capture of the same frame number is the reference for the browser's picture.
// Exit status 0 when every check holds; each check prints one line.
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';
import { classify, readBmp, compareScenes } from './scene.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const options = { chromium: '/usr/bin/chromium', shots: '' };
for (let i = 2; i < process.argv.length; i += 2) options[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
if (!options.page || !options.native) {
  console.error('usage: node browser_test.mjs --page DIR --native PROGRAM [--chromium PATH] [--shots DIR]');
  process.exit(2);
}

const kCaptureFrame = 90;
const kClientHeight = 480;
// The menu bar's height in rows, as the window manager paints it (one line of the
// menu font with its padding).
const kMenuBarLeast = 15;
const kMenuBarMost = 30;
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'vantrel_web_'));
let failures = 0;
function check(name, ok, detail) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${name}${detail ? ': ' + detail : ''}`);
  if (!ok) failures++;
}

// ---- the native reference: a headless capture of frame kCaptureFrame ----
function nativeCapture() {
  const dir = path.join(work, 'native');
  fs.mkdirSync(dir);
  const run = spawnSync(options.native, [`-AUTOKILL_TIME=${kCaptureFrame + 5}`, `-CAPTURE=${kCaptureFrame}`,
    `-CAPTURE_DIR="${dir}/"`], { env: { ...process.env, VANTREL_BACKEND: 'headless' }, timeout: 120000 });
  const file = path.join(dir, 'Screen00.bmp');
  if (!fs.existsSync(file)) throw new Error('the native program wrote no capture: ' + run.stderr);
  return readBmp(fs.readFileSync(file));
}

// ---- the server ----
function serve() {
  return new Promise((resolve, reject) => {
    const server = spawn('python3', [path.join(here, '../../web/serve.py'), options.page, '--port', '0', '--quiet'],
      { stdio: ['ignore', 'pipe', 'inherit'] });
    server.stdout.on('data', (chunk) => {
      const m = /http:\/\/127\.0\.0\.1:\d+\//.exec(chunk.toString());
      if (m) resolve({ server, url: m[0] });
    });
    server.on('exit', (code) => reject(new Error('the server stopped (' + code + ')')));
  });
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function main() {
  const reference = nativeCapture();
  const { server, url } = await serve();
  const browser = await puppeteer.launch({
    executablePath: options.chromium,
    headless: true,
    args: ['--no-sandbox', '--headless=new', '--window-size=800,700'],
  });
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: 800, height: 700 });
    const errors = [];
    const debugLines = [];
    page.on('console', (m) => {
      if (m.type() === 'error') errors.push(m.text());
      else debugLines.push(m.text());
    });
    page.on('pageerror', (e) => errors.push(String(e)));
    const downloads = path.join(work, 'downloads');
    fs.mkdirSync(downloads);
    const cdp = await browser.target().createCDPSession();
    await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });

    const started = Date.now();
    await page.goto(url + '?args=' + encodeURIComponent(`-CAPTURE=${kCaptureFrame}`));
    await page.waitForFunction('window.vantrel && window.vantrel.frames > 0', { timeout: 20000 });
    const firstFrame = await page.evaluate(() => window.vantrel.firstFrameMs);
    console.log(`first frame shown ${firstFrame} ms after the page started loading (${Date.now() - started} ms here)`);
    check('the page is cross-origin isolated and runs the threaded build',
      await page.evaluate(() => self.crossOriginIsolated && window.vantrel.threaded));

    // The canvas shows the window: the menu bar, then the 640x480 client area the
    // program draws in, which is what the statistics count (as in a capture).
    const canvasStats = () => page.evaluate(() => {
      const c = document.getElementById('canvas');
      const d = c.getContext('2d').getImageData(0, 0, c.width, c.height);
      return { width: c.width, height: c.height, data: Array.from(d.data) };
    }).then((p) => {
      const bar = p.height - kClientHeight;
      if (bar < kMenuBarLeast || bar > kMenuBarMost) throw new Error(`the canvas is ${p.width}x${p.height}, not a menu bar over 640x480`);
      return classify(p.width, kClientHeight, (x, y) => {
        const o = 4 * ((y + bar) * p.width + x);
        return [p.data[o], p.data[o + 1], p.data[o + 2]];
      });
    });

    // The scene after some frames, and the browser's own capture of the reference frame.
    await page.waitForFunction(`window.vantrel.frames > ${kCaptureFrame + 10}`, { timeout: 60000 });
    await shot(page, 'scene.png');
    const scene = await canvasStats();
    check('the canvas shows the scene', scene.size === '640x480' && scene.sky > 150000 && scene.green > 500 &&
      scene.title > 300, JSON.stringify(scene));
    await page.waitForFunction('window.vantrel.captures.length >= 1', { timeout: 10000 });
    const firstName = await page.evaluate(() => window.vantrel.captures[0].name);
    const browserCapture = readBmp(await waitForFile(path.join(downloads, firstName)));
    const comparison = compareScenes(classify(...browserCapture), classify(...reference));
    check(`frame ${kCaptureFrame} matches the native headless capture by pixel statistics`, comparison.ok,
      comparison.detail);

    // Space fires: the flashes appear.
    const before = await canvasStats();
    await page.keyboard.press('Space');
    let fired = before;
    for (let i = 0; i < 30 && fired.flashes < before.flashes + 200; i++) {
      await sleep(100);
      fired = await canvasStats();
    }
    check('Space fires (flashes appear)', fired.flashes >= before.flashes + 200, `${before.flashes} -> ${fired.flashes}`);

    // The arrows move the model: walking forward carries it across the picture. The
    // model bobs as it flies, so first how far it strays in a second untouched; then
    // Up is held until it has gone well beyond that (at most five seconds, so that a
    // slow machine only takes longer).
    const standing = await canvasStats();
    const distance = (s) => Math.hypot(s.greenX - standing.greenX, s.greenY - standing.greenY);
    let strays = 0;
    for (let i = 0; i < 10; i++) {
      await sleep(100);
      strays = Math.max(strays, distance(await canvasStats()));
    }
    const far = Math.max(40, 3 * strays);
    await page.keyboard.down('ArrowUp');
    let walked = standing;
    for (let i = 0; i < 50 && distance(walked) <= far; i++) {
      await sleep(100);
      walked = await canvasStats();
    }
    await page.keyboard.up('ArrowUp');
    check('Up moves the model', distance(walked) > far,
      `green centre moved ${distance(walked).toFixed(1)} pixels (${strays.toFixed(1)} untouched)`);
    await shot(page, 'moved.png');

    // F3 hides the text windows.
    await page.keyboard.press('F3');
    let hidden = await canvasStats();
    for (let i = 0; i < 20 && hidden.title > 50; i++) {
      await sleep(100);
      hidden = await canvasStats();
    }
    check('F3 hides the text', hidden.title < 50 && standing.title > 300, `${standing.title} -> ${hidden.title}`);
    await page.keyboard.press('F3');

    // F12: a valid BMP is offered as a download.
    const offered = await page.evaluate(() => window.vantrel.captures.length);
    await page.keyboard.press('F12');
    await page.waitForFunction(`window.vantrel.captures.length > ${offered}`, { timeout: 10000 });
    const name = await page.evaluate(() => window.vantrel.captures[window.vantrel.captures.length - 1].name);
    const f12 = readBmp(await waitForFile(path.join(downloads, name)));
    check('F12 offers a valid BMP download, numbered after the first', name !== firstName && f12[0] === 640 &&
      f12[1] === 480, `${firstName}, then ${name}, ${f12[0]}x${f12[1]}`);

    // A menu pick by mouse switches the Z-buffer.
    await menuPickTest(page, debugLines);

    const warnings = debugLines.filter((l) => /\*(WARNING|ERROR)\*/.test(l));
    check('no warning or error in the debug output', warnings.length === 0, warnings.slice(0, 5).join(' | '));
    check('no console error', errors.length === 0, errors.slice(0, 5).join(' | '));
  } finally {
    await browser.close();
    server.kill();
    fs.rmSync(work, { recursive: true, force: true });
  }
  process.exit(failures === 0 ? 0 : 1);
}

async function waitForFile(file) {
  for (let i = 0; i < 100; i++) {
    if (fs.existsSync(file)) {
      const bytes = fs.readFileSync(file);
      if (bytes.length > 54 && bytes.readUInt32LE(2) === bytes.length) return bytes;
    }
    await sleep(100);
  }
  throw new Error('no download ' + path.basename(file));
}

// Tab writes the information line ("640x480x32  Z     60 fps") to the debug output.
async function informationLine(page, debugLines) {
  const seen = debugLines.length;
  await page.keyboard.press('Tab');
  for (let i = 0; i < 50; i++) {
    const line = debugLines.slice(seen).find((l) => /^\d+x\d+x\d+ /.test(l));
    if (line) return line;
    await sleep(100);
  }
  return '';
}

// The menus as the window manager paints them: the bar over the client area, dark
// labels on the face grey, popups of the same grey below it.
const kFace = [192, 192, 192];

// The bar's items: [left, right] of each label, the labels apart by their padding.
async function menuBarItems(page, bar) {
  return page.evaluate((bar) => {
    const c = document.getElementById('canvas');
    const d = c.getContext('2d').getImageData(0, 0, c.width, bar).data;
    const dark = [];
    for (let x = 0; x < c.width; x++) {
      let any = false;
      for (let y = 3; y < bar - 3; y++) {
        const o = 4 * (y * c.width + x);
        if (d[o] < 90 && d[o + 1] < 90 && d[o + 2] < 90) any = true;
      }
      dark.push(any);
    }
    const items = [];
    for (let x = 0; x < dark.length; x++) {
      if (!dark[x]) continue;
      const last = items[items.length - 1];
      if (last && x - last[1] <= 6) last[1] = x;
      else items.push([x, x]);
    }
    return items;
  }, bar);
}

// The share of face-grey pixels in a rectangle of the picture (0 to 1).
async function faceShare(page, left, top, width, height) {
  return page.evaluate((left, top, width, height, face) => {
    const d = document.getElementById('canvas').getContext('2d').getImageData(left, top, width, height).data;
    let n = 0;
    for (let o = 0; o < d.length; o += 4) {
      if (d[o] === face[0] && d[o + 1] === face[1] && d[o + 2] === face[2]) n++;
    }
    return n / (width * height);
  }, left, top, width, height, kFace);
}

async function waitForFace(page, rect, open) {
  for (let i = 0; i < 100; i++) {
    const share = await faceShare(page, ...rect);
    if (open ? share > 0.6 : share < 0.2) return true;
    await sleep(100);
  }
  return false;
}

async function menuPickTest(page, debugLines) {
  const box = await page.evaluate(() => {
    const c = document.getElementById('canvas');
    const r = c.getBoundingClientRect();
    return { x: r.left, y: r.top, w: r.width, h: r.height, cw: c.width, ch: c.height };
  });
  // Picture pixel (x, y) to the page: the picture is scaled to fit and centred.
  const scale = Math.min(box.w / box.cw, box.h / box.ch);
  const at = (x, y) => [box.x + (box.w - box.cw * scale) / 2 + (x + 0.5) * scale,
    box.y + (box.h - box.ch * scale) / 2 + (y + 0.5) * scale];
  const name = 'a menu pick by mouse switches the Z-buffer';
  const bar = box.ch - kClientHeight;
  const items = await menuBarItems(page, bar);
  if (items.length < 3) {
    check(name, false, `no menu bar on the canvas (${items.length} items found)`);
    return;
  }
  const beforeLine = await informationLine(page, debugLines);
  // Buffering is the bar's third menu: VSync, a separator, then Z Buffer (a popup's
  // border is 3 rows, an item 16 and a separator 8). Its popup opens under the label.
  const buffering = items[2];
  const popup = [buffering[0], bar + 4, 100, 60];
  await page.mouse.click(...at((buffering[0] + buffering[1]) / 2, bar / 2));
  const opened = await waitForFace(page, popup, true);
  await shot(page, 'menu.png');
  await page.mouse.click(...at(buffering[0] + 20, bar + 3 + 16 + 8 + 8));
  const closed = opened && (await waitForFace(page, popup, false));
  const afterLine = await informationLine(page, debugLines);
  const z = (line) => /^\d+x\d+x\d+ +Z/.test(line);
  check(name, opened && closed && beforeLine !== '' && afterLine !== '' && z(beforeLine) !== z(afterLine),
    `popup ${opened ? 'opened' : 'did not open'}${opened ? (closed ? ' and closed' : ' and stayed open') : ''}, ` +
    `"${beforeLine}" -> "${afterLine}"`);
}

async function shot(page, name) {
  if (options.shots) await page.screenshot({ path: path.join(options.shots, name) });
}

main().catch((e) => {
  console.error('FAIL ' + (e && e.stack ? e.stack : e));
  process.exit(1);
});
