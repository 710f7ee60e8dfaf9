"""Variable files of the TI-83 family, built from the format: the example
program (make-hello.py) and the fuzzers' seeds (fuzz/make-corpus.py)."""

import struct


def le16(value):
    """A length or sum as the format holds it: 16 bits, low byte first."""
    return struct.pack('<H', value % 65536)


def counted(data):
    """Data after its own length, as most types' data is."""
    return le16(len(data)) + data


def entry(type_, name, data, header_len=13):
    """An entry of the data section: its header's length (11, or 13 with a
    version and a flag byte after the name), data's length, type, name
    padded to 8 bytes, data's length again, and data."""
    made = struct.pack('<HHB', header_len, len(data), type_)
    made += name.ljust(8, b'\0')
    if header_len == 13:
        made += b'\0\0'
    return made + le16(len(data)) + data


def variable_file(signature, data, comment):
    """A file of the signature (8 bytes) and comment, holding data as its
    data section, with data's length and sum."""
    header = signature + b'\x1a\x0a\x00' + comment.ljust(42, b'\0')
    return header + le16(len(data)) + data + le16(sum(data))


def program(signature, header_len, name, tokens, type_=0x05,
            comment=b'seed'):
    """A file of one variable, a program unless type_ says otherwise,
    whose data is tokens after their length."""
    return variable_file(
        signature, entry(type_, name, counted(tokens), header_len), comment)
