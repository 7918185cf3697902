"""Mesh building blocks for the Vantrel model: lofted tubes, ellipsoids and quads.

Every part is built as triangle strips directly.  A tube is a run of rings
around a spine; each band between two rings is one strip that goes round the
band and closes on its first two indices, and each end of the tube is closed by
one zig-zag strip across its last ring.  The ends are made small (rounded off by
the ring radii) so that the closing polygon is a small flat spot and the part
reads as a smooth closed solid.

Triangles follow Direct3D's strip rule: triangle k of a strip is
(s[k], s[k+1], s[k+2]) for even k and (s[k+1], s[k], s[k+2]) for odd k, which
keeps one winding along the strip.  All triangles are wound so that
cross(b - a, c - a) points out of the solid, which is the clockwise, front-facing
order for Direct3D seen from outside.
"""

import detmath as dm


class Mesh:
    def __init__(self):
        self.positions = []
        self.normals = []
        self.uvs = None          # list of (u, v) for parts with static coordinates
        self.strips = []         # lists of vertex indices

    def add_vertex(self, position):
        self.positions.append(position)
        return len(self.positions) - 1

    def triangles(self):
        """The triangles of all strips, in strip order, wound as drawn."""
        result = []
        for strip in self.strips:
            for k in range(len(strip) - 2):
                if k % 2 == 0:
                    result.append((strip[k], strip[k + 1], strip[k + 2]))
                else:
                    result.append((strip[k + 1], strip[k], strip[k + 2]))
        return result

    def merge(self, other):
        """Appends another mesh's vertices and strips (a part made of pieces)."""
        offset = len(self.positions)
        self.positions.extend(other.positions)
        self.normals.extend(other.normals)
        self.strips.extend([[i + offset for i in s] for s in other.strips])

    def bounds(self):
        lo = tuple(min(p[a] for p in self.positions) for a in range(3))
        hi = tuple(max(p[a] for p in self.positions) for a in range(3))
        return lo, hi

    def mean_position(self):
        n = float(len(self.positions))
        return tuple(sum(p[a] for p in self.positions) / n for a in range(3))


def face_normal(mesh, tri):
    a, b, c = (mesh.positions[i] for i in tri)
    return dm.cross(dm.sub(b, a), dm.sub(c, a))


def compute_smooth_normals(mesh):
    """Vertex normals as the area-weighted average of the adjacent faces."""
    sums = [(0.0, 0.0, 0.0)] * len(mesh.positions)
    for tri in mesh.triangles():
        n = face_normal(mesh, tri)      # its length is twice the area
        for i in tri:
            sums[i] = dm.add(sums[i], n)
    mesh.normals = [dm.normalize(s) for s in sums]


def _strip_faces_away_from(mesh, strip, inside):
    """True if the strip's first triangle faces away from the point `inside`."""
    a, b, c = strip[0], strip[1], strip[2]
    n = face_normal(mesh, (a, b, c))
    centre = dm.scale(dm.add(dm.add(mesh.positions[a], mesh.positions[b]),
                             mesh.positions[c]), 1.0 / 3.0)
    return dm.dot(n, dm.sub(centre, inside)) > 0.0


def _band_strip(mesh, ring_a, ring_b, inside):
    """One strip round the band between two rings, closing on its start."""
    for first, second in ((ring_a, ring_b), (ring_b, ring_a)):
        strip = []
        for j in range(len(first)):
            strip += [first[j], second[j]]
        strip += [first[0], second[0]]
        if _strip_faces_away_from(mesh, strip, inside):
            return strip
    raise ValueError("band with no outward winding")


def _cap_strip(mesh, ring, inside):
    """A zig-zag strip over a ring's polygon: r0, r1, r(n-1), r2, r(n-2), ..."""
    for take_low_first in (True, False):
        strip = [ring[0]]
        low, high = 1, len(ring) - 1
        take_low = take_low_first
        while low <= high:
            if take_low:
                strip.append(ring[low])
                low += 1
            else:
                strip.append(ring[high])
                high -= 1
            take_low = not take_low
        if _strip_faces_away_from(mesh, strip, inside):
            return strip
    raise ValueError("cap with no outward winding")


