#!/usr/bin/python3
"""Reads a .kvp project file written by Storage with python3-olefile (an independent
compound-file reader) and checks its layout with code of its own (not ours).

Checks, for every component storage from the root down: "ComponentData" begins with the
component record of the description the storage is named after; "ComponentOrdering"
carries the marker, the child and relation names and the four element counts; every
component storage has a "Contents" and a "Relation" storage (empty ones too), holding
exactly the named storages; an element stream
is there exactly when its count is above 0. Then the expected tree of the sample
project, and Form1's embedded bytes behind tag 0xF8.
Usage: kvp_olefile_check.py <file.kvp> <root name> <embedded byte count>
"""
import struct
import sys

try:
    import olefile
except ImportError:
    print("FAIL: python3-olefile is not installed (Debian package python3-olefile)", file=sys.stderr)
    sys.exit(1)

MARKER = b"\xff\x05\x01\xff"
ELEMENTS = ["Attribute", "Method", "Event", "ConnectInfo"]


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def text_at(data, at):
    (count,) = struct.unpack_from("<H", data, at)
    units = struct.unpack_from("<%dH" % count, data, at + 2)
    return bytes(u & 0xFF for u in units).decode("latin-1"), at + 2 + 2 * count


def record_name(data):
    if len(data) < 3 or data[0] != 10:
        return None
    return text_at(data, 1)[0]


def read_ordering(data):
    if data[:4] != MARKER:
        fail("ordering record without a leading marker")
    at = 4
    lists = []
    for _ in range(2):
        (count,) = struct.unpack_from("<h", data, at)
        at += 2
        names = []
        for _ in range(count):
            name, at = text_at(data, at)
            names.append(name)
        lists.append(names)
    counts = struct.unpack_from("<4h", data, at)
    if at + 8 != len(data):
        fail("ordering record has %d bytes after its counts" % (len(data) - at - 8))
    return lists[0], lists[1], counts


def children_of(ole, path):
    depth = len(path)
    return sorted({e[depth] for e in ole.listdir(streams=True, storages=True)
                   if len(e) > depth and e[:depth] == path})


def check_component(ole, path, name, seen):
    data = ole.openstream(path + ["ComponentData"]).read()
    if record_name(data) != name:
        fail("%s: ComponentData holds the record of %r" % ("/".join(path) or "root", record_name(data)))
    children, relations, counts = read_ordering(ole.openstream(path + ["ComponentOrdering"]).read())
    seen.append(("/".join(path), children, relations, counts))
    present = children_of(ole, path)
    for element, count in zip(ELEMENTS, counts):
        if (count > 0) != (element in present):
            fail("%s: %s stream present=%s with count %d" % ("/".join(path), element, element in present, count))
    for container, names in (("Contents", children), ("Relation", relations)):
        if ole.get_type(path + [container]) != olefile.STGTY_STORAGE:
            fail("%s: no %s storage" % ("/".join(path) or "root", container))
        if children_of(ole, path + [container]) != sorted(names):
            fail("%s/%s holds %r, ordering names %r" % ("/".join(path), container,
                 children_of(ole, path + [container]), names))
        for member in names:
            check_component(ole, path + [container, member], member, seen)


def main():
    path, root, embedded = sys.argv[1], sys.argv[2], int(sys.argv[3])
    if not olefile.isOleFile(path):
        fail("not a compound file")
    with olefile.OleFileIO(path) as ole:
        seen = []
        check_component(ole, [], root, seen)
        tree = {p: (c, r, n) for p, c, r, n in seen}
        expected = {
            "": (["Forms", "Modules"], [], (1, 0, 0, 0)),
            "Contents/Forms": (["Form1", "Form2"], [], (0, 0, 0, 0)),
            "Contents/Forms/Contents/Form1": (["Button1", "Label1"], ["Module1"], (2, 1, 1, 1)),
            "Contents/Forms/Contents/Form1/Contents/Button1": ([], [], (0, 0, 0, 0)),
            "Contents/Forms/Contents/Form1/Contents/Label1": ([], [], (0, 0, 0, 0)),
            "Contents/Forms/Contents/Form1/Relation/Module1": ([], [], (0, 0, 0, 0)),
            "Contents/Forms/Contents/Form2": ([], [], (0, 0, 0, 0)),
            "Contents/Modules": (["Module1"], [], (0, 0, 0, 0)),
            "Contents/Modules/Contents/Module1": ([], [], (0, 0, 0, 0)),
        }
        if tree != expected:
            fail("tree differs:\n%r\nexpected\n%r" % (tree, expected))
        form1 = ole.openstream(["Contents", "Forms", "Contents", "Form1", "ComponentData"]).read()
        payload = bytes(((i * i) >> 3) & 0xFF for i in range(embedded))
        if b"\xf8" + struct.pack("<I", embedded) + payload not in form1:
            fail("Form1's embedded stream is not behind tag 0xF8")
        attribute = ole.openstream(["Attribute"]).read()
        if record_name(attribute) != "Long Name":
            fail("the root's Attribute stream does not begin with the record of 'Long Name'")
    print("%d component storages checked" % len(seen))


if __name__ == "__main__":
    main()
