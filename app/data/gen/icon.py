"""The program's icon: the Vantrel seen from above in front of its red glow.

Drawn from a few shapes in a unit square (y down, head at the top), each pixel
averaged over 4 x 4 samples so the edges stay smooth at 16 pixels.
"""

import detmath as dm
from pictures import to_byte

ICON_SIZES = (16, 32, 48)
SAMPLES = 4


class Ellipse:
    def __init__(self, cx, cy, rx, ry, degrees, colour, opacity=1.0, outline=None):
        self.cx, self.cy, self.rx, self.ry = cx, cy, rx, ry
        angle = dm.radians(degrees)
        self.c, self.s = dm.cos(angle), dm.sin(angle)
        self.colour = colour
        self.opacity = opacity
        self.outline = outline    # (width in the unit square, colour) or None

    def sample(self, x, y):
        """(colour, opacity) at a point, or None outside."""
        dx, dy = x - self.cx, y - self.cy
        ex = (dx * self.c + dy * self.s) / self.rx
        ey = (-dx * self.s + dy * self.c) / self.ry
        d2 = ex * ex + ey * ey
        if d2 > 1.0:
            return None
        if self.outline is not None:
            width, colour = self.outline
            inner_x = self.rx - width
            inner_y = self.ry - width
            ix = (dx * self.c + dy * self.s) / inner_x
            iy = (-dx * self.s + dy * self.c) / inner_y
            if ix * ix + iy * iy > 1.0:
                return colour, 1.0
        # A little shading toward the rim gives the shapes some roundness.
        shade = 1.0 - 0.35 * d2
        return tuple(c * shade for c in self.colour), self.opacity


def glow(x, y):
    """The red glow behind the creature, fading to nothing at the edge."""
    dx, dy = x - 0.5, y - 0.48
    r = dm.sqrt(dx * dx + dy * dy) / 0.5
    if r >= 1.0:
        return None
    fade = 1.0 - r
    hot = fade * fade * fade
    return (1.0, 0.12 + 0.8 * hot, 0.04 + 0.5 * hot), dm.clamp(1.6 * fade * fade, 0.0, 1.0)


GREEN = (0.50, 0.98, 0.53)
RED = (0.98, 0.05, 0.04)
WING = (0.72, 0.86, 1.0)
VEIN = (0.10, 0.14, 0.22)


def shapes():
    layers = []
    for side in (-1.0, 1.0):
        layers.append(Ellipse(0.5 + side * 0.235, 0.34, 0.225, 0.062, side * -12.0,
                              WING, 0.85, (0.03, VEIN)))
        layers.append(Ellipse(0.5 + side * 0.225, 0.47, 0.215, 0.072, side * 14.0,
                              WING, 0.85, (0.03, VEIN)))
    # The tail, curling off to one side and ending in the red sting.
    for i in range(7):
        t = i / 6.0
        x = 0.5 + 0.16 * t * t
        y = 0.56 + 0.34 * t - 0.05 * t * t * t
        r = 0.06 - 0.03 * t
        layers.append(Ellipse(x, y, r, r, 0.0, GREEN))
    layers.append(Ellipse(0.675, 0.87, 0.03, 0.045, -30.0, RED))
    layers.append(Ellipse(0.5, 0.38, 0.09, 0.17, 0.0, GREEN))
    layers.append(Ellipse(0.5, 0.19, 0.085, 0.075, 0.0, GREEN))
    layers.append(Ellipse(0.43, 0.17, 0.045, 0.055, 0.0, RED))
    layers.append(Ellipse(0.57, 0.17, 0.045, 0.055, 0.0, RED))
    return layers


def composite(x, y, layers):
    """Premultiplied colour and coverage of all layers at one point, back to front."""
    colour = (0.0, 0.0, 0.0)
    alpha = 0.0
    for layer in [glow] + [shape.sample for shape in layers]:
        hit = layer(x, y)
        if hit is None:
            continue
        c, a = hit
        colour = tuple(c[i] * a + colour[i] * (1.0 - a) for i in range(3))
        alpha = a + alpha * (1.0 - a)
    return colour, alpha


def icon_picture(size):
    """Rows of (r, g, b, a), top row first, colour not premultiplied."""
    layers = shapes()
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            total = [0.0, 0.0, 0.0]
            coverage = 0.0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = (px + (sx + 0.5) / SAMPLES) / size
                    y = (py + (sy + 0.5) / SAMPLES) / size
                    c, a = composite(x, y, layers)
                    for i in range(3):
                        total[i] += c[i]
                    coverage += a
            n = float(SAMPLES * SAMPLES)
            a = coverage / n
            if a <= 0.0:
                row.append((0, 0, 0, 0))
                continue
            row.append(tuple(to_byte(t / n / a) for t in total) + (to_byte(a),))
        rows.append(row)
    return rows
