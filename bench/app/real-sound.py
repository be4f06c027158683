#!/usr/bin/env python3
"""CPU and sound timing of the real game on a real sound server, against mpg123 in the same run.

Starts a private sound server with a null sink (its own runtime folder and home, nothing of the
machine's sound touched): PulseAudio, and PipeWire with WirePlumber and its PulseAudio service
(pipewire-pulse, the sound server most desktops run), one after the other. On each it starts the
game, plays snippets by clicking as a player would (xdotool), and measures the game's CPU per
thread from /proc/PID/task/*/stat and schedstat for: a snippet at rate 1, a snippet held at double
speed with cmdSpeed, and 6 s on the quiz screen after the snippet has ended, each thread's
wake-ups, and the sound server's processes' CPU in the same windows (on PipeWire: pipewire,
WirePlumber and pipewire-pulse), the server's part of playing the stream. Then
`mpg123 -o pulse` plays the same file for the same seconds on the same server. The sink's monitor
is recorded with parec throughout, for click -> first sound (the first round after the start and
the later ones apart), a held click (cmdRechts pressed for 80 ms, as a person clicks) release ->
first sound, cmdSpeed -> double tempo heard, and release -> silence, and for underruns (a gap
inside a burst of the song). The server's own part of that time is measured in the same run: a
burst written into a pacat stream that already runs, to the sink's monitor.

Each press moves the pointer onto its button in an xdotool call of its own and lets it settle;
then one call presses, releases or clicks. Times count from the start of that call, its own
start-up included (the game gets the event a few ms later); a click call returns only after its
delay after the click, about 100 ms. A round counts only if the sink was silent just before its
first call; else its first sound could be the last round's, and it is shown as not measured.

Usage:
  bench/app/real-sound.py build/bin/tonlotto [--peer build/bench/tonlotto-as-recorded] [--sdl]
                          [--format KIND] [--server pulseaudio|pipewire|both]
                          [--index-lines 12000 1000000]
--peer measures a second build of the game the same way in the same run, e.g. the one that plays
every clip as recorded, for what matching the loudness costs.
--index-lines then times the first round after a start beside an index of each size (every line
naming the song), A B A B, and prints each size against the first.
--sdl runs the game on SDL's PulseAudio driver instead of its own sound-server output.
--format gives the game the song encoded by ffmpeg as KIND (m4a, adts, alac, wma, flac, wav, opus,
vorbis) under its .mp3 name; mpg123 still plays the MP3 of the same song. Without
DISPLAY the benchmark runs on an X server of its own (tests/support/private-x).
Takes about a minute and a half per output and server; it is no test.
"""
import argparse
import array
import bisect
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time

RATE = 44100
TICK = os.sysconf("SC_CLK_TCK")
SNIPPET_SEC = 12
WINDOW_SEC = 10.0
IDLE_SEC = 6.0
# Tone bursts: on 60 ms, off 40 ms, so onsets come every 100 ms at rate 1 and every 50 ms at 2.
BURST_ON_SEC, BURST_PERIOD_SEC = 0.06, 0.1
SONG_SEC = 60
# Rounds after the long one, each timed for its click, tempo change and release.
LATER_ROUNDS = 6
# Rounds started by a held click on cmdRechts, each halted with cmdSpeed afterwards.
HELD_ROUNDS = 6
HOLD_SEC = 0.08
# Starts of the game for each index size that --index-lines compares.
FIRST_ROUND_STARTS = 5
# The pointer's rest on a button before it is pressed; also keeps xdotool's calls apart, as one
# that starts right after another can take some 40 ms longer on Xvfb.
SETTLE_SEC = 0.05
# How long before a round's first call the sink must be silent, and how long after it its sound
# is looked for.
QUIET_BEFORE_SEC = 0.05
LOOK_SEC = 1.0
NOT_MEASURED = "not measured (the sink was not silent before the round)"
ALREADY_SOUNDING = "0.0 (sounding already at the release)"


def twips(v):
    return (v + 7) // 15 if v >= 0 else -((-v + 7) // 15)


def centre(left, top, width, height):
    return twips(left) + twips(width) // 2, twips(top) + twips(height) // 2


# The controls' places in the main window, in twips as the form lays them out.
CMD_RECHTS = centre(5520, 4510, 1455, 375)
CMD_SPEED = centre(2040 + 120, 3525 + 240, 1455, 375)
CMD_REPEAT = centre(2040 + 1680, 3525 + 240, 1455, 375)
TXT_SEK = centre(-105 + 2190, 4260 + 270, 525, 315)


