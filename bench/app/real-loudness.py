#!/usr/bin/env python3
"""The loudness of real songs' snippets as the game plays them, against the game that plays them as
recorded, in the same run.

For each song, each of the two games starts on a private PulseAudio daemon with a null sink (the
same one bench/app/real-sound.py uses), with an index that holds only that song, and plays one
snippet of the default four seconds on a click on "Weiter >". The sink's monitor is recorded with
parec for the snippet, and the ffmpeg command-line tool's ebur128 filter, a meter independent of
the game's, gives its integrated loudness and sample peak.

Usage:
  bench/app/real-loudness.py build/bin/tonlotto build/bench/tonlotto-as-recorded SONG.mp3...
Without DISPLAY it runs on an X server of its own (tests/support/private-x). It is no test.
"""
import argparse
import importlib.util
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
source = importlib.util.spec_from_file_location("real_sound", os.path.join(HERE, "real-sound.py"))
real_sound = importlib.util.module_from_spec(source)
source.loader.exec_module(real_sound)

SNIPPET_SEC = 4.0
TARGET_LUFS = -18.0


def snippet_loudness(game, song, env, folder):
    """Integrated loudness and sample peak of one snippet of `song` as `game` plays it."""
    with open(os.path.join(folder, "TonLotto.idx"), "wb") as index:
        index.write((song + "\r\n").encode() * 3)
    genv = dict(env)
    proc = subprocess.Popen([game], cwd=folder, env=genv)
    window = real_sound.wait_for_window(proc.pid)
    time.sleep(0.5)
    raw = os.path.join(folder, "snippet.raw")
    with open(raw, "wb") as out:
        rec = subprocess.Popen(
            ["parec", "-d", "tonlotto_bench.monitor", "--raw", "--format=float32le",
             "--channels=2", f"--rate={real_sound.RATE}"], stdout=out, env=env)
        time.sleep(0.3)
        real_sound.click(window, real_sound.CMD_RECHTS)
        time.sleep(SNIPPET_SEC + 0.7)
        rec.terminate()
        rec.wait()
    proc.send_signal(signal.SIGTERM)
    proc.wait()
    meter = subprocess.run(
        ["ffmpeg", "-hide_banner", "-nostats", "-f", "f32le", "-ar", str(real_sound.RATE),
         "-ac", "2", "-i", raw, "-af", "ebur128=peak=sample", "-f", "null", "-"],
        capture_output=True, text=True)
    summary = meter.stderr[meter.stderr.rindex("Summary:"):]
    lufs = float(re.search(r"I:\s+(-?[\d.]+|-inf) LUFS", summary).group(1))
    peak = float(re.search(r"Peak:\s+(-?[\d.]+|-inf) dBFS", summary).group(1))
    return lufs, peak


def main():
    parser = argparse.ArgumentParser(
        description=__doc__.split("\n\n")[0].replace("\n", " "),
        epilog="Without DISPLAY it starts an X server of its own.")
    parser.add_argument("game", help="the game, e.g. build/bin/tonlotto")
    parser.add_argument("as_recorded", metavar="as-recorded",
                        help="the game that plays as recorded, build/bench/tonlotto-as-recorded")
    parser.add_argument("songs", metavar="SONG.mp3", nargs="+", help="the songs to play")
    args = parser.parse_args()
    game, as_recorded = os.path.abspath(args.game), os.path.abspath(args.as_recorded)
    songs = [os.path.abspath(s) for s in args.songs]
    for tool in ("pulseaudio", "pactl", "parec", "xdotool", "ffmpeg", "Xvfb", "xauth"):
        if shutil.which(tool) is None:
            sys.exit(f"{tool} is missing")
    real_sound.run_on_own_display()
    display = os.environ["DISPLAY"]

    rows = []
    with tempfile.TemporaryDirectory(prefix="tonlotto-loudness-") as folder:
        runtime, env = real_sound.private_env(folder, display)
        server = real_sound.PulseAudioServer(runtime, env)
        try:
            for song in songs:
                before = snippet_loudness(as_recorded, song, env, folder)
                after = snippet_loudness(game, song, env, folder)
                rows.append((os.path.basename(song), before, after))
        finally:
            server.stop()

    print(f"first {SNIPPET_SEC:.0f} s of each song from the sink's monitor, ffmpeg ebur128 "
          f"(integrated LUFS, sample peak dBFS)")
    print(f"{'song':<28} {'as recorded':>18} {'matched':>18}")
    for name, (lb, pb), (la, pa) in rows:
        print(f"{name[:28]:<28} {lb:7.1f} LUFS {pb:5.1f} {la:7.1f} LUFS {pa:5.1f}")
    for label, index in (("as recorded", 1), ("matched", 2)):
        values = [r[index][0] for r in rows]
        spread = max(values) - min(values)
        off = max(abs(v - TARGET_LUFS) for v in values)
        print(f"{label}: {min(values):.1f} to {max(values):.1f} LUFS (spread {spread:.1f} LU, "
              f"median {statistics.median(values):.1f}, farthest from {TARGET_LUFS:.0f}: "
              f"{off:.1f} LU); highest peak {max(r[index][1] for r in rows):.1f} dBFS")


if __name__ == "__main__":
    main()
