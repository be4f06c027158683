#!/usr/bin/env bash
# The real game on a private X server with few file handles left (prlimit --nofile): the tag
# reader then cannot open any song, and its message box must show whole, on the screen, with its
# icon, text and button, not its title bar over nothing. The limit at which the reader fails
# depends on what else the game holds open, so several limits are tried; exit 77 (skipped) when
# none of them brings the box.
set -euo pipefail
build=$(cd "$1" && pwd)
source "$(dirname "$0")/../support/private-x"
source "$(dirname "$0")/../support/script-work"

for tool in Xvfb openbox xdotool xwininfo import convert lame prlimit; do
  command -v "$tool" >/dev/null || { echo "$tool is missing" >&2; exit 77; }
done

mkdir -p "$work/game"
for hz in 440 550 660; do
  ffmpeg -loglevel quiet -f lavfi -i "sine=frequency=$hz:duration=2" "$work/t$hz.wav"
  lame --quiet --ta "Künstler $hz" --tt "Titel $hz" "$work/t$hz.wav" "$work/game/Song$hz.mp3"
  printf '%s\r\n' "$work/game/Song$hz.mp3" >>"$work/game/TonLotto.idx"
done

start_private_x "$work" -screen 0 1024x768x24
pids+=("$PRIVATE_X_PID")
openbox --sm-disable >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break; sleep 0.1; done
sleep 0.5

waitForWindow() {
  local name=$1 window=""
  for _ in $(seq 50); do
    window=$(xdotool search --onlyvisible --name "$name" 2>/dev/null | head -1) || true
    [[ -n "$window" ]] && break
    sleep 0.1
  done
  echo "$window"
}

boxes=0
for limit in 24 22 20 19 18 17 16 15 14; do
  runtime=$(mktemp -d)
  (cd "$work/game" && exec env XDG_RUNTIME_DIR="$runtime" SDL_AUDIODRIVER=dummy \
    prlimit --nofile="$limit" "$build/bin/tonlotto" >/dev/null 2>&1) &
  game=$!
  pids+=("$game")
  window=$(waitForWindow "TonLotto  V")
  if [[ -n "$window" ]]; then
    xdotool windowactivate --sync "$window" key --clearmodifiers Return
    sleep 1
    xdotool key --clearmodifiers alt+3
    box=$(waitForWindow "Fehler beim Lesen des ID3-Tags")
    if [[ -n "$box" ]]; then
      boxes=$((boxes + 1))
      sleep 0.5
      read -r x y width height < <(xwininfo -id "$box" | awk '
        /Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
        /Width:/ { w = $NF } /Height:/ { h = $NF } END { print x, y, w, h }')
      import -window "$box" "$work/box.png"
      # The warning icon's yellow: the window behind the box has none, so a box that drew nothing
      # (the screen behind it shows through) has none either.
      yellow=$(convert "$work/box.png" -fx '(r>0.75 && g>0.55 && b<0.35) ? 1 : 0' \
        -format '%[fx:round(mean*w*h)]' info:)
      echo "limit $limit: box at $x,$y ${width}x$height, $yellow yellow pixels"
      if ((x < 0 || y < 0 || x + width > 1024 || y + height > 768)); then
        echo "the box lies partly off the screen" >&2
        exit 1
      fi
      if ((yellow < 100 || height < 60)); then
        echo "the box shows no content" >&2
        exit 1
      fi
    fi
  fi
  kill "$game" 2>/dev/null || true
  wait "$game" 2>/dev/null || true
  rm -rf "$runtime"
  ((boxes < 2)) || break
done
if ((boxes == 0)); then
  echo "no limit made the tag reader fail" >&2
  exit 77
fi
