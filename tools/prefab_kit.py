"""Building blocks for tools/make-prefabs: scene objects, parts and the compact JSON the
content folder keeps (small arrays and short objects on one line)."""

import json


def clean(values):
    """Numbers rounded to millimetres (and whole numbers written as such)."""
    out = []
    for v in values:
        r = round(float(v), 3)
        out.append(int(r) if r == int(r) else r)
    return out


def part(kind, **fields):
    p = {"kind": kind}
    for k, v in fields.items():
        if v is None:
            continue
        p[k] = clean(v) if isinstance(v, (list, tuple)) and v and all(isinstance(x, (int, float)) for x in v) else v
    return p


def renderer(shape, size, material=None, color=None):
    """A Renderer; a sphere's size may be [diameter] and a capsule's [diameter, height]."""
    size = list(size)
    if len(size) == 1:
        size = size * 3
    elif len(size) == 2:
        size = [size[0], size[1], size[0]]
    return part("Renderer", shape=None if shape == "box" else shape, size=size, material=material, color=color)


def obj(name, pos=None, rot=None, scale=None, parts=None, children=None, tag=None, active=None, what=None, prefab=None,
        overrides=None):
    o = {}
    if what:
        o["// what"] = what
    if prefab:
        o["prefab"] = prefab
    o["name"] = name
    if tag is not None:
        o["tag"] = tag
    if active is not None:
        o["active"] = active
    t = {}
    if pos is not None and any(abs(x) > 1e-9 for x in pos):
        t["position"] = clean(pos)
    if rot is not None and any(abs(x) > 1e-9 for x in rot):
        t["rotation"] = clean(rot)
    if scale is not None and any(abs(x - 1) > 1e-9 for x in scale):
        t["scale"] = clean(scale)
    if t:
        o["transform"] = t
    if overrides:
        o["overrides"] = overrides
    if parts:
        o["parts"] = parts
    if children:
        o["children"] = children
    return o


def shape(name, kind, size, material=None, pos=None, rot=None, color=None, scale=None):
    """An object that is one primitive."""
    return obj(name, pos=pos, rot=rot, scale=scale, parts=[renderer(kind, size, material, color)])


def box(name, centre, size, material=None, color=None, rot=None):
    return shape(name, "box", size, material, pos=centre, rot=rot, color=color)


def span(name, x0, x1, y0, y1, z0, z1, material=None, color=None):
    """A box between two corners, in its parent's frame."""
    return box(name, [(x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2], [abs(x1 - x0), abs(y1 - y0), abs(z1 - z0)],
               material, color)


def dumps(value, indent=0, width=110):
    """JSON with anything short kept on one line, like the hand-written content files."""
    flat = json.dumps(value, separators=(", ", ": "))
    if len(flat) + indent <= width or not isinstance(value, (dict, list)) or not value:
        return flat
    pad = " " * (indent + 2)
    if isinstance(value, list):
        items = [pad + dumps(v, indent + 2, width) for v in value]
        return "[\n" + ",\n".join(items) + "\n" + " " * indent + "]"
    items = [pad + json.dumps(k) + ": " + dumps(v, indent + 2, width) for k, v in value.items()]
    return "{\n" + ",\n".join(items) + "\n" + " " * indent + "}"


def write(path, value):
    with open(path, "w") as f:
        f.write(dumps(value) + "\n")
