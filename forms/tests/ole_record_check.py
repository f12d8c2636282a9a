#!/usr/bin/python3
"""Takes the OLE-storage record out of a flat form file written by the forms engine (the
chunks after the record header 0x0500) and reads the compound file it carries with
python3-olefile: the dictionary stream (version 256, 36-byte entries ending with kind 1)
and one storage per object entry, each with the control's own "Contents" stream.
Usage: ole_record_check.py <flat form file>
"""
import struct
import sys

import olefile

data = open(sys.argv[1], "rb").read()
header = struct.pack("<HHHH", 6, 0x0500, 0x0103, 0xCCCC)
at = data.rindex(header) + len(header)
chunks = []
while True:
    (length,) = struct.unpack_from("<H", data, at)
    at += 2
    if length == 0:
        break
    chunks.append(data[at:at + length])
    at += length
assert all(len(c) == 16384 for c in chunks[:-1]) and len(chunks[-1]) <= 17408, [len(c) for c in chunks]
assert data[at:] == struct.pack("<HHHH", 6, 0x0200, 0x0103, 0xCCCC), data[at:]
compound = b"".join(chunks)
ole = olefile.OleFileIO(compound)
dictionary = ole.openstream("\x03TRDictionary").read()
assert struct.unpack_from("<I", dictionary, 0)[0] == 256
names = []
for at in range(4, len(dictionary), 36):
    kind = struct.unpack_from("<H", dictionary, at)[0]
    if kind == 1:
        break
    assert kind == 2, kind
    names.append(dictionary[at + 4:at + 36].rstrip(b"\0").decode())
assert len(names) >= 1, names
for n, name in enumerate(names, 1):
    storage = "\x03TRStorObject%04d" % n
    assert ole.exists(storage), storage
    contents = ole.openstream([storage, "Contents"]).read()
    assert len(contents) > 0, storage
    print(f"{storage}: {name}, {len(contents)} bytes")
assert not ole.exists("\x03TRStorObject%04d" % (len(names) + 1))
print(f"OLE record: {len(chunks)} chunks, {len(names)} controls")
