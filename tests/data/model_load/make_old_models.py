#!/usr/bin/env python3
"""Packs model files whose chapters have the layouts of older program versions, for the loader's
conversion tests. Every record is packed here with struct.pack from the old byte offsets of the
conversion table; nothing comes from the program's own writer.

Container (current format): "KV-RUMO " magic, int32 0, int32 chapter count, 16 zero bytes; then
one 32-byte directory entry per chapter (name[8], 0, 0, nrec, data offset, lrec, version); then
the records back to back. The older indexed database: see make_indexed.py in ../model_file (the
packer below is written again here so the two fixtures stay independent).

Conventions the tests rely on:
- Bytes that the conversion must ignore hold JUNK (0x5A).
- Records of layouts that are read "as stored" are filled with pattern(size, seed), byte i being
  (seed + 13 * i) % 251, and then the fields listed at each record are set explicitly.

Run from this folder: python3 make_old_models.py   (writes the *.rmo and *.rdb files beside it)
"""
import struct

JUNK = 0x5A


def pattern(size, seed):
    return bytearray((seed + 13 * i) % 251 for i in range(size))


def junk(size):
    return bytearray([JUNK] * size)


def put(buf, fmt, off, *values):
    struct.pack_into("<" + fmt, buf, off, *values)


def text(buf, off, s, width):
    data = s.encode("cp1252")[:width]
    buf[off:off + width] = data.ljust(width, b"\0")


def rmo(chapters):
    """chapters: list of (name, version, lrec, [record bytes]). Returns the file bytes."""
    n = len(chapters)
    head = bytearray(b"KV-RUMO ") + struct.pack("<ii", 0, n) + bytes(16)
    directory = bytearray()
    data = bytearray()
    offset = (n + 1) * 32
    for name, version, lrec, records in chapters:
        for r in records:
            assert len(r) == lrec, (name, len(r), lrec)
        directory += name.encode("ascii").ljust(8, b"\0")
        directory += struct.pack("<iiiiii", 0, 0, len(records), offset + len(data), lrec, version)
        for r in records:
            data += r
    return bytes(head + directory + data)


def indexed(chapters, format_version=2.0):
    """chapters: list of (name, [payload bytes]); every chapter reads as version 1."""
    block, payload = 272, 264
    blocks = {}
    dir_blocks = list(range(2, 2 + len(chapters)))
    nxt = dir_blocks[-1] + 1
    firsts = []
    for name, records in chapters:
        nums = list(range(nxt, nxt + len(records)))
        nxt += len(records)
        firsts.append(nums[0])
        for i, (num, rec) in enumerate(zip(nums, records)):
            blocks[num] = (nums[(i + 1) % len(nums)], bytes(rec).ljust(payload, b"\0"))
    for i, ((name, _), num) in enumerate(zip(chapters, dir_blocks)):
        p = name.encode("ascii") + struct.pack("<iii", 0, 0, firsts[i])
        blocks[num] = (dir_blocks[(i + 1) % len(dir_blocks)], p.ljust(payload, b"\0"))
    out = bytearray(8 + max(blocks) * block)
    out[4:8] = b"ISAM"
    for num, (following, p) in blocks.items():
        off = (num - 1) * block + 8
        out[off:off + 8] = struct.pack("<ii", following, 0)
        out[off + 8:off + 8 + payload] = p
    out[8:12] = struct.pack("<f", format_version)
    out[16:20] = b"RUMO"
    return bytes(out)


# ---------------------------------------------------------------- version 1 layouts

def rumo_v1(model_version, sys_type, gravity):
    r = junk(160)
    r[0] = sys_type
    put(r, "i", 4, 1)          # shear deformation
    put(r, "i", 16, 3)         # self-weight load case
    put(r, "d", 20, model_version)
    put(r, "ddd", 36, *gravity)
    put(r, "i", 80, 17)        # half-bandwidth
    return r


