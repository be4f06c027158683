#!/usr/bin/python3
"""Reads and presses the quiz screen through the accessibility tree, as a screen reader would.

Runs the real window on the quiz screen (the QuizScreen program of the tests) with Qt's AT-SPI
bridge switched on, finds it on the accessibility bus, prints its tree, checks that the answer
buttons are named by their captions and the score labels by what they count, then presses the
right answer and the exit button through the AT-SPI action interface.

Needs an X display, a D-Bus session, at-spi2-core and python3-pyatspi; packaging/check-accessibility
sets them up. Usage: check-accessibility.py <QuizScreen program>
"""

import os
import subprocess
import sys
import time

import pyatspi

ANSWERS = ["Die Wellenreiter - Blaue Stunde", "Klara Kling - Tanz im Regen",
           "Sonnendeck - Sommer am See"]
PLAYED = "Klara Kling - Tanz im Regen"


def wait_for(what, probe, seconds=20.0):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        found = probe()
        if found:
            return found
        time.sleep(0.1)
    sys.exit("FAIL: " + what)


def walk(node, depth=0, out=None):
    out = [] if out is None else out
    out.append((depth, node))
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            walk(child, depth + 1, out)
    return out


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def find_app(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        try:
            if app is not None and app.get_process_id() == pid and app.childCount > 0:
                return app
        except Exception:  # an application that went away meanwhile
            continue
    return None


def controls(app):
    return [node for _, node in walk(app) if showing(node)]


def named(app, role, name):
    for node in controls(app):
        if node.getRoleName() == role and node.name == name:
            return node
    return None


def press(node):
    action = node.queryAction()
    for i in range(action.nActions):
        if action.getName(i) in ("Press", "press", "click"):
            action.doAction(i)
            return
    sys.exit("FAIL: %s has no press action" % node.name)


def end_by_beenden(app, game):
    """Presses "Beenden", which must end the game with status 0."""
    press(named(app, "push button", "Beenden"))
    status = game.wait(timeout=20)
    if status != 0:
        sys.exit("FAIL: the game ended with status %d" % status)
    print("pressed 'Beenden': the game ended with status 0")


def main():
    program = sys.argv[1]
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb",
               SDL_AUDIODRIVER="dummy")
    game = subprocess.Popen([program], env=env)
    try:
        app = wait_for("the window on the accessibility bus", lambda: find_app(game.pid))
        wait_for("the quiz screen",
                 lambda: named(app, "label", "Welches Stück hörst du?"))

        print("Accessibility tree of %s:" % app.name)
        for depth, node in walk(app):
            if showing(node):
                description = node.description
                print("  " * depth + "%s %r%s" % (node.getRoleName(), node.name,
                                                  " - " + description if description else ""))

        buttons = [node.name for node in controls(app) if node.getRoleName() == "push button"]
        for answer in ANSWERS:
            if answer not in buttons:
                sys.exit("FAIL: no answer button named %r among %r" % (answer, buttons))
        for name in ("Richtig: 0", "Falsch: 0"):
            if named(app, "label", name) is None:
                sys.exit("FAIL: no score label named %r" % name)

        press(named(app, "push button", PLAYED))
        wait_for("the right answer counted, as the screen reader reads it",
                 lambda: named(app, "label", "Richtig: 1"))
        print("pressed %r: the score label now reads 'Richtig: 1'" % PLAYED)

        end_by_beenden(app, game)
    finally:
        if game.poll() is None:
            game.kill()
            game.wait()


if __name__ == "__main__":
    main()
