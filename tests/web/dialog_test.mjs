// The page's message box, without the program: a stand-in for the program's script
// asks the page for boxes as the web backend does and reports the answers. Checks
// the buttons each kind of box shows, the answer a click gives, and Escape.
//
//   node dialog_test.mjs [--chromium PATH] [--shot FILE.png]
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';

const here = path.dirname(fileURLToPath(import.meta.url));
const options = { chromium: '/usr/bin/chromium' };
for (let i = 2; i < process.argv.length; i += 2) options[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];

const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'vantrel_dialog_'));
for (const f of ['index.html', 'page.js', 'page.css']) fs.copyFileSync(path.join(here, '../../web', f), path.join(dir, f));
// The stand-in: each box in turn, its answer kept for the test.
fs.writeFileSync(path.join(dir, 'vantrel-mt.js'), `
function createVantrel(Module) {
  window.answers = [];
  return Promise.resolve({ callMain: async () => {
    const MB_OKCANCEL = 1, MB_YESNOCANCEL = 3, MB_YESNO = 4;
    window.answers.push(await Module.page.messageBox('Rendering has failed\\nAborting program', 'Vantrel', 0, 1));
    window.answers.push(await Module.page.messageBox('Quit?', 'Vantrel', MB_OKCANCEL, 1));
    window.answers.push(await Module.page.messageBox('Save?', 'Vantrel', MB_YESNOCANCEL, 6));
    window.answers.push(await Module.page.messageBox('Sure?', 'Vantrel', MB_YESNO, 6));
  } });
}`);

let failures = 0;
function check(name, ok, detail) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${name}${detail ? ': ' + detail : ''}`);
  if (!ok) failures++;
}

const server = spawn('python3', [path.join(here, '../../web/serve.py'), dir, '--port', '0', '--quiet'],
  { stdio: ['ignore', 'pipe', 'inherit'] });
const url = await new Promise((resolve) => server.stdout.on('data', (c) => {
  const m = /http:\/\/127\.0\.0\.1:\d+\//.exec(c.toString());
  if (m) resolve(m[0]);
}));
const browser = await puppeteer.launch({ executablePath: options.chromium, headless: true,
  args: ['--no-sandbox', '--headless=new'] });
try {
  const page = await browser.newPage();
  await page.setViewport({ width: 800, height: 640 });
  await page.goto(url);
  const box = async () => {
    await page.waitForFunction(() => document.getElementById('box').open, { timeout: 5000 });
    return page.evaluate(() => ({
      caption: document.getElementById('box-caption').textContent,
      text: document.getElementById('box-text').textContent,
      buttons: [...document.querySelectorAll('#box-buttons button')].map((b) => b.textContent),
      focused: document.activeElement.textContent,
    }));
  };
  const click = (label) => page.evaluate((l) =>
    [...document.querySelectorAll('#box-buttons button')].find((b) => b.textContent === l).click(), label);

  let b = await box();
  if (options.shot) await page.screenshot({ path: options.shot });
  check('an OK box shows its caption, text and one button', b.caption === 'Vantrel' &&
    b.text === 'Rendering has failed\nAborting program' && b.buttons.join() === 'OK', JSON.stringify(b));
  await page.keyboard.press('Escape');  // no Cancel button: Escape does nothing
  await new Promise((r) => setTimeout(r, 300));
  check('Escape leaves a box without Cancel open', await page.evaluate(() => document.getElementById('box').open));
  await page.keyboard.press('Enter');  // the focused default button
  b = await box();
  check('OK, Cancel', b.buttons.join() === 'OK,Cancel', JSON.stringify(b));
  await page.keyboard.press('Escape');
  b = await box();
  check('Yes, No, Cancel with Yes focused as the default', b.buttons.join() === 'Yes,No,Cancel' && b.focused === 'Yes',
    JSON.stringify(b));
  await click('No');
  b = await box();
  await click('Yes');
  await page.waitForFunction(() => window.answers.length === 4, { timeout: 5000 });
  const answers = await page.evaluate(() => window.answers);
  // IDOK 1, IDCANCEL 2, IDYES 6, IDNO 7
  check('the answers are the buttons chosen', answers.join() === '1,2,7,6', answers.join());
  check('the box is closed at the end', !(await page.evaluate(() => document.getElementById('box').open)));
} finally {
  await browser.close();
  server.kill();
  fs.rmSync(dir, { recursive: true, force: true });
}
process.exit(failures === 0 ? 0 : 1);