def kosy_v1(nr, phi):
    r = junk(136)
    put(r, "i", 0, nr)
    put(r, "fff", 4, *phi)
    return r


def gele_v1(nr, springs, one_sided_words):
    r = junk(196)
    put(r, "i", 0, nr)
    put(r, "6f", 4, *springs)
    put(r, "6I", 172, *one_sided_words)
    return r


def mate_v1(nr, name, letter, next_letter, e, g, alpha, gamma, gamma_m, d80, d88, d96, d104,
            d112, name_raw=None):
    r = bytearray(136)
    r[120:136] = junk(16)
    put(r, "i", 0, nr)
    if name_raw is not None:
        r[4:36] = name_raw
    else:
        text(r, 4, name, 32)
    r[37] = ord(letter)
    r[38] = ord(next_letter)
    put(r, "ddddd", 40, e, g, alpha, gamma, gamma_m)
    put(r, "ddddd", 80, d80, d88, d96, d104, d112)
    return r


def quer_v1(nr, name, iqt, npro, dphi, mirr):
    r = junk(248)
    put(r, "i", 0, nr)
    text(r, 4, name, 32)
    put(r, "iii", 36, iqt, 1, -12)                     # IQT, material, DBZ
    put(r, "d", 48, dphi)
    put(r, "9d", 56, 0.125, 20.0, 20.0, 78.0, 10.0, 30.0, 59.5, 5696.0, 2003.0)
    put(r, "i", 132, npro)
    put(r, "8f", 136, 1.0, 1.0, 1.5, 1.5, 0.25, 0.25, 0.5, 0.5)
    put(r, "ff", 168, 0.5, 4.0)                        # least, greatest reinforcement
    put(r, "f", 184, 3.5)                              # edge distance
    put(r, "d", 192, 0.0625)                           # principal angle m, n
    put(r, "h", 244, mirr)
    return r


def knot_v1(nr, xyz, grp):
    r = junk(88)
    put(r, "iii", 0, nr, 4, 2)
    put(r, "fff", 12, *xyz)
    put(r, "I", 64, grp)
    return r


def kopp_v1(nr, name):
    r = junk(172)
    put(r, "5i", 0, nr, 1, 2, 4, 3)
    put(r, "dd", 20, 0.75, 1.25)                        # hinge position, distance
    put(r, "I", 140, 0x3)
    raw = name.encode("cp1252").ljust(16, b"\0")
    for k in range(16):
        r[159 - k] = raw[k]
    return r


def stab_v1(nr, nseg, name):
    r = junk(256)
    put(r, "6i", 0, nr, 1, 2, 3, 0, nseg)
    put(r, "I", 24, 0x5)
    put(r, "8i", 28, 5, 5, 6, 6, 7, 7, 8, 8)
    put(r, "8f", 108, 0.5, 0.5, 1.0, 1.0, 1.5, 1.5, 2.0, 2.0)
    put(r, "ddd", 196, 0.5, -0.25, 1.5)
    raw = name.encode("cp1252").ljust(16, b"\0")
    for k in range(16):
        r[247 - k] = raw[k]
    return r


def last_v1(lc, typ, target_kind, ref, target, values):
    r = junk(144)
    put(r, "5i", 0, lc, typ, target_kind, ref, target)
    put(r, "5f", 20, *values)
    return r


def koll_v1(n, lc, factor):
    return bytearray(struct.pack("<iif", n, lc, factor))


def steu_v1(nr, name_bytes):
    r = junk(256)
    put(r, "i", 0, nr)
    r[236:256] = name_bytes.ljust(20, b"\0")
    return r


# ---------------------------------------------------------------- version 2 layouts

def rumo_full(version, seed, sys_type, gamma_g):
    """A 288-byte system record (versions 2 and 3)."""
    r = pattern(288, seed)
    put(r, "d", 0, version)
    r[8] = sys_type
    put(r, "iii", 24, 1, 100, 2)         # doc_sort, norm, quake_code
    put(r, "i", 88, 2)                   # superposition
    put(r, "i", 164, 3)                  # kled_dyn
    put(r, "d", 176, gamma_g)
    return r


