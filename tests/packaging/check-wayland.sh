#!/usr/bin/env bash
# The real game natively under Wayland: weston's headless compositor with its own runtime folder,
# a private D-Bus session and accessibility bus. The window comes up with the desktop file's app
# id and one size, and a round is played through the accessibility tree (a headless compositor takes no
# input from outside). Skipped (77) where weston or Qt's Wayland plugin is not installed.
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
plugins=$(find /usr/lib -path '*/qt6/plugins/platforms/libqwayland-generic.so' 2>/dev/null | head -1)
if ! command -v weston >/dev/null || [[ -z "$plugins" ]]; then
  echo "SKIP: weston or qt6-wayland is not installed"
  exit 77
fi
work=$(mktemp -d)
weston_pid=""
cleanup() {
  [[ -z "$weston_pid" ]] || kill "$weston_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
export WAYLAND_DISPLAY=tonlotto-test
weston --backend=headless-backend.so --socket="$WAYLAND_DISPLAY" --idle-time=0 --no-config \
  --log="$work/weston.log" &
weston_pid=$!
for _ in $(seq 100); do [[ -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" ]] && break; sleep 0.1; done
[[ -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" ]] || { cat "$work/weston.log" >&2; echo "FAIL: weston did not start" >&2; exit 1; }

# Three songs and their index, in the folder the game starts in.
mkdir -p "$work/game"
for song in Eins:440 Zwei:550 Drei:660; do
  ffmpeg -loglevel error -f lavfi -i "sine=frequency=${song#*:}:duration=3" \
    "$work/game/${song%:*}.mp3"
  printf '%s\r\n' "$work/game/${song%:*}.mp3" >>"$work/game/TonLotto.idx"
done

unset DISPLAY
cd "$work/game"
HOME="$work" dbus-run-session -- bash -c '
  /usr/libexec/at-spi-bus-launcher --launch-immediately &
  launcher=$!
  trap "kill $launcher" EXIT
  /usr/bin/python3 "$0" "$1" "$2"
' "$here/wayland-round.py" "$build/bin/tonlotto" "$work/game.log"
# The toplevel names the desktop file, so the dock shows the game's icon and name.
grep -q 'xdg_toplevel@[0-9]*\.set_app_id("org\.example\.TonLotto")' "$work/game.log" ||
  { grep -m5 'xdg_toplevel' "$work/game.log" >&2; echo "FAIL: no app id org.example.TonLotto" >&2; exit 1; }
echo "the window's app id is org.example.TonLotto"
# One size: the compositor offers no maximising for a toplevel whose least and largest sizes agree.
minimum=$(grep -m1 -o 'xdg_toplevel@[0-9]*\.set_min_size([0-9, ]*)' "$work/game.log" | sed 's/.*(//')
maximum=$(grep -m1 -o 'xdg_toplevel@[0-9]*\.set_max_size([0-9, ]*)' "$work/game.log" | sed 's/.*(//')
[[ -n "$minimum" && "$minimum" == "$maximum" ]] ||
  { echo "FAIL: the toplevel's sizes run from ($minimum to ($maximum" >&2; exit 1; }
echo "the window has one size: (${minimum}"
