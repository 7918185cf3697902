"""The Vantrel model: 25 parts, their materials and their keyframe tracks.

Model space has y up; the head points toward -z, the tail toward +z and the
wings spread along x.  The origin lies inside the body: the frame code turns
the legs, the wings and the whole model about it.

The creature: a green, mirror-bright body like a lizard's, a round head with
two large red compound eyes and red mandibles, six thin jointed legs under the
chest, a pair of dragonfly wings on each side (one textured quad per side) and
a segmented scorpion's tail that rises behind and ends in a red sting.  The
part numbers and their order are fixed: the frame code addresses parts by
number.
"""

import detmath as dm
from meshes import Ring, ellipsoid, loft, quad

FRAME_COUNT = 150          # keyframes 0..150 in every track
STRIKE_START = 100         # idle sway over 0..100, the strike over 100..150

MATERIAL_NONE = -1
BODY, EYES, WINGS, FLASH, BACKGROUND = range(5)


class Part:
    def __init__(self, name, role, mesh, material, centre=None):
        self.name = name            # C++ identifier stem
        self.role = role            # one line for the table comment
        self.mesh = mesh
        self.material = material
        # The reference point for the normal blend at set-up: the middle of the
        # part's vertices unless the part says otherwise (the flat quads).
        self.centre = mesh.mean_position() if centre is None else centre
        self.track = "identity"     # name of the keyframe track


# --- body, head and face ------------------------------------------------------

def body():
    # (z, centre height, half-width, back height, belly depth, keel), neck to tail root.
    sections = [
        (-31.4, -8.0, 3.0, 2.8, 2.8, 0.0),
        (-30.4, -8.0, 7.0, 6.6, 6.2, 0.0),
        (-27.5, -7.8, 10.6, 9.6, 9.2, 0.6),
        (-21.0, -7.4, 13.8, 10.6, 11.0, 1.2),
        (-13.0, -7.2, 15.0, 10.8, 12.1, 1.3),
        (-5.0, -7.0, 14.6, 10.6, 11.5, 1.3),
        (3.0, -6.8, 13.2, 10.0, 10.6, 1.2),
        (11.0, -6.5, 11.6, 9.2, 9.6, 1.1),
        (18.5, -6.2, 10.0, 8.3, 8.6, 0.9),
        (24.5, -6.0, 8.6, 7.6, 7.8, 0.5),
        (28.3, -6.0, 6.0, 5.8, 5.6, 0.0),
        (29.6, -6.0, 2.6, 2.5, 2.4, 0.0),
    ]
    rings = [Ring((0.0, y, z), w, up, down, keel) for z, y, w, up, down, keel in sections]
    return loft(rings, 16)


def head():
    # From inside the neck out to the snout, toward -z.
    sections = [
        (-29.6, -9.5, 3.5, 3.5, 3.5),
        (-30.6, -9.8, 7.4, 7.4, 7.2),
        (-33.0, -10.2, 10.2, 9.8, 9.4),
        (-37.0, -10.4, 11.0, 10.2, 10.2),
        (-41.0, -10.9, 9.6, 9.0, 8.8),
        (-44.0, -11.6, 6.6, 6.4, 6.2),
        (-45.4, -12.0, 3.6, 3.4, 3.4),
        (-45.9, -12.1, 1.2, 1.1, 1.1),
    ]
    rings = [Ring((0.0, y, z), w, up, down) for z, y, w, up, down in sections]
    return loft(rings, 12)


def eye(side):
    # A tall bulging compound eye set into the side of the head.
    return ellipsoid((side * 8.8, -10.6, -39.4), (3.6, 7.3, 5.7), "y", rings=8, sides=10)


def mouth():
    """Two mandibles hanging under the front of the head, curving toward each other."""
    def mandible(side):
        path = [
            ((side * 2.4, -15.2, -42.0), 1.7),
            ((side * 3.1, -18.4, -43.6), 1.5),
            ((side * 3.3, -21.4, -45.0), 1.1),
            ((side * 2.4, -23.9, -45.8), 0.7),
            ((side * 1.1, -25.0, -45.9), 0.25),
        ]
        rings = [Ring(p, r, r) for p, r in path]
        return loft(rings, 6, up_hint=(0.0, 0.0, -1.0))

    mesh = mandible(-1.0)
    mesh.merge(mandible(1.0))
    return mesh