def ring_frame(tangent, up_hint):
    """Two unit axes across the spine: `side` and `up` (up as near up_hint as it can be)."""
    side = dm.normalize(dm.cross(up_hint, tangent))
    up = dm.cross(tangent, side)
    return side, up


class Ring:
    """One cross-section of a tube: an ellipse around `centre` across the spine.

    `up_radius` and `down_radius` give the half-heights above and below the
    centre, so a section can have a rounder back and a flatter belly; `ridge`
    raises a narrow keel along the top.
    """

    def __init__(self, centre, side_radius, up_radius, down_radius=None, ridge=0.0):
        self.centre = centre
        self.side_radius = side_radius
        self.up_radius = up_radius
        self.down_radius = up_radius if down_radius is None else down_radius
        self.ridge = ridge


def loft(rings, sides, up_hint=(0.0, 1.0, 0.0)):
    """A closed tube through `rings` with `sides` vertices round each ring."""
    mesh = Mesh()
    count = len(rings)
    ring_indices = []
    for i, ring in enumerate(rings):
        behind = rings[max(i - 1, 0)].centre
        ahead = rings[min(i + 1, count - 1)].centre
        side, up = ring_frame(dm.normalize(dm.sub(ahead, behind)), up_hint)
        indices = []
        for j in range(sides):
            angle = dm.TWO_PI * j / sides
            c, s = dm.cos(angle), dm.sin(angle)
            if s >= 0.0:
                s3 = s * s * s
                height = ring.up_radius * s + ring.ridge * s3 * s3
            else:
                height = ring.down_radius * s
            offset = dm.add(dm.scale(side, ring.side_radius * c), dm.scale(up, height))
            indices.append(mesh.add_vertex(dm.add(ring.centre, offset)))
        ring_indices.append(indices)

    mesh.strips.append(_cap_strip(mesh, ring_indices[0], rings[1].centre))
    for i in range(count - 1):
        middle = dm.scale(dm.add(rings[i].centre, rings[i + 1].centre), 0.5)
        mesh.strips.append(_band_strip(mesh, ring_indices[i], ring_indices[i + 1], middle))
    mesh.strips.append(_cap_strip(mesh, ring_indices[-1], rings[-2].centre))
    compute_smooth_normals(mesh)
    return mesh


def ellipsoid(centre, radii, axis, rings, sides):
    """An ellipsoid lofted along one of its axes ('x', 'y' or 'z').

    The rings sit at evenly spaced angles from pole to pole, leaving out the
    poles themselves, so the closing caps are small.
    """
    index = "xyz".index(axis)
    direction = tuple(1.0 if a == index else 0.0 for a in range(3))
    # Any axis other than the spine will do as the up hint; keep y up where possible.
    up_hint = (0.0, 0.0, 1.0) if axis == "y" else (0.0, 1.0, 0.0)
    side, up = ring_frame(direction, up_hint)
    along = radii[index]
    side_radius = abs(dm.dot(side, radii))
    up_radius = abs(dm.dot(up, radii))
    ring_list = []
    for i in range(rings):
        angle = dm.PI * (i + 0.5) / rings
        offset = -along * dm.cos(angle)
        scale = dm.sin(angle)
        ring_list.append(Ring(dm.add(centre, dm.scale(direction, offset)),
                              side_radius * scale, up_radius * scale))
    return loft(ring_list, sides, up_hint)


def quad(corners, uvs, normal):
    """A flat quad of two triangles in one strip; corners in strip order.

    The strip runs corners[0], corners[1], corners[2], corners[3], so corners
    0-1-2 and 1-3-2 are its triangles; it must face along `normal`.
    """
    mesh = Mesh()
    for p in corners:
        mesh.add_vertex(p)
    mesh.uvs = list(uvs)
    mesh.normals = [normal] * 4
    mesh.strips.append([0, 1, 2, 3])
    n = face_normal(mesh, (0, 1, 2))
    if dm.dot(n, normal) <= 0.0:
        raise ValueError("quad corners wound against its normal")
    return mesh
