#!/usr/bin/env bash
# Times examples/check-frames.sh on 1000 pictures of 320 by 240 (the bundled
# example's animation, 20 frames rendered and copied to 1000 names), against
# pngcheck alone on the same files (its floor: the reading of every picture)
# and against the IEND-only check that passed a picture damaged in its middle
# (one tail per picture). Also times a run in which one picture is damaged,
# which checks every picture alone to name it. Prints the best time of each
# over a few rounds; fails when the check passes the damaged picture or
# refuses the sound ones.
#
# Usage: bench/check_frames_bench.sh [rounds]     (default 5)
# BUILD_DIR (default build/bench-release) and WORK_DIR (default a new
# temporary directory) may be set in the environment.
set -euo pipefail

rounds=${1:-5}
pictures=1000

# shellcheck source=bench/bench_setup.sh
. "$(dirname "$0")/bench_setup.sh"
bench_need povray "Debian's povray, povray-includes"
bench_need pngcheck "Debian's pngcheck"
bench_build travoy
travoy=$build/driver/travoy

bench_enter_work_dir
cp "$root"/examples/flight.3d "$root"/examples/scene.pov .
"$travoy" flight.3d scene.pov -f20 --animation=fly >/dev/null
povray fly.ini -D -V -GD -GR -GS +W320 +H240 +FN >/dev/null 2>&1
mkdir frames
for ((i = 1; i <= pictures; i++)); do
  cp "$(printf 'fly%02d.png' $(((i - 1) % 20 + 1)))" "$(printf 'frames/f%04d.png' "$i")"
done
echo "$pictures pictures of $(du -sh frames | cut -f 1)"

# The check as it was: the last 8 bytes of every picture.
iend_only() {
  local end picture
  end=$(printf 'IEND\256B`\202')
  for picture in frames/f*.png; do
    [ "$(tail -c 8 "$picture")" = "$end" ] || return 1
  done
}

# best_of COMMAND...: the best wall time of the rounds; fails when COMMAND does.
best_of() {
  local best='' time
  for _ in $(seq "$rounds"); do
    time=$(elapsed "$@") || { echo "failed: $*" >&2; exit 1; }
    best=$(best "$best" "$time")
  done
  echo "$best"
}
# finds_damage COMMAND...: COMMAND fails (a check finds the damaged picture),
# its messages thrown away.
finds_damage() { ! "$@" 2>/dev/null; }

check=$root/examples/check-frames.sh
sh "$check" frames/f%04d.png "$pictures" || { echo "check-frames.sh refused sound pictures" >&2; exit 1; }
sound=$(best_of sh "$check" frames/f%04d.png "$pictures")
floor=$(best_of pngcheck -q frames/f*.png)
iend=$(best_of iend_only)
# One picture damaged in its middle.
size=$(wc -c <frames/f0500.png)
printf 'XXXX' | dd of=frames/f0500.png bs=1 seek=$((size / 2)) conv=notrunc 2>/dev/null
damaged=$(best_of finds_damage sh "$check" frames/f%04d.png "$pictures")

echo "check-frames.sh, $pictures sound pictures:      ${sound} s"
echo "pngcheck alone on them (floor):            ${floor} s ($(ratio "$sound" "$floor") x)"
echo "IEND-only check (one tail a picture):      ${iend} s"
echo "check-frames.sh, one picture damaged:      ${damaged} s"
