#!/usr/bin/env python3
"""An independent reader of the CAD command buffer, written from the record tables alone with
struct. Prints the header and one line per record:

  header NAME
  LINE x1 y1 z1 x2 y2 z2 colour=C ltype=NAME
  TEXT x y z angle height colour=C style=NAME text=TEXT len=N
  ...

Doubles are printed with repr, strings as their bytes decoded as cp1252; `len` is the stored n.
"""
import struct
import sys


class Buf:
    def __init__(self, data):
        self.data = data
        self.pos = 0

    def take(self, fmt):
        size = struct.calcsize(fmt)
        if self.pos + size > len(self.data):
            raise ValueError("cut off at %d" % self.pos)
        vals = struct.unpack_from(fmt, self.data, self.pos)
        self.pos += size
        return vals

    def i(self):
        return self.take("<i")[0]

    def d(self, n=1):
        return self.take("<%dd" % n)

    def s(self):
        n = self.i()
        raw = self.take("<%ds" % n)[0]
        if raw[-1:] != b"\0":
            raise ValueError("string without zero")
        return raw[:-1].decode("cp1252"), n


def nums(values):
    return " ".join(repr(v) for v in values)


def pairs(b):
    n = b.i()
    pts = [b.d(2) for _ in range(n)]
    return n, " ".join("(%r,%r)" % p for p in pts)


def main():
    data = open(sys.argv[1], "rb").read()
    b = Buf(data)
    name, _ = b.s()
    print("header", name)
    while b.pos < len(data):
        code = b.i()
        if code == 1:
            v = b.d(6)
            c = b.i()
            lt, _ = b.s()
            print("LINE", nums(v), "colour=%d" % c, "ltype=%s" % lt)
        elif code in (2, 4):
            g, _ = b.s()
            print("REFER" if code == 2 else "BEGIN", g)
        elif code in (3, 7):
            print("END" if code == 3 else "MARKER")
        elif code == 5:
            v = b.d(9)
            c = b.i()
            lt, _ = b.s()
            print("ARC", nums(v), "colour=%d" % c, "ltype=%s" % lt)
        elif code == 6:
            v = b.d(5)
            c = b.i()
            st, _ = b.s()
            tx, n = b.s()
            print("TEXT", nums(v), "colour=%d" % c, "style=%s" % st, "text=%s" % tx, "len=%d" % n)
        elif code == 8:
            n, p = pairs(b)
            v = b.d(2)
            c = b.i()
            pat, _ = b.s()
            print("HATCH", n, p, nums(v), "colour=%d" % c, "pattern=%s" % pat)
        elif code in (9, 10):
            n, p = pairs(b)
            v = b.d(6 if code == 9 else 7)
            style, chain, cur = b.i(), b.i(), b.i()
            texts = ["[%s]" % b.s()[0] for _ in range(max(n - 1, 0))]
            print("CHAIN" if code == 9 else "AROUND", n, p, nums(v),
                  "style=%d chain=%d colour=%d" % (style, chain, cur), "texts=" + "".join(texts))
        elif code == 11:
            print("CONVERT", b.s()[0])
        elif code == 12:
            print("LAYER", b.i())
        else:
            raise ValueError("unknown code %d" % code)


if __name__ == "__main__":
    main()
