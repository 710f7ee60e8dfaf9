#!/usr/bin/env python3
"""Prints the version information of a Windows program, as Explorer's
Details tab reads it: its fixed file version, then each string as
KEY=VALUE, one a line.
    dist/versioninfo.py zirada.exe
"""
import struct
import sys


def blocks(data, at, end):
    """Each block from at to end: its key, its value's bytes and type,
    and the span of its children."""
    while at + 6 <= end:
        length, valuelength, kind = struct.unpack_from("<HHH", data, at)
        if length == 0:
            return
        keyend = at + 6
        while data[keyend:keyend + 2] != b"\0\0":
            keyend += 2
        key = data[at + 6:keyend].decode("utf-16-le")
        value = (keyend + 2 + 3) & ~3
        # A text value's length counts UTF-16 units, a binary one bytes.
        size = valuelength * 2 if kind == 1 else valuelength
        children = (value + size + 3) & ~3
        yield key, data[value:value + size], kind, children, at + length
        at = (at + length + 3) & ~3


def main(path):
    data = open(path, "rb").read()
    marker = "VS_VERSION_INFO".encode("utf-16-le")
    start = data.find(marker)
    if start < 6:
        sys.exit(f"{path}: no version information")
    start -= 6
    length = struct.unpack_from("<H", data, start)[0]
    for key, value, _, children, end in blocks(data, start, start + length):
        signature, _, ms, ls = struct.unpack_from("<IIII", value)
        if signature != 0xFEEF04BD:
            sys.exit(f"{path}: version information without its fixed part")
        print(f"FILEVERSION={ms >> 16}.{ms & 0xFFFF}.{ls >> 16}.{ls & 0xFFFF}")
        for name, _, _, table, tableend in blocks(data, children, end):
            if name != "StringFileInfo":
                continue
            # A table of strings for each language, then its strings.
            for _, _, _, strings, stringsend in blocks(data, table, tableend):
                for key, text, _, _, _ in blocks(data, strings, stringsend):
                    print(f"{key}={text.decode('utf-16-le').rstrip(chr(0))}")


if __name__ == "__main__":
    main(sys.argv[1])
