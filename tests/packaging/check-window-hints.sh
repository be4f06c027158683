#!/usr/bin/env bash
# The real game's windows as the window manager reads them, under each of openbox, icewm (with
# its task bar) and xfwm4 (which needs a session bus) that is installed: the main window names its
# class, has one size and offers neither resizing nor maximising, and a request for full screen
# (icewm's Alt+F11) leaves it as it was; the folder chooser and a message box are dialogs owned
# by the main window that ask for no task-bar button.
set -euo pipefail
source "$(dirname "$0")/../support/private-x"
build=$(cd "$1" && pwd)
source "$(dirname "$0")/../support/script-work"

fail() {
  echo "FAIL ($wm): $*" >&2
  exit 1
}

expectProperty() {
  local window=$1 name=$2 pattern=$3 value
  value=$(xprop -id "$window" "$name")
  grep -Eq -- "$pattern" <<<"$value" || fail "$name is '$value', wanted $pattern"
}

findWindow() {
  timeout 30 xdotool search --sync --onlyvisible --name "$1" | head -1 | grep . ||
    fail "no window named $1 came up"
}

checked=0
for wm in openbox icewm xfwm4; do
  command -v "$wm" >/dev/null || { echo "$wm is not installed: not checked"; continue; }
  rm -rf "$work/$wm" && mkdir -p "$work/$wm/game" "$work/$wm/home"
  start_private_x "$work/$wm" -screen 0 1024x768x24
  pids+=("$PRIVATE_X_PID")
  case $wm in
    openbox) HOME="$work/$wm/home" openbox --sm-disable >"$work/$wm/wm.log" 2>&1 & ;;
    icewm) HOME="$work/$wm/home" icewm >"$work/$wm/wm.log" 2>&1 & ;;
    # Without its accessibility bridge: the bus launcher it would start outlives the session.
    xfwm4) HOME="$work/$wm/home" NO_AT_BRIDGE=1 dbus-run-session xfwm4 --compositor=off >"$work/$wm/wm.log" 2>&1 & ;;
  esac
  pids+=($!)
  for _ in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break; sleep 0.1; done
  sleep 0.5

  (cd "$work/$wm/game" && HOME="$work/$wm/home" QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=dummy \
    exec "$build/bin/tonlotto" >/dev/null 2>&1) &
  game=$!
  pids+=("$game")
  main=$(findWindow '^TonLotto  V')
  expectProperty "$main" WM_CLASS '= "tonlotto", "TonLotto"$'
  hints=$(xprop -id "$main" WM_NORMAL_HINTS)
  minimum=$(sed -n 's/.*minimum size: //p' <<<"$hints")
  maximum=$(sed -n 's/.*maximum size: //p' <<<"$hints")
  [[ -n "$minimum" && "$minimum" == "$maximum" ]] || fail "size hints min '$minimum' max '$maximum'"
  # Motif functions: flag 1 set, and neither resize (2) nor maximise (16) among them.
  motif=$(xprop -id "$main" _MOTIF_WM_HINTS | sed -n 's/.*= //p' | tr -d ',')
  read -r flags functions _ <<<"$motif"
  ((flags & 1 && !(functions & 0x12))) || fail "Motif hints '$motif' offer resizing or maximising"
  # (icewm names resizing among the actions all the same; the size hints hold it to one size.)
  if xprop -id "$main" _NET_WM_ALLOWED_ACTIONS | grep -q MAXIMIZE; then
    fail "the window manager allows maximising: $(xprop -id "$main" _NET_WM_ALLOWED_ACTIONS)"
  fi
  if [[ $wm == icewm ]]; then
    xdotool windowactivate --sync "$main" key alt+F11
    sleep 1
    ! xprop -id "$main" _NET_WM_STATE | grep -q FULLSCREEN || fail "Alt+F11 made it full screen"
    size=$(xwininfo -id "$main" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }')
    [[ "$size" == "${minimum/ by /x}" ]] || fail "after Alt+F11 the window is $size"
  fi

  # The info box, then the folder chooser ("Weiter >" without an index).
  xdotool windowactivate --sync "$main" key alt+i
  box=$(findWindow '^Info über$')
  for dialog in "$box" chooser; do
    if [[ $dialog == chooser ]]; then
      xdotool windowactivate --sync "$box" key Return
      sleep 0.5
      xdotool windowactivate --sync "$main" key Return
      dialog=$(findWindow '^Bitte einen Ordner')
    fi
    expectProperty "$dialog" WM_TRANSIENT_FOR "window id # $(printf '0x%x' "$main")"
    expectProperty "$dialog" _NET_WM_WINDOW_TYPE '= _NET_WM_WINDOW_TYPE_DIALOG'
    expectProperty "$dialog" _NET_WM_STATE '_NET_WM_STATE_SKIP_TASKBAR'
  done
  echo "$wm: class, one size, no maximising or full screen; dialogs owned and off the task bar"
  kill "$game" 2>/dev/null || fail "the game ended by itself"
  checked=$((checked + 1))
done
((checked > 0)) || { echo "SKIP: no window manager to check with is installed"; exit 77; }
