#!/usr/bin/env python3
"""Reads a .kvd project file written by DepStorage with code of its own (not ours) and
has Debian's lhasa decode every coded section.

Checks: the 12-byte header (version 1), the 80-byte directory entries (sign-extended
name units ended by a zero unit), that the sections fill the space between the header
and the directory exactly, one after another; that lhasa decodes every coded section to
exactly its unpacked size; and that each section's bytes begin with the component
record of the description it is named after ("Contents" holds the root's).
Usage: kvd_lhasa_check.py <file.kvd> <root name>
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def read_directory(data):
    if len(data) < 12:
        fail("shorter than a header")
    version, offset, count = struct.unpack_from("<iii", data, 0)
    if version != 1:
        fail("version %d" % version)
    if offset + 80 * count != len(data):
        fail("directory does not end the file")
    entries = []
    for i in range(count):
        at = offset + 80 * i
        unpacked, stored = struct.unpack_from("<ii", data, at)
        units = struct.unpack_from("<34H", data, at + 8)
        (section_at,) = struct.unpack_from("<i", data, at + 76)
        if 0 not in units:
            fail("entry %d has no terminating unit" % i)
        name = bytearray()
        for unit in units[:units.index(0)]:
            low = unit & 0xFF
            if unit >> 8 != (0xFF if low >= 0x80 else 0):
                fail("entry %d: unit %04x is not a sign-extended byte" % (i, unit))
            name.append(low)
        entries.append((bytes(name), unpacked, stored, section_at))
    return offset, entries


def check_layout(offset, entries):
    position = 12
    for name, _, stored, at in sorted(entries, key=lambda e: e[3]):
        if at != position:
            fail("section %r at %d, expected %d" % (name, at, position))
        position += stored
    if position != offset:
        fail("sections end at %d, directory at %d" % (position, offset))


def lha_archive(member, coded, original_size):
    # Level-0 header; the CRC field is 0 (lhasa prints the data whatever the CRC says).
    rest = b"-lh4-" + struct.pack("<IIHHBB", len(coded), original_size, 0, 0x21, 0x20, 0)
    rest += bytes([len(member)]) + member + struct.pack("<H", 0)
    return bytes([len(rest), sum(rest) & 0xFF]) + rest + coded + b"\0"


def decode(lhasa, work, coded, size):
    path = os.path.join(work, "section.lzh")
    with open(path, "wb") as f:
        f.write(lha_archive(b"section.dat", coded, size))
    result = subprocess.run([lhasa, "pq", path], capture_output=True)
    if result.returncode != 0:
        fail("lhasa refused a section: %r" % result.stderr)
    return result.stdout


def record_name(plain):
    # Tag 10, 16-bit count, one 16-bit unit per character.
    if len(plain) < 3 or plain[0] != 10:
        return None
    (count,) = struct.unpack_from("<H", plain, 1)
    units = struct.unpack_from("<%dH" % count, plain, 3)
    return bytes(u & 0xFF for u in units)


def main():
    path, root = sys.argv[1], sys.argv[2].encode("latin-1")
    lhasa = shutil.which("lhasa")
    if not lhasa:
        fail("lhasa is not installed (Debian package lhasa)")
    data = open(path, "rb").read()
    offset, entries = read_directory(data)
    check_layout(offset, entries)
    coded_count = 0
    with tempfile.TemporaryDirectory() as work:
        for name, unpacked, stored, at in entries:
            raw = data[at:at + stored]
            if stored == unpacked:
                plain = raw
            else:
                plain = decode(lhasa, work, raw, unpacked)
                coded_count += 1
            if len(plain) != unpacked:
                fail("section %r decodes to %d bytes, not %d" % (name, len(plain), unpacked))
            expected = root if name == b"Contents" else name
            if record_name(plain) != expected:
                fail("section %r does not begin with the record of %r" % (name, expected))
    if coded_count == 0:
        fail("no coded section to check")
    print("%d sections, %d decoded by lhasa" % (len(entries), coded_count))


if __name__ == "__main__":
    main()