# --- legs -----------------------------------------------------------------------

def leg(side, z_hip, z_foot):
    """A thin jointed leg: a short thigh out of the belly, a knee, a long shin down.

    The hip lies inside the body at |x| about 3 and the foot at |x| about 21, so
    a small turn about the z axis through the origin swings the leg.
    """
    def z_at(t):
        return dm.lerp(z_hip, z_foot, t)

    path = [
        ((3.2, -10.4, z_at(0.0)), 1.5, 1.5),
        ((9.0, -13.6, z_at(0.15)), 1.6, 1.5),
        ((15.6, -17.6, z_at(0.35)), 1.9, 1.8),    # the knee
        ((18.4, -25.0, z_at(0.55)), 1.3, 1.3),
        ((20.2, -33.5, z_at(0.78)), 1.0, 1.0),
        ((20.9, -38.6, z_at(0.92)), 1.0, 0.9),    # the ankle
        ((21.4, -41.9, z_at(1.0)), 0.45, 0.45),
    ]
    rings = [Ring((side * x, y, z), w, h) for (x, y, z), w, h in path]
    return loft(rings, 6, up_hint=(0.0, 0.0, 1.0))


# --- wings ----------------------------------------------------------------------

WING_SPAN = 105.0
WING_FRONT, WING_REAR = -19.8, 19.6


def wing(side, centre):
    """One quad hinged along the z axis at the origin, lying in the plane y = 0.

    u runs from the hinge (0) to the tip (1) and v from the front edge (0) to the
    rear edge (1) on both sides, so the two wings show the texture in mirror image.
    """
    inner_front = (0.0, 0.0, WING_FRONT)
    inner_rear = (0.0, 0.0, WING_REAR)
    outer_front = (side * WING_SPAN, 0.0, WING_FRONT)
    outer_rear = (side * WING_SPAN, 0.0, WING_REAR)
    corners = [inner_front, outer_front, inner_rear, outer_rear]
    uvs = [(0.0, 0.0), (1.0, 0.0), (0.0, 1.0), (1.0, 1.0)]
    if side > 0:
        # Mirror the strip order so the quad still faces up.
        corners = [outer_front, inner_front, outer_rear, inner_rear]
        uvs = [(1.0, 0.0), (0.0, 0.0), (1.0, 1.0), (0.0, 1.0)]
    mesh = quad(corners, uvs, (0.0, 1.0, 0.0))
    return Part("wing" + ("PosX" if side > 0 else "NegX"),
                "wing, %sx side" % ("+" if side > 0 else "-"), mesh, WINGS, centre)


# --- tail -----------------------------------------------------------------------

# Where each tail segment starts: the joints of the chain, body end first; the
# last point is where the sting sits.  The tail runs level, then rises.
TAIL_JOINTS = [
    (0.0, -5.9, 20.5),
    (0.0, -4.7, 52.2),
    (0.0, -3.5, 84.0),
    (0.0, 0.5, 115.4),
    (0.0, 8.7, 146.1),
    (0.0, 30.3, 168.8),
]
# Half-thickness of each segment at its start and at its end.
TAIL_RADII = [(8.2, 7.0), (6.9, 5.7), (5.5, 4.4), (4.2, 3.2), (2.9, 2.1)]
# Radii of the ball joints at the starts of segments 2 to 5.
JOINT_RADII = [(7.85, 7.7, 7.75), (6.9, 6.8, 6.8), (5.1, 5.0, 5.0), (3.85, 3.8, 3.85)]


def tail_segment(k):
    """Segment k (0..4): a tapered shell between two joints, slightly swollen midway."""
    start, end = TAIL_JOINTS[k], TAIL_JOINTS[k + 1]
    r0, r1 = TAIL_RADII[k]
    # (fraction along the segment, fraction of the local radius)
    profile = [(0.0, 0.5), (0.05, 0.9), (0.2, 1.0), (0.5, 1.06), (0.8, 1.0), (0.95, 0.9), (1.0, 0.5)]
    rings = []
    for t, f in profile:
        r = dm.lerp(r0, r1, t) * f
        rings.append(Ring(dm.add(start, dm.scale(dm.sub(end, start), t)), r, r))
    return loft(rings, 10 if k < 3 else 8)


def tail_joint(k):
    """The ball at the start of segment k (1..4)."""
    return ellipsoid(TAIL_JOINTS[k], JOINT_RADII[k - 1], "z", rings=7, sides=10)


