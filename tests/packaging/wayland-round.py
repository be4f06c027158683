#!/usr/bin/python3
"""Plays one round of the real game on the Wayland compositor that the environment names.

Starts the game with Qt's Wayland platform and its AT-SPI bridge on, waits for its window on the
accessibility bus, presses "Weiter >" and then the first answer, closes the wrong-answer box if
one comes, checks that the answer was counted, and ends the game with "Beenden".
Usage: wayland-round.py <tonlotto program> <file for the game's error output>
"""

import os
import subprocess
import sys
import time

import pyatspi

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "packaging"))
check = __import__("check-accessibility")


def label_starting(app, prefix):
    for node in check.controls(app):
        if node.getRoleName() == "label" and node.name.startswith(prefix):
            return node
    return None


def main():
    program, errors = sys.argv[1], sys.argv[2]
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="wayland",
               SDL_AUDIODRIVER="dummy", WAYLAND_DEBUG="1")
    with open(errors, "w") as log:
        game = subprocess.Popen([program], env=env, stderr=log)
    try:
        app = check.wait_for("the window on the accessibility bus",
                             lambda: check.find_app(game.pid))
        check.press(check.wait_for("the welcome screen's Weiter",
                                   lambda: check.named(app, "push button", "Weiter >")))
        check.wait_for("the quiz screen",
                       lambda: check.named(app, "label", "Welches Stück hörst du?"))
        answer = check.wait_for("the answer buttons",
                                lambda: check.named(app, "push button", "Eins")
                                or check.named(app, "push button", "Zwei")
                                or check.named(app, "push button", "Drei"))
        print("quiz screen up; pressing %r" % answer.name)
        check.press(answer)

        def counted():
            box = check.named(app, "push button", "OK")
            if box is not None:
                check.press(box)  # "Daneben....": the answer was wrong
                return None
            right = label_starting(app, "Richtig: ")
            wrong = label_starting(app, "Falsch: ")
            if right is None or wrong is None:
                return None
            total = int(right.name.split()[-1]) + int(wrong.name.split()[-1])
            return (right.name, wrong.name) if total == 1 else None

        right, wrong = check.wait_for("the answer counted", counted)
        print("answer counted: %s, %s" % (right, wrong))

        check.end_by_beenden(app, game)
    finally:
        if game.poll() is None:
            game.kill()
            game.wait()


if __name__ == "__main__":
    main()
