#!/usr/bin/env python3
"""The test runner against a stand-in executable: shares, crashes, hangs and a bad exit."""
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
RUNNER = os.path.join(HERE, "..", "run-gtest.py")


class RunGtestTest(unittest.TestCase):
    def run_runner(self, *extra, env=None):
        folder = tempfile.mkdtemp()
        wine_run = os.path.join(folder, "wine-run.sh")
        with open(wine_run, "w") as f:
            f.write('exec "%s" "%s" "$@"\n' % (sys.executable, os.path.join(HERE, "fake_gtest.py")))
        exe = os.path.join(folder, "fake_tests.exe")
        open(exe, "w").close()
        self.log = os.path.join(folder, "runs.log")
        environment = dict(os.environ, FAKE_GTEST_LOG=self.log, **(env or {}))
        done = subprocess.run([sys.executable, RUNNER, "--wine-run", wine_run, "--launcher", "own-desktop.exe",
                               "--exe", exe, "--list-dir", folder, "--case-timeout", "2", *extra],
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, env=environment)
        return done.returncode, done.stdout

    def runs(self):
        with open(self.log) as f:
            return [line.split() for line in f]

    def test_a_crash_and_a_hang_fail_visibly_and_the_cases_after_them_still_run(self):
        status, output = self.run_runner()
        self.assertEqual(status, 1)
        self.assertIn("run-gtest: 3 of 6 case(s) passed", output)
        self.assertIn("FAILED Suite.Fails (failed)", output)
        self.assertIn("FAILED Suite.Crashes (crashed: the process ended with status 3 during it)", output)
        self.assertIn("FAILED Other.Hangs (ran longer than 2 s and was stopped)", output)
        # Each process takes the cases not yet run; the crashed and the stopped case are not tried again.
        self.assertEqual(self.runs(), [
            ["Suite.First", "Suite.Fails", "Suite.Crashes", "Suite.AfterCrash", "Other.Hangs", "Other.AfterHang"],
            ["Suite.AfterCrash", "Other.Hangs", "Other.AfterHang"],
            ["Other.AfterHang"]])

    def test_shares_cut_the_cases_without_overlap_and_exclusions_leave_them_out(self):
        share = ("--filter", "Suite.*", "--exclude", "Suite.Crashes", "--shards", "2", "--shard")
        status, _ = self.run_runner(*share, "0")
        self.assertEqual((status, self.runs()), (0, [["Suite.First", "Suite.AfterCrash"]]))
        status, _ = self.run_runner(*share, "1")
        self.assertEqual((status, self.runs()), (1, [["Suite.Fails"]]))

    def test_passing_cases_of_a_process_that_ends_badly_fail_the_run(self):
        status, output = self.run_runner("--filter", "Suite.First", env={"EXIT_AFTER_CASES": "5"})
        self.assertEqual(status, 1)
        self.assertIn("FAILED the process ended with status 5 after its cases passed", output)
        status, output = self.run_runner("--filter", "Suite.First:Other.AfterHang")
        self.assertEqual((status, self.runs()), (0, [["Suite.First", "Other.AfterHang"]]))


if __name__ == "__main__":
    unittest.main()
