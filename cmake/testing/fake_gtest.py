#!/usr/bin/env python3
"""Stands in for the Wine runner and a test executable in the runner's own tests.

Called as the runner calls Wine: [launcher desktop] executable arguments. Its cases and
what each does are fixed: a case named ...Fails fails, ...Crashes ends the process,
...Hangs never ends; the others pass. EXIT_AFTER_CASES, when set, is the status the
process ends with after its cases.
"""
import os
import sys
import time

CASES = ["Suite.First", "Suite.Fails", "Suite.Crashes", "Suite.AfterCrash", "Other.Hangs", "Other.AfterHang",
         "Other.DISABLED_Child"]

args = sys.argv[1:]
if args[0].endswith(".exe") and not args[1].startswith("--"):
    args = args[2:]          # the launcher and its desktop
flags = args[1:]
if "--gtest_list_tests" in flags:
    suite = None
    for case in CASES:
        name, test = case.split(".")
        if name != suite:
            print(name + ".")
            suite = name
        print("  " + test)
    sys.exit(0)
flagfile = next(f for f in flags if f.startswith("--gtest_flagfile="))[len("--gtest_flagfile=Z:"):]
with open(flagfile) as f:
    wanted = f.read().strip()[len("--gtest_filter="):].split(":")
with open(os.environ["FAKE_GTEST_LOG"], "a") as log:
    log.write(" ".join(wanted) + "\n")
failed = False
for case in CASES:
    if case not in wanted:
        continue
    print("[ RUN      ] " + case, flush=True)
    if case.endswith("Crashes"):
        os._exit(3)
    if case.endswith("Hangs"):
        time.sleep(3600)
    if case.endswith("Fails"):
        failed = True
        print("[  FAILED  ] %s (1 ms)" % case, flush=True)
    else:
        print("[       OK ] %s (1 ms)" % case, flush=True)
sys.exit(int(os.environ.get("EXIT_AFTER_CASES", "1" if failed else "0")))
