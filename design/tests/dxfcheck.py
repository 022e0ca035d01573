#!/usr/bin/python3
"""Reads a DXF file with ezdxf, an independent reader, and prints what it found as one JSON line:
the audit's unfixed errors, the inserts, and per block its name and the entities of each kind
with their layers (points and lines also with their coordinates); texts are listed with their
values."""
import json
import sys

import ezdxf


def main(path):
    doc = ezdxf.readfile(path)
    auditor = doc.audit()
    out = {"unfixed": len(auditor.errors), "inserts": [], "blocks": [], "texts": []}
    for e in doc.modelspace():
        if e.dxftype() == "INSERT":
            out["inserts"].append(e.dxf.name)
        elif e.dxftype() == "TEXT":
            out["texts"].append(e.dxf.text)
    for block in doc.blocks:
        if block.name.startswith("*"):
            continue
        b = {"name": block.name, "polylines": [], "points": {}, "texts": {}, "lines": {},
             "pointsXY": {}, "linesXY": {}}
        for e in block:
            layer = e.dxf.layer
            kind = e.dxftype()
            if kind == "POLYLINE":
                b["polylines"].append({"layer": layer, "vertices": len(e.vertices),
                                       "xy": [[v.dxf.location.x, v.dxf.location.y] for v in e.vertices]})
            elif kind == "POINT":
                b["points"][layer] = b["points"].get(layer, 0) + 1
                p = e.dxf.location
                b["pointsXY"].setdefault(layer, []).append([p.x, p.y])
            elif kind == "TEXT":
                b["texts"].setdefault(layer, []).append(e.dxf.text)
            elif kind == "LINE":
                b["lines"][layer] = b["lines"].get(layer, 0) + 1
                b["linesXY"].setdefault(layer, []).append(
                    [e.dxf.start.x, e.dxf.start.y, e.dxf.end.x, e.dxf.end.y])
        out["blocks"].append(b)
    print(json.dumps(out))


if __name__ == "__main__":
    main(sys.argv[1])
