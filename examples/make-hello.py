#!/usr/bin/env python3
"""Writes HELLO.8xp: a TI-83 Plus program HELLO that shows HELLO WORLD."""

import sys

from variablefile import program

# Disp "HELLO WORLD" in TI-BASIC tokens: Disp, a quote, the letters, a
# space token, the closing quote.
TOKENS = b'\xde\x2aHELLO\x29WORLD\x2a'


if __name__ == '__main__':
    out = sys.argv[1] if len(sys.argv) > 1 else 'HELLO.8xp'
    with open(out, 'wb') as f:
        f.write(program(b'**TI83F*', 13, b'HELLO', TOKENS,
                        comment=b'Made by zirada'))
