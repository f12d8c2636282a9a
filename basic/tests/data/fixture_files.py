"""Writes a generator's fixture files, or with --check confirms that the checked-in files
are exactly what the generator makes."""
import os
import sys


def write_or_check(folder, files, generator):
    check = sys.argv[1:] == ["--check"]
    if not check:
        os.makedirs(folder, exist_ok=True)
    for name, data in files.items():
        path = os.path.join(folder, name)
        if check:
            with open(path, "rb") as f:
                if f.read() != data:
                    sys.exit("%s is not the output of %s" % (name, generator))
        else:
            with open(path, "wb") as f:
                f.write(data)
