#!/usr/bin/env python3
"""Checks shipped binaries: none holds debug sections or a COFF symbol table; each names its debug file in a
.gnu_debuglink whose checksum matches that file in .debug beside it, which holds the debug
information; and gdb finds a function's source line through the link.

Usage: check_debug_links.py --objcopy X --objdump Y --function NAME BINARY...
(gdb is asked about NAME in the first binary.)"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import zlib


def sections(objdump, path):
    out = subprocess.run([objdump, "-h", path], capture_output=True, text=True, check=True).stdout
    return {line.split()[1] for line in out.splitlines() if line.strip()[:1].isdigit() and len(line.split()) > 1}


def coff_symbols(path):
    """The number of symbols the image's COFF symbol table holds (0 when it has none)."""
    with open(path, "rb") as f:
        head = f.read(4096)
    at = int.from_bytes(head[0x3C:0x40], "little")
    if head[:2] != b"MZ" or head[at:at + 4] != b"PE\0\0":
        return 0
    pointer = int.from_bytes(head[at + 12:at + 16], "little")
    count = int.from_bytes(head[at + 16:at + 20], "little")
    return count if pointer else 0


def debug_link(objcopy, path):
    """The file name and checksum the binary's .gnu_debuglink holds, or None."""
    with tempfile.TemporaryDirectory() as folder:
        out = os.path.join(folder, "link")
        done = subprocess.run([objcopy, f"--dump-section=.gnu_debuglink={out}", path, os.path.join(folder, "copy")],
                              capture_output=True)
        if done.returncode != 0 or not os.path.exists(out):
            return None
        data = open(out, "rb").read()
    if b"\0" not in data:
        return None
    name = data.split(b"\0", 1)[0]
    at = (len(name) + 1 + 3) // 4 * 4   # the checksum follows the name, 4-byte aligned
    if len(data) < at + 4:
        return None
    return name.decode(), int.from_bytes(data[at:at + 4], "little")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--objcopy", required=True)
    parser.add_argument("--objdump", required=True)
    parser.add_argument("--function", required=True)
    parser.add_argument("binaries", nargs="+")
    args = parser.parse_args()
    faults = []
    for binary in args.binaries:
        if ".debug_info" in sections(args.objdump, binary):
            faults.append(f"{binary} still holds debug information")
        if coff_symbols(binary):
            faults.append(f"{binary} still holds a symbol table of {coff_symbols(binary)} symbols")
        link = debug_link(args.objcopy, binary)
        expected = os.path.basename(binary) + ".debug"
        if not link or link[0] != expected:
            faults.append(f"{binary} names {link[0] if link else 'no debug file'}, not {expected}")
            continue
        debug = os.path.join(os.path.dirname(binary), ".debug", expected)
        if not os.path.exists(debug):
            faults.append(f"{debug} is missing")
            continue
        if zlib.crc32(open(debug, "rb").read()) != link[1]:
            faults.append(f"{debug} is not the debug file {binary} was linked with")
        if ".debug_info" not in sections(args.objdump, debug):
            faults.append(f"{debug} holds no debug information")
    if not shutil.which("gdb"):
        faults.append("gdb is not installed (make setup installs it)")
    else:
        out = subprocess.run(["gdb", "-nx", "-batch", "-ex", f"info line {args.function}", args.binaries[0]],
                             capture_output=True, text=True).stdout
        if not any(line.startswith("Line ") and " of \"" in line for line in out.splitlines()):
            faults.append(f"gdb finds no source line of {args.function} in {args.binaries[0]}: {out.strip()}")
    for fault in faults:
        print(fault)
    if not faults:
        print(f"{len(args.binaries)} binaries: no debug information or symbol table in them, their debug files beside them")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