def mate_v2(nr):
    return mate_v1(nr, "Buche", "H", " ", 12500.0, 650.0, 5e-6, 7.0, 1.3, 0.0, 16.0, 26.0,
                   30.0, 3.0)


def quer_v2_static(nr):
    return quer_v1(nr, "Werte", 300, 1, 0.5, 1)


def knot_v2(nr):
    r = junk(80)
    put(r, "iii", 0, nr, 4, 2)
    put(r, "I", 12, 0x9)
    put(r, "dddd", 16, 1.5, -2.5, 4.0, 12.0)       # x, y, z, mass
    put(r, "iii", 48, 7, 11, -1)                  # eq_pos, eq_max, mark
    put(r, "ii", 60, 2, 14)                       # load_count, load_first
    put(r, "iii", 68, 21, 31, 41)                 # first results EVLB, EVNB, EVDB
    return r


def kopp_v2(nr):
    r = junk(144)
    put(r, "5i", 0, nr, 1, 2, 4, 3)
    put(r, "I", 20, 0x6)
    put(r, "dd", 24, -0.25, 2.5)
    put(r, "9d", 40, 1, 0, 0, 0, 0.5, -0.5, 0, 0.5, 0.5)
    put(r, "iii", 112, 22, 32, 42)
    text(r, 124, "Gelenk", 16)
    return r


def stab_v2(nr, nseg):
    r = junk(256)
    put(r, "5i", 0, nr, 1, 2, 3, 4)
    put(r, "I", 20, 0x11)
    put(r, "ii", 24, 3, 9)                        # load_count, load_first
    put(r, "iii", 32, 23, 33, 43)
    put(r, "i", 44, nseg)
    put(r, "8i", 48, 1, 2, 3, 4, 5, 6, 7, 8)
    put(r, "8f", 128, 0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 1.75, 2.0)
    put(r, "dddd", 208, 6.0, 0.5, -1.0, 0.25)     # length, phi_x, phi_y, phi_z
    text(r, 240, "Riegel", 16)
    return r


def as_stored(size, seed, fields):
    """A record read as stored: the pattern with `fields` = [(fmt, offset, values...)] set."""
    r = pattern(size, seed)
    for fmt, off, *values in fields:
        put(r, fmt, off, *values)
    return r


def last_v2(seed, lc, typ, target_kind, ref, values=None):
    """values: a, b, x, y, z, else left to the pattern."""
    fields = [("5i", 0, target_kind, 1, lc, typ, ref)]
    if values:
        fields.append(("5d", 24) + tuple(values))
    return as_stored(128, seed, fields)


def result(seed, case, kind, obj):
    return as_stored(224, seed, [("iiii", 0, 2, case, kind, obj)])


def list_v2(section_view, leading_mask, divisions, spacing, step, decimals):
    return as_stored(208, 91, [("iii", 8, section_view, 0, 0), ("i", 20, divisions),
                               ("dd", 24, spacing, step), ("ii", 200, leading_mask, decimals)])


def stab_v3(m, nseg, seed, phi_x=None):
    """A version-3 member record with m segment slots: 136 + 8m bytes."""
    r = pattern(136 + 8 * m, seed)
    put(r, "6i", 0, 1, 1, 2, 0, 0, nseg)
    if phi_x is not None:
        put(r, "d", 24 + 8 * m + 8, phi_x)
    for k in range(m):
        put(r, "i", 24 + 4 * k, 10 + k)
        put(r, "f", 24 + 4 * m + 4 * k, 0.5 * (k + 1))
    grp_word9 = 24 + 8 * m + 112 - 4            # the group mask's last word, new-object bit 0x1000
    put(r, "I", grp_word9, 0x1000 | 0x2)
    return r


