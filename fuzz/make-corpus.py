#!/usr/bin/env python3
"""Writes the fuzzers' seed corpus: make-corpus.py DIR makes
DIR/copywithname, DIR/strieql, DIR/inspect, DIR/split and DIR/unzip."""

import io
import os
import struct
import sys
import zipfile

# The builder of variable files that the example program shares.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                '..', 'examples'))
from variablefile import program, variable_file  # noqa: E402


def rename_input(name, start, source):
    return bytes([start << 4 | len(name)]) + name + source


COPYWITHNAME = {
    'plus': rename_input(b'WORLD', 0,
                         program(b'**TI83F*', 13, b'HELLO', b'\xde\x2aHI\x2a')),
    'ti83': rename_input(b'ABCDEFGH', 3,
                         program(b'**TI83**', 11, b'PROG', bytes(range(200)))),
    'seventy': rename_input(b'', 0, bytes(70)),
    'sixty-nine': rename_input(b'\xe9', 0, bytes(range(69))),
    'short': rename_input(b'X', 1, b'**TI83F*'),
    'empty': rename_input(b'', 0, b''),
    'ffs': rename_input(b'Z', 0, b'\xff' * 600),
    # Larger than the fuzz build's 4 KiB block of the copy, many times over
    # (and than any one variable).
    'chunks': rename_input(b'BIG', 0, bytes(range(256)) * 280),
}

def token_file(type_, name):
    """A TI-83 Plus file of one variable of type_ named name (8 bytes)."""
    return program(b'**TI83F*', 13, name, b'\x00', type_)


def backup(signature, *blocks):
    """A TI-82, TI-83 or TI-73 backup of three blocks: a 9-byte header
    with their lengths, then each block after its length."""
    lengths = [len(b) for b in blocks]
    data = struct.pack('<HHBHHH', 9, lengths[0], 0x13, lengths[1],
                       lengths[2], 0x9800)
    for block in blocks:
        data += struct.pack('<H', len(block)) + block
    return variable_file(signature, data, b'seed')


# A type byte, then a file and a typed name in one.
INSPECT = {
    'program': b'\x05' + program(b'**TI83F*', 13, b'HELLO', b'\xde\x2aHI\x2a'),
    'ti83': b'\x05' + program(b'**TI83**', 11, b'PROG', bytes(range(200))),
    'string': b'\x04' + token_file(0x04, b'\xaa\x00'),
    'list': b'\x01' + token_file(0x01, b'\x5dABC'),
    'equation': b'\x03' + token_file(0x03, b'\x5e\x20'),
    'window': b'\x0f' + token_file(0x0f, b'Window'),
    'flash': b'\x24' + b'**TIFL**' + bytes(41) + b'\x24' + bytes(60),
    'typed list': b'\x01\xca\x9fNAMES',
    'typed theta': b'\x05\xce\xb8ETA',
    'typed matrix': b'\x02[J]',
    'image': b'\x1a' + token_file(0x1a, b'\x3c\x01'),
    'idlist': b'\x01' + token_file(0x01, b'\x5d\x40'),
    'backup': b'\x13' + backup(b'**TI83**', bytes(range(40)), b'\x22' * 9,
                               b'\x33' * 30),
    'other link program': b'\x05' + b'**TI83F*\x1a\x0c' + program(
        b'**TI83F*', 13, b'HELLO', b'\xde\x2aHI\x2a')[10:],
    'zip': b'\x05PK\x03\x04\x14\x00' + bytes(30),
    'typed subscript': b'\x03X\xe2\x82\x81\xe1\xb4\x9b',
    'typed gated': b'\x05 MY GAME \xc3\x89\xf0\x9f\x98\x80',
}

def group(signature, entries):
    """A file of several entries, each a whole file's data section."""
    return variable_file(signature, b''.join(f[55:-2] for f in entries),
                         b'seed')


# Files to take apart: groups of both header lengths, and near misses.
PLUS_GROUP = group(b'**TI83F*', [
    program(b'**TI83F*', 13, b'ONE', b'\xde\x2aHI\x2a'),
    program(b'**TI83F*', 13, b'LIB', bytes(range(256)), 0x15),
    token_file(0x04, b'\xaa\x00'),
])
def grouped(type_, name, data, version=0, archive=0):
    """A variable as a group object holds it: type, a byte of no use,
    version, address, archive byte, its name as held, its data."""
    return bytes([type_, 0, version, 0x53, 0x7f, archive]) + name + data


