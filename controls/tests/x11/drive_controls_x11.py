#!/usr/bin/env python3
"""A running form of the base controls, used as a person uses it: on an X server of its
own (Xvfb) through Wine's X11 driver, with real mouse clicks and key presses (xdotool).
The form (controls-session.exe) has a push button bound to the data control that moves
it to the next record, a button with the access key Alt+S and a menu with the
accelerators Ctrl+K and F5; each has a Basic procedure that prints its name.

Two clicks on the bound button must run its Click procedure twice and move the data
control to records 1 and 2; Ctrl+K and F5 must run the menu's procedure for their
entries; Alt+S must click the other button; Alt+F4 closes the form and the program ends
on its own. What ran is read from the program's log, which gets every printed text and
every change of record. Waits poll with a bound, never sleep for a fixed time.

Usage: drive_controls_x11.py BUILD_DIR SOURCE_DIR. Exits 77 (skipped) when no X server
can be started here.
"""
import os
import sys

SOURCE_DIR = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else ""
sys.path.insert(0, os.path.join(SOURCE_DIR, "hosts", "viewer", "tests"))
import drive_viewer_x11 as x11  # noqa: E402  the X server, Wine prefix and xdotool helpers



def lines(log):
    try:
        with open(log, encoding="latin-1") as f:
            return [line.rstrip("\n") for line in f]
    except FileNotFoundError:
        return []


def events(log):
    """The log without the places of the buttons."""
    return [line for line in lines(log) if not line.startswith("place ")]


def drive(desktop, log):
    desktop.window("^Controls Session$")
    x11.wait_for("the form to run", lambda: "running" in lines(log))
    places = {}
    for line in lines(log):
        if line.startswith("place "):
            _, name, x, y = line.split()
            places[name] = (x, y)
    if set(places) != {"NextButton", "SayButton"}:
        raise x11.Failure("the program did not tell where its buttons are: %r" % lines(log))

    def click(name):
        desktop.xdotool("mousemove", "--sync", *places[name])
        desktop.xdotool("click", "1")

    def expect(what, tail):
        """Waits until the log's last events are TAIL."""
        x11.wait_for(what, lambda: events(log)[-len(tail):] == tail)

    # The bound button, clicked twice with the mouse: its procedure runs and the data
    # control moves one record on each time.
    click("NextButton")
    expect("the first click on Next", ["NextButton_Click", "record 1"])
    click("NextButton")
    expect("the second click on Next", ["NextButton_Click", "record 2"])
    # The menu's accelerators and the other button's access key, with the focus on Next.
    desktop.keys("ctrl+k")
    expect("Ctrl+K", ["Menu 2"])
    desktop.keys("F5")
    expect("F5", ["Menu 3"])
    desktop.keys("alt+s")
    expect("Alt+S", ["SayButton_Click"])
    desktop.keys("alt+F4")
    expect("the form to close", ["closed"])
    ran = events(log)
    wanted = ["running", "NextButton_Click", "record 1", "NextButton_Click", "record 2", "Menu 2", "Menu 3",
              "SayButton_Click", "closed"]
    if ran != wanted:
        raise x11.Failure("the procedures ran as %r, not as %r" % (ran, wanted))


def main():
    build = os.path.abspath(sys.argv[1])

    def body(session):
        log = os.path.join(session.folder, "session.log")
        program = session.start("controls-session.exe", x11.windows_path(log))
        try:
            drive(session.desktop, log)
            session.ended(program, "the program")
        except x11.Failure as failure:
            raise x11.Failure("%s; log: %r" % (failure, lines(log)))
        return "the form's controls did what their user expects"

    return x11.run_session(build, SOURCE_DIR, "controls", body)


if __name__ == "__main__":
    sys.exit(main())
