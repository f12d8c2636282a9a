#!/usr/bin/env python3
"""Writes two compiled module images (.zex) of the module that fixtures::FullModule()
describes in ImageFixtures.h, laid out from the format's description alone (not from the
engine's writer):

  full-module.zex        the layout the module writer must produce, byte for byte;
  full-module-loose.zex  the same module with everything a reader must not depend on
                         changed: pieces in another order with gaps between them,
                         padding and unused words filled with junk, the unread header
                         bytes set, and bytes behind the last block.

Layout (all numbers little-endian; offsets count from the image's first byte):
  header (68 bytes): byte 0 = 3; u32 offsets of the shared data (+8), debug data (+12),
    class-use section (+16) and member bindings (+20); u16 magic 0xFEED (+24), version
    0x0413 (+26); u16 +28 end of the load part, +30/+32 static data offset/size,
    +34 module data size, +36 descriptor count, +38 procedure table, +40 procedure names,
    +42 external procedures, +44 external module names, +46 external procedure names,
    +48 references, +50 DLL procedures, +52 load data size (not read), +54 load data,
    +56 shared size, +58 debug size, +60 class-use size, +62 bindings size, +64 class.
  The writer lays pieces out in that order of mention, each padded to 4 bytes from the
  start of its block (load part from the file start); name lists end with an empty name.

Run: python3 make_module_images.py          (from anywhere) to write both files, or
     python3 make_module_images.py --check  to confirm the committed files are its output."""
import os
import struct
from fixture_files import write_or_check

HERE = os.path.dirname(os.path.abspath(__file__))
FILES = ("full-module.zex", "full-module-loose.zex")


def u8(v): return struct.pack("<B", v)
def u16(v): return struct.pack("<H", v)
def u32(v): return struct.pack("<I", v)


def names(items):
    return b"".join(n.encode("ascii") + b"\0" for n in items) + b"\0"


def type_record(name):
    # kind 0 record: size word at +2, one member (Integer "A" at 0) at +20, name list.
    r = bytearray(28)
    r[12] = 2
    r[14] = 1
    r[20] = 2
    r[26] = 2
    r += b"A\0" + name.encode("ascii") + b"\0\0"
    r[2] = len(r)
    return bytes(r)


# The module of fixtures::FullModule() (keep in step with ImageFixtures.h).
CONSTANTS = bytes([5, 0]) + b"Hello"
PROCEDURES = [
    # crc, has locals, compiler word, first line, line word, kind, code
    dict(crc=0x11223344, locals=None, compiler=0, line=1, line_word=0, kind=0,
         code=bytes([0x06, 0x00, 0x00, 0x00, 0x00])),
    dict(crc=0, locals=([(2, 0xFFF8, 4), (8, 0xFFF0, 0x20)], ["i", "s"]), compiler=7, line=10,
         line_word=3, kind=2, code=bytes([0x0B, 0x00, 0x78, 0x56, 0x34, 0x12, 0x3B, 0x00])),
]
PROCEDURE_NAMES = ["MAIN", "Second"]
EXTERNAL_PROCEDURES = [(0xCAFEBABE, 0)]
EXTERNAL_MODULES = ["OTHER"]
EXTERNAL_PROCEDURE_NAMES = ["Helper"]
REFERENCES = [(1, 2, 3, 4, 5, 6, 7)]
DLL_PROCEDURES = [(0, True, 12), (0, False, 0)]
DLL_LIBRARIES = ["USER32.DLL"]
DLL_ENTRY_NAMES = ["MessageBeep"]
GLOBALS = [(3, 0, 0x20, 0xABCDEF01, 4)]
GLOBAL_NAMES = ["Counter"]
MODULE_VARIABLES = [(14, 0, 0)]
MODULE_VARIABLE_NAMES = ["_"]
TYPE_RECORDS = [type_record("Point")]
SIGNATURES = [None, ([2, 8], ["text"])]
DEBUG_NAMES = ["Ord12", "Beep"]
CLASS_USE = (1, [("Widget", 1, 0x00010002)])
BINDINGS = [("Show", 1, bytes([1, 2, 3, 4])), ("", 0, bytes([9]))]
MODULE_DATA_SIZE, DESCRIPTORS, CLASS_INDEX = 8, 1, 1


