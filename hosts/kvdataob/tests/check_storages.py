#!/usr/bin/env python3
"""Reads the storages the data object rendered (StorageFilesTest) with olefile and checks
their bytes: the embedding holds the component's storage as it is, plus the class and
user type of "Elvane.Component"; the link embedding holds the path in "Elvane Link"."""
import struct
import sys
import uuid

import olefile


def streams(path):
    with olefile.OleFileIO(path) as ole:
        return {"/".join(entry): ole.openstream(entry).read() for entry in ole.listdir(streams=True, storages=False)}, ole.root.clsid


def main(folder):
    class_id, link_path = open(f"{folder}/expected.txt", encoding="latin-1").read().splitlines()
    class_id = class_id.strip("{}").upper()
    component, _ = streams(f"{folder}/component.stg")
    embed, embed_class = streams(f"{folder}/embed.stg")
    link, link_class = streams(f"{folder}/link.stg")
    failures = []

    def check(condition, what):
        if not condition:
            failures.append(what)

    check(component, "the component storage holds streams")
    check("\x01CompObj" not in component, "the component storage is the component alone")
    for name, data in component.items():
        check(embed.get(name) == data, f"the embedding holds {name!r} as the component storage does")
    check(set(embed) == set(component) | {"\x01CompObj"}, f"the embedding adds only CompObj: {sorted(embed)}")
    null = str(uuid.UUID(int=0)).upper()
    for label, found in (("embedding", embed_class), ("link", link_class)):
        check((found or null).upper() == (class_id if class_id else null), f"the {label}'s class is {class_id}: {found}")
    for label, parts in (("embedding", embed), ("link", link)):
        comp_obj = parts.get("\x01CompObj", b"")
        check(b"Elvane Component\0" in comp_obj, f"the {label}'s user type is 'Elvane Component'")
        check(b"Embed Source\0" in comp_obj, f"the {label}'s format is 'Embed Source'")
    path = link_path.encode("latin-1")
    check(set(link) == {"\x01CompObj", "Elvane Link"}, f"the link embedding holds the link alone: {sorted(link)}")
    check(link.get("Elvane Link") == struct.pack("<H", len(path)) + path,
          f"'Elvane Link' is the length and the path: {link.get('Elvane Link')!r}")
    for failure in failures:
        print("FAILED:", failure)
    print(f"checked {len(component)} component streams, the embedding and the link")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
