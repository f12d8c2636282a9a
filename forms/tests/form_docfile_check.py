#!/usr/bin/python3
"""Reads a compound-document form file written by the forms engine with python3-olefile
(an independent compound-file reader) and checks its storage tree with code of its own:
the class ids of the root, "KV Form", "Object_Form" and "Object%4.4d" storages, the
"Version" record header, the class-information record, and the streams of every object
storage ("Gross Info" starting with record version 48 and the object's class name).
With --ole-element NAME, every object storage of an OLE container control (class
"KVOleCT") must also hold the element NAME that the control's object wrote there, and
carry the class id of that object instead of the object-storage class.
Usage: form_docfile_check.py <file> [--ole-element NAME]
"""
import struct
import sys

try:
    import olefile
except ImportError:
    print("FAIL: python3-olefile is not installed (Debian package python3-olefile)", file=sys.stderr)
    sys.exit(1)

CLSID = "65E0A1F%d-A14A-46F9-BBEC-3550FB07B5D6"


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def counted(data, at):
    (count,) = struct.unpack_from("<H", data, at)
    text = data[at + 2:at + 2 + count]
    if count == 0 or text[-1:] != b"\0":
        fail("bad counted string at %d" % at)
    return text[:-1].decode("latin-1"), at + 2 + count


def main():
    ole = olefile.OleFileIO(sys.argv[1])
    ole_element = sys.argv[3] if len(sys.argv) == 4 and sys.argv[2] == "--ole-element" else None
    ole_objects = 0
    if ole.root.clsid != CLSID % 0:
        fail("root class id " + ole.root.clsid)
    if not ole.exists("KV Form") or ole.getclsid("KV Form") != CLSID % 1:
        fail("'KV Form' storage missing or with wrong class id")
    version = ole.openstream("KV Form/Version").read()
    if version != struct.pack("<HHHH", 6, 0x0100, 0x0103, 0xCCCC):
        fail("Version stream " + version.hex())
    info = ole.openstream("KV Form/Class Info").read()
    length, kind, _, check = struct.unpack_from("<HHHH", info, 0)
    if (length, kind, check) != (6, 0x0400, 0xCCCC):
        fail("class information header")
    (count,) = struct.unpack_from("<H", info, 8)
    at, classes = 10, []
    for _ in range(count):
        name, at = counted(info, at)
        _, at = counted(info, at)
        classes.append(name)
    if classes[0] != "KVForm":
        fail("first class " + classes[0])
    storages = sorted(e[1] for e in ole.listdir(streams=False, storages=True) if len(e) == 2)
    objects = [s for s in storages if s.startswith("Object") and s != "Object_Form"]
    if "Object_Form" not in storages or ole.getclsid("KV Form/Object_Form") != CLSID % 2:
        fail("'Object_Form' missing or with wrong class id")
    expected = ["Object%04d" % n for n in range(1, len(objects) + 1)]
    if objects != expected or not objects:
        fail("object storages %s" % objects)
    for name in ["Object_Form"] + objects:
        path = "KV Form/" + name
        clsid = ole.getclsid(path)
        wanted = ["Gross Info", "Scripts", "Properties"]
        if name == "Object_Form":
            wanted += ["FormWin Info", "Menu", "Menu Scripts"]
        for stream in wanted:
            if not ole.exists(path + "/" + stream):
                fail("%s lacks %s" % (name, stream))
        gross = ole.openstream(path + "/Gross Info").read()
        (record_version,) = struct.unpack_from("<H", gross, 0)
        class_name, at = counted(gross, 2)
        if record_version != 48 or class_name not in classes:
            fail("%s Gross Info %d %s" % (name, record_version, class_name))
        if struct.unpack_from("<H", gross, at)[0] != 20:
            fail(name + " dgi size")
        if class_name == "KVOleCT":
            if not ole_element:
                continue
            # An OLE container's storage carries its object's elements and class id.
            if not ole.exists(path + "/" + ole_element):
                fail("%s lacks the object's %s" % (name, ole_element))
            if clsid in ("", CLSID % 3):
                fail(name + " lacks its object's class id")
            ole_objects += 1
        if name != "Object_Form" and class_name != "KVOleCT" and clsid != CLSID % 3:
            fail(name + " class id " + clsid)
    if ole.getclsid("KV Form/Object_Form") and ole.openstream("KV Form/Object_Form/FormWin Info").read()[:2] != b"\x20\x00":
        fail("dfi size")
    menu = ole.openstream("KV Form/Object_Form/Menu").read()
    no_menu = menu == b"\0"
    if not no_menu and (menu[:1] != b"U" or struct.unpack_from("<H", menu, 1)[0] != 1
                        or struct.unpack_from("<H", menu, 3)[0] != 58):
        fail("menu part " + menu[:8].hex())
    if ole_element and not ole_objects:
        fail("no OLE container control with its object's " + ole_element)
    print("ok: %d classes, %d object storages, %d OLE objects" % (len(classes), len(objects) + 1, ole_objects))


main()
