#!/usr/bin/env python3
"""Checks that a binary binds the named DLLs late: none of them is in its import table,
and the binary still names each (its delay-load descriptors do).

Usage: check_lazy_imports.py --objdump X BINARY DLL..."""
import argparse
import subprocess
import sys


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--objdump", required=True)
    parser.add_argument("binary")
    parser.add_argument("dlls", nargs="+")
    args = parser.parse_args()
    out = subprocess.run([args.objdump, "-p", args.binary], capture_output=True, text=True, check=True).stdout
    imported = {line.split(":", 1)[1].strip().lower() for line in out.splitlines() if "DLL Name:" in line}
    failures = [f"{args.binary} imports {dll} when it loads" for dll in args.dlls if dll.lower() in imported]
    content = open(args.binary, "rb").read().lower()
    failures += [f"{args.binary} does not name {dll}" for dll in args.dlls if dll.lower().encode() not in content]
    for failure in failures:
        print(failure)
    if not imported:
        failures.append("no import table was read")
        print(failures[-1])
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
