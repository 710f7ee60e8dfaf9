#!/usr/bin/env python3
"""Writes HELLO.8xp: a TI-83 Plus program HELLO that shows HELLO WORLD."""

import struct
import sys

# Disp "HELLO WORLD" in TI-BASIC tokens: Disp, a quote, the letters, a
# space token, the closing quote.
TOKENS = b'\xde\x2aHELLO\x29WORLD\x2a'


def program(name, tokens):
    data = struct.pack('<H', len(tokens)) + tokens
    # Entry: header length, data length, type 05 (program), name padded
    # to 8 bytes, version, flag, then the data length again and the data.
    entry = (struct.pack('<HHB', 13, len(data), 0x05) + name.ljust(8, b'\0')
             + b'\0\0' + struct.pack('<H', len(data)) + data)
    header = (b'**TI83F*\x1a\x0a\x00' + b'Made by zirada'.ljust(42, b'\0')
              + struct.pack('<H', len(entry)))
    return header + entry + struct.pack('<H', sum(entry) % 65536)


if __name__ == '__main__':
    out = sys.argv[1] if len(sys.argv) > 1 else 'HELLO.8xp'
    with open(out, 'wb') as f:
        f.write(program(b'HELLO', TOKENS))
