#!/usr/bin/env bash
# Times whole travoy runs of 32767 frames on a path of 100 control points with
# the camera options against the same runs without them, and prints the best
# time of each over a few rounds and the ratios:
#   --even, --ease=1000   against the plain run
#   --loop                against the same closed path without it
#   --target, --ahead     against the plain run
#   --up, --level, --bank against the plain run
#   --report              against the plain run (the motion report beside the frames)
#   --through, --keys     against the plain run, on 100 and on 32767 points
#   --even, --ahead       against the plain run on 32767 points as well
#
# Usage: bench/camera_bench.sh [rounds]     (default 3)
# BUILD_DIR (default build/bench-release) and WORK_DIR (default a new
# temporary directory) may be set in the environment.
set -euo pipefail

# shellcheck source=bench/bench_setup.sh
. "$(dirname "$0")/bench_setup.sh"
whole_run_bench 3 "$@"

# The courtyard's 100 control points (open.3d, from whole_run_bench) closed,
# and a target path of 20 points above them.
{ cat open.3d; head -n 1 open.3d; } >closed.3d
awk 'BEGIN { for (i = 0; i < 20; i++) printf "%.4f %.4f %.4f\n", 5 * sin(i * 0.5), 8, 5 * cos(i * 0.5) }' >aim.3d
# The same wander through 32767 points, and both with a key on every tenth
# point (spread evenly over the frames).
awk 'BEGIN { for (j = 0; j < 32767; j++) { i = j * 99 / 32766; printf "%.6f %.6f %.6f\n", 30 * sin(i * 0.37) + i * 0.2, 3 + 2 * sin(i * 0.11), 30 * cos(i * 0.23) } }' >big.3d
key_every_tenth open.3d >open-keys.3d
key_every_tenth big.3d >big-keys.3d

cat >scene.pov <<'SCENE'
#include "colors.inc"
camera {
  location <0, 2, -10>
  look_at <0, 1, 0>
  angle 50
}
light_source { <20, 40, -30> color White }
sphere { <0, 1, 0>, 1 pigment { color Red } }
plane { y, 0 pigment { checker color White color Gray50 } }
SCENE

for round in $(seq "$rounds"); do
  # The runs of one round alternate, so that a slow moment of the disk does not
  # fall on one kind alone.
  time_run plain open.3d scene.pov
  time_run even open.3d scene.pov --even
  time_run ease open.3d scene.pov --ease=1000
  time_run target open.3d scene.pov --target=aim.3d
  time_run ahead open.3d scene.pov --ahead=5
  time_run closed closed.3d scene.pov
  time_run loop closed.3d scene.pov --loop
  time_run up open.3d scene.pov --up=0,0,1
  time_run level open.3d scene.pov --level
  time_run bank open.3d scene.pov --bank=30
  time_run report open.3d scene.pov --report=motion
  time_run through open.3d scene.pov --through
  time_run keys open-keys.3d scene.pov --keys
  time_run through_keys open-keys.3d scene.pov --through --keys
  time_run big big.3d scene.pov
  time_run big_through big.3d scene.pov --through
  time_run big_keys big-keys.3d scene.pov --keys
  time_run big_through_keys big-keys.3d scene.pov --through --keys
  time_run big_even big.3d scene.pov --even
  time_run big_ahead big.3d scene.pov --ahead=5
  echo "round $round: plain ${best_time[plain]}s even ${best_time[even]}s ease ${best_time[ease]}s" \
    "target ${best_time[target]}s ahead ${best_time[ahead]}s closed ${best_time[closed]}s loop ${best_time[loop]}s" \
    "up ${best_time[up]}s level ${best_time[level]}s bank ${best_time[bank]}s report ${best_time[report]}s" \
    "through ${best_time[through]}s keys ${best_time[keys]}s through+keys ${best_time[through_keys]}s" \
    "32767 points: plain ${best_time[big]}s through ${best_time[big_through]}s keys ${best_time[big_keys]}s" \
    "through+keys ${best_time[big_through_keys]}s even ${best_time[big_even]}s ahead ${best_time[big_ahead]}s (best so far)"
done

# The figures: "LABEL RUN BASE [TARGET]", the best time of RUN against that
# of BASE (with the ratio's target, when it has one; a + in LABEL is a blank),
# or a heading.
figures='--even even plain 1.10
--ease=1000 ease plain 1.10
--target target plain 1.10
--ahead=5 ahead plain
--loop loop closed 1.10
--up=0,0,1 up plain 1.10
--level level plain 1.10
--bank=30 bank plain 1.10
--report report plain 1.10
--through through plain 1.10
--keys keys plain 1.10
--through+--keys through_keys plain 1.10
on 32767 points:
--through big_through big 1.10
--keys big_keys big 1.10
--through+--keys big_through_keys big 1.10
--even big_even big 1.10
--ahead=5 big_ahead big'
echo "$frames frames, 100 control points, best of $rounds"
while IFS= read -r line; do
  case $line in
    --*) read -r label run base target <<<"$line" ;;
    *) echo "$line"; continue ;;
  esac
  printf '%-16s %ss / %s %ss = %s%s\n' "${label//+/ }" "${best_time[$run]}" "${base/big/plain}" \
    "${best_time[$base]}" "$(best_ratio "$run" "$base")" "${target:+ (target $target)}"
done <<<"$figures"
rm -rf frames motion.csv
