#!/usr/bin/env bash
# Times whole travoy runs of 32767 frames on a path of 100 control points with
# the keyed camera settings against the same runs without them, and prints the
# best time of each over a few rounds and the ratios:
#   angle= and roll= on the points (--keys)  against --keys without settings
#   --dolly-zoom                             against the run with -l alone
#   --focus                                  against the run with -l alone
#   all three                                against the run with -l and --keys
#
# Usage: bench/keyed_bench.sh [rounds]     (default 3)
# BUILD_DIR (default build/bench-release) and WORK_DIR (default a new
# temporary directory) may be set in the environment.
set -euo pipefail

# shellcheck source=bench/bench_setup.sh
. "$(dirname "$0")/bench_setup.sh"
whole_run_bench 3 "$@"

# The courtyard (open.3d, from whole_run_bench) with a key on every tenth
# point (spread evenly over the frames); the same with an angle on every
# other point and a roll on every third.
key_every_tenth open.3d >keys.3d
awk '{ line = $0; if (NR % 2 == 0) line = line " angle=" 30 + (NR * 7) % 50; if (NR % 3 == 0) line = line " roll=" (NR % 21) - 10; print line }' keys.3d >settings.3d

cat >scene.pov <<'SCENE'
#include "colors.inc"
camera {
  location <0, 2, -10>
  look_at <0, 1, 0>
  angle 50
  aperture 0.4
  blur_samples 20
}
light_source { <20, 40, -30> color White }
sphere { <0, 1, 0>, 1 pigment { color Red } }
plane { y, 0 pigment { checker color White color Gray50 } }
SCENE

for round in $(seq "$rounds"); do
  # The runs of one round alternate, so that a slow moment of the disk does not
  # fall on one kind alone.
  time_run keys keys.3d scene.pov --keys
  time_run settings settings.3d scene.pov --keys
  time_run fixed keys.3d scene.pov -l0,1,0
  time_run dolly keys.3d scene.pov -l0,1,0 --dolly-zoom
  time_run focus keys.3d scene.pov -l0,1,0 --focus
  time_run fixed_keys keys.3d scene.pov -l0,1,0 --keys
  time_run all settings.3d scene.pov -l0,1,0 --keys --dolly-zoom --focus
  echo "round $round: keys ${best_time[keys]}s settings ${best_time[settings]}s" \
    "-l ${best_time[fixed]}s dolly ${best_time[dolly]}s focus ${best_time[focus]}s" \
    "-l --keys ${best_time[fixed_keys]}s all ${best_time[all]}s (best so far)"
done

echo "$frames frames, 100 control points, best of $rounds"
echo "angle=, roll=   ${best_time[settings]}s / --keys ${best_time[keys]}s = $(best_ratio settings keys) (target 1.10)"
echo "--dolly-zoom    ${best_time[dolly]}s / -l ${best_time[fixed]}s = $(best_ratio dolly fixed) (target 1.10)"
echo "--focus         ${best_time[focus]}s / -l ${best_time[fixed]}s = $(best_ratio focus fixed) (target 1.10)"
echo "all three       ${best_time[all]}s / -l --keys ${best_time[fixed_keys]}s = $(best_ratio all fixed_keys)"
rm -rf frames
