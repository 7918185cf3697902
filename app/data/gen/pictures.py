"""The demo's pictures: two cloudy skies, the flash glow, the wings and the icon.

Every picture is a function of the pixel position and a fixed seed, computed
with detmath's machine-independent arithmetic, so the same bytes come out
everywhere.  Pixels are rows of (r, g, b) tuples, top row first.
"""

import detmath as dm


# --- value noise ------------------------------------------------------------------

def _hash(x, y, seed):
    """A 32-bit integer hash of a lattice point, as a float in [0, 1)."""
    h = (x * 0x27D4EB2D + y * 0x165667B1 + seed * 0x9E3779B9) & 0xFFFFFFFF
    h = ((h ^ (h >> 15)) * 0x2C1B3C6D) & 0xFFFFFFFF
    h = ((h ^ (h >> 12)) * 0x297A2D39) & 0xFFFFFFFF
    h ^= h >> 15
    return h / 4294967296.0


class ValueNoise:
    """Smoothly interpolated random values on an integer lattice."""

    def __init__(self, seed):
        self.seed = seed
        self.cache = {}

    def lattice(self, x, y):
        key = (x, y)
        value = self.cache.get(key)
        if value is None:
            value = _hash(x, y, self.seed)
            self.cache[key] = value
        return value

    def at(self, x, y):
        ix = int(x // 1)
        iy = int(y // 1)
        fx = x - ix
        fy = y - iy
        # Quintic fade: smooth value and slope across lattice lines.
        sx = fx * fx * fx * (fx * (fx * 6.0 - 15.0) + 10.0)
        sy = fy * fy * fy * (fy * (fy * 6.0 - 15.0) + 10.0)
        top = dm.lerp(self.lattice(ix, iy), self.lattice(ix + 1, iy), sx)
        bottom = dm.lerp(self.lattice(ix, iy + 1), self.lattice(ix + 1, iy + 1), sx)
        return dm.lerp(top, bottom, sy)


def fractal(noise, x, y, octaves):
    """Octaves of noise, each twice as fine and half as strong; about 0..1."""
    total = 0.0
    amplitude = 0.5
    norm = 0.0
    for octave in range(octaves):
        total += amplitude * noise.at(x + 17.0 * octave, y - 31.0 * octave)
        norm += amplitude
        x *= 2.0
        y *= 2.0
        amplitude *= 0.5
    return total / norm


def to_byte(value):
    """0..1 to 0..255, rounded half up, clamped."""
    return int(dm.clamp(value, 0.0, 1.0) * 255.0 + 0.5)


def mix(a, b, t):
    return tuple(dm.lerp(a[i], b[i], t) for i in range(3))


# --- skies ------------------------------------------------------------------------

def cloudy_sky(size, seed, zenith, horizon, cover_top, cover_bottom, cloud_scale, fade=(0.0, 1.0)):
    """A sky fading from zenith blue at the top to a pale horizon at the bottom,
    with soft clouds, stretched sideways as seen toward the horizon, that
    thicken downward.  Clouds are lit from above: brighter where the cloud
    thins toward the top, grey where it piles up underneath.
    """
    noise = ValueNoise(seed)
    pixels = []
    for y in range(size):
        v = (y + 0.5) / size
        air = mix(zenith, horizon, dm.smoothstep(fade[0], fade[1], v))
        cover = dm.lerp(cover_top, cover_bottom, v)
        row = []
        for x in range(size):
            u = (x + 0.5) / size
            nx = u * cloud_scale * 0.55
            ny = v * cloud_scale
            density = fractal(noise, nx, ny, 6)
            cloud = dm.smoothstep(cover, cover + 0.22, density)
            above = fractal(noise, nx, ny - 0.06 * cloud_scale, 6)
            light = dm.clamp(0.78 + 2.2 * (density - above), 0.55, 1.0)
            white = (light, light, dm.clamp(light * 1.02, 0.0, 1.0))
            colour = mix(air, white, cloud)
            row.append(tuple(to_byte(c) for c in colour))
        pixels.append(row)
    return pixels


def back_picture():
    """BMP_BACK, 256 x 256: the sky behind the scene."""
    return cloudy_sky(256, seed=11, zenith=(0.10, 0.26, 0.58), horizon=(0.56, 0.72, 0.88),
                      cover_top=0.56, cover_bottom=0.46, cloud_scale=5.0)


def reflect_picture():
    """BMP_REFLECT, 128 x 128: a brighter sky for the mirror-like skin.

    Environment mapping reads it from the normals turned toward the viewer,
    mostly from its middle: normals turned up read below the middle, so the
    bright horizon lights the creature's back and the deep blue above the
    middle shades its belly.  The strong contrast is what makes the skin look
    like polished metal.
    """
    return cloudy_sky(128, seed=23, zenith=(0.06, 0.16, 0.42), horizon=(0.93, 0.96, 1.0),
                      cover_top=0.50, cover_bottom=0.42, cloud_scale=4.0, fade=(0.25, 0.8))


# --- the flash ----------------------------------------------------------------------

def flash_picture():
    """BMP_FLASH, 128 x 128: a red glow, white-hot in the middle, on black.

    Drawn additively, so black adds nothing; everything at or beyond the radius
    of the circle that touches the edges is exactly black.
    """
    size = 128
    half = size / 2.0
    pixels = []
    for y in range(size):
        row = []
        for x in range(size):
            dx = (x + 0.5 - half) / half
            dy = (y + 0.5 - half) / half
            r2 = dx * dx + dy * dy
            if r2 >= 1.0:
                row.append((0, 0, 0))
                continue
            r = dm.sqrt(r2)
            fade = 1.0 - r
            # Eight soft rays: cos(8 * angle) is the real part of (dx + i dy)^8 / r^8.
            re, im = dx, dy
            for _ in range(3):
                re, im = re * re - im * im, 2.0 * re * im
            rays = 0.5 + 0.5 * (re / (r2 * r2 * r2 * r2)) if r2 > 1e-12 else 1.0
            rays = rays * rays * rays
            halo = fade * fade
            core = dm.smoothstep(0.30, 0.0, r)
            red = 1.35 * halo + 0.45 * rays * halo + core
            green = 0.55 * halo * halo + 0.35 * rays * halo * halo + core
            blue = 0.25 * halo * halo * halo + 0.95 * core * core
            row.append((to_byte(red), to_byte(green), to_byte(blue)))
        pixels.append(row)
    return pixels


# --- the wings ----------------------------------------------------------------------
#
# The wing texture is laid on each wing quad with u from the hinge (0) to the
# tip (1) and v from the front edge (0) to the rear edge (1).  It holds two
# dragonfly wings: the forewing in the front half and the broader hindwing in
# the rear half, both starting at the hinge.

WING_INSIDE = 0xB3
WING_OUTSIDE = 0x02


class WingShape:
    """One wing in the texture: a slender blade round a gently sloping centre line.

    `root` and `tip` are the u where it starts and ends, `centre_root` and
    `centre_tip` the v of its centre line there, `half_width` its broadest
    half-chord in v and `base` the fraction of it kept near the root (the
    hindwing is broad there, the forewing narrow).  The trailing half is fuller
    than the leading one, as in a dragonfly's wing.
    """

    def __init__(self, root, tip, centre_root, centre_tip, half_width, base):
        self.root, self.tip = root, tip
        self.centre_root, self.centre_tip = centre_root, centre_tip
        self.half_width = half_width
        self.base = base

    def half_chord(self, s):
        if s <= 0.0 or s >= 1.0:
            return 0.0
        stalk = dm.sqrt(min(1.0, s / 0.05))
        grow = dm.lerp(self.base, 1.0, dm.smoothstep(0.0, 0.4, s))
        tip = 1.0
        if s > 0.72:
            t = (s - 0.72) / 0.28
            tip = dm.sqrt(1.0 - t * t)
        return self.half_width * stalk * grow * tip

    def local(self, u, v):
        """(0..1 along, 0..1 from leading to trailing edge) inside the wing, or None."""
        s = (u - self.root) / (self.tip - self.root)
        h = self.half_chord(s)
        if h <= 0.0:
            return None
        centre = dm.lerp(self.centre_root, self.centre_tip, s)
        lead = centre - 0.8 * h
        trail = centre + 1.2 * h
        if v < lead or v > trail:
            return None
        return s, (v - lead) / (trail - lead)


FOREWING = WingShape(root=0.015, tip=0.975, centre_root=0.25, centre_tip=0.22,
                     half_width=0.105, base=0.35)
HINDWING = WingShape(root=0.015, tip=0.955, centre_root=0.70, centre_tip=0.73,
                     half_width=0.125, base=0.75)


def cell_edge(x, y, seed):
    """Distance to the nearest border of a jittered-grid cell pattern (a Voronoi
    network), in cell units: small on the borders, which become the veins."""
    ix, iy = int(x // 1), int(y // 1)
    nearest, second = 9.0, 9.0
    for gy in (iy - 1, iy, iy + 1):
        for gx in (ix - 1, ix, ix + 1):
            px = gx + 0.15 + 0.7 * _hash(gx, gy, seed)
            py = gy + 0.15 + 0.7 * _hash(gx, gy, seed + 1)
            d = dm.sqrt((x - px) * (x - px) + (y - py) * (y - py))
            if d < nearest:
                nearest, second = d, nearest
            elif d < second:
                second = d
    return second - nearest


def vein_strength(along, across):
    """How much of a vein lies at this spot: 0 for clear membrane, up to 1."""
    best = 0.0
    # The stiff leading edge and the long veins that run out along the wing.
    for position, half_width in ((0.0, 0.09), (0.2, 0.025), (0.42, 0.02), (0.66, 0.018)):
        d = abs(across - position * (1.0 - 0.25 * along))
        best = max(best, dm.smoothstep(half_width, 0.0, d))
    # The net of small cells between them.
    edge = cell_edge(along * 30.0, across * 7.0, 5)
    best = max(best, 0.7 * dm.smoothstep(0.24, 0.08, edge))
    # The trailing edge.
    return max(best, dm.smoothstep(0.95, 1.0, across))


def iridescence(t):
    """A thin film's sheen: pale teal, blue, violet, rose and gold as t goes round."""
    return tuple(0.62 + 0.30 * dm.cos(dm.TWO_PI * (t + phase)) for phase in (0.55, 0.38, 0.12))


def wing_pictures():
    """BMP_WING and TBMP_WING, 256 x 256: the wing colours and their translucency."""
    size = 256
    noise = ValueNoise(37)
    colour_rows, alpha_rows = [], []
    for y in range(size):
        v = (y + 0.5) / size
        colour_row, alpha_row = [], []
        for x in range(size):
            u = (x + 0.5) / size
            inside = FOREWING.local(u, v) or HINDWING.local(u, v)
            if inside is None:
                colour_row.append((0, 0, 0))
                alpha_row.append((WING_OUTSIDE,) * 3)
                continue
            along, across = inside
            shimmer = fractal(noise, u * 5.0, v * 5.0, 4)
            film = iridescence(0.7 * along + 0.3 * across + 1.2 * shimmer)
            glass = (0.80, 0.90, 0.96)
            colour = mix(glass, film, 0.7)
            # The dark spot near the tip of the leading edge.
            spot_x = (along - 0.86) / 0.045
            spot_y = (across - 0.05) / 0.13
            if spot_x * spot_x + spot_y * spot_y < 1.0:
                colour = (0.36, 0.14, 0.08)
            vein = vein_strength(along, across)
            colour = mix(colour, (0.06, 0.08, 0.10), 0.8 * vein)
            colour_row.append(tuple(to_byte(c) for c in colour))
            alpha_row.append((WING_INSIDE,) * 3)
        colour_rows.append(colour_row)
        alpha_rows.append(alpha_row)
    return colour_rows, alpha_rows
