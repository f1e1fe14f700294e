#!/usr/bin/python3
"""An independent reader and writer of the yoke parameter file (".gen") for the tests.

read FILE       prints "name value" lines: the header fields cut from their columns, then one
                "load i lc point ex spare ez fx fy fz" line per single load
write FILE N    writes a file with fixed values and N single loads (load i: case i % 8,
                point i % 4, ex 10 * i, spare 0, ez i % 500, fx i / 8, fy -i / 4, fz 2.5)
"""
import sys


def cut(line, widths):
    out, at = [], 0
    for w in widths:
        out.append(line[at:at + w])
        at += w
    return out


def read(path):
    with open(path, "rb") as f:
        lines = f.read().decode("cp1252").split("\n")
    print("type_name", lines[0])
    print("length_text", lines[1])
    f3 = cut(lines[2], [8, 8, 8, 16, 16, 8, 8, 8, 8])
    names3 = ["ex_left", "ex_right", "factor_mode", "c_left", "c_right", "site_height",
              "extra_unit_cases", "snow_choice", "wind_choice"]
    for name, text in zip(names3, f3):
        print(name, float(text))
    for name, text in zip(["snow_line_load", "wind_line_load_1", "wind_line_load_2"],
                          cut(lines[3], [8, 8, 8])):
        print(name, float(text))
    for i, text in enumerate(cut(lines[4], [8] * 8)):
        print("load_factor_%d" % i, float(text))
    print("steel_name", lines[5])
    print("line7", lines[6])
    names8 = ["steel_e", "steel_g", "steel_gamma", "steel_gamma_m", "steel_alpha_t",
              "plastic_limit"]
    for name, text in zip(names8, cut(lines[7], [8, 8, 8, 8, 10, 6])):
        print(name, float(text))
    print("steel_fyk", float(lines[8]))
    print("count", int(lines[9]))
    for i, line in enumerate(lines[10:]):
        if not line:
            continue
        f = cut(line, [4, 4, 8, 8, 8, 8, 8, 8])
        if len(line) != 56:
            raise SystemExit("load line %d has %d characters" % (i + 1, len(line)))
        print("load", i, " ".join(str(float(x)) for x in f))


def write(path, n):
    out = ["TA 1", "8000",
           "%8i%8i%8i%16.5e%16.5e%8.1f%8i%8i%8i" % (120, 250, 2, -1.0, 25000.0, 812.0, 1, 1, 2),
           "%8.3f%8.3f%8.3f" % (1.5, 0.75, -0.25),
           "".join("%8.3f" % v for v in (1.1, 1.2, 1.3, 1.4, 1.0, 0.7, 0.55, 1.6)),
           "S 355", "0",
           "%8.0f%8.0f%8.2f%8.2f%10.6f%6.1f" % (210000, 81000, 78.5, 1.1, 0.000012, 1.5),
           "%8.2f" % 355.0, "%i" % n]
    for i in range(n):
        out.append("%4i%4i%8i%8i%8i%8.3f%8.3f%8.3f"
                   % (i % 8, i % 4, 10 * i, 0, i % 500, i / 8.0, -i / 4.0, 2.5))
    with open(path, "wb") as f:
        f.write(("\n".join(out) + "\n").encode("cp1252"))


if __name__ == "__main__":
    if sys.argv[1] == "read":
        read(sys.argv[2])
    else:
        write(sys.argv[2], int(sys.argv[3]))
