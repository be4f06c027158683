#!/usr/bin/env python3
"""The real game against a sound server that comes late and freezes, as a player meets it.

On an X server of its own with openbox (tests/support/private-x), in a runtime folder and home of
their own (nothing of the machine's sound touched): starts the game with no sound server, clicks
"Weiter >" and waits for the "Keine Tonausgabe" box; then starts PulseAudio with a null sink and
plays rounds ("Nächstes >"), stops the server (SIGSTOP) and plays rounds, continues it (SIGCONT)
and plays rounds. For each round: release of the click -> the window's next drawing (the Damage
extension, build/bench/DrawWatch) and its last drawing in the 1.4 s after the release (a window
held up by a server would draw late), and release -> first sound on the sink's monitor (parec), each
click a held one (80 ms) so the press's own drawing comes before the release. The peer for the
drawing is a click on the first screen's "Info über..." box, which waits on nothing.

Usage: bench/app/server-faults.py build/bin/tonlotto
It is no test: it prints the figures.
"""
import importlib.util
import os
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
source = importlib.util.spec_from_file_location("real_sound", os.path.join(HERE, "real-sound.py"))
rs = importlib.util.module_from_spec(source)
source.loader.exec_module(rs)

ROUNDS = 4
ROUND_SEC = 1.5
# Between the server's start and the first round: in its first second PulseAudio itself takes
# some 0.8 s to sound a new stream (and so does a game started with it).
SERVER_AGE_SEC = 3.0


class DrawWatch:
    """The monotonic times at which the X server reported drawing into the window."""

    def __init__(self, program, window, env):
        self.times = []
        self.proc = subprocess.Popen([program, window], stdout=subprocess.PIPE, env=env, text=True)
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.proc.stdout:
            self.times.append(float(line))

    def first_after(self, start):
        later = [t for t in self.times if t > start]
        return (later[0] - start) * 1000 if later else None

    def last_between(self, start, end):
        within = [t for t in self.times if start < t < end]
        return (within[-1] - start) * 1000 if within else None

    def stop(self):
        self.proc.terminate()
        self.proc.wait()


def find_window(name, seconds=5.0):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", name],
                               capture_output=True, text=True).stdout.split()
        if found:
            return found[0]
        time.sleep(0.02)
    return None


def close_box(name):
    box = find_window(name, 0.5)
    if box:
        subprocess.run(["xdotool", "windowactivate", "--sync", box, "key", "Return"],
                       stderr=subprocess.DEVNULL)
        time.sleep(0.3)
    return box is not None


def fmt(values):
    found = [v for v in values if isinstance(v, float)]
    shown = ", ".join(f"{v:.1f}" if isinstance(v, float) else str(v) for v in values)
    return (f"median {statistics.median(found):.1f} ms" if found else "none") + f" ({shown})"


def rounds(window, draw, rec, what):
    drawn, settled, heard, boxes = [], [], [], 0
    for _ in range(ROUNDS):
        pressed, released = rs.held_click(window, rs.CMD_RECHTS)
        time.sleep(ROUND_SEC)
        drawn.append(draw.first_after(released + 0.001))
        settled.append(draw.last_between(released + 0.001, released + ROUND_SEC - 0.1))
        heard.append(rs.round_sound(rec, released, pressed) if rec else None)
        if close_box("Keine Tonausgabe"):
            boxes += 1
            time.sleep(0.2)
        # Releasing cmdSpeed halts the snippet, so the next round starts from silence.
        rs.click(window, rs.CMD_SPEED, "mousedown")
        time.sleep(0.2)
        rs.xdo("mouseup", "1")
        time.sleep(0.5)
    print(f"{what}: release -> window drawn {fmt(drawn)}, last drawn {fmt(settled)}")
    print(f"{what}: release -> sound {fmt(heard)}; 'Keine Tonausgabe' boxes: {boxes}")


def main():
    if len(sys.argv) == 2 and sys.argv[1] in ("--help", "-h"):
        print(__doc__.strip())
        return
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    game = os.path.abspath(sys.argv[1])
    draw_watch = os.path.join(os.path.dirname(os.path.dirname(game)), "bench", "DrawWatch")
    rs.run_on_own_display()
    folder = tempfile.mkdtemp(prefix="tonlotto-faults-")
    runtime, env = rs.private_env(folder, os.environ["DISPLAY"])
    os.makedirs(runtime, mode=0o700)
    wm = subprocess.Popen(["openbox", "--sm-disable"], env=env, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL)
    time.sleep(1.0)
    song, _ = rs.make_song(folder)
    rs.write_index(folder, song, 5)
    proc = subprocess.Popen([game], cwd=folder, env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    server = rec = None
    try:
        window = rs.wait_for_window(proc.pid)
        time.sleep(1.0)
        draw = DrawWatch(draw_watch, window, env)
        time.sleep(0.3)
        # The peer: the info box's button, which waits on nothing.
        peer = []
        for _ in range(ROUNDS):
            subprocess.run(["xdotool", "windowactivate", "--sync", window],
                           stderr=subprocess.DEVNULL)
            pressed = rs.xdo("key", "alt+i")
            info = find_window("^Info über$")
            subprocess.run(["xdotool", "windowactivate", "--sync", info], stderr=subprocess.DEVNULL)
            time.sleep(0.2)
            released = rs.xdo("key", "Return")
            time.sleep(0.5)
            peer.append(draw.first_after(released + 0.001))
        print(f"peer, the info box closed: key -> window drawn {fmt(peer)}")

        clicked = rs.click(window, rs.CMD_RECHTS)
        box = find_window("Keine Tonausgabe")
        print("no server: 'Weiter >' -> 'Keine Tonausgabe' box "
              + (f"after {(time.monotonic() - clicked) * 1000:.0f} ms (found by polling)"
                 if box else "never"))
        close_box("Keine Tonausgabe")

        server = rs.PulseAudioServer(runtime, env)
        rec = rs.Recorder(env)
        time.sleep(SERVER_AGE_SEC)
        rounds(window, draw, rec, "server started after the game")
        clients = subprocess.run(["pactl", "list", "short", "clients"], env=env,
                                 capture_output=True, text=True).stdout
        print("game connected:", "tonlotto" in clients.lower() or "TonLotto" in clients)

        pulse = server.procs[0].pid
        os.kill(pulse, signal.SIGSTOP)
        rounds(window, draw, None, "server stopped")
        os.kill(pulse, signal.SIGCONT)
        time.sleep(2.0)
        rounds(window, draw, rec, "server continued")
        draw.stop()
    finally:
        proc.send_signal(signal.SIGTERM)
        proc.wait()
        if rec:
            rec.stop()
        if server:
            os.kill(server.procs[0].pid, signal.SIGCONT)
            server.stop()
        wm.terminate()
        wm.wait()


if __name__ == "__main__":
    main()
