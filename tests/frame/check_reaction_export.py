#!/usr/bin/env python3
"""Reads a support-reaction export with the standard library's XML parser and prints its tree
as lines the test compares: the root's attributes, the set, and one line per value with the
folders above it."""
import sys
import xml.etree.ElementTree as ET

root = ET.parse(sys.argv[1]).getroot()
print("root|%s|%s|%s" % (root.get("progname"), root.get("modulename"), root.get("version")))
exports = root.findall("exports")
assert len(exports) == 1, "one exports element"
sets = exports[0].findall("folder")
assert len(sets) == 1, "one set folder"
print("set|%s" % sets[0].get("desc"))
for node in sets[0].findall("folder"):
    print("node|%s" % node.get("desc"))
    for group in node.findall("folder"):
        print("group|%s|%s" % (node.get("desc"), group.get("desc")))
        for value in group:
            assert value.tag == "value", value.tag
            print("value|%s|%s|%s|%s|%s|%s" % (node.get("desc"), group.get("desc"),
                                               value.get("desc"), value.get("varName"),
                                               value.get("val"), value.get("unit")))
