#!/usr/bin/env python3
"""Start-up of the real game against the plainest Qt window built with it (bench/HelloWindow),
A B A B on a private Xvfb: exec to the window mapped, exec to its first drawing, and the memory
(Rss, Pss) and the threads at the map, each as a ratio of the game's to the peer's in the same pair.

Run from the worktree after scripts/build: bench/app/startup-race.py [--pairs 10] [--wm]
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
FIGURES = (("exec to window mapped", "ms"), ("exec to first drawing", "ms"),
           ("resident memory at the map (Rss)", "MiB"), ("proportional memory (Pss)", "MiB"),
           ("threads at the map", ""))


PRIVATE_X = os.path.join(ROOT, "tests", "support", "private-x")


def run_on_own_display():
    """Runs this benchmark again on an X server of its own, which tests/support/private-x starts
    on a display Xvfb picks, for the clients that hold its cookie only: no other window, and no
    other client, shares the measured display."""
    if os.environ.get("STARTUP_RACE_OWN_DISPLAY") != "1":
        os.execv(PRIVATE_X, [PRIVATE_X, "-screen", "0", "1024x768x24", "--", "/usr/bin/env",
                             "STARTUP_RACE_OWN_DISPLAY=1", sys.executable,
                             os.path.abspath(sys.argv[0]), *sys.argv[1:]])


def start_pulseaudio(env):
    server = subprocess.Popen(["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1",
                               "-L", "module-null-sink", "-L", "module-native-protocol-unix"],
                              env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    for _ in range(200):
        if subprocess.run(["pactl", "info"], env=env, capture_output=True).returncode == 0:
            return server
        time.sleep(0.025)
    server.kill()
    sys.exit("the private PulseAudio did not start")


def make_index(folder, lines):
    with open(os.path.join(folder, "TonLotto.idx"), "wb") as index:
        for n in range(lines):
            index.write(b"C:\\Musik\\Interpret %d\\Album\\Titel %07d.mp3\r\n" % (n % 997, n))


def one_start(watch, program, cores, env, cwd):
    command = ["taskset", "-c", cores, watch, program] if cores else [watch, program]
    done = subprocess.run(command, env=env, cwd=cwd, capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit(f"{program} gave no window: {done.stderr.strip()}")
    mapped, drawn, rss, pss, threads = (float(v) for v in done.stdout.split())
    return mapped, drawn, rss / 1024, pss / 1024, threads


def quartiles(values):
    if len(values) < 4:
        return min(values), max(values)
    q = statistics.quantiles(values, n=4)
    return q[0], q[2]


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--game", default=os.path.join(ROOT, "build/bin/tonlotto"))
    parser.add_argument("--peer", default=os.path.join(ROOT, "build/bench/HelloWindow"),
                        help="the program the game is measured against")
    parser.add_argument("--watch", default=os.path.join(ROOT, "build/bench/StartupWatch"))
    parser.add_argument("--pairs", type=int, default=10, help="A B pairs (default 10)")
    parser.add_argument("--cores", default="0-3",
                        help="CPUs both run on, for taskset (default 0-3; '' for all)")
    parser.add_argument("--wm", action="store_true", help="run openbox on the display")
    parser.add_argument("--sound", choices=("pulseaudio", "dummy"), default="pulseaudio",
                        help="a private PulseAudio for the game (default) or SDL's dummy driver")
    parser.add_argument("--index", type=int, default=0, metavar="LINES",
                        help="start the game beside an index of this many lines (default none)")
    args = parser.parse_args()
    run_on_own_display()

    folder = tempfile.mkdtemp(prefix="startup-race-")
    runtime = tempfile.mkdtemp(prefix="startup-race-run-")
    os.chmod(runtime, 0o700)
    env = dict(os.environ, XDG_RUNTIME_DIR=runtime, QT_QPA_PLATFORM="xcb")
    env.pop("PULSE_SERVER", None)
    env.pop("STARTUP_RACE_OWN_DISPLAY", None)
    started = []
    try:
        if args.wm:
            started.append(subprocess.Popen(["openbox"], env=env, stdout=subprocess.DEVNULL,
                                            stderr=subprocess.DEVNULL))
            time.sleep(0.5)
        if args.sound == "pulseaudio":
            started.append(start_pulseaudio(env))
        else:
            env["SDL_AUDIODRIVER"] = "dummy"
        if args.index:
            make_index(folder, args.index)
        # One start of each unmeasured, so both find their libraries in the page cache.
        for program in (args.peer, args.game):
            one_start(args.watch, program, args.cores, env, folder)
        peer, game = [], []
        for _ in range(args.pairs):
            peer.append(one_start(args.watch, args.peer, args.cores, env, folder))
            game.append(one_start(args.watch, args.game, args.cores, env, folder))
        print(f"{args.pairs} pairs, peer {os.path.relpath(args.peer, ROOT)}, game "
              f"{os.path.relpath(args.game, ROOT)}, cores {args.cores or 'all'}, "
              f"{'openbox' if args.wm else 'no window manager'}, sound {args.sound}"
              + (f", index of {args.index} lines" if args.index else ""))
        for i, (what, unit) in enumerate(FIGURES):
            p = statistics.median(r[i] for r in peer)
            g = statistics.median(r[i] for r in game)
            ratios = [b[i] / a[i] for a, b in zip(peer, game) if a[i] > 0]
            low, high = quartiles(ratios)
            print(f"  {what}: peer {p:.1f} {unit}, game {g:.1f} {unit}: "
                  f"{statistics.median(ratios):.2f} x [{low:.2f}-{high:.2f}]")
    finally:
        for process in reversed(started):
            process.terminate()
            process.wait()
        shutil.rmtree(folder, ignore_errors=True)
        shutil.rmtree(runtime, ignore_errors=True)


if __name__ == "__main__":
    main()
