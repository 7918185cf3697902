"""Arithmetic that gives the same bits on every machine.

The generators round their results to a few decimals (the model) or to bytes
(the images), so a last-bit difference in a platform's sin() or exp() could,
once in a while, flip a printed digit or a pixel and break the check that the
committed files are reproduced byte for byte.  Everything here therefore uses
only +, -, *, / and sqrt, which IEEE 754 rounds the same way everywhere.
"""

import math

PI = 3.141592653589793
TWO_PI = 2.0 * PI
HALF_PI = 0.5 * PI


def _sin_poly(x):
    """sin(x) for |x| <= pi/4 by its Taylor series (error far below 1e-15)."""
    x2 = x * x
    term = x
    total = x
    for n in range(1, 10):
        term = -term * x2 / ((2 * n) * (2 * n + 1))
        total += term
    return total


def _cos_poly(x):
    """cos(x) for |x| <= pi/4 by its Taylor series."""
    x2 = x * x
    term = 1.0
    total = 1.0
    for n in range(1, 10):
        term = -term * x2 / ((2 * n - 1) * (2 * n))
        total += term
    return total


def _reduce(x):
    """Split x into a quadrant number 0..3 and a remainder in [-pi/4, pi/4]."""
    quadrant = int((x / HALF_PI) + (0.5 if x >= 0 else -0.5))
    rest = x - quadrant * HALF_PI
    return quadrant % 4, rest


def sin(x):
    q, r = _reduce(x)
    return (_sin_poly(r), _cos_poly(r), -_sin_poly(r), -_cos_poly(r))[q]


def cos(x):
    q, r = _reduce(x)
    return (_cos_poly(r), -_sin_poly(r), -_cos_poly(r), _sin_poly(r))[q]


def sqrt(x):
    return math.sqrt(x)     # correctly rounded, unlike x ** 0.5 (pow)


def radians(degrees):
    return degrees * (PI / 180.0)


def clamp(x, lo, hi):
    return lo if x < lo else hi if x > hi else x


def lerp(a, b, t):
    return a + (b - a) * t


def smoothstep(edge0, edge1, x):
    t = clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0)
    return t * t * (3.0 - 2.0 * t)


# --- three-component vectors as tuples ---------------------------------------

def add(a, b):
    return (a[0] + b[0], a[1] + b[1], a[2] + b[2])


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def scale(a, s):
    return (a[0] * s, a[1] * s, a[2] * s)


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1],
            a[2] * b[0] - a[0] * b[2],
            a[0] * b[1] - a[1] * b[0])


def length(a):
    return sqrt(dot(a, a))


def normalize(a):
    n = length(a)
    if n == 0.0:
        return a
    return (a[0] / n, a[1] / n, a[2] / n)
