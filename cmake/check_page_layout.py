#!/usr/bin/env python3
"""Checks that shipped binaries keep their sections on whole pages in the file (file
alignment 0x1000), which lets the loader map them rather than copy them at each start.

Usage: check_page_layout.py --objdump X BINARY..."""
import argparse
import subprocess
import sys


def file_alignment(objdump, path):
    out = subprocess.run([objdump, "-p", path], capture_output=True, text=True, check=True).stdout
    for line in out.splitlines():
        if line.startswith("FileAlignment"):
            return int(line.split()[1], 16)
    return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--objdump", required=True)
    parser.add_argument("binaries", nargs="+")
    args = parser.parse_args()
    faults = []
    for binary in args.binaries:
        alignment = file_alignment(args.objdump, binary)
        if alignment != 0x1000:
            faults.append(f"{binary} has file alignment {hex(alignment) if alignment else 'unknown'}, not 0x1000")
    for fault in faults:
        print(fault)
    print(f"{len(args.binaries)} binaries checked")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
