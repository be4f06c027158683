#!/usr/bin/env bash
# The real game on a private X server with openbox, a window manager that draws frames, at 100 %
# and 200 %: the main window and the folder chooser open with their frames on the screen and the
# frames' centres within a few pixels of the screen's centre.
set -euo pipefail
build=$(cd "$1" && pwd)
source "$(dirname "$0")/../support/private-x"
tolerance=3
source "$(dirname "$0")/../support/script-work"

mkdir -p "$work/game" "$work/home"
start_private_x "$work" -screen 0 1024x768x24
pids+=("$PRIVATE_X_PID")
openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm=$!
pids+=("$wm")
for _ in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break; sleep 0.1; done
# Announced is not yet ready: once in a while a window mapped right after it was never managed.
sleep 0.5
read -r screenWidth screenHeight < <(xdpyinfo | awk '/dimensions:/ { split($2, d, "x"); print d[1], d[2] }')

windowManagerState() {
  kill -0 "$wm" 2>/dev/null && echo "openbox runs" >&2 || echo "openbox has ended" >&2
  cat "$work/openbox.log" >&2
  xwininfo -root -tree | grep -i -e tonlotto -e ordner >&2 || true
}

# Prints "left top width height" of the window's frame, from the client's place on the screen
# and the extents the window manager gives its frame.
frameOf() {
  local window=$1 x y width height extents
  read -r x y width height < <(xwininfo -id "$window" | awk '
    /Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 }
    /Width:/ { w = $2 } /Height:/ { h = $2 } END { print x, y, w, h }')
  extents=$(xprop -id "$window" _NET_FRAME_EXTENTS | sed -n 's/.*= //p' | tr -d ',')
  [[ -n "$extents" ]] || return 1
  read -r left right top bottom <<<"$extents"
  echo $((x - left)) $((y - top)) $((width + left + right)) $((height + top + bottom))
}

# Waits (the window is placed again once its frame is known) until the frame lies on the screen
# and is centred; fails with what it saw.
expectCentred() {
  local what=$1 window=$2 frame=""
  for _ in $(seq 50); do
    if frame=$(frameOf "$window"); then
      read -r fx fy fw fh <<<"$frame"
      dx=$(((2 * fx + fw - screenWidth) / 2))
      dy=$(((2 * fy + fh - screenHeight) / 2))
      if ((fx >= 0 && fy >= 0 && fx + fw <= screenWidth && fy + fh <= screenHeight &&
        ${dx#-} <= tolerance && ${dy#-} <= tolerance)); then
        echo "$what: frame at $fx,$fy ${fw}x$fh on ${screenWidth}x$screenHeight, off centre by $dx,$dy"
        return 0
      fi
    fi
    sleep 0.1
  done
  echo "FAIL $what: frame '$frame' on ${screenWidth}x$screenHeight is not centred on the screen" >&2
  windowManagerState
  return 1
}

findWindow() {
  timeout 60 xdotool search --sync --onlyvisible --name "$1" | head -1 | grep . ||
    { echo "FAIL: no window named $1 came up" >&2; windowManagerState; exit 1; }
}

status=0
for scale in 1 2; do
  (cd "$work/game" && HOME="$work/home" QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=$scale \
    exec "$build/bin/tonlotto" >/dev/null 2>&1) &
  game=$!
  pids+=("$game")
  main=$(findWindow '^TonLotto  V')
  expectCentred "main window at scale $scale" "$main" || status=1
  # No index: "Weiter >" opens the folder chooser.
  xdotool windowactivate --sync "$main" key Return
  chooser=$(findWindow '^Bitte einen Ordner')
  expectCentred "folder chooser at scale $scale" "$chooser" || status=1
  if ! kill "$game" 2>/dev/null; then
    echo "FAIL: the game ended by itself at scale $scale" >&2
    status=1
  fi
  wait "$game" 2>/dev/null || true
done
exit $status
