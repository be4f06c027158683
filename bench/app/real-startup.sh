#!/usr/bin/env bash
# Start-up of the real game to its visible window, and its resident memory once shown.
# Needs xdotool; without DISPLAY it runs on an X server of its own (tests/support/private-x).
set -euo pipefail
usage="usage: bench/app/real-startup.sh <build>/bin/tonlotto [RUNS]
Starts the real game RUNS times (default 5) and prints for each run the time from its start
to its visible window and its resident memory once shown."
if [[ "${1:-}" == --help || "${1:-}" == -h ]]; then
    echo "$usage"
    exit 0
fi
(($# >= 1)) || { echo "$usage" >&2; exit 2; }
if [[ -z "${DISPLAY:-}" ]]; then
    exec "$(dirname "$0")/../../tests/support/private-x" -screen 0 1024x768x24 -- "$0" "$@"
fi
game=$(realpath "$1")
runs=${2:-5}
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cd "$folder"
for ((i = 1; i <= runs; i++)); do
    start=$(date +%s.%N)
    SDL_AUDIODRIVER=dummy "$game" &
    pid=$!
    # Poll ourselves: xdotool's own --sync waits half a second between its looks.
    until xdotool search --onlyvisible --pid "$pid" --name "TonLotto" >/dev/null 2>&1; do
        sleep 0.005
    done
    shown=$(date +%s.%N)
    sleep 0.3
    rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status")
    kill -TERM "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    printf 'run %d: start to visible window %.3f s, resident memory %.1f MiB\n' \
        "$i" "$(echo "$shown - $start" | bc -l)" "$(echo "$rss / 1024" | bc -l)"
done
