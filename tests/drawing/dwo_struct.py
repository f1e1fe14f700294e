#!/usr/bin/env python3
"""An independent reader and packer of the drawing file (".dwo") and the defaults file
("RUMOZE.CFG"), written from the format tables alone with struct.

  dwo_struct.py read FILE [--no-drawing]   prints the file as "path=value" lines (text fields
                                           as hex), with the checksum of settings and drawing
  dwo_struct.py fixture NAME OUT           packs one of the fixtures below; every view has its
                                           own version (0..3) and holds the fields of that
                                           version
"""
import struct
import sys

SETTINGS_FIELDS = [  # (name, struct code) in file order after the int16 part version
    ("sectionLayer", "h"), ("labelLayer", "h"), ("dimLayer", "h"),
    ("edgeViewColour", "h"), ("edgeCutColour", "h"), ("axisColour", "h"),
    ("labelColour", "h"), ("headingColour", "h"), ("dimTextColour", "h"),
    ("dimLineColour", "h"),
    ("labelTextHeight", "d"), ("headingTextHeight", "d"), ("dimTextHeight", "d"),
    ("labelTextStyle", "33s"), ("headingTextStyle", "33s"),
    ("charWidth", "d"), ("charSpacing", "d"), ("lineSpacing", "d"),
    ("dimStyle", "h"), ("axisLinetype", "h"), ("showAxes", "B"), ("viewScale", "d"),
]
# The checksum takes the settings in these groups, one checksum call each.
SETTINGS_GROUPS = [
    ["sectionLayer", "labelLayer", "dimLayer"],
    ["edgeViewColour", "edgeCutColour", "axisColour", "labelColour", "headingColour",
     "dimTextColour", "dimLineColour"],
    ["labelTextHeight", "headingTextHeight", "dimTextHeight"],
    ["labelTextStyle", "headingTextStyle"],
    ["charWidth"], ["charSpacing"], ["lineSpacing"], ["dimStyle"], ["axisLinetype"],
    ["showAxes"], ["viewScale"],
]
HEADING = [("show", "B"), ("text", "33s"), ("align", "h"), ("underline", "B"),
           ("distance", "d")]
DIMS = [("horSingle", "B"), ("horTotal", "B"), ("verSingle", "B"), ("verTotal", "B"),
        ("horSide", "B"), ("verSide", "B"), ("horDistance", "d"), ("verDistance", "d"),
        ("chainGap", "d")]
LABELS = [("show", "B"), ("side", "h"), ("align", "h"), ("distance", "d")]
SHEET = [("format", "i"), ("orientation", "i"), ("width", "d"), ("height", "d"),
         ("gridOn", "h"), ("gridSnapOn", "h"), ("pointSnapOn", "h"), ("gridSpacing", "d"),
         ("gridSnap", "d"), ("snapRadius", "d"), ("sheetFrameOn", "h"),
         ("screenLabels", "h"), ("originX", "d"), ("originY", "d")]


class Cursor:
    def __init__(self, data):
        self.data = data
        self.pos = 0

    def take(self, code):
        fmt = "<" + code
        (value,) = struct.unpack_from(fmt, self.data, self.pos)
        self.pos += struct.calcsize(fmt)
        if isinstance(value, bytes):
            return value.hex()
        return value


def read_fields(cur, fields):
    return {name: cur.take(code) for name, code in fields}


def read_view(cur):
    view = {"version": cur.take("h"), "visible": cur.take("B")}
    cur.take("h")
    view["position"] = [cur.take("d") for _ in range(3)]
    view["shiftX"] = cur.take("d")
    view["shiftY"] = cur.take("d")
    if view["version"] >= 1:
        view["scale"] = cur.take("d")
    if view["version"] >= 2:
        view["textFactor"] = cur.take("d")
    view["projection"] = cur.take("B")
    view["axis"] = cur.take("B")
    if view["version"] >= 3:
        view["isBaseView"] = cur.take("B")
    view["mirror"] = cur.take("B")
    view["heading"] = read_fields(cur, HEADING)
    view["dims"] = read_fields(cur, DIMS)
    view["labels"] = read_fields(cur, LABELS)
    view["showAxes"] = cur.take("B")
    count = cur.take("i")
    view["members"] = [[cur.take("i"), cur.take("i"), cur.take("i")] for _ in range(count)]
    return view


