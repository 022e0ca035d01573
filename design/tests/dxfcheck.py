#!/usr/bin/python3
"""Reads a DXF file with ezdxf, an independent reader, and prints what it found as one JSON line:
the audit's unfixed errors, the inserts, and per block its name and the entities of each kind
with their layers (points, with their angle, and lines also with their coordinates); texts are listed with their
values (and where each stands); and each insert's block as the insert places it."""
import json
import sys

import ezdxf


def placed(insert):
    """The block as its insert places it (turned and scaled): the boundary's box, and the
    notch points (layers 4 and 80 to 83) from the box's corner, sorted."""
    boundary, notches = [], []
    for e in insert.virtual_entities():
        if e.dxftype() == "POLYLINE" and e.dxf.layer == "1":
            boundary += [(v.dxf.location.x, v.dxf.location.y) for v in e.vertices]
        elif e.dxftype() == "POINT" and e.dxf.layer in ("4", "80", "81", "82", "83"):
            notches.append((e.dxf.location.x, e.dxf.location.y))
    if not boundary:
        return {}
    x0 = min(p[0] for p in boundary)
    y0 = min(p[1] for p in boundary)
    return {"w": max(p[0] for p in boundary) - x0, "h": max(p[1] for p in boundary) - y0,
            "notches": sorted([[round(x - x0, 4), round(y - y0, 4)] for x, y in notches])}


def main(path):
    doc = ezdxf.readfile(path)
    auditor = doc.audit()
    out = {"unfixed": len(auditor.errors), "inserts": [], "blocks": [], "texts": []}
    out["placed"] = {}
    for e in doc.modelspace():
        if e.dxftype() == "INSERT":
            out["inserts"].append(e.dxf.name)
            out["placed"][e.dxf.name] = placed(e)
        elif e.dxftype() == "TEXT":
            out["texts"].append(e.dxf.text)
    for block in doc.blocks:
        if block.name.startswith("*"):
            continue
        b = {"name": block.name, "polylines": [], "points": {}, "texts": {}, "lines": {},
             "pointsXY": {}, "linesXY": {}, "textsXY": {}}
        for e in block:
            layer = e.dxf.layer
            kind = e.dxftype()
            if kind == "POLYLINE":
                b["polylines"].append({"layer": layer, "vertices": len(e.vertices),
                                       "xy": [[v.dxf.location.x, v.dxf.location.y] for v in e.vertices]})
            elif kind == "POINT":
                b["points"][layer] = b["points"].get(layer, 0) + 1
                p = e.dxf.location
                b["pointsXY"].setdefault(layer, []).append([p.x, p.y, e.dxf.get("angle", 0.0)])
            elif kind == "TEXT":
                b["texts"].setdefault(layer, []).append(e.dxf.text)
                b["textsXY"][e.dxf.text] = [e.dxf.insert.x, e.dxf.insert.y]
            elif kind == "LINE":
                b["lines"][layer] = b["lines"].get(layer, 0) + 1
                b["linesXY"].setdefault(layer, []).append(
                    [e.dxf.start.x, e.dxf.start.y, e.dxf.end.x, e.dxf.end.y])
        out["blocks"].append(b)
    print(json.dumps(out))


if __name__ == "__main__":
    main(sys.argv[1])