# The values of version-3 materials and sections that the input limits: within them, so the
# position can be merged as a whole (the other bytes stay the pattern).
MATE_V3_VALUES = ("5d", 40, 11000.0, 690.0, 5e-6, 4.2, 1.3)
MATE_V3_STRENGTHS = ("3d", 80, 14.0, 21.0, 24.0)
QUER_V3_VALUES = ("10d", 56, 0.0, 0.0, 20.0, 20.0, 78.1, 10.0, 30.0, 59.3, 5696.0, 2003.0)


def main():
    files = {}
    files["v1.rmo"] = rmo([
        ("RUMO", 1, 160, [rumo_v1(10.60, 1, (0.0, 0.0, -1.0))]),
        ("KOSY", 1, 136, [kosy_v1(4, (10.5, -20.25, 30.0))]),
        ("GELE", 1, 196, [gele_v1(2, (-1.0, 0.0, 1500.0, 2.5, 0.0, -1.0),
                                  (0, 1, 0xFFFFFFFF, 0x00020001, 0x0002FFFF, 0))]),
        ("MATE", 1, 136, [
            mate_v1(1, "Alu-Blech", "A", "x", 70000.0, 27000.0, 2.5e-5, 27.0, 1.1, 160.0, 111.0,
                    111.0, 111.0, 111.0),
            mate_v1(2, "Fichte S10", "H", " ", 10000.0, 500.0, 5e-6, 5.0, 1.3, 999.0, 14.0,
                    21.0, 24.0, 2.5),
            mate_v1(3, "St 52-3", "S", "2", 210000.0, 81000.0, 1.2e-5, 78.5, 1.1, 240.0, 111.0,
                    111.0, 111.0, 111.0),
            mate_v1(4, "St 37", "S", "1", 210000.0, 81000.0, 1.2e-5, 78.5, 1.1, 235.0, 111.0,
                    111.0, 111.0, 111.0),
            mate_v1(5, "", "B", " ", 30000.0, 12500.0, 1e-5, 25.0, 1.5, 20.0, 111.0, 111.0,
                    111.0, 111.0, name_raw=b"N" * 32),
            mate_v1(6, "Kiefer", "H", " ", 11000.0, 550.0, 5e-6, 5.0, 1.3, 0.0, 14.0, 21.0,
                    24.0, 0.0),
        ]),
        ("QUER", 1, 248, [quer_v1(5, "HEB 200", 100, 1, 0.25, -2)]),
        ("KNOT", 1, 88, [knot_v1(1, (1.5, -2.25, 3.0), 0xA), knot_v1(2, (4.0, 0.0, 0.5), 0)]),
        ("KOPP", 1, 172, [kopp_v1(1, "K-1")]),
        ("STAB", 1, 256, [stab_v1(1, 12, "Stiel"), stab_v1(2, -3, "")]),
        ("LAST", 1, 144, [last_v1(2, 9, 2, 7, 1, (0.5, 2.0, -1.5, 3.25, 0.0))]),
        ("KOLL", 1, 12, [koll_v1(1, 2, 1.5), koll_v1(1, 3, -0.5), koll_v1(4, 2, 2.0),
                         koll_v1(1001, 1, 1.0), koll_v1(2, 501, 1.0)]),
        ("STEU", 1, 256, [steu_v1(2, b"Eigengewicht"), steu_v1(3, b"ABCDEFGHIJKLMNOPQRST")]),
        ("STLB", 1, 160, [as_stored(160, 5, [("i", 0, 9)])]),
        ("AGRP", 1, 24, [as_stored(24, 7, [("i", 0, 3), ("i", 20, 2)])]),
        ("VIEW", 1, 88, [pattern(88, 11), pattern(88, 12)]),
    ])
    files["v1_old.rmo"] = rmo([
        ("RUMO", 1, 160, [rumo_v1(10.00, 2, (0.0, 0.0, 0.0))]),
        ("QUER", 1, 248, [quer_v1(5, "HEB 200", 2, 1, 0.75, 3)]),
        ("KOPP", 1, 172, [kopp_v1(1, "K-1"), kopp_v1(2, "K-2")]),
        ("STAB", 1, 256, [stab_v1(1, 2, "Stiel")]),
    ])
    files["v2.rmo"] = rmo([
        ("RUMO", 2, 288, [rumo_full(11.5, 3, 3, 1.5)]),
        # Angles, springs and load values within what the input takes, so the position can be
        # merged as a whole.
        ("KOSY", 2, 104, [as_stored(104, 17, [("i", 0, 8), ("3d", 8, 15.0, -30.0, 45.0)])]),
        ("GELE", 2, 112, [as_stored(112, 19, [("i", 0, 6),
                                              ("6d", 16, -1.0, 0.0, 1500.0, 2.5, 0.0, -1.0)])]),
        ("MATE", 2, 136, [mate_v2(7)]),
        ("QUER", 2, 248, [quer_v2_static(9)]),
        ("KNOT", 2, 80, [knot_v2(5)]),
        ("KOPP", 2, 144, [kopp_v2(3)]),
        ("STAB", 2, 256, [stab_v2(4, 3)]),
        ("LAST", 2, 128, [last_v2(23, 1, 9, 2, 7, (0.5, 2.0, -1.5, 3.25, 7.0)),
                          last_v2(24, 2, 5, 1, 0, (0.0, 0.0, 10.0, -20.0, 30.0))]),
        ("KOLL", 2, 4016, [as_stored(4016, 29, [("ii", 0, 3, 5)])]),
        ("STLB", 2, 160, [as_stored(160, 31, [("i", 0, 1), ("iiii", 144, 20, 0, 0, 2)]),
                          as_stored(160, 32, [("i", 0, 2), ("iiii", 144, -1, 0, 0, 5)])]),
        ("STNB", 2, 160, [as_stored(160, 37, [("i", 0, 2), ("i", 156, 3)])]),
        ("DYNA", 2, 128, [pattern(128, 41), pattern(128, 42)]),
        ("EVLB", 2, 224, [result(43, 1, 1, 1), result(44, 1, 2, 1)]),
        ("EVNB", 2, 224, [result(50, 1, 1, 1), result(51, 1, 1, 2), result(52, 1, 2, 1),
                          result(53, 2, 1, 1), result(54, 2, 1, 2), result(55, 3, 1, 1)]),
        ("EVN1", 2, 224, [result(60, 1, 1, 7), result(61, 1, 1, 8), result(62, 4, 1, 7)]),
        ("EVDB", 2, 224, [result(70, 1, 1, 1)]),
        ("AGRP", 2, 24, [as_stored(24, 73, [("i", 0, 5), ("i", 20, 1)])]),
        ("VIEW", 2, 88, [pattern(88, 79)]),
        ("DOKU", 2, 256, [pattern(256, 83), pattern(256, 84)]),
        ("LIST", 2, 208, [list_v2(-120, 0, 0, 0.05, -1.0, 9)]),
    ])
    files["v3.rmo"] = rmo([
        ("RUMO", 3, 288, [rumo_full(12.10, 101, 2, 0.0)]),
        ("MATE", 3, 168, [
            as_stored(168, 103, [("i", 0, 1), MATE_V3_VALUES, MATE_V3_STRENGTHS,
                                 ("d", 104, 4.0), ("d", 112, 0.0), ("d", 128, 0.0),
                                 ("ii", 160, 2, 9)]),
            as_stored(168, 104, [("i", 0, 2), MATE_V3_VALUES, MATE_V3_STRENGTHS,
                                 ("d", 104, 2.5), ("d", 112, 0.0), ("d", 128, 0.75),
                                 ("ii", 160, 1, 1)]),
            as_stored(168, 105, [("i", 0, 3), MATE_V3_VALUES, MATE_V3_STRENGTHS,
                                 ("d", 104, 2.5), ("d", 112, 0.0), ("d", 128, 1.0),
                                 ("ii", 160, 1, 3)]),
            as_stored(168, 106, [("i", 0, 4), MATE_V3_VALUES, MATE_V3_STRENGTHS,
                                 ("d", 104, 0.0), ("d", 112, 0.0), ("d", 128, 1.0),
                                 ("ii", 160, 1, 0)]),
            as_stored(168, 107, [("i", 0, 5), MATE_V3_VALUES, MATE_V3_STRENGTHS,
                                 ("d", 112, 0.0), ("d", 128, 0.5),
                                 ("ii", 160, 0, 0)]),
        ]),
        ("QUER", 3, 304, [
            as_stored(304, 109, [("ii", 0, 1, 100), QUER_V3_VALUES,
                                 ("i", 208, 11), ("i", 256, 0x1),
                                 ("dd", 288, 5.0, 7.0)]),
            as_stored(304, 110, [("ii", 0, 2, 300), QUER_V3_VALUES,
                                 ("i", 208, 1), ("i", 256, 0x402),
                                 ("dd", 288, 5.0, 7.0)]),
        ]),
        ("KNOT", 3, 120, [as_stored(120, 113, [("i", 0, 3), ("4d", 24, 1.5, -2.0, 3.0, 0.5)])]),
        ("KOPP", 3, 184, [as_stored(184, 127, [("i", 0, 2), ("I", 180, 0x1000 | 0x4)])]),
        ("STAB", 3, 152, [stab_v3(2, 2, 131, 0.5)]),
    ])
    files["stab_v3_m1.rmo"] = rmo([("STAB", 3, 144, [stab_v3(1, 5, 137)])])
    files["stab_v3_bad.rmo"] = rmo([
        ("KNOT", 3, 120, [as_stored(120, 139, [("i", 0, 1)])]),
        ("STAB", 3, 140, [pattern(140, 141)]),
    ])
    files["numbers.rmo"] = rmo([
        ("KNOT", 3, 120, [as_stored(120, 150 + k, [("i", 0, nr)])
                          for k, nr in enumerate([0, -5, 100001, 2147483647, 3, 100000])]),
        ("LAST", 2, 128, [last_v2(160, 1, 40, 2, 7),      # load type outside 0..32
                          last_v2(161, 0, 9, 2, 7),       # load case 0
                          last_v2(162, 1, 9, 5, 7),       # unknown target
                          last_v2(163, 1, 9, 2, 9),       # member load with reference 9
                          last_v2(164, 1, 5, 1, -4),      # node load: reference cleared
                          last_v2(165, 500, 9, 2, 8)]),   # the last valid load case
        ("KOLL", 2, 4016, [as_stored(4016, 170, [("ii", 0, 1002, 0)]),
                           as_stored(4016, 171, [("ii", 0, 1001, 7)])]),
        ("STNB", 2, 160, [as_stored(160, 173, [("i", 0, 4), ("i", 156, 26)])]),
        ("AGRP", 2, 24, [as_stored(24, 175, [("i", 0, 301)]), as_stored(24, 176, [("i", 0, 300)])]),
        ("VIEW", 2, 88, [pattern(88, 180 + k) for k in range(31)]),
    ])
    files["no_rumo.rmo"] = rmo([("KNOT", 3, 120, [as_stored(120, 190, [("i", 0, 1)])])])
    files["old_indexed.rdb"] = indexed([
        ("RUMO", [rumo_v1(9.80, 1, (0.0, 0.0, 1.0))]),
        ("QUER", [quer_v1(5, "HEB 200", 2, 1, 0.75, 3)]),
        ("KNOT", [knot_v1(1, (1.5, -2.25, 3.0), 0xA), knot_v1(2, (4.0, 0.0, 0.5), 0)]),
        ("KOLL", [koll_v1(0, 1, 0.75)]),
        ("STEU", [steu_v1(2, b"Wind")]),
    ])
    for name, data in files.items():
        with open(name, "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
