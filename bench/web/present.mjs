// Showing a 640 x 480 picture on a canvas in headless Chromium: putImageData
// against a WebGL texture upload and draw, each from a fresh copy of the rows (as
// the page does: the program's memory is shared and neither takes a view of it).
// Rounds interleaved; prints the median milliseconds per picture of each and their
// ratio. Run from the repository: node bench/web/present.mjs [chromium]
import { createRequire } from 'node:module';

const require = createRequire(new URL('../../tests/web/package.json', import.meta.url));
const puppeteer = require('puppeteer-core');

const browser = await puppeteer.launch({ executablePath: process.argv[2] || '/usr/bin/chromium', headless: true,
  args: ['--no-sandbox', '--headless=new'] });
const page = await browser.newPage();
await page.setContent('<canvas id="a" width="640" height="480"></canvas><canvas id="b" width="640" height="480"></canvas>');
const result = await page.evaluate(async () => {
  const w = 640, h = 480, frames = 60, rounds = 7;
  const source = new Uint8Array(w * h * 4);
  for (let i = 0; i < source.length; i++) source[i] = (i * 31) & 255;

  const ctx = document.getElementById('a').getContext('2d', { alpha: false });
  const image = ctx.createImageData(w, h);
  function put(f) {
    source[f] ^= 1;
    image.data.set(source);
    ctx.putImageData(image, 0, 0);
    ctx.getImageData(0, 0, 1, 1);  // the picture is really there
  }

  const gl = document.getElementById('b').getContext('webgl', { alpha: false, antialias: false });
  const sh = (t, s) => { const x = gl.createShader(t); gl.shaderSource(x, s); gl.compileShader(x); return x; };
  const p = gl.createProgram();
  gl.attachShader(p, sh(gl.VERTEX_SHADER, 'attribute vec2 q; varying vec2 t; void main() { t = q * 0.5 + 0.5; gl_Position = vec4(q, 0.0, 1.0); }'));
  gl.attachShader(p, sh(gl.FRAGMENT_SHADER, 'precision mediump float; varying vec2 t; uniform sampler2D s; void main() { gl_FragColor = texture2D(s, t); }'));
  gl.linkProgram(p);
  gl.useProgram(p);
  gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
  gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 1, -1, -1, 1, 1, 1]), gl.STATIC_DRAW);
  gl.enableVertexAttribArray(0);
  gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);
  gl.bindTexture(gl.TEXTURE_2D, gl.createTexture());
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.NEAREST);
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.NEAREST);
  gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, w, h, 0, gl.RGBA, gl.UNSIGNED_BYTE, null);
  const copy = new Uint8Array(w * h * 4);
  const pixel = new Uint8Array(4);
  function upload(f) {
    source[f] ^= 1;
    copy.set(source);
    gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, 0, w, h, gl.RGBA, gl.UNSIGNED_BYTE, copy);
    gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
    gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
  }

  const time = (fn) => {
    const t0 = performance.now();
    for (let f = 0; f < frames; f++) fn(f);
    return (performance.now() - t0) / frames;
  };
  const a = [], b = [];
  put(0); upload(0);
  for (let r = 0; r < rounds; r++) {
    a.push(time(put));
    b.push(time(upload));
    await new Promise((res) => setTimeout(res, 0));
  }
  const median = (v) => v.sort((x, y) => x - y)[v.length >> 1];
  return { put: median(a), gl: median(b), renderer: gl.getParameter(gl.RENDERER) };
});
console.log(`putImageData: ${result.put.toFixed(3)} ms per 640x480 picture`);
console.log(`WebGL texture upload + draw (${result.renderer}): ${result.gl.toFixed(3)} ms per picture`);
console.log(`WebGL / putImageData: ${(result.gl / result.put).toFixed(2)}`);
await browser.close();
