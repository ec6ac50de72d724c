#!/usr/bin/env bash
# Times travoy writing 32767 frame scripts of a template of about 4 KB against
# the floor: frame_floor writing the same files with the same bytes, one write
# and one rename each. Prints the best time of each over a few rounds and the
# ratio travoy / floor.
#
# Usage: bench/frames_bench.sh [rounds]     (default 3)
# BUILD_DIR (default build/bench-release) and WORK_DIR (default a new
# temporary directory) may be set in the environment.
set -euo pipefail

rounds=${1:-3}
frames=32767

# shellcheck source=bench/bench_setup.sh
. "$(dirname "$0")/bench_setup.sh"
bench_build travoy frame_floor
travoy=$build/driver/travoy
floor=$build/bench/frame_floor

bench_enter_work_dir

# A flight of twelve control points.
cat >path.3d <<'EOF'
0 2 -40
10 4 -30
18 6 -12
20 8 0
14 7 12
4 5 18
-8 4 14
-16 3 4
-18 3 -8
-12 2 -20
-6 2 -30
0 2 -36
EOF

# A scene of about 4 KB with the camera block near its top.
scene='#include "colors.inc"

camera {
  location <0, 2, -10>
  look_at <0, 1, 0>
  angle 50
}

light_source { <20, 40, -30> color White }

'
i=0
while [ ${#scene} -lt 4000 ]; do
  # Rows of nine spheres, three units apart: the division is meant to truncate.
  # shellcheck disable=SC2017
  scene+="sphere { <$((i % 9 - 4)), 1, $((i / 9 * 3))>, 0.75 pigment { color rgb <0.$((i % 10)), 0.5, 0.25> } }"$'\n'
  i=$((i + 1))
done
printf '%s' "$scene" >scene.pov

travoy_best=""
floor_best=""
for round in $(seq "$rounds"); do
  rm -rf frames floor && mkdir frames floor && sync
  travoy_time=$(elapsed "$travoy" path.3d scene.pov -f$frames -oframes/f)

  sync
  floor_time=$("$floor" frames floor)
  diff -rq frames floor >/dev/null || { echo "floor files differ from travoy's" >&2; exit 1; }

  echo "round $round: travoy ${travoy_time}s, floor ${floor_time}s"
  travoy_best=$(best "$travoy_best" "$travoy_time")
  floor_best=$(best "$floor_best" "$floor_time")
done

count=$(find frames -type f | wc -l)
size=$(wc -c <scene.pov)
echo "template ${size} bytes, ${count} frame scripts"
echo "travoy ${travoy_best}s, floor ${floor_best}s, ratio $(ratio "$travoy_best" "$floor_best") (target 1.25)"
rm -rf frames floor