def sting():
    """A venom bulb on the end of the tail and its hooked spike, pointing up."""
    base = TAIL_JOINTS[5]
    path = [
        ((0.0, -2.2, 0.3), 1.2),
        ((0.0, -1.0, 0.5), 2.4),
        ((0.0, 1.2, 0.6), 2.75),
        ((0.0, 4.0, 0.5), 2.5),
        ((0.0, 7.5, 0.1), 1.7),
        ((0.0, 11.0, -0.6), 1.1),
        ((0.0, 14.2, -1.5), 0.65),
        ((0.0, 16.3, -2.4), 0.3),
    ]
    rings = [Ring(dm.add(base, p), r, r) for p, r in path]
    return loft(rings, 8, up_hint=(0.0, 0.0, 1.0))


# --- the two flat quads -----------------------------------------------------------

def flash_quad():
    """A square in the plane z = -93.55 facing -z (the camera), above the model."""
    z = -93.55
    left, right, bottom, top = -38.9, 39.1, 20.7, 98.7
    corners = [(left, top, z), (right, top, z), (left, bottom, z), (right, bottom, z)]
    uvs = [(0.0, 0.0), (1.0, 0.0), (0.0, 1.0), (1.0, 1.0)]
    return Part("flash", "flash quad", quad(corners, uvs, (0.0, 0.0, -1.0)),
                FLASH, (0.1, 59.7, -22.9))


def background_quad():
    """A 640 x 480 rectangle at z = 466.4, facing -z; built but never drawn."""
    z = 466.4
    left, right, bottom, top = -316.4, 323.6, -226.5, 253.5
    corners = [(left, top, z), (right, top, z), (left, bottom, z), (right, bottom, z)]
    uvs = [(0.0, 0.0), (1.0, 0.0), (0.0, 1.0), (1.0, 1.0)]
    return Part("background", "background quad", quad(corners, uvs, (0.0, 0.0, -1.0)),
                BACKGROUND, (-10.3, 13.5, 193.3))


# --- the part list ----------------------------------------------------------------

def build_parts():
    parts = [
        Part("body", "body", body(), BODY),
        Part("head", "head", head(), BODY),
        Part("eyeNegX", "eye, -x side", eye(-1.0), EYES),
        Part("eyePosX", "eye, +x side", eye(1.0), EYES),
        Part("legNegXFront", "leg, -x side, front", leg(-1.0, -18.6, -22.3), BODY),
        Part("legNegXMiddle", "leg, -x side, middle", leg(-1.0, -14.6, -14.6), BODY),
        Part("legNegXRear", "leg, -x side, rear", leg(-1.0, -10.4, -6.6), BODY),
        Part("legPosXRear", "leg, +x side, rear", leg(1.0, -10.4, -6.6), BODY),
        Part("legPosXMiddle", "leg, +x side, middle", leg(1.0, -14.6, -14.6), BODY),
        Part("legPosXFront", "leg, +x side, front", leg(1.0, -18.6, -22.3), BODY),
        wing(-1.0, (-36.5, -7.0, -8.1)),
        wing(1.0, (33.4, -6.6, -8.9)),
    ]
    for k in range(5):
        part = Part("tailSegment%d" % (k + 1), "tail segment %d" % (k + 1), tail_segment(k), BODY)
        part.track = "tailSegment%d" % (k + 1)
        parts.append(part)
    tip = Part("tailTip", "tail tip", sting(), EYES)
    tip.track = "tailSegment5"
    parts.append(tip)
    # Parts 18..21: the joints from the tip end back toward the body, each one
    # moving with the segment that starts at it.
    for k in (4, 3, 2, 1):
        part = Part("tailJoint%d" % (k + 1), "tail joint at segment %d" % (k + 1), tail_joint(k), BODY)
        part.track = "tailSegment%d" % (k + 1)
        parts.append(part)
    parts.append(Part("mouth", "mouth part under the head", mouth(), EYES))
    parts.append(flash_quad())
    parts.append(background_quad())
    assert len(parts) == 25
    return parts


# --- keyframe tracks ----------------------------------------------------------------
#
# A keyframe is a 4 x 3 matrix for row vectors (p' = p * L + t): three rows of
# the linear part L, then the translation row t.  The tail is a chain: segment k
# turns about its own joint by its own angle, then is carried along by the
# segment before it, so every segment's angle adds to those before it.

