#!/usr/bin/env bash
# The real game under openbox on a private X server, its songs on a FUSE mount where every read
# waits a minute (tests/support/slow-mount), as a hung network disk does. While a round's set-up
# waits in such a read, the window paints (iconified and restored, it shows as it did; the same
# with the game stopped shows nothing, so the check sees a window that does not paint), and
# Escape, and in a second game the close box, take the window away at once. The process itself
# ends only when the read comes back (the kernel waits for the disk's answer): here when the
# mount's process is ended. Exit 77 (skipped) where no FUSE mount can be made.
set -euo pipefail
source "$(dirname "$0")/../support/private-x"
slowMount=$(cd "$(dirname "$0")/../support" && pwd)/slow-mount
build=$(cd "$1" && pwd)
work=$(mktemp -d)
readSeconds=60
pids=()
mountPid=
cleanup() {
  # Ending the mount's process first answers the hanging reads, so the games can end.
  [[ -z "$mountPid" ]] || { kill -KILL "$mountPid" && wait "$mountPid"; } 2>/dev/null || true
  umount -l "$work/slow" 2>/dev/null || fusermount -u -z "$work/slow" 2>/dev/null || true
  for pid in "${pids[@]}"; do kill -KILL "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

for tool in Xvfb openbox xdotool xwininfo xprop import compare lame ffmpeg; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing"; exit 77; }
done
[[ -c /dev/fuse ]] || { echo "SKIP: no /dev/fuse"; exit 77; }
/usr/bin/python3 -c 'import fusepy' 2>/dev/null || { echo "SKIP: python3-fusepy is missing"; exit 77; }

mkdir -p "$work/songs" "$work/slow" "$work/game" "$work/home"
for hz in 440 550 660; do
  ffmpeg -loglevel quiet -f lavfi -i "sine=frequency=$hz:duration=3" "$work/t$hz.wav"
  lame --quiet "$work/t$hz.wav" "$work/songs/Song$hz.mp3"
  printf '%s\r\n' "$work/slow/Song$hz.mp3" >>"$work/game/TonLotto.idx"
done
"$slowMount" "$work/songs" "$work/slow" "$readSeconds" >"$work/reads" 2>"$work/mount.log" &
mountPid=$!
for _ in $(seq 100); do
  [[ -e "$work/slow/Song440.mp3" ]] && break
  kill -0 "$mountPid" 2>/dev/null || break
  sleep 0.05
done
[[ -e "$work/slow/Song440.mp3" ]] || { echo "SKIP: no FUSE mount here"; cat "$work/mount.log"; exit 77; }

start_private_x "$work" -screen 0 1024x768x24
pids+=("$PRIVATE_X_PID")
HOME="$work/home" openbox --sm-disable >"$work/wm.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break; sleep 0.1; done
sleep 0.5

milliseconds() { echo $(($(date +%s%N) / 1000000)); }

# The window as it shows now, iconified and restored.
restoredDifference() {
  local window=$1 name=$2
  import -window "$window" "$work/$name-before.png"
  xdotool windowminimize --sync "$window" 2>/dev/null
  sleep 0.2
  xdotool windowactivate --sync "$window" 2>/dev/null
  sleep 0.5
  import -window "$window" "$work/$name-after.png"
  compare -metric AE "$work/$name-before.png" "$work/$name-after.png" null: 2>&1 || true
}

# Starts a game; with "hang", clicks "Weiter >" and waits until the round's set-up reads a song.
startGame() {
  : >"$work/reads"
  (cd "$work/game" && exec env HOME="$work/home" XDG_RUNTIME_DIR="$work/home" \
    SDL_AUDIODRIVER=dummy QT_QPA_PLATFORM=xcb "$build/bin/tonlotto" >>"$work/game.log" 2>&1) &
  game=$!
  pids+=("$game")
  window=$(timeout 30 xdotool search --sync --onlyvisible --pid "$game" --name '^TonLotto  V' | head -1)
  [[ -n "$window" ]] || fail "the game's window did not come up"
  xdotool windowactivate --sync "$window" 2>/dev/null
  if [[ $1 == hang ]]; then
    xdotool key Return
    for _ in $(seq 100); do [[ -s "$work/reads" ]] && break; sleep 0.05; done
    [[ -s "$work/reads" ]] || fail "the round read no song"
  fi
  sleep 0.5
}

# Ends the game by Escape or its close box; prints the milliseconds from the key's press or the
# button's release to the window's end.
endGame() {
  local start
  if [[ $1 == escape ]]; then
    start=$(milliseconds)
    xdotool key Escape
  else
    read -r _ right top _ < <(xprop -id "$window" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
    read -r x y width < <(xwininfo -id "$window" | awk '
      /Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF } /Width:/ { w = $NF }
      END { print x, y, w }')
    # openbox's close button: the rightmost in the title bar. It acts on the release.
    xdotool mousemove $((x + width + right - 10)) $((y - top / 2)) mousedown 1
    sleep 0.2
    start=$(milliseconds)
    xdotool mouseup 1
  fi
  while (($(milliseconds) - start < 5000)); do
    xwininfo -id "$window" >/dev/null 2>&1 || { echo $(($(milliseconds) - start)); return; }
  done
  fail "the window is still there $(($(milliseconds) - start)) ms after $1"
}

startGame hang
read -r width height < <(xwininfo -id "$window" | awk '/Width:/ { w = $NF } /Height:/ { h = $NF }
  END { print w, h }')
pixels=$((width * height))
painted=$(restoredDifference "$window" running)
kill -STOP "$game"
unpainted=$(restoredDifference "$window" stopped)
kill -CONT "$game"
echo "restored while the set-up reads: $painted of $pixels pixels changed; stopped: $unpainted"
((unpainted > pixels / 2)) || { echo "SKIP: a stopped window still shows after restoring"; exit 77; }
((painted < pixels / 20)) || fail "the window did not paint while the round's set-up read"

hung=$(endGame escape)
startGame idle
idle=$(endGame escape)
report() {
  echo "$1: the window went after $hung ms during a hung read, $idle ms on the first screen"
  # Far below the minute a read takes: the end did not wait for the disk.
  ((hung < idle + 1000)) || fail "the window waited for the disk"
}
report Escape
startGame idle
idle=$(endGame close)
startGame hang
hung=$(endGame close)
report "close box"
