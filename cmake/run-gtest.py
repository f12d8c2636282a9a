#!/usr/bin/env python3
"""Runs a share of a GoogleTest executable's cases in one Wine process.

Starting a Wine process costs most of a second, so a test executable's cases run
together: the cases are listed once (the list is kept beside the build and made again
when the executable changes), this run takes every N-th of them, and one process runs
them all on a desktop of its own. Its output passes through as it comes.

A case that crashes the process, or runs longer than the time a case may take, is
reported as failed and not tried again; the cases after it run in a new process, so one
crash hides no other result. At the end every failing case is named with the reason, and
the run fails if any case failed or the process ended badly after its cases.
"""
import argparse
import fcntl
import fnmatch
import os
import queue
import re
import signal
import subprocess
import sys
import threading
import time

EVENT = re.compile(r"\[ +(RUN|OK|FAILED|SKIPPED) +\] ([^\s,]+)")


def parse_arguments():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--wine-run", required=True, help="the build's Wine runner script")
    p.add_argument("--launcher", help="elvane-own-desktop.exe: run the cases on a desktop of their own")
    p.add_argument("--exe", required=True, help="the test executable")
    p.add_argument("--shard", type=int, default=0, help="which share of the cases (0-based)")
    p.add_argument("--shards", type=int, default=1, help="how many shares the cases are cut into")
    p.add_argument("--filter", default="*", help="the cases to consider, in GoogleTest's filter syntax")
    p.add_argument("--exclude", default="", help="cases left to other runs: patterns separated by ':'")
    p.add_argument("--case-timeout", type=float, default=300, help="seconds one case may run")
    p.add_argument("--list-dir", required=True, help="where the lists of cases are kept")
    return p.parse_args()


def matches_any(name, patterns):
    return any(fnmatch.fnmatchcase(name, p) for p in patterns if p)


def matches_filter(name, gtest_filter):
    positive, _, negative = gtest_filter.partition("-")
    positives = positive.split(":") if positive else ["*"]
    return matches_any(name, positives) and not matches_any(name, negative.split(":"))


def parse_case_list(text):
    """Full case names from --gtest_list_tests output, in the executable's order."""
    cases, suite = [], None
    for line in text.splitlines():
        if not line.strip() or line.startswith("Running main()"):
            continue
        if not line.startswith(" "):
            suite = line.split()[0]
        elif suite:
            cases.append(suite + line.split()[0])
    return cases


def wine_command(args, *program):
    return ["sh", args.wine_run, *program]


