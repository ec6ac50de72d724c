#!/usr/bin/env bash
# The exported cameras (--export) in the programs they are for: the Khronos
# glTF-Validator (npm's gltf-validator, installed into the build by
# scripts/install-gltf-validator.sh, run by node), Blender's glTF and Nuke
# .chan importers (headless) and POV-Ray again, from a camera rebuilt out of
# the .gltf. Run as
#
#   bash tests/render_export.sh CASE TRAVOY SOURCE_DIR [BUILD_DIR]
#
# with the arguments tests/render_lib.sh describes.

# shellcheck source=tests/render_lib.sh
. "$(dirname -- "${BASH_SOURCE[0]}")/render_lib.sh"

tests_dir=$source_dir/tests

# need_node: skips the case unless node runs here.
need_node() {
  node --version >/dev/null 2>&1 ||
    skip "node cannot start: install Debian's nodejs and npm (scripts/install-deps.sh test does)"
}

# need_validator: skips the case unless node runs and the pinned
# gltf-validator is (or can be) installed into the build with npm; sets
# validator_modules. Cases running at once install it one at a time.
validator_modules=
need_validator() {
  need_node
  command -v npm >/dev/null || skip "npm not found: install Debian's npm (scripts/install-deps.sh test does)"
  local dir=${build_dir:-$work}/gltf-validator status=0
  mkdir -p "$dir"
  flock "$dir.lock" "$source_dir/scripts/install-gltf-validator.sh" "$dir" >npm.log 2>&1 || status=$?
  [ "$status" -eq 0 ] || skip "npm could not install gltf-validator: $(tail -n 3 npm.log)"
  validator_modules=$dir/node_modules
}

# need_blender: skips the case unless Blender starts headless here.
need_blender() {
  command -v blender >/dev/null ||
    skip "blender not found: install Debian's blender (scripts/install-deps.sh test does)"
  blender -b --factory-startup --python-expr 'import bpy' >blender-start.log 2>&1 ||
    skip "blender cannot start headless: $(tail -n 3 blender-start.log)"
}

# The scene every run uses: a camera POV-Ray sees 4:3 at a 50 degree angle,
# a few bright spheres over a checkered floor, so that a turned, shifted or
# rolled camera changes the picture.
camera_block='camera {
  right x*4/3
  angle 50
  location <0, 0, 0>
  look_at <0, 0, 1>
}'
scene_objects='light_source { <20, 40, -30> color rgb 1 }
light_source { <-30, 20, 10> color rgb 0.5 }
sphere { <0, 1, 0>, 1 pigment { color rgb <1, 0.2, 0.2> } }
sphere { <6, 2, 4>, 1.5 pigment { color rgb <0.2, 1, 0.2> } }
sphere { <-5, 1, 8>, 1 pigment { color rgb <0.3, 0.3, 1> } }
plane { y, 0 pigment { checker color rgb 1 color rgb 0.3 scale 2 } }'

# make_inputs: the bundled paths, the flight with keyed angles and rolls, a
# target path, and the scene as shot.pov.
make_inputs() {
  cp "$examples/flight.3d" "$examples/loop.3d" .
  awk 'BEGIN { s[1] = " angle=50 roll=0"; s[5] = " roll=25 angle=35"; s[10] = " angle=70 roll=-30" }
    !/^#/ && NF { print $0 s[++n]; next } { print }' flight.3d >keyed.3d
  printf '%s\n' '0 1 0' '2 1 3' '4 2 1' '1 1 -2' >aim.3d
  printf '%s\n%s\n' "$camera_block" "$scene_objects" >shot.pov
}

# The table of runs: a name, then travoy's arguments. Each run writes its
# frame scripts into a directory of its name, with NAME.gltf, NAME.glb and
# NAME.chan beside them.
runs=(
  "default flight.3d -f40"
  "even_target flight.3d -f40 --even --target=aim.3d"
  "loop loop.3d -f40 --loop"
  "level_bank flight.3d -f40 --level --bank=30"
  "one_frame flight.3d -f1"
  "keyed keyed.3d -f40 --keys"
  "dolly_zoom flight.3d -f40 --even --target=aim.3d --dolly-zoom"
  "longest flight.3d -f32767"
)

# export_run NAME POINTS ARGS...: runs travoy for one row of the table.
export_run() {
  local name=$1 points=$2
  shift 2
  mkdir -p "$name"
  (
    cd "$name" || exit
    cp ../"$points" ../aim.3d ../shot.pov .
    run_travoy "$points" shot.pov "$@" --export="$name.gltf" --export="$name.glb" --export="$name.chan"
  )
}

