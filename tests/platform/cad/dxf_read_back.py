#!/usr/bin/env python3
"""Reads a DXF file with ezdxf (an independent reader), audits it and prints what the tests
check, one "key=value" line each: audit errors and fixes, code page, linetype names, entity
counts per layer and type, the number of lines that lie end to end on an earlier line of their
layer (either way round), every text style as name|font|height|width, every dimension style as
name|text height, every text as layer|colour|style|x|y|height|angle|text (text as UTF-8) and
every line as layer|colour|linetype|x1|y1|x2|y2."""
import sys
from collections import Counter

import ezdxf

doc = ezdxf.readfile(sys.argv[1])
auditor = doc.audit()
print("audit_errors=%d" % len(auditor.errors))
print("audit_fixes=%d" % len(auditor.fixes))
print("codepage=%s" % doc.header.get("$DWGCODEPAGE", ""))
print("ltypes=" + ",".join(sorted(lt.dxf.name for lt in doc.linetypes)))
for s in doc.styles:
    print("style=%s|%s|%.6f|%.6f" % (s.dxf.name, s.dxf.font, s.dxf.height, s.dxf.width))
for d in doc.dimstyles:
    print("dimstyle=%s|%.6f" % (d.dxf.name, d.dxf.dimtxt))
counts = Counter()
for e in doc.modelspace():
    counts[(e.dxf.layer, e.dxftype())] += 1
for (layer, kind), n in sorted(counts.items()):
    print("count.%s.%s=%d" % (layer, kind, n))
seen = set()
doubled = 0
for e in doc.modelspace().query("LINE"):
    ends = sorted((round(p[0], 5), round(p[1], 5)) for p in (e.dxf.start, e.dxf.end))
    key = (e.dxf.layer, ends[0], ends[1])
    doubled += key in seen
    seen.add(key)
print("doubled_lines=%d" % doubled)
for e in doc.modelspace().query("TEXT"):
    print("text=%s|%d|%s|%.6f|%.6f|%.6f|%.6f|%s" % (
        e.dxf.layer, e.dxf.color, e.dxf.style, e.dxf.insert[0], e.dxf.insert[1], e.dxf.height,
        e.dxf.rotation, e.dxf.text))
for e in doc.modelspace().query("LINE"):
    print("line=%s|%d|%s|%.6f|%.6f|%.6f|%.6f" % (
        e.dxf.layer, e.dxf.color, e.dxf.linetype, e.dxf.start[0], e.dxf.start[1],
        e.dxf.end[0], e.dxf.end[1]))