class Recorder:
    """The sink's monitor as mono floats. The monitor gets the samples when the sink mixes them,
    so the wall time at which a stretch arrived is the time the sink played it."""

    def __init__(self, env):
        self.samples = array.array("f")
        self.ends, self.arrivals = [], []  # per chunk: samples so far, wall time it came
        self.proc = subprocess.Popen(
            ["parec", "-d", "tonlotto_bench.monitor", "--raw", "--format=float32le",
             "--channels=1", f"--rate={RATE}", "--latency-msec=1"],
            stdout=subprocess.PIPE, env=env)
        self.thread = threading.Thread(target=self._read, daemon=True)
        self.thread.start()

    def _read(self):
        pending = b""
        while True:
            chunk = os.read(self.proc.stdout.fileno(), 1 << 16)
            now = time.monotonic()
            if not chunk:
                return
            pending += chunk
            whole = len(pending) // 4 * 4
            self.samples.frombytes(pending[:whole])
            pending = pending[whole:]
            self.ends.append(len(self.samples))
            self.arrivals.append(now)

    def index(self, wall):
        """The first sample that arrived after `wall`."""
        chunk = bisect.bisect_right(self.arrivals, wall)
        return self.ends[chunk - 1] if chunk > 0 else 0

    def wall(self, index):
        chunk = bisect.bisect_right(self.ends, index)
        return self.arrivals[min(chunk, len(self.arrivals) - 1)]

    def stop(self):
        self.proc.terminate()
        self.proc.wait()


def loud(samples, start, length):
    return max((abs(s) for s in samples[start:start + length]), default=0.0) > 0.05


def first_sound(rec, after, until=None):
    """Wall time of the first audible 1 ms after `after` (and before `until`)."""
    step = RATE // 1000
    i = rec.index(after)
    end = len(rec.samples) if until is None else min(rec.index(until), len(rec.samples))
    while i + step < end:
        if loud(rec.samples, i, step):
            return rec.wall(i)
        i += step
    return None


def silent_between(rec, start, end):
    step = RATE // 1000
    return not any(loud(rec.samples, i, step) for i in range(rec.index(start), rec.index(end), step))


def round_sound(rec, released, pressed=None):
    """Milliseconds from the start of the call that releases the button (the click call for a
    plain click) to the round's first sound; `pressed` is the start of the press call if the
    press had one. Sound between press and release is there at the release."""
    first_call = released if pressed is None else pressed
    if not silent_between(rec, first_call - QUIET_BEFORE_SEC, first_call):
        return NOT_MEASURED
    heard = first_sound(rec, first_call, first_call + LOOK_SEC)
    if heard is None:
        return None
    return ALREADY_SOUNDING if heard < released else (heard - released) * 1000


def silent_from(rec, after, hold=0.2):
    """Wall time from which the sink stays silent for `hold` seconds, looking from `after`."""
    step = RATE // 1000
    i = rec.index(after)
    quiet_since = None
    while i + step < len(rec.samples):
        if loud(rec.samples, i, step):
            quiet_since = None
        elif quiet_since is None:
            quiet_since = i
        elif i - quiet_since >= hold * RATE:
            return rec.wall(quiet_since)
        i += step
    return None


def edges(rec, start, end, quiet_ms=8, level_ms=None):
    """Wall times where a burst begins or ends (a burst begins after at least `quiet_ms` of
    silence and ends when that much silence follows), between two wall times. A millisecond is
    silent below 0.05; with `level_ms`, below a tenth of the loudest millisecond within
    `level_ms` either side instead, which is the level of its burst: a build that plays the song
    quieter then has the same bursts as one that plays it louder, and the tone's own dips
    between its peaks stay inside the burst."""
    step = RATE // 1000
    starts = range(rec.index(start), min(rec.index(end), len(rec.samples) - step), step)
    peaks = [max(abs(s) for s in rec.samples[i:i + step]) for i in starts]
    if level_ms is None:
        floors = [0.05] * len(peaks)
    else:
        floors = [max(0.1 * max(peaks[max(0, k - level_ms):k + level_ms + 1]), 0.005)
                  for k in range(len(peaks))]
    found, quiet, inside = [], quiet_ms, False
    for i, peak, floor in zip(starts, peaks, floors):
        if peak > floor:
            if not inside:
                found.append(rec.wall(i))
                inside = True
            quiet = 0
        else:
            quiet += 1
            if inside and quiet == quiet_ms:
                found.append(rec.wall(i - (quiet_ms - 1) * step))
                inside = False
    return found


