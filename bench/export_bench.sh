#!/usr/bin/env bash
# Times whole travoy runs of 32767 frames on a path of 100 control points
# with --export=x.gltf and with --export=x.glb against the same run without
# them, and prints the best time of each over a few rounds and the ratios
# (target: within 1.10).
#
# Usage: bench/export_bench.sh [rounds]     (default 5)
# BUILD_DIR (default build/bench-release) and WORK_DIR (default a new
# temporary directory) may be set in the environment.
set -euo pipefail

# shellcheck source=bench/bench_setup.sh
. "$(dirname "$0")/bench_setup.sh"
whole_run_bench 5 "$@"

# The scene: open.3d is the courtyard (whole_run_bench).
cat >scene.pov <<'SCENE'
#include "colors.inc"
camera {
  location <0, 2, -10>
  look_at <0, 1, 0>
  angle 50
}
light_source { <20, 40, -30> color White }
sphere { <0, 1, 0>, 1 pigment { color Red } }
SCENE

# export_run NAME ARGS...: time_run on the courtyard with ARGS, no export left
# from the run before.
export_run() {
  rm -f x.gltf x.glb
  time_run "$1" open.3d scene.pov "${@:2}"
}

for round in $(seq "$rounds"); do
  # The runs of one round alternate, so that a slow moment of the disk does not
  # fall on one kind alone.
  export_run plain
  export_run gltf --export=x.gltf
  [ -s x.gltf ] || { echo "--export=x.gltf wrote no x.gltf" >&2; exit 1; }
  export_run glb --export=x.glb
  [ -s x.glb ] || { echo "--export=x.glb wrote no x.glb" >&2; exit 1; }
  echo "round $round: plain ${best_time[plain]}s gltf ${best_time[gltf]}s glb ${best_time[glb]}s (best so far)"
done

echo "$frames frames, 100 control points, best of $rounds"
for run in gltf glb; do
  printf -- '--export=x.%-5s %ss / plain %ss = %s (target 1.10)\n' "$run" "${best_time[$run]}" \
    "${best_time[plain]}" "$(best_ratio "$run" plain)"
done
rm -rf frames x.gltf x.glb
