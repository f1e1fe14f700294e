# Reads a "~lsw.gen" file with Python's own INI reader and prints every section, then every key
# of section "LSW" as key, a tab and its value, one per line. Keys keep their case.
import configparser
import sys

parser = configparser.RawConfigParser(strict=True)
parser.optionxform = str
with open(sys.argv[1], encoding="cp1252") as f:
    parser.read_file(f)
for section in parser.sections():
    print("[" + section + "]")
for key, value in parser.items("LSW"):
    print(key + "\t" + value)
