#!/usr/bin/env python3
"""Reads and packs the 26-byte point and 28-byte vector forms with struct alone.

  geometry_struct.py read FILE        prints one line per form found: kind, version, x, y, z
                                      (doubles as repr, which reads back exactly) for a file of back-to-back forms
                                      described by the kinds given in FILE.kinds ("p" or "v")
  geometry_struct.py pack FILE FORM.. packs forms; FORM is p:version:x:y:z or v:outer:inner:x:y:z
"""
import struct
import sys


def read(path):
    data = open(path, "rb").read()
    kinds = open(path + ".kinds").read().split()
    pos = 0
    for kind in kinds:
        if kind == "v":
            (outer,) = struct.unpack_from("<h", data, pos)
            pos += 2
        version, x, y, z = struct.unpack_from("<hddd", data, pos)
        pos += 26
        print(kind, version, repr(x), repr(y), repr(z))
    if pos != len(data):
        print("trailing", len(data) - pos)
        return 1
    return 0


def pack(path, forms):
    out = b""
    for form in forms:
        f = form.split(":")
        if f[0] == "p":
            out += struct.pack("<hddd", int(f[1]), float(f[2]), float(f[3]), float(f[4]))
        else:
            out += struct.pack("<hhddd", int(f[1]), int(f[2]), float(f[3]), float(f[4]),
                               float(f[5]))
    open(path, "wb").write(out)
    return 0


if __name__ == "__main__":
    if sys.argv[1] == "read":
        sys.exit(read(sys.argv[2]))
    sys.exit(pack(sys.argv[2], sys.argv[3:]))