def double_tempo_heard(rec, pressed):
    """(latest, earliest) wall time at which the new tempo was heard: the first burst edge after
    the press that is off the grid the bursts keep at rate 1, and the last one still on it. The
    edges come every 40 or 60 ms, which is the bracket's width."""
    times = edges(rec, pressed - 1.0, pressed + 1.0)
    bursts = [a for a, b in zip(times, times[1:])
              if b < pressed and abs(b - a - BURST_ON_SEC) < 0.008]
    if len(bursts) < 3:
        return None
    base = bursts[-1]  # the last burst that began before the press

    def off_grid(t):
        phase = (t - base) % BURST_PERIOD_SEC
        return min(min(abs(phase - g), BURST_PERIOD_SEC - abs(phase - g))
                   for g in (0.0, BURST_ON_SEC)) > 0.008

    last_good = pressed
    for t in times:
        if t > pressed:
            if off_grid(t):
                return t, last_good
            last_good = t
    return None


def dropouts(rec, start, end, rate):
    """Underruns between two wall times: bursts of the song that came shorter than they are at
    `rate` (a gap in the sound splits a burst), besides the first and the last one. Silence is
    judged against the burst's level, half a burst either side: within that much, a millisecond
    of a gap always reaches a burst too, as the gaps are shorter than the bursts."""
    burst_ms = BURST_ON_SEC * 1000 / rate
    times = edges(rec, start, end, quiet_ms=2, level_ms=round(burst_ms / 2))
    lengths = [b - a for a, b in zip(times[0::2], times[1::2])][1:-1]
    return sum(1 for length in lengths if length < 0.75 * burst_ms / 1000), len(lengths)


def ms_or_none(event, start):
    if isinstance(event, tuple):
        return (event[0] - start) * 1000, (event[1] - start) * 1000
    return (event - start) * 1000 if event is not None else None


def thread_cpu(pid):
    """Per thread: name, CPU seconds from stat (clock ticks), CPU seconds from schedstat (ns),
    and its wake-ups so far (the times it went to sleep of its own, from status)."""
    threads = {}
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{tid}/stat") as f:
                stat = f.read()
            with open(f"/proc/{pid}/task/{tid}/schedstat") as f:
                ns = int(f.read().split()[0])
            with open(f"/proc/{pid}/task/{tid}/status") as f:
                wakes = next(int(line.split()[1]) for line in f
                             if line.startswith("voluntary_ctxt_switches:"))
        except OSError:
            continue
        name = stat[stat.index("(") + 1:stat.rindex(")")]
        fields = stat[stat.rindex(")") + 2:].split()
        ticks = int(fields[11]) + int(fields[12])
        threads[tid] = (name, ticks / TICK, ns / 1e9, wakes)
    return threads


# The sound server's processes (PipeWire: pipewire, WirePlumber and pipewire-pulse), whose CPU
# each window measures beside the player's: the server's part of playing a stream.
SERVER_PIDS = []


def server_cpu_seconds():
    total = 0.0
    for pid in SERVER_PIDS:
        total += sum(ns for _, _, ns, _ in thread_cpu(pid).values())
    return total


def measure(pid, seconds):
    """The player's threads' CPU over `seconds`, and the sound server's in percent of a core."""
    before = thread_cpu(pid)
    server_before = server_cpu_seconds()
    start = time.monotonic()
    time.sleep(seconds)
    after = thread_cpu(pid)
    server = server_cpu_seconds() - server_before
    wall = time.monotonic() - start
    rows = []
    for tid, (name, ticks, ns, wakes) in after.items():
        b = before.get(tid, (name, 0.0, 0.0, 0))
        rows.append((name, tid, 100 * (ticks - b[1]) / wall, 100 * (ns - b[2]) / wall,
                     (wakes - b[3]) / wall))
    gone = [(n, t) for t, (n, _, _, _) in before.items() if t not in after]
    return rows, gone, 100 * server / wall


