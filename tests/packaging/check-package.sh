#!/usr/bin/env bash
# Builds the Debian package with CPack and checks it as a packager would: every installed file
# under /usr and no other, the desktop entry and the launcher pointing at /usr/games, the
# version, the maintainer, runtime dependencies on the libraries the game links and loads, the
# changelog's version, the manual pages, the hardening of both programs, and no error or warning
# from lintian.
# Usage: check-package.sh <build folder> <version> <fortified: 1 or 0>
set -euo pipefail
build=$1
version=$2
fortified=$3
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
[[ "$(dpkg-deb -f "$deb" Maintainer)" =~ ^[^\<]*[^\<\ ]\ \<[^\>]+@[^\>]+\>$ ]] ||
  fail "Maintainer is not 'Name <address>': $(dpkg-deb -f "$deb" Maintainer)"
[[ "$(dpkg-deb -f "$deb" Recommends)" == *qt6-wayland* ]] || fail "Recommends lacks qt6-wayland"
depends=$(dpkg-deb -f "$deb" Depends)
for package in libqt6core6 libqt6gui6 libqt6widgets6 libqt6svg6 libmpg123-0 libsoundtouch1 libsdl2-2.0-0 libpulse0 \
  libavformat59 libavcodec59 libswresample4 libebur128-1 libtag1v5 libstdc++6 libc6 qt6-qpa-plugins fonts-dejavu-core; do
  [[ ", $depends," == *", $package "* || ", $depends," == *", $package,"* ]] ||
    fail "Depends lacks $package: $depends"
done

dpkg-deb -x "$deb" "$work/root"
grep -qx "Exec=/usr/libexec/tonlotto/tonlotto-launch" \
  "$work/root/usr/share/applications/org.example.TonLotto.desktop" || fail "packaged Exec line"
grep -qx 'exec "/usr/games/tonlotto"' "$work/root/usr/libexec/tonlotto/tonlotto-launch" ||
  fail "packaged launcher"

# Stripped, and hardened as Debian builds its programs: PIE, full RELRO (read-only after the
# relocations, all bound at start), the stack protector.
for program in tonlotto tonlotto-list; do
  elf="$work/root/usr/games/$program"
  # Read whole before matching: grep -q ending early would break readelf's pipe.
  sections=$(readelf -S "$elf")
  header=$(readelf -h "$elf")
  segments=$(readelf -l "$elf")
  dynamic=$(readelf -d "$elf")
  symbols=$(readelf --dyn-syms -W "$elf")
  [[ "$sections" != *.debug_info* ]] || fail "$program is not stripped"
  [[ "$header" =~ Type:\ +DYN ]] && [[ "$dynamic" =~ FLAGS_1.*\ PIE ]] ||
    fail "$program is not a PIE"
  [[ "$segments" == *GNU_RELRO* ]] || fail "$program has no RELRO segment"
  [[ "$dynamic" =~ FLAGS_1.*\ NOW ]] || fail "$program does not bind now"
  [[ "$symbols" == *" UND __stack_chk_fail"* ]] || fail "$program has no stack protector"
done
# The modules too are packaged and stripped.
for module in lib/games/tonlotto/libtonlotto-ffmpeg.so lib/games/tonlotto/libtonlotto-sdl.so; do
  [[ -f "$work/root/usr/$module" ]] || fail "$module is not packaged"
  sections=$(readelf -S "$work/root/usr/$module")
  [[ "$sections" != *.debug_info* ]] || fail "$module is not stripped"
done

# Fortified: the build's own programs (the package's before stripping) hold code of glibc's
# checking wrappers, whose headers only a fortified build includes. Without debugging
# information (a Release build) that cannot be seen.
if [[ "$fortified" == 1 ]]; then
  for program in tonlotto tonlotto-list; do
    lines=$(readelf --string-dump=.debug_line_str "$build/bin/$program" 2>/dev/null || true)
    [[ -z "$lines" ]] || grep -Eq '\b(fcntl2|socket2|stdio2|string_fortified)\.h\b' <<<"$lines" ||
      fail "$program is not built with _FORTIFY_SOURCE"
  done
fi

# The changelog names this version; every manual page formats without a warning and names its
# program.
zcat "$work/root/usr/share/doc/tonlotto/changelog.gz" >"$work/changelog"
[[ "$(dpkg-parsechangelog -l "$work/changelog" -S Version)" == "$version" ]] ||
  fail "the changelog's newest entry is not $version"
for page in "$work"/root/usr/share/man/man6/*.6.gz "$work"/root/usr/share/man/de/man6/*.6.gz; do
  program=$(basename "$page" .6.gz)
  warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' man --warnings -E UTF-8 -l -Tutf8 "$page" 2>&1 >/dev/null)
  [[ -z "$warnings" ]] || fail "$page: $warnings"
  [[ "$(lexgrog "$page")" == *"\"$program - "* ]] || fail "$page has no NAME line for $program"
done

lintian --pedantic --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 ||
  { cat "$work/lintian.log" >&2; fail "lintian"; }
echo "$(basename "$deb"): $(stat -c %s "$deb") bytes"
echo "Depends: $depends"