def list_cases(args):
    """The executable's runnable cases, listed once per build of it."""
    os.makedirs(args.list_dir, exist_ok=True)
    base = os.path.join(args.list_dir, os.path.basename(args.exe))
    stamp = "%d %d" % (os.stat(args.exe).st_mtime_ns, os.stat(args.exe).st_size)
    with open(base + ".lock", "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        try:
            with open(base + ".cases") as kept:
                first, rest = kept.read().split("\n", 1)
                if first == stamp:
                    return rest.split()
        except (OSError, ValueError):
            pass
        listing = subprocess.run(wine_command(args, args.exe, "--gtest_list_tests"), stdout=subprocess.PIPE,
                                 stderr=subprocess.PIPE, text=True, errors="replace", timeout=300)
        if listing.returncode != 0:
            sys.stderr.write(listing.stdout + listing.stderr)
            raise SystemExit("run-gtest: listing the cases of %s failed with status %d"
                             % (args.exe, listing.returncode))
        cases = [c for c in parse_case_list(listing.stdout) if "DISABLED_" not in c]
        with open(base + ".cases.new", "w") as kept:
            kept.write(stamp + "\n" + "\n".join(cases) + "\n")
        os.replace(base + ".cases.new", base + ".cases")
        return cases


def read_lines(stream, lines):
    for line in iter(stream.readline, ""):
        lines.put(line)
    lines.put(None)


def stop(process):
    try:
        os.killpg(process.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass


class Attempt:
    """One process running the given cases; records what each case came to."""

    def __init__(self, args, cases, number):
        self.args, self.cases, self.number = args, cases, number
        self.wanted = set(cases)
        self.results = {}       # case -> None when passed, else the reason it failed
        self.status = None
        self.timed_out = False

    def run(self):
        args = self.args
        flags = os.path.join(args.list_dir, "%s.%d.%d.flags" % (os.path.basename(args.exe), args.shard, os.getpid()))
        with open(flags, "w") as f:
            f.write("--gtest_filter=" + ":".join(self.cases) + "\n")
        program = [args.exe, "--gtest_flagfile=Z:" + os.path.abspath(flags), "--gtest_color=no"]
        if args.launcher:
            desktop = "elvane-%s-%d-%d-%d" % (os.path.basename(args.exe).split(".")[0], args.shard, os.getpid(), self.number)
            program = [args.launcher, desktop] + program
        process = subprocess.Popen(wine_command(args, *program), stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                   text=True, errors="replace", start_new_session=True)
        lines = queue.Queue()
        threading.Thread(target=read_lines, args=(process.stdout, lines), daemon=True).start()
        current, since = None, time.monotonic()
        while True:
            try:
                line = lines.get(timeout=max(0.1, since + args.case_timeout - time.monotonic()))
            except queue.Empty:
                self.timed_out = True
                stop(process)
                break
            if line is None:
                break
            sys.stdout.write(line)
            sys.stdout.flush()
            # Only this run's cases count: a case may start a process of its own that
            # runs other cases of the executable and prints their lines in between.
            for event, name in EVENT.findall(line):
                if name not in self.wanted or name in self.results:
                    continue
                if event == "RUN":
                    current, since = name, time.monotonic()
                else:
                    self.results[name] = "failed" if event == "FAILED" else None
                    if name == current:
                        current, since = None, time.monotonic()
        self.status = process.wait()
        os.remove(flags)
        if current is not None:
            if self.timed_out:
                self.results[current] = "ran longer than %d s and was stopped" % args.case_timeout
            else:
                self.results[current] = "crashed: the process ended with status %d during it" % self.status
        return self


def run_shard(args, cases):
    results, trailing, number = {}, [], 0
    remaining = list(cases)
    while remaining:
        number += 1
        attempt = Attempt(args, remaining, number).run()
        results.update(attempt.results)
        left = [c for c in remaining if c not in results]
        if len(left) == len(remaining):
            why = ("the process was stopped after %d s without output" % args.case_timeout if attempt.timed_out
                   else "the process ended with status %d before it" % attempt.status)
            for case in remaining:
                results[case] = "not run: " + why
            break
        remaining = left
        if remaining:
            print("run-gtest: %d case(s) left after the process ended; running them in a new process" % len(remaining))
        elif attempt.status != 0 and all(results[c] is None for c in attempt.results):
            trailing.append("the process ended with status %d after its cases passed" % attempt.status)
    return results, trailing


def main():
    args = parse_arguments()
    excluded = args.exclude.split(":")
    cases = [c for c in list_cases(args) if matches_filter(c, args.filter) and not matches_any(c, excluded)]
    mine = cases[args.shard::args.shards]
    if not mine:
        raise SystemExit("run-gtest: no case of %s matches this run" % args.exe)
    print("run-gtest: %d case(s) of %s, share %d of %d" % (len(mine), os.path.basename(args.exe), args.shard + 1, args.shards))
    sys.stdout.flush()
    results, trailing = run_shard(args, mine)
    failed = [(c, results[c]) for c in mine if results[c] is not None]
    print("\nrun-gtest: %d of %d case(s) passed" % (len(mine) - len(failed), len(mine)))
    for case, why in failed:
        print("run-gtest: FAILED %s (%s)" % (case, why))
    for why in trailing:
        print("run-gtest: FAILED %s" % why)
    return 1 if failed or trailing else 0


if __name__ == "__main__":
    sys.exit(main())