def report(what, rows, gone, server, peer=None):
    stat = sum(r[2] for r in rows)
    sched = sum(r[3] for r in rows)
    line = f"{what}: {stat:.2f} % of one core (stat), {sched:.3f} % (schedstat)"
    if peer is not None:
        line += f"; ratio to mpg123: {stat / peer[0]:.2f} (stat), {sched / peer[1]:.2f} (schedstat)" \
            if peer[0] > 0 else f"; ratio to mpg123 (schedstat): {sched / peer[1]:.2f}"
    print(line)
    line = f"    the server's processes meanwhile: {server:.3f} % (schedstat)"
    if peer is not None and peer[2] > 0:
        line += f"; ratio to theirs for mpg123: {server / peer[2]:.2f}"
    print(line)
    for name, tid, s, n, w in sorted(rows, key=lambda r: -r[3]):
        if n >= 0.001:
            print(f"    {name:<16} {s:6.2f} % (stat) {n:7.3f} % (schedstat) {w:6.1f} wake-ups/s")
    for name, _ in gone:
        print(f"    {name:<16} ended during the window")
    return stat, sched, server


# Per xdotool command: how long its calls took from their start to their return.
XDOTOOL_MS = {}


def xdo(*args):
    """Runs xdotool; gives the time the call started. Its events reach the game a few ms after
    that, while the call may return much later."""
    start = time.monotonic()
    subprocess.run(["xdotool", *args], check=True)
    XDOTOOL_MS.setdefault(args[0], []).append((time.monotonic() - start) * 1000)
    return start


def click(window, at, button_action="click"):
    """Moves the pointer onto `at`, lets it rest there, then clicks (or presses, or releases) in
    a call of its own: gives that call's start."""
    x, y = at
    xdo("mousemove", "--window", window, str(x), str(y))
    time.sleep(SETTLE_SEC)
    return xdo(button_action, "1")


def held_click(window, at):
    """Presses on `at` and releases HOLD_SEC later, counted between the calls' starts, as a
    person clicks: gives both calls' starts."""
    pressed = click(window, at, "mousedown")
    time.sleep(max(0.0, pressed + HOLD_SEC - time.monotonic()))
    return pressed, xdo("mouseup", "1")


# ffmpeg's encoder and container for each --format.
FORMATS = {
    "m4a": ["-c:a", "aac", "-b:a", "160k", "-f", "ipod"],
    "adts": ["-c:a", "aac", "-b:a", "160k", "-f", "adts"],
    "alac": ["-c:a", "alac", "-f", "ipod"],
    "wma": ["-c:a", "wmav2", "-b:a", "160k", "-f", "asf"],
    "flac": ["-c:a", "flac", "-f", "flac"],
    "wav": ["-c:a", "pcm_s16le", "-f", "wav"],
    "opus": ["-c:a", "libopus", "-b:a", "96k", "-f", "ogg"],
    "vorbis": ["-c:a", "libvorbis", "-f", "ogg"],
}


def make_song(folder):
    wav = os.path.join(folder, "song.wav")
    mp3 = os.path.join(folder, "Bench - Takt.mp3")
    chord = ["sine", "440", "sine", "660", "sine", "880"]
    burst = os.path.join(folder, "burst.wav")
    gap = os.path.join(folder, "gap.wav")
    subprocess.run(["sox", "-n", "-r", str(RATE), "-c", "2", burst, "synth", str(BURST_ON_SEC),
                    *chord, "remix", "-", "-", "gain", "-n", "-6"], check=True)
    subprocess.run(["sox", "-n", "-r", str(RATE), "-c", "2", gap, "trim", "0",
                    str(BURST_PERIOD_SEC - BURST_ON_SEC)], check=True)
    periods = int(SONG_SEC / BURST_PERIOD_SEC)
    subprocess.run(["sox", *([burst, gap] * periods), wav], check=True)
    subprocess.run(["lame", "--quiet", "-b", "128", wav, mp3], check=True)
    return mp3, wav


def encode_as(wav, kind, folder):
    """The song as `kind` under an .mp3 name, for the game."""
    song = os.path.join(folder, "Bench - Takt (" + kind + ").mp3")
    subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-y", "-i", wav, *FORMATS[kind], song],
                   check=True)
    return song


class PulseAudioServer:
    name = "PulseAudio"

    def __init__(self, runtime, env):
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        self.procs = [subprocess.Popen(
            ["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
             "-L", "module-null-sink sink_name=tonlotto_bench",
             "-L", "module-native-protocol-unix auth-anonymous=1",
             "-L", "module-always-sink"],
            env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)]
        wait_for_pulse(env, self)
        subprocess.run(["pactl", "set-default-sink", "tonlotto_bench"], env=env, check=True)

    def stop(self):
        for proc in reversed(self.procs):
            proc.terminate()
            proc.wait()