class Style:
    """What the canonical and the loose image fill into the bytes nobody reads."""

    def __init__(self, loose):
        self.loose = loose

    def pad(self, block):
        """Bytes that bring len(block) to a multiple of 4."""
        return (b"\xEE" if self.loose else b"\0") * (-len(block) % 4)

    def gap(self):
        return b"\xA5\x5A\xA5\x5A" if self.loose else b""

    def unused16(self):
        return u16(0xBEEF if self.loose else 0)

    def unused32(self):
        return u32(0xDEADBEEF if self.loose else 0)


def variable_table(items, style):
    flags = 0
    for _, _, f in items:
        flags |= f
    out = u16(len(items)) + (style.unused16() if style.loose else u16(flags))
    for t, offset, f in items:
        out += u32(t) + u16(offset) + u16(f)
    return out


class Image:
    """A growing image: pieces are appended and their offsets remembered."""

    def __init__(self, style):
        self.bytes = bytearray(68)
        self.style = style
        self.at = {}

    def put(self, key, data, pad=True):
        self.bytes += self.style.gap()
        self.at[key] = len(self.bytes)
        self.bytes += data
        if pad:
            self.bytes += self.style.pad(self.bytes)


def procedure_table(style):
    out = u16(len(PROCEDURES)) + style.unused16()
    for p in PROCEDURES:
        out += u32(0)  # code offset, patched once the code is placed
        out += u32(p["crc"])
        out += u32((1 if style.loose else 0xFFFFFFFF) if p["locals"] else 0)
        out += style.unused32()
        out += u16(p["compiler"]) + u16(p["line"]) + u16(p["line_word"])
        out += u16(len(p["code"])) + u16(p["kind"]) + style.unused16()
    return out


def locals_behind_table(start, style):
    """The local layouts and names behind the procedure table, each name list padded to 4
    from the file start; start is the file offset where they begin."""
    out = bytearray()
    for p in PROCEDURES:
        if not p["locals"]:
            continue
        items, local_names = p["locals"]
        out += variable_table(items, style) + names(local_names)
        out += (b"\xEE" if style.loose else b"\0") * (-(start + len(out)) % 4)
    return bytes(out)


def load_data(style):
    """The load directory and its pieces, offsets relative to the directory."""
    global_flags = 0
    for _, _, flags, _, _ in GLOBALS:
        global_flags |= flags
    pieces = [
        ("libraries", names(DLL_LIBRARIES)),
        ("entries", names(DLL_ENTRY_NAMES)),
        ("globals", u16(len(GLOBALS)) + (style.unused16() if style.loose else u16(global_flags)) +
         b"".join(u32(t) + u16(o) + u16(f) + u32(crc) + u16(size) + style.unused16()
                  for t, o, f, crc, size in GLOBALS)),
        ("global names", names(GLOBAL_NAMES)),
    ]
    if style.loose:
        pieces.reverse()
    body = bytearray(8)
    where = {}
    for key, data in pieces:
        body += style.gap()
        where[key] = len(body)
        body += data
        body += style.pad(body)
    for i, key in enumerate(("libraries", "entries", "globals", "global names")):
        body[2 * i:2 * i + 2] = u16(where[key])
    return bytes(body)


def shared_data(style):
    body = bytearray(12)
    if style.loose:
        body[4:8] = u16(0xBEEF) + u16(0xBEEF)
    order = ["types", "signatures", "variables"] if style.loose else ["variables", "types", "signatures"]
    for piece in order:
        body += style.gap()
        if piece == "variables":
            body[0:2] = u16(len(body))
            body += variable_table(MODULE_VARIABLES, style)
            body[2:4] = u16(len(body))
            body += names(MODULE_VARIABLE_NAMES)
            body += style.pad(body)
        elif piece == "types":
            body[10:12] = u16(len(body))
            index = len(body) + 4
            body += u16(len(TYPE_RECORDS)) + style.unused16() + bytes(4 * len(TYPE_RECORDS))
            for i, record in enumerate(TYPE_RECORDS):
                body[index + 4 * i:index + 4 * i + 4] = u32(len(body))
                body += record
                body += style.pad(body)
        else:
            body[8:10] = u16(len(body))
            index = len(body)
            body += bytes(4 * len(SIGNATURES))
            for i, signature in enumerate(SIGNATURES):
                if signature is None:
                    continue
                types, parameter_names = signature
                body[index + 4 * i:index + 4 * i + 4] = u32(len(body))
                body += u16(len(types)) + style.unused16() + b"".join(u32(t) for t in types)
                body += names(parameter_names)
                body += style.pad(body)
    return bytes(body)


