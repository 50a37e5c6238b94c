"""Plane geometry for tools/make-bus-scenes: points are (x, z) pairs on the ground, x east
and z north; a heading of 0 degrees faces +z (north) and 90 degrees faces +x (east), as
the game turns objects about up. Vehicles keep to the right: a lane line is the centre
line moved to the right of the way it runs."""

import math


def add(a, b):
    return (a[0] + b[0], a[1] + b[1])


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1])


def mul(a, k):
    return (a[0] * k, a[1] * k)


def length(a):
    return math.hypot(a[0], a[1])


def dist(a, b):
    return length(sub(a, b))


def unit(a):
    n = length(a)
    return (a[0] / n, a[1] / n) if n > 1e-9 else (0.0, 0.0)


def right_of(d):
    """The unit vector to the right of direction d (heading 0 -> +x)."""
    return (d[1], -d[0])


def heading(d):
    """Degrees about up that turn +z onto direction d."""
    return math.degrees(math.atan2(d[0], d[1])) % 360


def turn_degrees(a, b):
    """Signed turn from direction a to direction b: positive to the right."""
    cross = a[1] * b[0] - a[0] * b[1]
    return math.degrees(math.atan2(cross, a[0] * b[0] + a[1] * b[1]))


def lerp(a, b, t):
    return (a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t)


def polyline_length(points):
    return sum(dist(a, b) for a, b in zip(points, points[1:]))


def point_along(points, s):
    """The point s metres along a polyline, and the direction of the leg it is on."""
    for a, b in zip(points, points[1:]):
        d = dist(a, b)
        if s <= d or b is points[-1]:
            t = min(max(s / d, 0.0), 1.0) if d > 0 else 0.0
            return lerp(a, b, t), unit(sub(b, a))
        s -= d
    return points[-1], unit(sub(points[-1], points[-2]))


def segment_distance(p, a, b):
    ab = sub(b, a)
    ll = ab[0] ** 2 + ab[1] ** 2
    t = 0.0 if ll < 1e-12 else max(0.0, min(1.0, ((p[0] - a[0]) * ab[0] + (p[1] - a[1]) * ab[1]) / ll))
    return dist(p, add(a, mul(ab, t)))


def segments_cross(a, b, c, d):
    def orient(p, q, r):
        return (q[0] - p[0]) * (r[1] - p[1]) - (q[1] - p[1]) * (r[0] - p[0])
    o1, o2, o3, o4 = orient(a, b, c), orient(a, b, d), orient(c, d, a), orient(c, d, b)
    return (o1 > 0) != (o2 > 0) and (o3 > 0) != (o4 > 0)


def polyline_gap(p, q, closed_q=False):
    """The least distance between two polylines (0 where they cross)."""
    qs = list(zip(q, q[1:])) + ([(q[-1], q[0])] if closed_q else [])
    best = math.inf
    for a, b in zip(p, p[1:]):
        for c, d in qs:
            if segments_cross(a, b, c, d):
                return 0.0
            best = min(best, segment_distance(a, c, d), segment_distance(b, c, d), segment_distance(c, a, b),
                       segment_distance(d, a, b))
    return best


def distance_to_polyline(p, points, closed=False):
    segs = list(zip(points, points[1:])) + ([(points[-1], points[0])] if closed else [])
    return min(segment_distance(p, a, b) for a, b in segs)


def resample(points, step):
    """Points every `step` metres along a polyline (its ends kept)."""
    total = polyline_length(points)
    n = max(1, int(math.ceil(total / step)))
    return [point_along(points, total * i / n)[0] for i in range(n + 1)]