class PipeWireServer(PulseAudioServer):
    """PipeWire, WirePlumber and pipewire-pulse with their own runtime folder and a D-Bus session
    of their own (WirePlumber needs one); WirePlumber is told to leave the machine's devices
    alone, so the only sink is the null sink."""
    name = "PipeWire"

    def __init__(self, runtime, env):
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        config = os.path.join(env["HOME"], ".config", "wireplumber")
        for part, lines in (("main.lua.d", ["alsa_monitor.enabled = false",
                                            "v4l2_monitor.enabled = false",
                                            "libcamera_monitor.enabled = false"]),
                            ("bluetooth.lua.d", ["bluez_monitor.enabled = false"])):
            os.makedirs(os.path.join(config, part), exist_ok=True)
            with open(os.path.join(config, part, "60-tonlotto-bench.lua"), "w") as f:
                f.write("\n".join(lines) + "\n")
        env["PIPEWIRE_RUNTIME_DIR"] = runtime
        env["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + os.path.join(runtime, "bus")
        quiet = {"env": env, "stdout": subprocess.DEVNULL, "stderr": subprocess.DEVNULL}
        self.procs = [subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--nopidfile",
                                        "--address=" + env["DBUS_SESSION_BUS_ADDRESS"]], **quiet)]
        for _ in range(200):
            if os.path.exists(os.path.join(runtime, "bus")):
                break
            time.sleep(0.01)
        self.procs.append(subprocess.Popen(["pipewire"], **quiet))
        for _ in range(200):
            if os.path.exists(os.path.join(runtime, "pipewire-0")):
                break
            time.sleep(0.01)
        self.procs.append(subprocess.Popen(["wireplumber"], **quiet))
        self.procs.append(subprocess.Popen(["pipewire-pulse"], **quiet))
        wait_for_pulse(env, self)
        subprocess.run(["pw-cli", "create-node", "adapter",
                        "{ factory.name=support.null-audio-sink node.name=tonlotto_bench "
                        "media.class=Audio/Sink object.linger=true audio.position=[FL FR] "
                        "audio.rate=44100 }"], env=env, check=True, stdout=subprocess.DEVNULL)
        for _ in range(200):
            sinks = subprocess.run(["pactl", "list", "short", "sinks"], env=env,
                                   capture_output=True, text=True).stdout
            if "tonlotto_bench" in sinks:
                break
            time.sleep(0.05)
        subprocess.run(["pactl", "set-default-sink", "tonlotto_bench"], env=env, check=True)


def wait_for_pulse(env, server):
    for _ in range(200):
        if subprocess.run(["pactl", "info"], env=env, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL).returncode == 0:
            return
        time.sleep(0.05)
    server.stop()
    sys.exit(f"{server.name} did not start")


SERVERS = {"pulseaudio": [PulseAudioServer], "pipewire": [PipeWireServer],
           "both": [PulseAudioServer, PipeWireServer]}


PRIVATE_X = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir,
                         "tests", "support", "private-x")


def run_on_own_display():
    """Without DISPLAY, runs this benchmark again on an X server of its own: tests/support/private-x
    lets Xvfb pick a free display and admits only the clients holding its cookie."""
    if not os.environ.get("DISPLAY"):
        os.execv(PRIVATE_X, [PRIVATE_X, "-screen", "0", "1024x768x24", "--", sys.executable,
                             os.path.abspath(sys.argv[0]), *sys.argv[1:]])


def wait_for_window(pid):
    for _ in range(400):
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid),
                                "--name", "TonLotto"], capture_output=True, text=True)
        if found.returncode == 0 and found.stdout.split():
            return found.stdout.split()[0]
        time.sleep(0.025)
    sys.exit("the game window did not show")