def debug_data(style):
    body = bytearray(style.unused16() + u16(4))
    body += names(DEBUG_NAMES)
    body += style.pad(body)
    return bytes(body)


def class_use():
    highest, entries = CLASS_USE
    out = u16(highest)
    for name, index, version in entries:
        out += name.encode("ascii") + b"\0" + u16(index) + u32(version)
    return out + b"\0"


def bindings():
    out = u16(len(BINDINGS) + 1)
    for name, index, record in BINDINGS:
        out += name.encode("ascii") + b"\0" + u16(index) + u16(len(record)) + record
    return out


def build(loose):
    style = Style(loose)
    image = Image(style)
    table = procedure_table(style)
    load_pieces = [
        ("constants", CONSTANTS),
        ("procedures", None),
        ("external procedures", u16(len(EXTERNAL_PROCEDURES)) + style.unused16() +
         b"".join(u32(crc) + u16(module) + style.unused16() for crc, module in EXTERNAL_PROCEDURES)),
        ("procedure names", names(PROCEDURE_NAMES)),
        ("external modules", names(EXTERNAL_MODULES)),
        ("external procedure names", names(EXTERNAL_PROCEDURE_NAMES)),
        ("references", u16(len(REFERENCES)) + style.unused16() +
         b"".join(u32(a) + u16(b) + u16(c) + u32(d) + u32(e) + u32(f) + u32(g)
                  for a, b, c, d, e, f, g in REFERENCES)),
        ("dll procedures", u16(len(DLL_PROCEDURES)) + style.unused16() +
         b"".join(u16(lib) + style.unused16() + u8(1 if by_ordinal else 0) + (u8(0x77) if loose else u8(0)) +
                  u16(value) for lib, by_ordinal, value in DLL_PROCEDURES)),
        ("load data", None),
    ]
    if loose:
        load_pieces.reverse()
    for key, data in load_pieces:
        if key == "procedures":
            image.bytes += style.gap()
            image.at[key] = len(image.bytes)
            image.bytes += table
            image.bytes += locals_behind_table(len(image.bytes), style)
        elif key == "load data":
            image.bytes += style.pad(image.bytes)  # the directory's own pieces pad from the file start
            image.put(key, load_data(style))
        else:
            image.put(key, data)
    load_end = len(image.bytes)
    load_data_size = len(load_data(style))

    blocks = [("code", None), ("shared", shared_data(style)), ("debug", debug_data(style)),
              ("class use", class_use()), ("bindings", bindings())]
    if loose:
        blocks = [blocks[4], blocks[2], blocks[1], blocks[3], blocks[0]]
    code_at = []
    for key, data in blocks:
        if key == "code":
            for p in PROCEDURES:
                image.bytes += style.gap()
                code_at.append(len(image.bytes))
                image.bytes += p["code"]
        else:
            image.put(key, data, pad=False)
    if loose:
        image.bytes += b"trailing bytes nobody reads"

    entry = image.at["procedures"] + 4
    for i, at in enumerate(code_at):
        image.bytes[entry + 28 * i:entry + 28 * i + 4] = u32(at)

    # Byte 1 holds the module's options: bit 0 (Option Compare Text) stays clear here.
    header = bytearray(u8(7 if loose else 3) + (b"\x00" + b"unused" if loose else bytes(7)))
    header += u32(image.at["shared"]) + u32(image.at["debug"])
    header += u32(image.at["class use"]) + u32(image.at["bindings"])
    header += u16(0xFEED) + u16(0x0413)
    words = [load_end, image.at["constants"], len(CONSTANTS), MODULE_DATA_SIZE, DESCRIPTORS,
             image.at["procedures"], image.at["procedure names"], image.at["external procedures"],
             image.at["external modules"], image.at["external procedure names"], image.at["references"],
             image.at["dll procedures"], 0xBEEF if loose else load_data_size, image.at["load data"],
             len(shared_data(style)), len(debug_data(style)), len(class_use()), len(bindings()), CLASS_INDEX]
    header += b"".join(u16(w) for w in words)
    header += style.unused16()
    assert len(header) == 68
    image.bytes[0:68] = header
    return bytes(image.bytes)


def expected():
    return {FILES[0]: build(False), FILES[1]: build(True)}


if __name__ == "__main__":
    write_or_check(HERE, expected(), "make_module_images.py")