def group_object(variables):
    """A TI-83 Plus file of one group variable whose data holds variables
    as the calculator's memory does, after a count of their bytes."""
    data = struct.pack('<H', len(variables)) + variables
    return program(b'**TI83F*', 13, b'GROUP', data[2:], 0x17)


GROUPED = b''.join([
    grouped(0x05, b'\x04PROG', b'\x02\x00\xde\x2a'),
    grouped(0x01, b'\x03\x5d\x00\x00', b'\x01\x00' + bytes(9)),
    grouped(0x02, b'\x5c\x00\x00', b'\x01\x02' + bytes(18)),
    grouped(0x0c, b'Z\x00\x00', bytes(18)),
    grouped(0x0f, b'\x00\x00\x00', b'\x03\x00abc', 0x06),
    grouped(0x15, b'\x08GIRL_150', b'\x01\x00\x00', 0, 0x80),
])
SPLIT = {
    'group object': group_object(GROUPED),
    'group object cut': group_object(GROUPED[:-3]),
    'plus group': PLUS_GROUP,
    'ti83 group': group(b'**TI83**', [
        program(b'**TI83**', 11, b'A', b'\x31'),
        program(b'**TI83**', 11, b'B', bytes(100)),
    ]),
    'mixed headers': group(b'**TI83F*', [
        program(b'**TI83F*', 11, b'OLD', b''),
        program(b'**TI83F*', 13, b'NEW', b'\x00'),
    ]),
    'one': program(b'**TI83F*', 13, b'HELLO', b'\xde\x2aHI\x2a'),
    'bad sum': PLUS_GROUP[:-1] + bytes([PLUS_GROUP[-1] ^ 1]),
    'cut': PLUS_GROUP[:-20],
}

def archive(members, method=zipfile.ZIP_DEFLATED, zip64=False):
    """A ZIP of (name, bytes), as Python's zipfile writes it; ZIP64's
    records and extra fields throughout if zip64."""
    out = io.BytesIO()
    limits = zipfile.ZIP64_LIMIT, zipfile.ZIP_FILECOUNT_LIMIT
    if zip64:
        zipfile.ZIP64_LIMIT = zipfile.ZIP_FILECOUNT_LIMIT = 0
    try:
        with zipfile.ZipFile(out, 'w', method) as z:
            for name, data in members:
                z.writestr(name, data)
    finally:
        zipfile.ZIP64_LIMIT, zipfile.ZIP_FILECOUNT_LIMIT = limits
    return out.getvalue()


# Archives to take calculator files out of: a game in folders, stored and
# deflated, ZIP64, a ZIP inside, a member flagged as encrypted.
GAME = [
    ('GAME/CE/GAME.8xp', program(b'**TI83F*', 13, b'GAME', b'\xde\x2a' * 300)),
    ('GAME/LIB.8xv', program(b'**TI83F*', 13, b'LIB', bytes(range(256)), 0x15)),
    ('GAME/README.txt', b'Press 2nd to jump.\n' * 20),
    ('GAME/shot.png', b'\x89PNG\r\n\x1a\n' + bytes(300)),
]
GAME_ZIP = archive(GAME)
LOCKED = bytearray(archive(GAME[:1], zipfile.ZIP_STORED))
LOCKED[6] |= 1
UNZIP = {
    'deflated': GAME_ZIP,
    'stored': archive(GAME, zipfile.ZIP_STORED),
    'zip64': archive(GAME, zip64=True),
    'nested': archive([('inner.zip', GAME_ZIP), GAME[0]]),
    'encrypted': bytes(LOCKED),
    'empty': archive([]),
}

STRIEQL = {
    'case': b'a.bin\0A.BIN',
    'prefix': b'abc\0ab',
    'latin1': b'\xe9\0\xc9',
    'bracket': b'[\0{',
    'empty': b'\0',
}

if __name__ == '__main__':
    for folder, seeds in (('copywithname', COPYWITHNAME), ('strieql', STRIEQL),
                          ('inspect', INSPECT), ('split', SPLIT),
                          ('unzip', UNZIP)):
        path = os.path.join(sys.argv[1], folder)
        os.makedirs(path, exist_ok=True)
        for name, seed in seeds.items():
            with open(os.path.join(path, name), 'wb') as f:
                f.write(seed)