def run_game(game, env, folder, rec, sdl):
    genv = dict(env)
    genv.pop("SDL_AUDIODRIVER", None)
    if sdl:
        genv["SDL_AUDIODRIVER"] = "pulseaudio"
    proc = subprocess.Popen([game], cwd=folder, env=genv)
    window = wait_for_window(proc.pid)
    time.sleep(1.0)
    # The welcome screen, nothing played yet.
    results = {"welcome": measure(proc.pid, IDLE_SEC / 2)}

    # The first round connects to the server. Then a long snippet: type its seconds into txtSek
    # once the quiz screen is up.
    first = click(window, CMD_RECHTS)
    time.sleep(0.5)
    click(window, TXT_SEK)
    xdo("key", "End", "BackSpace", "BackSpace", "BackSpace", "BackSpace")
    xdo("type", str(SNIPPET_SEC))
    time.sleep(5.0)  # the first, short snippet ends
    clicked = click(window, CMD_RECHTS)
    time.sleep(1.0)
    rate1 = time.monotonic()
    results["rate 1"] = measure(proc.pid, WINDOW_SEC)
    results["dropouts at rate 1"] = (rate1, time.monotonic(), 1.0)
    pressed = click(window, CMD_SPEED, "mousedown")
    time.sleep(0.5)
    double = time.monotonic()
    results["double"] = measure(proc.pid, WINDOW_SEC)
    results["dropouts at double speed"] = (double, time.monotonic(), 2.0)
    released = xdo("mouseup", "1")
    time.sleep(SNIPPET_SEC + 0.5)  # the rest of the wait, silent
    results["idle"] = measure(proc.pid, IDLE_SEC)

    held_rounds = f"held click ({HOLD_SEC * 1000:.0f} ms): release -> sound"
    timing = {"first round after the start: click -> sound": [round_sound(rec, first)],
              "later rounds: click -> sound": [round_sound(rec, clicked)],
              held_rounds: [],
              "cmdSpeed -> double tempo heard": [ms_or_none(double_tempo_heard(rec, pressed),
                                                            pressed)],
              "release -> silent": [ms_or_none(silent_from(rec, released), released)]}
    # More rounds for the medians: click, hold cmdSpeed a moment, release, which halts the
    # snippet; the snippet's wait goes on silent, and the next click starts a round from it.
    for _ in range(LATER_ROUNDS):
        clicked = click(window, CMD_RECHTS)
        time.sleep(1.0)
        pressed = click(window, CMD_SPEED, "mousedown")
        time.sleep(1.0)
        released = xdo("mouseup", "1")
        time.sleep(0.5)
        timing["later rounds: click -> sound"].append(round_sound(rec, clicked))
        timing["cmdSpeed -> double tempo heard"].append(
            ms_or_none(double_tempo_heard(rec, pressed), pressed))
        timing["release -> silent"].append(ms_or_none(silent_from(rec, released), released))
    # Rounds started by a held click, each halted the same way.
    for _ in range(HELD_ROUNDS):
        held = held_click(window, CMD_RECHTS)
        time.sleep(1.0)
        click(window, CMD_SPEED, "mousedown")
        time.sleep(0.3)
        xdo("mouseup", "1")
        time.sleep(0.5)
        timing[held_rounds].append(round_sound(rec, held[1], held[0]))
    proc.send_signal(signal.SIGTERM)
    proc.wait()
    for what in ("dropouts at rate 1", "dropouts at double speed"):
        results[what] = dropouts(rec, *results[what])
    if os.environ.get("BENCH_DUMP"):
        with open(os.environ["BENCH_DUMP"], "w") as f:
            f.write(f"{len(rec.samples)} {clicked} {pressed} {released}\n")
        rec.samples.tofile(open(os.environ["BENCH_DUMP"] + ".raw", "wb"))
    return results, timing


def write_index(folder, song, lines):
    with open(os.path.join(folder, "TonLotto.idx"), "wb") as index:
        index.write((song + "\r\n").encode() * lines)


def run_first_rounds(game, env, song, rec, sizes, starts):
    """The first round after the start, click -> sound, beside an index of each size in turn
    (A B A B, a new start each time, the welcome screen read for a second first). Every line
    names the song, so the index's size is all that differs."""
    folders = {}
    heard = {lines: [] for lines in sizes}
    try:
        for lines in sizes:
            folders[lines] = tempfile.mkdtemp(prefix=f"tonlotto-index-{lines}-")
            write_index(folders[lines], song, lines)
        for _ in range(starts):
            for lines in sizes:
                proc = subprocess.Popen([game], cwd=folders[lines], env=env)
                window = wait_for_window(proc.pid)
                time.sleep(1.0)
                clicked = click(window, CMD_RECHTS)
                time.sleep(0.8)
                proc.send_signal(signal.SIGTERM)
                proc.wait()
                time.sleep(0.3)
                heard[lines].append(round_sound(rec, clicked))
    finally:
        for folder in folders.values():
            shutil.rmtree(folder, ignore_errors=True)
    return heard


def print_first_rounds(game, heard):
    print(f"== first round after the start by the index's size: {game}")
    medians = {}
    for lines, values in heard.items():
        found = [heard_ms(v) for v in values if heard_ms(v) is not None]
        medians[lines] = statistics.median(found) if found else None
        shown = ", ".join(shown_ms(v) for v in values)
        median = f"median {medians[lines]:.1f} ms" if found else "none measured"
        print(f"{lines} lines: click -> sound {median} ({shown})")
    first = next(iter(medians))
    for lines, median in medians.items():
        if lines != first and median is not None and medians[first] is not None:
            print(f"{lines} lines against {first}: {median - medians[first]:+.1f} ms, "
                  f"{median / medians[first]:.2f} x")