export_all_runs() {
  local row
  for row in "${runs[@]}"; do
    # shellcheck disable=SC2086 # a row is its words
    export_run $row
  done
}

# Every .gltf and .glb of the table passes the validator with no error and no
# warning.
case_export_validator() {
  need_validator
  make_inputs
  export_all_runs
  local row name files=()
  for row in "${runs[@]}"; do
    name=${row%% *}
    files+=("$name/$name.gltf" "$name/$name.glb")
  done
  local status=0
  GLTF_VALIDATOR_MODULES=$validator_modules node "$tests_dir/gltf_validator/validate.js" "${files[@]}" >validator.log 2>&1 ||
    status=$?
  [ "$status" -eq 0 ] || fail "the glTF-Validator found faults (status $status):
$(grep -v ' 0 errors, 0 warnings' validator.log | head -n 20)"
  [ "$(grep -c ': 0 errors, 0 warnings' validator.log)" -eq "${#files[@]}" ] ||
    fail "the validator did not report on every file: $(cat validator.log)"
}

# blender_check KIND FILE NAME TARGET: Blender imports FILE and its camera
# matches NAME's frame scripts at every frame (tests/blender_export_check.py).
blender_check() {
  local kind=$1 file=$2 name=$3 target=$4 scripts=()
  mapfile -t scripts < <(find "$name" -maxdepth 1 -name 'shot*.POV' | sort)
  run_logged "$file.blender.log" "blender importing $file" \
    blender -b --factory-startup --python-exit-code 1 --python "$tests_dir/blender_export_check.py" -- \
    "$kind" "$file" 25 50 1.3333333333333333 "$target" "${scripts[@]}"
  grep -q "^checked ${#scripts[@]} frames of $file" "$file.blender.log" ||
    fail "blender checked no frames of $file: $(tail -n 5 "$file.blender.log")"
}

# Blender imports each run's .gltf, its .glb and, with the bundled importer,
# its .chan: at every frame the camera stands where the frame script's does,
# looks where it looks and has its picture's up (a keyed roll's too); the
# path's objects are there; the .chan's field of view is each frame's (keyed,
# or the dolly zoom's), the glTF camera's frame 1's. The longest run's 32767
# frames are left to the validator: glTF keeps times as 32-bit floats, so late
# in such a run a frame's time is off by up to a thousandth of a frame, and
# Blender, sampling whole frames, sees the camera that much on its way to the
# next frame (a view some 1e-6 off); and the .chan importer takes minutes over
# 32767 lines.
case_export_blender() {
  need_blender
  make_inputs
  export_all_runs
  local row name target
  for row in "${runs[@]}"; do
    name=${row%% *}
    [ "$name" != longest ] || continue
    target=0
    case $name in even_target | dolly_zoom) target=1 ;; esac
    blender_check gltf "$name/$name.gltf" "$name" "$target"
    blender_check gltf "$name/$name.glb" "$name" "$target"
    blender_check chan "$name/$name.chan" "$name" "$target"
  done
  [ "$(cut -d ' ' -f 8 dolly_zoom/dolly_zoom.chan | sort -u | wc -l)" -gt 30 ] ||
    fail "the dolly zoom's .chan holds no changing field of view"
}

# POV-Ray renders two frames of a banked flight from their frame scripts and
# from cameras rebuilt out of the .gltf (the node's translation and rotation
# at the frame, turned back into location, sky and look_at): the pictures
# agree in every pixel, and the two frames differ.
case_export_render() {
  need_povray
  need_node
  make_inputs
  export_run level_bank flight.3d -f40 --level --bank=30
  local frame pairs=()
  for frame in 12 31; do
    node "$tests_dir/gltf_camera.js" level_bank/level_bank.gltf "$frame" 'x*4/3' >camera$frame.txt ||
      fail "cannot rebuild the camera of frame $frame from the .gltf"
    { cat camera$frame.txt; printf '%s\n' "$scene_objects"; } >rebuilt$frame.pov
    pairs+=("level_bank/shot$frame.POV" "script$frame.ppm" "rebuilt$frame.pov" "rebuilt$frame.ppm")
  done
  render_all 64 48 "${pairs[@]}"
  for frame in 12 31; do
    expect_same_pixels "script$frame.ppm" "rebuilt$frame.ppm" 64 48
  done
  expect_different script12.ppm script31.ppm 64 48
}

run_case nothing
