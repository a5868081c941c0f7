#!/usr/bin/env python3
"""Writes the 3D preview's hand meshes as Wavefront OBJ files.

Every link is drawn in the frame of the joint node that carries it, in metres:
a rounded rod from the joint's origin to the next joint's origin (or, for a
finger tip, a short rounded end), and the palms as rounded slabs that reach the
finger and thumb bases. balsam turns each OBJ into a Qt Quick 3D mesh.

usage: make_hand_meshes.py OUT_DIR     (writes OUT_DIR/<folder>/<mesh name>.obj)
"""
import math
import os
import sys

SIDES = 14     # facets around a rod
CAP_RINGS = 4  # rings of each rounded end


def _norm(v):
    length = math.sqrt(sum(c * c for c in v))
    return tuple(c / length for c in v) if length > 0 else (0.0, 0.0, 1.0)


def _cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def _basis(axis):
    helper = (1.0, 0.0, 0.0) if abs(axis[0]) < 0.9 else (0.0, 1.0, 0.0)
    u = _norm(_cross(axis, helper))
    w = _cross(axis, u)
    return u, w


class Mesh:
    def __init__(self):
        self.v, self.n, self.f = [], [], []

    def vertex(self, p, n):
        self.v.append(p)
        self.n.append(_norm(n))
        return len(self.v)  # OBJ indices start at 1

    def tri(self, a, b, c):
        self.f.append((a, b, c))

    def write(self, path, name):
        with open(path, "w") as out:
            out.write("o %s\n" % name)
            for p in self.v:
                out.write("v %.7f %.7f %.7f\n" % p)
            for n in self.n:
                out.write("vn %.6f %.6f %.6f\n" % n)
            for a, b, c in self.f:
                out.write("f %d//%d %d//%d %d//%d\n" % (a, a, b, b, c, c))


def capsule(start, end, r0, r1=None, mesh=None):
    """A rod from start to end with rounded ends; radius r0 at start, r1 at end."""
    mesh = mesh or Mesh()
    r1 = r0 if r1 is None else r1
    d = tuple(e - s for s, e in zip(start, end))
    axis = _norm(d)
    u, w = _basis(axis)
    # Rings from the start cap's pole to the end cap's pole.
    rings = []
    for k in range(CAP_RINGS, 0, -1):
        a = (math.pi / 2) * k / CAP_RINGS
        rings.append((start, r0, -math.sin(a), math.cos(a)))
    rings.append((start, r0, 0.0, 1.0))
    rings.append((end, r1, 0.0, 1.0))
    for k in range(1, CAP_RINGS + 1):
        a = (math.pi / 2) * k / CAP_RINGS
        rings.append((end, r1, math.sin(a), math.cos(a)))
    index = []
    for centre, r, along, radial in rings:
        row = []
        for s in range(SIDES):
            t = 2 * math.pi * s / SIDES
            ring_dir = tuple(math.cos(t) * uu + math.sin(t) * ww for uu, ww in zip(u, w))
            normal = tuple(radial * rd + along * ax for rd, ax in zip(ring_dir, axis))
            p = tuple(c + r * nn for c, nn in zip(centre, normal))
            row.append(mesh.vertex(p, normal))
        index.append(row)
    for a, b in zip(index, index[1:]):
        for s in range(SIDES):
            s2 = (s + 1) % SIDES
            mesh.tri(a[s], b[s], b[s2])
            mesh.tri(a[s], b[s2], a[s2])
    return mesh


def ball(centre, r):
    return capsule(centre, tuple(c + (1e-5 if i == 2 else 0.0) for i, c in enumerate(centre)), r)


