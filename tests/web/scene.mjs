// What a viewer looks for in a frame of the demo, counted in pixels: the same
// tests as the headless program tests use on their captures.

// Counts for a width x height picture whose pixel (x, y), y from the top, is
// pixel(x, y) = [r, g, b].
export function classify(width, height, pixel) {
  const s = { size: `${width}x${height}`, sky: 0, green: 0, greenX: 0, greenY: 0, flashes: 0, white: 0, title: 0, help: 0 };
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      const [r, g, b] = pixel(x, y);
      if (b > r + 40 && b > g + 10) s.sky++;
      if (g > 150 && g > r + 50 && g > b + 40) {
        s.green++;
        s.greenX += x;
        s.greenY += y;
      }
      if (r > 200 && r > b + 30 && g < r - 30) s.flashes++;
      // The clouds' brightest parts, and wings drawn without their texture.
      if (r > 230 && g > 230 && b > 230) s.white++;
      if (y < 40 && x < 300 && r > 200 && g > 200 && b < 100) s.title++;
      if (y >= height - 50 && x < 360 && r > 220 && g > 220 && b > 220) s.help++;
    }
  }
  if (s.green > 0) {
    s.greenX = Math.round(s.greenX / s.green);
    s.greenY = Math.round(s.greenY / s.green);
  }
  return s;
}

// A BMP file (24 or 32 bits, uncompressed) as [width, height, pixel].
export function readBmp(bytes) {
  if (bytes.length < 54 || bytes.toString('latin1', 0, 2) !== 'BM') throw new Error('not a BMP file');
  const offset = bytes.readUInt32LE(10);
  const width = bytes.readInt32LE(18);
  const rawHeight = bytes.readInt32LE(22);
  const bits = bytes.readUInt16LE(28);
  const compression = bytes.readUInt32LE(30);
  if ((bits !== 24 && bits !== 32) || compression !== 0) throw new Error(`a ${bits}-bit BMP, compression ${compression}`);
  const height = Math.abs(rawHeight);
  const stride = ((width * bits) / 8 + 3) & ~3;
  if (width <= 0 || offset + stride * height > bytes.length) throw new Error('a BMP shorter than its picture');
  const step = bits / 8;
  const pixel = (x, y) => {
    const row = rawHeight > 0 ? height - 1 - y : y;
    const o = offset + row * stride + step * x;
    return [bytes[o + 2], bytes[o + 1], bytes[o]];
  };
  return [width, height, pixel];
}

// The two frames show the same scene: the same size, and each kind of pixel in
// like amounts (the model flies on the real clock, so it need not be in the same
// place to the pixel).
export function compareScenes(a, b) {
  const near = (p, q, slack) => Math.abs(p - q) <= slack * Math.max(p, q) + 50;
  const ok = a.size === b.size && near(a.sky, b.sky, 0.1) && near(a.green, b.green, 0.5) && near(a.white, b.white, 0.3) &&
    near(a.title, b.title, 0.3) && near(a.help, b.help, 0.3) && a.green > 500 && a.sky > 100000;
  return { ok, detail: `browser ${JSON.stringify(a)}, native ${JSON.stringify(b)}` };
}
