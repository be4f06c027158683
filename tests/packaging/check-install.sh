#!/usr/bin/env bash
# Installs the build into a staging folder and checks the tree: every file and no other, the
# launcher and desktop entry pointing into the staging folder, both desktop files valid, icons of
# their sizes, and the menu launcher starting the game in the player's data folder.
# Usage: check-install.sh <build folder> <version>
set -euo pipefail
build=$1
version=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
game_pid=
cleanup() {
  [[ -n "$game_pid" ]] && kill "$game_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

stage="$work/stage"
cmake --install "$build" --prefix "$stage" >/dev/null
diff -u "$here/installed-files.txt" <(cd "$stage" && find . -type f | sed 's|^\./||' | LC_ALL=C sort) ||
  fail "installed files differ from installed-files.txt"

for program in games/tonlotto games/tonlotto-list libexec/tonlotto/tonlotto-launch; do
  [[ -x "$stage/$program" ]] || fail "$program is not executable"
done
desktop="$stage/share/applications/org.example.TonLotto.desktop"
metainfo="$stage/share/metainfo/org.example.TonLotto.metainfo.xml"
grep -qx "Exec=$stage/libexec/tonlotto/tonlotto-launch" "$desktop" || fail "Exec line: $(grep Exec "$desktop")"
grep -qx "exec \"$stage/games/tonlotto\"" "$stage/libexec/tonlotto/tonlotto-launch" || fail "launcher's game"
desktop-file-validate "$desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net --pedantic "$metainfo" >"$work/appstream.log" ||
  { cat "$work/appstream.log" >&2; fail "appstreamcli validate"; }
grep -q "<release version=\"$version\"" "$metainfo" || fail "metainfo release is not $version"

# Each PNG is square at its folder's size (width and height from the IHDR chunk).
for png in "$stage"/share/icons/hicolor/*x*/apps/*.png; do
  size=$(basename "$(dirname "$(dirname "$png")")")
  read -r width height < <(od -An -tu1 -j16 -N8 "$png" |
    awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
  [[ "${width}x${height}" == "$size" ]] || fail "$png is ${width}x${height}"
done

# The menu launcher: the game runs in the data folder, which it creates; ${XDG_DATA_HOME} wins
# over ~/.local/share.
# The launcher execs the game, so it keeps the process; the game is up once it catches SIGTERM.
game_cwd() {
  local pid=$1
  for _ in $(seq 200); do
    if [[ "$(readlink "/proc/$pid/exe" 2>/dev/null || true)" == "$stage/games/tonlotto" ]]; then
      local caught
      caught=$(awk '/^SigCgt:/ {print $2}' "/proc/$pid/status")
      if (((0x$caught >> 14) & 1)); then
        readlink "/proc/$pid/cwd"
        return
      fi
    fi
    sleep 0.05
  done
  echo "game did not start"
}
for case in xdg home; do
  home="$work/$case-home"
  mkdir -p "$home"
  if [[ $case == xdg ]]; then
    expected="$work/xdg data/tonlotto"
    env_args=(XDG_DATA_HOME="$work/xdg data")
  else
    expected="$home/.local/share/tonlotto"
    env_args=(-u XDG_DATA_HOME)
  fi
  (cd / && exec env "${env_args[@]}" HOME="$home" QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy \
    "$stage/libexec/tonlotto/tonlotto-launch") &
  game_pid=$!
  cwd=$(game_cwd "$game_pid")
  # Once its window shows, the game loads its decoder module from its own tree.
  module="$stage/lib/games/tonlotto/libtonlotto-ffmpeg.so"
  for _ in $(seq 100); do
    grep -qF "$module" "/proc/$game_pid/maps" && break
    sleep 0.05
  done
  grep -qF "$module" "/proc/$game_pid/maps" || fail "$case: the game did not load $module"
  kill -TERM "$game_pid"
  wait "$game_pid" || fail "the game did not end with status 0 on SIGTERM"
  game_pid=
  [[ "$cwd" == "$expected" ]] || fail "$case: game runs in '$cwd', not '$expected'"
  [[ -d "$expected" ]] || fail "$case: $expected was not created"
done
echo "install tree, desktop files and launcher: OK"