def slab(lo, hi, radius):
    """A box from corner lo to corner hi whose edges are rounded by radius."""
    mesh = Mesh()
    r = radius
    inner_lo = tuple(a + r for a in lo)
    inner_hi = tuple(b - r for a, b in zip(lo, hi))
    steps = 3  # facets of each rounded edge

    def point(nx, ny, nz):
        n = _norm((nx, ny, nz))
        c = tuple(hi_ if d > 0 else (lo_ if d < 0 else None) for d, lo_, hi_ in zip(n, inner_lo, inner_hi))
        return c, n

    # A rounded box is a sphere of radius r swept over the inner box: sample the
    # sphere by latitude and longitude, each octant anchored at its inner corner.
    lat_n, lon_n = 4 * steps, 4 * steps
    rows = []
    for i in range(lat_n + 1):
        theta = math.pi * i / lat_n
        for dup in ((0,) if i in (0, lat_n) or i != lat_n // 2 else (0, 1)):
            row = []
            for j in range(lon_n + 1):
                for dup2 in ((0,) if j % steps or j in (0, lon_n) else (0, 1)):
                    phi = 2 * math.pi * j / lon_n
                    n = (math.sin(theta) * math.cos(phi), math.sin(theta) * math.sin(phi), math.cos(theta))
                    # choose the inner corner by the side of each axis; on a seam the duplicate
                    # takes the other side so that flat faces span between them
                    sx = 1 if (n[0] > 1e-9 or (abs(n[0]) <= 1e-9 and dup2)) else 0
                    sy = 1 if (n[1] > 1e-9 or (abs(n[1]) <= 1e-9 and dup2)) else 0
                    sz = 1 if (n[2] > 1e-9 or (abs(n[2]) <= 1e-9 and dup)) else 0
                    c = (inner_hi[0] if sx else inner_lo[0], inner_hi[1] if sy else inner_lo[1],
                         inner_hi[2] if sz else inner_lo[2])
                    p = tuple(cc + r * nn for cc, nn in zip(c, n))
                    row.append(mesh.vertex(p, n))
            rows.append(row)
    for a, b in zip(rows, rows[1:]):
        for k in range(len(a) - 1):
            mesh.tri(a[k], b[k], b[k + 1])
            mesh.tri(a[k], b[k + 1], a[k + 1])
    return mesh


def mirror_y(mesh):
    out = Mesh()
    out.v = [(x, -y, z) for x, y, z in mesh.v]
    out.n = [(x, -y, z) for x, y, z in mesh.n]
    out.f = [(a, c, b) for a, b, c in mesh.f]  # a mirror turns the winding over
    return out


ORIGIN = (0.0, 0.0, 0.0)


def k10():
    m = {}
    palm = slab((-0.011, -0.036, 0.0), (0.009, 0.032, 0.092), 0.008)
    capsule((-0.001, 0.012, 0.035), (-0.001, 0.018529, 0.046851), 0.009, mesh=palm)
    m["r_palm"] = palm
    m["l_palm"] = mirror_y(palm)
    roll = capsule(ORIGIN, (0.020033, 0.004292, 0.00075), 0.0075, 0.0068)
    m["r_thumb_roll"] = roll
    m["l_thumb_roll"] = mirror_y(roll)
    m["thumb_abad"] = capsule(ORIGIN, (0.0, 0.0265, -0.0058001), 0.0068)
    m["thumb_mcp"] = capsule(ORIGIN, (0.0, 0.036229, 0.0026606), 0.0065, 0.006)
    m["thumb_pip"] = capsule(ORIGIN, (0.0, 0.026054, -0.008672), 0.006, 0.0056)
    m["thumb_dip"] = capsule(ORIGIN, (0.0, 0.021, -0.004), 0.0056, 0.0048)
    m["finger_abad"] = capsule(ORIGIN, (0.001025, 0.0, 0.017575), 0.0068)
    m["finger_pip"] = capsule(ORIGIN, (-0.0014266, 0.0, 0.036), 0.0062, 0.0057)
    m["finger_dip"] = capsule(ORIGIN, (-0.001, 0.0, 0.024), 0.0056, 0.0046)
    return m


def k12():
    r = {}
    palm = slab((-0.018, -0.042, 0.0), (0.008, 0.038, 0.116), 0.01)
    capsule((-0.006, 0.014, 0.03), (-0.0075211, 0.022278, 0.040247), 0.01, mesh=palm)
    r["hand_base_link"] = palm
    r["thumb_metacarpals_base1"] = capsule(ORIGIN, (0.035071, 0.0031679, -0.00092914), 0.0085, 0.008)
    r["thumb_metacarpals_base2"] = capsule(ORIGIN, (0.026935, 1.7509e-05, 0.0068611), 0.008)
    r["thumb_metacarpals"] = capsule(ORIGIN, (0.055705, -4.9999e-05, 0.0076659), 0.0078, 0.0072)
    r["thumb_proximal"] = capsule(ORIGIN, (0.034552, 0.00055, -0.00084913), 0.0072, 0.0066)
    r["thumb_distal"] = capsule(ORIGIN, (0.031823, -0.00050001, -0.0052464), 0.0066, 0.0058)
    r["thumb_distal_vertices_virtual_coordinates"] = ball(ORIGIN, 0.0058)
    fingers = {
        "index": [(0.01047, 0, 0), (-0.0039371, 0, 0.03983), (0.0057881, 0, 0.026492), (-0.013777, 0, 0.02493)],
        "middle": [(0.01047, 0, -2.2703e-05), (-0.0041959, 0, 0.044846), (0.0035929, 1.3238e-05, 0.031617),
                   (-0.015456, 0, 0.023925)],
    }
    for name, (mcp, pip, dip, tip) in fingers.items():
        r[name + "_metacarpals"] = capsule(ORIGIN, mcp, 0.0074)
        r[name + "_proximal"] = capsule(ORIGIN, pip, 0.0072, 0.0067)
        r[name + "_middle"] = capsule(ORIGIN, dip, 0.0066, 0.0061)
        r[name + "_distal"] = capsule(ORIGIN, tip, 0.006, 0.0054)
        r[name + "_distal_vertices_virtual_coordinates"] = ball(ORIGIN, 0.0054)
    for name in ("ring", "pinky"):
        r[name + "_proximal"] = capsule(ORIGIN, (-0.0039295, 0, 0.03983), 0.007, 0.0065)
        r[name + "_middle"] = capsule(ORIGIN, (0.00706, 0, 0.026181), 0.0064, 0.0059)
        r[name + "_distal"] = capsule(ORIGIN, (-0.011211, 0, 0.026185), 0.0058, 0.0052)
        r[name + "_distal_vertices_virtual_coordinates"] = ball(ORIGIN, 0.0052)
    m = {}
    for name, mesh in r.items():
        m["r_" + name] = mesh
        m["l_" + name] = mirror_y(mesh)
    return m


def km4():
    m = {}
    palm = slab((-0.012, -0.04, 0.0), (0.01, 0.037, 0.082), 0.009)
    capsule((0.004, 0.01, 0.03), (0.012617, 0.01931, 0.039155), 0.009, mesh=palm)
    m["palm_link"] = palm
    m["thumb_abad_link"] = capsule(ORIGIN, (0, 0, 0.013), 0.0078)
    m["thumb_mcp_link"] = capsule(ORIGIN, (0, 0, 0.025), 0.0075, 0.0071)
    m["thumb_pip_link"] = capsule(ORIGIN, (0, 0, 0.025), 0.0071, 0.0067)
    m["thumb_dip_link"] = capsule(ORIGIN, (-0.0051595, 0, 0.041392), 0.0067, 0.006)
    m["thumb_tip_link"] = ball(ORIGIN, 0.006)
    for name in ("index", "middle", "ring", "pinky"):
        m[name + "_abad_link"] = capsule(ORIGIN, (0, 0, 0.013), 0.0072)
    m["index_mcp_link"] = capsule(ORIGIN, (0, 0, 0.037), 0.007, 0.0066)
    m["index_pip_link"] = capsule(ORIGIN, (0, 0, 0.025), 0.0066, 0.0061)
    m["index_dip_link"] = capsule(ORIGIN, (-0.0023539, 0, 0.02642), 0.006, 0.0054)
    m["index_tip_link"] = ball(ORIGIN, 0.0054)
    return m


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    for folder, meshes in (("k10", k10()), ("k12", k12()), ("km4", km4())):
        os.makedirs(os.path.join(out, folder), exist_ok=True)
        for name, mesh in meshes.items():
            mesh.write(os.path.join(out, folder, name + ".obj"), name)


if __name__ == "__main__":
    main()