def checksum_add(data, total):
    for i in range(0, (len(data) + 3) // 4):
        word = int.from_bytes(data[4 * i:4 * i + 4].ljust(4, b"\0"), "little")
        v = word ^ i
        r = i % 32
        total ^= ((v << r) | (v >> (32 - r))) & 0xFFFFFFFF if r else v
    return total


def checksum(doc):
    s = doc["settings"]
    codes = dict(SETTINGS_FIELDS)
    total = 313
    for group in SETTINGS_GROUPS:
        data = b""
        for name in group:
            v = s[name]
            data += bytes.fromhex(v) if codes[name].endswith("s") else \
                struct.pack("<" + codes[name], v)
        total = checksum_add(data, total)
    for block, fields in (("heading", HEADING), ("dims", DIMS), ("labels", LABELS)):
        total = checksum_add(pack_raw(fields, s[block]), total)
    d = doc["drawing"]
    for name, code in SHEET:
        total = checksum_add(struct.pack("<" + code, d[name]), total)
    total = checksum_add(struct.pack("<i", len(d["views"])), total)
    for v in d["views"]:
        total = (total + 146) & 0xFFFFFFFF
        parts = [struct.pack("<B", v["visible"]), struct.pack("<d", v["position"][0]),
                 struct.pack("<d", v["position"][1]), struct.pack("<d", v["shiftX"]),
                 struct.pack("<d", v["shiftY"]), struct.pack("<d", v["scale"]),
                 struct.pack("<d", v["textFactor"]), struct.pack("<B", v["projection"]),
                 struct.pack("<B", v["axis"]), struct.pack("<B", v["isBaseView"]),
                 struct.pack("<B", v["mirror"]), pack_raw(HEADING, v["heading"]),
                 pack_raw(DIMS, v["dims"]), pack_raw(LABELS, v["labels"]),
                 struct.pack("<B", v["showAxes"]), struct.pack("<i", len(v["members"]))]
        parts += [struct.pack("<i", m[0]) for m in v["members"]]
        for p in parts:
            total = checksum_add(p, total)
    return total - (1 << 32) if total >= (1 << 31) else total


def pack_raw(fields, values):
    out = b""
    for name, code in fields:
        v = values[name]
        out += bytes.fromhex(v) if code.endswith("s") else struct.pack("<" + code, v)
    return out


def read(path, with_drawing):
    data = open(path, "rb").read()
    cur = Cursor(data)
    doc = {"size": len(data)}
    text = data[0:36]
    doc["header"] = {"text": text[:text.index(b"\0")].decode("latin-1"),
                     "type": struct.unpack_from("<i", data, 36)[0],
                     "version": struct.unpack_from("<i", data, 40)[0],
                     "at44": struct.unpack_from("<i", data, 44)[0],
                     "at48": struct.unpack_from("<i", data, 48)[0]}
    cur.pos = 52
    cur.take("h")
    s = read_fields(cur, SETTINGS_FIELDS)
    s["heading"] = read_fields(cur, HEADING)
    s["dims"] = read_fields(cur, DIMS)
    s["labels"] = read_fields(cur, LABELS)
    doc["settings"] = s
    doc["settingsEnd"] = cur.pos
    if with_drawing:
        cur.take("h")
        d = read_fields(cur, SHEET)
        count = cur.take("i")
        d["views"] = []
        for _ in range(count):
            start = cur.pos
            view = read_view(cur)
            view["bytes"] = cur.pos - start
            d["views"].append(view)
        doc["drawing"] = d
        if all(v["version"] == 3 for v in d["views"]):
            doc["checksum"] = checksum(doc)
    doc["end"] = cur.pos
    for line in flatten("", doc):
        print(line)


def flatten(prefix, value):
    if isinstance(value, dict):
        for k, v in value.items():
            yield from flatten(prefix + k + ".", v)
    elif isinstance(value, list):
        yield prefix + "count=" + str(len(value))
        for i, v in enumerate(value):
            yield from flatten(prefix + str(i) + ".", v)
    else:
        yield prefix[:-1] + "=" + (repr(value) if isinstance(value, float) else str(value))


def pack(content):
    h = content["header"]
    out = h["text"].encode("latin-1").ljust(36, b"\0")[:36]
    out += struct.pack("<iiii", h["type"], h["version"], h["at44"], h["at48"])
    s = content["settings"]
    out += struct.pack("<h", 0) + pack_raw(SETTINGS_FIELDS, s)
    out += pack_raw(HEADING, s["heading"]) + pack_raw(DIMS, s["dims"])
    out += pack_raw(LABELS, s["labels"])
    d = content.get("drawing")
    if d is not None:
        out += struct.pack("<h", 0) + pack_raw(SHEET, d)
        out += struct.pack("<i", d.get("count", len(d["views"])))
        for v in d["views"]:
            ver = v["version"]
            out += struct.pack("<hBh", ver, v["visible"], 0)
            out += struct.pack("<ddd", *v["position"])
            out += struct.pack("<dd", v["shiftX"], v["shiftY"])
            if ver >= 1:
                out += struct.pack("<d", v["scale"])
            if ver >= 2:
                out += struct.pack("<d", v["textFactor"])
            out += struct.pack("<BB", v["projection"], v["axis"])
            if ver >= 3:
                out += struct.pack("<B", v["isBaseView"])
            out += struct.pack("<B", v["mirror"])
            out += pack_raw(HEADING, v["heading"]) + pack_raw(DIMS, v["dims"])
            out += pack_raw(LABELS, v["labels"])
            out += struct.pack("<B", v["showAxes"])
            out += struct.pack("<i", v.get("count", len(v["members"])))
            for m in v["members"]:
                out += struct.pack("<iii", *m)
    return out


def text33(t):
    return t.encode("latin-1").ljust(33, b"\0")[:33].hex()


def default_settings():
    """The defaults of the settings table."""
    return {
        "sectionLayer": 1, "labelLayer": 2, "dimLayer": 3, "edgeViewColour": 3,
        "edgeCutColour": 3, "axisColour": 1, "labelColour": 2, "headingColour": 3,
        "dimTextColour": 2, "dimLineColour": 1, "labelTextHeight": 0.25,
        "headingTextHeight": 0.7, "dimTextHeight": 0.25, "labelTextStyle": text33("NORMAL"),
        "headingTextStyle": text33("NORMAL"), "charWidth": 0.75, "charSpacing": 0.3,
        "lineSpacing": 2.0, "dimStyle": 4, "axisLinetype": 1, "viewScale": 1.0, "showAxes": 1,
        "heading": {"show": 1, "text": text33(""), "align": 0, "underline": 2,
                    "distance": 1.0},
        "dims": {"horSingle": 1, "horTotal": 1, "verSingle": 1, "verTotal": 1, "horSide": 0,
                 "verSide": 2, "horDistance": 2.0, "verDistance": 2.0, "chainGap": 2.5},
        "labels": {"show": 1, "side": 0, "align": 1, "distance": 0.25},
    }


def view(version, axis, members, **fields):
    s = default_settings()
    v = {"version": version, "visible": 1, "position": [10.0, 20.0, 0.0], "shiftX": 0.5,
         "shiftY": -0.5, "scale": 2.0, "textFactor": 1.5, "projection": 0, "axis": axis,
         "isBaseView": 0, "mirror": 0, "heading": dict(s["heading"]), "dims": dict(s["dims"]),
         "labels": dict(s["labels"]), "showAxes": 1, "members": members}
    v.update(fields)
    return v


def fixture(name):
    settings = default_settings()
    settings["viewScale"] = 0.5
    settings["heading"]["text"] = text33("Alt")
    sheet = {"format": 3, "orientation": 1, "width": 29.7, "height": 42.0, "gridOn": 1,
             "gridSnapOn": 0, "pointSnapOn": 1, "gridSpacing": 0.5, "gridSnap": 0.1,
             "snapRadius": 0.3, "sheetFrameOn": 0, "screenLabels": 1, "originX": 1.5,
             "originY": -2.5}
    header = {"text": "DWOFILE KV-RUMO/ZE V 1.00", "type": 4000, "version": 1, "at44": 0,
              "at48": 0}
    if name == "old_versions":
        # Read with a project of three members.
        views = [view(0, 0, [[0, 1, 1], [1, 0, 0]]),
                 view(1, 1, [[2, 0, 0]], scale=4.0),
                 view(2, 2, [[0, 0, 0], [2, 0, 0]], scale=0.25, textFactor=0.8),
                 view(2, 0, [[1, 0, 0]], textFactor=2.0),
                 view(3, 1, [[0, 3, 4]], isBaseView=1, scale=5.0, textFactor=0.5),
                 view(3, 0, [[7, 0, 0], [99, 0, 0]]),
                 view(3, 0, [[-1, 0, 0], [2, 5, 6]], isBaseView=1)]
    elif name == "no_nul":
        settings["labelTextStyle"] = (b"B" * 33).hex()
        views = [view(3, 0, [[0, 0, 0]])]
        views[0]["heading"]["text"] = (b"A" * 33).hex()
    elif name == "huge_views":
        sheet["count"] = 0x7FFFFFFF
        views = [view(3, 0, [[0, 0, 0]])]
    elif name == "huge_members":
        views = [view(3, 0, [[0, 0, 0], [1, 0, 0]], count=0x7FFFFFFF)]
    elif name == "negative_views":
        sheet["count"] = -5
        views = []
    else:
        raise SystemExit("no fixture " + name)
    sheet["views"] = views
    return pack({"header": header, "settings": settings, "drawing": sheet})


if __name__ == "__main__":
    if sys.argv[1] == "read":
        read(sys.argv[2], "--no-drawing" not in sys.argv)
    else:
        open(sys.argv[3], "wb").write(fixture(sys.argv[2]))
