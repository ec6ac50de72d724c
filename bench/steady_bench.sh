#!/usr/bin/env bash
# Times whole travoy runs of 32767 frames on a path of 100 control points
# with --steady and --turn-limit against the same runs without them, and
# prints the best time of each over a few rounds and the ratios (target
# 1.10 each):
#   --steady                against the plain run
#   --turn-limit=DEG        against the plain run, DEG half the largest turn
#                           a frame of the plain run (so that it bites)
#   --bank=30 --steady      against --bank=30
#   --even --steady --turn-limit=DEG against --even
#
# Usage: bench/steady_bench.sh [rounds]     (default 3)
# BUILD_DIR (default build/bench-release) and WORK_DIR (default a new
# temporary directory) may be set in the environment.
set -euo pipefail

# shellcheck source=bench/bench_setup.sh
. "$(dirname "$0")/bench_setup.sh"
whole_run_bench 3 "$@"

# The scene: open.3d is the courtyard (whole_run_bench).

cat >scene.pov <<'SCENE'
camera {
  location <0, 2, -10>
  look_at <1, 0, 0>
  angle 50
}
sphere { <0, 1, 0>, 1 }
SCENE

# The largest turn a frame of the plain and of the even run, from their
# reports; the limits are half of them.
mkdir -p frames
"$travoy" open.3d scene.pov -f$frames -oframes/f --report=plain >/dev/null
"$travoy" open.3d scene.pov -f$frames -oframes/f --even --report=even >/dev/null
largest_pan() { awk -F, 'NR == 1 { for (c = 1; c <= NF; c++) if ($c == "pan") col = c } NR > 1 && $col > m { m = $col } END { printf "%.6g", m / 2 }' "$1"; }
limit=$(largest_pan plain.csv)
even_limit=$(largest_pan even.csv)

for round in $(seq "$rounds"); do
  time_run plain open.3d scene.pov
  time_run steady open.3d scene.pov --steady
  time_run limit open.3d scene.pov "--turn-limit=$limit"
  time_run bank open.3d scene.pov --bank=30
  time_run bank_steady open.3d scene.pov --bank=30 --steady
  time_run even open.3d scene.pov --even
  time_run even_both open.3d scene.pov --even --steady "--turn-limit=$even_limit"
  echo "round $round: plain ${best_time[plain]}s steady ${best_time[steady]}s limit ${best_time[limit]}s" \
    "bank ${best_time[bank]}s bank+steady ${best_time[bank_steady]}s even ${best_time[even]}s" \
    "even+steady+limit ${best_time[even_both]}s (best so far)"
done

echo "$frames frames, 100 control points, best of $rounds"
echo "--steady             ${best_time[steady]}s / plain ${best_time[plain]}s = $(best_ratio steady plain) (target 1.10)"
echo "--turn-limit=$limit ${best_time[limit]}s / plain ${best_time[plain]}s = $(best_ratio limit plain) (target 1.10)"
echo "--bank=30 --steady   ${best_time[bank_steady]}s / --bank=30 ${best_time[bank]}s = $(best_ratio bank_steady bank) (target 1.10)"
echo "--even --steady --turn-limit=$even_limit ${best_time[even_both]}s / --even ${best_time[even]}s = $(best_ratio even_both even) (target 1.10)"
rm -rf frames plain.csv even.csv