def run_mpg123(song, env, seconds, rec):
    proc = subprocess.Popen(["mpg123", "-q", "-o", "pulse", song], env=env,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(1.0)
    start = time.monotonic()
    rows, gone, server = measure(proc.pid, seconds)
    proc.kill()
    proc.wait()
    return rows, gone, server, dropouts(rec, start, time.monotonic(), 1.0)


def heard_ms(value):
    """A timing's milliseconds, or None where there are none."""
    if isinstance(value, tuple):
        return value[0]
    if value == ALREADY_SOUNDING:
        return 0.0
    return value if isinstance(value, float) else None


def shown_ms(value):
    if value is None:
        return "not found"
    return value if isinstance(value, str) else f"{heard_ms(value):.1f}"


def print_timing(timing):
    print("(times count from the start of the xdotool call that clicks, presses or releases, "
          f"{SETTLE_SEC * 1000:.0f} ms after the pointer was moved onto the button)")
    for what, values in timing.items():
        brackets = [v for v in values if isinstance(v, tuple)]
        found = [heard_ms(v) for v in values if heard_ms(v) is not None]
        shown = ", ".join(shown_ms(v) for v in values)
        median = f"median {statistics.median(found):.1f} ms" if found else "none measured"
        if len(values) == 1:
            median = shown + (" ms" if found and values[0] != ALREADY_SOUNDING else "")
            shown = None
        extra = ""
        if brackets:
            extra = "; not yet heard at " + ", ".join(f"{b[1]:.1f}" for b in brackets) + " ms"
        print(f"{what}: {median}" + (f" ({shown}{extra})" if shown else ""))


def private_env(folder, display):
    """A runtime folder and home of their own under `folder`, so nothing of the machine's sound
    is touched; gives the runtime folder and the environment for the server and the players."""
    runtime = os.path.join(folder, "runtime")
    home = os.path.join(folder, "home")
    os.makedirs(home)
    env = {"PATH": os.environ["PATH"], "DISPLAY": display, "HOME": home,
           "XDG_RUNTIME_DIR": runtime, "LANG": "C.UTF-8"}
    # The display's cookie, which the home of their own no longer holds.
    if "XAUTHORITY" in os.environ:
        env["XAUTHORITY"] = os.environ["XAUTHORITY"]
    return runtime, env


def run_server_floor(env, rec, rounds=7):
    """The server's own part of click -> sound: a burst written into a pacat stream that already
    runs (it has played nothing yet, so it waits for samples as a warmed-up stream does), from the
    write to the sink's monitor. What a player adds to it is its own."""
    proc = subprocess.Popen(["pacat", "--playback", "--raw", "--format=float32le",
                             f"--rate={RATE}", "--channels=2", "--latency-msec=150",
                             "--process-time-msec=40"], stdin=subprocess.PIPE, env=env)
    half = RATE // 2000  # a 1 kHz square wave, 200 ms: more than the pre-buffer
    period = [0.3] * (2 * half) + [-0.3] * (2 * half)
    burst = array.array("f", period * (RATE // 5 // (2 * half))).tobytes()
    time.sleep(1.0)
    times = []
    for _ in range(rounds):
        written = time.monotonic()
        proc.stdin.write(burst)
        proc.stdin.flush()
        time.sleep(0.6)
        times.append(ms_or_none(first_sound(rec, written), written))
    proc.stdin.close()
    proc.wait()
    return times


def run_on(server_kind, games, song_folder, song, display, sdl, index_sizes):
    """Everything on one private server: each game in turn, then mpg123; then, with index_sizes,
    each game's first rounds by the index's size."""
    with tempfile.TemporaryDirectory(prefix="tonlotto-sound-") as folder:
        runtime, env = private_env(folder, display)
        server = server_kind(runtime, env)
        SERVER_PIDS[:] = [p.pid for p in server.procs if p.args[0] != "dbus-daemon"]
        try:
            rec = Recorder(env)
            time.sleep(0.5)
            game_runs = [(game, *run_game(game, env, song_folder, rec, sdl)) for game in games]
            floor = run_server_floor(env, rec)
            for _, _, timing in game_runs:
                timing["the server's own part: write into a running pacat stream -> sound"] = floor
            peer = run_mpg123(song, env, WINDOW_SEC, rec)
            first_rounds = [(game, run_first_rounds(game, env, song, rec, index_sizes,
                                                    FIRST_ROUND_STARTS))
                            for game in games] if index_sizes else []
            rec.stop()
        finally:
            server.stop()
    return game_runs, peer, first_rounds


def print_run(server_kind, game, sdl, results, timing, peer_run):
    peer_rows, peer_gone, peer_server, peer_dropouts = peer_run
    print(f"== {server_kind.name}: {game} on "
          f"{'SDL (PulseAudio driver)' if sdl else 'its sound-server output'}; "
          f"the same {WINDOW_SEC:.0f} s, same file, same server for mpg123")
    report("welcome screen", *results["welcome"])
    peer = report("mpg123 -o pulse", peer_rows, peer_gone, peer_server)
    report("game, snippet at rate 1", *results["rate 1"], peer=peer)
    report("game, snippet held at double speed", *results["double"], peer=peer)
    report(f"game, quiz screen {IDLE_SEC:.0f} s after the snippet ended", *results["idle"])
    print_timing(timing)
    for what in ("dropouts at rate 1", "dropouts at double speed"):
        count, bursts = results[what]
        print(f"{what}: {count} of {bursts} bursts cut short")
    # At double speed the tempo stage itself reshapes bursts, so that count has no zero to reach;
    # compare it between servers and builds, not with mpg123.
    print(f"mpg123 dropouts: {peer_dropouts[0]} of {peer_dropouts[1]} bursts cut short")


def main():
    parser = argparse.ArgumentParser(
        description=__doc__.splitlines()[0],
        epilog="What each figure means: the head of bench/app/real-sound.py. Without DISPLAY it "
               "starts an X server of its own. Takes about a minute and a half per server.")
    parser.add_argument("game", help="the game to measure, e.g. build/bin/tonlotto")
    parser.add_argument("--peer", help="a second build of the game measured the same way, e.g. "
                                       "build/bench/tonlotto-as-recorded")
    parser.add_argument("--sdl", action="store_true",
                        help="the game plays on SDL's PulseAudio driver")
    parser.add_argument("--format", choices=sorted(FORMATS),
                        help="the game plays the song encoded as this kind under its .mp3 name")
    parser.add_argument("--server", choices=sorted(SERVERS), default="both",
                        help="the sound server(s) to measure on (default: both)")
    parser.add_argument("--index-lines", type=int, nargs="+", metavar="LINES",
                        help="also time the first round after the start beside an index of "
                             "each size, against the first (e.g. 12000 1000000)")
    args = parser.parse_args()
    tools = ["pactl", "parec", "pacat", "mpg123", "xdotool", "sox", "lame", "ffmpeg", "Xvfb",
             "xauth"]
    if args.server != "pipewire":
        tools.append("pulseaudio")
    if args.server != "pulseaudio":
        tools += ["pipewire", "wireplumber", "pipewire-pulse", "pw-cli", "dbus-daemon"]
    for tool in tools:
        if shutil.which(tool) is None:
            sys.exit(f"{tool} is missing (scripts/install-deps --tests installs it)")
    games = [os.path.abspath(g) for g in (args.game, args.peer) if g]
    run_on_own_display()
    display = os.environ["DISPLAY"]

    with tempfile.TemporaryDirectory(prefix="tonlotto-song-") as song_folder:
        song, wav = make_song(song_folder)
        played = encode_as(wav, args.format, song_folder) if args.format else song
        write_index(song_folder, played, 3)
        runs = [(kind, run_on(kind, games, song_folder, song, display, args.sdl,
                              args.index_lines))
                for kind in SERVERS[args.server]]
    print(f"(the game plays {'the MP3' if not args.format else args.format + ' under the .mp3 name'}"
          f", mpg123 the MP3 of the same song)")
    for kind, (game_runs, peer, first_rounds) in runs:
        for game, results, timing in game_runs:
            print_run(kind, os.path.relpath(game), args.sdl, results, timing, peer)
        for game, heard in first_rounds:
            print(f"({kind.name})")
            print_first_rounds(os.path.relpath(game), heard)
    calls = ", ".join(f"{command} {statistics.median(ms):.1f} ms" for command, ms in
                      XDOTOOL_MS.items() if command in ("click", "mousedown", "mouseup"))
    print(f"(an xdotool call took from its start to its return, in the median: {calls}; a click "
          f"call sleeps about 100 ms after the click; load average {os.getloadavg()[0]:.1f} on "
          f"{os.cpu_count()} cores)")


if __name__ == "__main__":
    main()