# How far each joint bends, at the height of the strike (degrees; negative turns
# the tail up and forward over the body).  Added up along the chain they give
# the segments' angles -40, -82, -124, -151 and -171.
STRIKE_BENDS = [-40.0, -42.0, -42.0, -27.0, -20.0]
# The idle sway: the most any joint bends.  The wave running down the tail
# never has all joints at their most at once; the last segment rises about 12
# degrees.
SWAY_BEND = -3.75


def sway_bend(k, frame):
    """A slow lift of the tail with a small wave running down it, at rest at 0 and 100."""
    t = frame / float(STRIKE_START)
    envelope = dm.sin(dm.PI * t)
    wave = 0.65 + 0.35 * dm.sin(dm.TWO_PI * 2.0 * t - 0.8 * k)
    return SWAY_BEND * envelope * wave


def strike_bend(k, frame):
    """The strike: a fast curl that peaks near frame 110, then a slow return.

    Joints nearer the end lag a little behind, like a whip.  At frame 150 the
    tail is still 5% of the way up; the idle track takes over from rest.
    """
    t = (frame - STRIKE_START) / float(FRAME_COUNT - STRIKE_START) - 0.012 * k
    rise = dm.smoothstep(0.0, 0.2, t)
    fall = 0.95 * dm.smoothstep(0.27, 1.0, t)
    return STRIKE_BENDS[k] * (rise - fall)


def bend_degrees(k, frame):
    if frame <= STRIKE_START:
        return sway_bend(k, frame)
    return strike_bend(k, frame)


def rotation_x(angle):
    """The linear part of a turn about x, in row-vector form (as D3DTMatRotateXYZ)."""
    c, s = dm.cos(angle), dm.sin(angle)
    return ((1.0, 0.0, 0.0), (0.0, c, s), (0.0, -s, c))


def mat3_mul(a, b):
    return tuple(tuple(sum(a[r][k] * b[k][c] for k in range(3)) for c in range(3)) for r in range(3))


def row_times(p, m):
    return tuple(p[0] * m[0][c] + p[1] * m[1][c] + p[2] * m[2][c] for c in range(3))


def chain_keyframes(frame):
    """The five tail segments' keyframes at one frame, as (linear rows, translation)."""
    linear = ((1.0, 0.0, 0.0), (0.0, 1.0, 0.0), (0.0, 0.0, 1.0))
    translation = (0.0, 0.0, 0.0)
    result = []
    for k in range(5):
        pivot = TAIL_JOINTS[k]
        turn = rotation_x(dm.radians(bend_degrees(k, frame)))
        # Turn about the pivot, p -> (p - pivot) * turn + pivot, then apply the parent.
        local_translation = dm.sub(pivot, row_times(pivot, turn))
        translation = dm.add(row_times(local_translation, linear), translation)
        linear = mat3_mul(turn, linear)
        result.append((linear, translation))
    return result


def build_tracks():
    """Named tracks of FRAME_COUNT + 1 keyframes, each keyframe 12 floats."""
    identity = [1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0]
    tracks = {"identity": [identity] * (FRAME_COUNT + 1)}
    for k in range(5):
        tracks["tailSegment%d" % (k + 1)] = []
    for frame in range(FRAME_COUNT + 1):
        for k, (linear, translation) in enumerate(chain_keyframes(frame)):
            flat = [v for row in linear for v in row] + list(translation)
            tracks["tailSegment%d" % (k + 1)].append(flat)
    return tracks


MATERIALS = [
    # name, slot 2, slot 7, slot 10, ambient, diffuse, specular
    ("Body", None, None, "Reflect.jpg", 0xFF191919, 0xFF80FB86, 0xFFE5E5E5),
    ("Eyes", None, None, "Reflect.jpg", 0xFF191919, 0xFFFA0000, 0xFFE5E5E5),
    ("Wings", "Wing.jpg", "tWing.jpg", None, 0xFF2E102B, 0xFFFFFFFF, 0xFFE5E5E5),
    ("Flash", "Flash.jpg", None, None, 0xFF16102E, 0xFFFFFFFF, 0xFFE5E5E5),
    ("Background", "Back.jpg", None, None, 0xFF10282E, 0xFFFFFFFF, 0xFFE5E5E5),
]
