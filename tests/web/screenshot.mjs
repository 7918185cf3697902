// A screenshot of the served page in headless Chromium once the demo has run for a
// few seconds (the README's picture).
//
//   node screenshot.mjs --page DIR --out FILE.png [--chromium PATH]
import { spawn } from 'node:child_process';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';

const here = path.dirname(fileURLToPath(import.meta.url));
const options = { chromium: '/usr/bin/chromium' };
for (let i = 2; i < process.argv.length; i += 2) options[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
if (!options.page || !options.out) {
  console.error('usage: node screenshot.mjs --page DIR --out FILE.png [--chromium PATH]');
  process.exit(2);
}

const server = spawn('python3', [path.join(here, '../../web/serve.py'), options.page, '--port', '0', '--quiet'],
  { stdio: ['ignore', 'pipe', 'inherit'] });
const url = await new Promise((resolve, reject) => {
  server.stdout.on('data', (chunk) => {
    const m = /http:\/\/127\.0\.0\.1:\d+\//.exec(chunk.toString());
    if (m) resolve(m[0]);
  });
  server.on('exit', (code) => reject(new Error('the server stopped (' + code + ')')));
});
const browser = await puppeteer.launch({ executablePath: options.chromium, headless: true,
  args: ['--no-sandbox', '--headless=new'] });
try {
  const page = await browser.newPage();
  await page.setViewport({ width: 800, height: 640 });
  await page.goto(url);
  await page.waitForFunction('window.vantrel && window.vantrel.frames > 150', { timeout: 60000 });
  await page.screenshot({ path: options.out });
  console.log('screenshot: ' + options.out);
} finally {
  await browser.close();
  server.kill();
}
