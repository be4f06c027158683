#!/usr/bin/env bash
# Builds the Debian package with CPack and checks it: every installed file under /usr and no
# other, the desktop entry pointing at /usr, the version, and runtime dependencies on the
# libraries the game links and loads.
# Usage: check-package.sh <build folder> <version>
set -euo pipefail
build=$1
version=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

cpack --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack"; }
deb=$(echo "$work"/tonlotto_*.deb)
[[ -f "$deb" ]] || fail "no package in $work"
[[ "$(basename "$deb")" == "tonlotto_${version}_$(dpkg --print-architecture).deb" ]] ||
  fail "package name $(basename "$deb")"

diff -u <(sed 's|^|usr/|' "$here/installed-files.txt") \
  <(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./||' | LC_ALL=C sort) ||
  fail "packaged files differ from installed-files.txt"

[[ "$(dpkg-deb -f "$deb" Version)" == "$version" ]] || fail "Version"
[[ "$(dpkg-deb -f "$deb" Section)" == games ]] || fail "Section"
depends=$(dpkg-deb -f "$deb" Depends)
for package in libqt6core6 libqt6gui6 libqt6widgets6 libqt6svg6 libmpg123-0 libsoundtouch1 libsdl2-2.0-0 libpulse0 \
  libavformat59 libavcodec59 libswresample4 libebur128-1 libtag1v5 libstdc++6 libc6 qt6-qpa-plugins fonts-dejavu-core; do
  [[ ", $depends," == *", $package "* || ", $depends," == *", $package,"* ]] ||
    fail "Depends lacks $package: $depends"
done

dpkg-deb -x "$deb" "$work/root"
grep -qx "Exec=/usr/libexec/tonlotto/tonlotto-launch" \
  "$work/root/usr/share/applications/org.example.TonLotto.desktop" || fail "packaged Exec line"
grep -qx 'exec "/usr/bin/tonlotto"' "$work/root/usr/libexec/tonlotto/tonlotto-launch" ||
  fail "packaged launcher"
# Stripped: the symbols' sections are gone from the programs.
for program in bin/tonlotto bin/tonlotto-list lib/tonlotto/libtonlotto-ffmpeg.so \
  lib/tonlotto/libtonlotto-sdl.so; do
  [[ -f "$work/root/usr/$program" ]] || fail "$program is not packaged"
  if readelf -S "$work/root/usr/$program" | grep -q '\.debug_info'; then
    fail "$program is not stripped"
  fi
done
echo "$(basename "$deb"): $(stat -c %s "$deb") bytes"
echo "Depends: $depends"
