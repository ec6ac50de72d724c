#!/usr/bin/env bash
# POV-Ray animations of travoy rendered by the real POV-Ray: every frame as
# its frame script renders it; and the orientation options (--level,
# --bank) against POV-Ray's sky. Run as
#
#   bash tests/render_animation.sh CASE TRAVOY SOURCE_DIR [BUILD_DIR]
#
# with the arguments tests/render_lib.sh describes.

# shellcheck source=tests/render_lib.sh
. "$(dirname -- "${BASH_SOURCE[0]}")/render_lib.sh"

# POV-Ray's warning for a sky it cannot use: parallel to the view.
readonly sky_warning='sky direction should be different'

# render_side_of_wall POINTS WALL UP ARGS...: the climb of POINTS (up a
# vertical straight, over the top and along upside down) in a dark scene with
# a bright wall WALL to one side of the path's plane, its frames rendered at
# 32x24; prints, one line per frame, which half of the picture the wall fills
# ("left" or "right"), and leaves POV-Ray's messages in wall*.ppm.log.
render_side_of_wall() {
  local points=$1 wall=$2 up=$3
  shift 3
  printf '%s' "$points" >climb.3d
  cat >wall.pov <<SCENE
camera {
  location <0, 0, 0>
  look_at <1, 0, 0>
  angle 90
}
background { color rgb 0 }
plane { $wall pigment { color rgb 1 } finish { ambient 1 diffuse 0 } }
SCENE
  rm -f wall*.POV wall*.ppm wall*.log
  run_travoy climb.3d wall.pov -f24 -owall "--up=$up" "$@"
  local pairs=() i
  for i in $(seq -w 1 24); do pairs+=("wall$i.POV" "wall$i.ppm"); done
  render_all 32 24 "${pairs[@]}"
  for i in $(seq -w 1 24); do
    local count x y
    read -r count x y <<<"$(bright_spot "wall$i.ppm" 32 24)"
    [ "$count" -gt 0 ] || fail "wall$i.ppm does not show the wall"
    awk -v x="$x" 'BEGIN { print (x < 15.5 ? "left" : "right") }'
  done
}

# A climb that looks straight up and goes over the top: without --level
# POV-Ray warns and the wall beside the path jumps to the other side of the
# picture where the view passes the vertical; with --level (and with
# --bank, and in a scene whose up is z) it warns nowhere and the wall stays
# on its side all through.
case_level_climb() {
  local y_climb='-20 0 0
-10 0 0
0 0 0
10 0 0
20 5 0
25 10 0
25 20 0
25 30 0
25 40 0
20 50 0
10 52 0
0 52 0
-10 52 0
'
  local sides
  sides=$(render_side_of_wall "$y_climb" 'z, 5' 0,1,0)
  [ "$(sort -u <<<"$sides" | wc -l)" -eq 2 ] ||
    fail "without --level the wall stayed on one side: $(tr '\n' ' ' <<<"$sides")"
  grep -q "$sky_warning" wall*.ppm.log || fail "without --level POV-Ray gave no warning about the sky"
  local z_climb
  z_climb=$(awk 'NF { print $1, -$3, $2 }' <<<"$y_climb")
  local run
  for run in "y_climb z,5 0,1,0 --level" "y_climb z,5 0,1,0 --bank=30" "z_climb y,-5 0,0,1 --level"; do
    local name wall up option points
    read -r name wall up option <<<"$run"
    if [ "$name" = y_climb ]; then points=$y_climb; else points="$z_climb
"; fi
    sides=$(render_side_of_wall "$points" "${wall/,/, }" "$up" "$option")
    [ "$(sort -u <<<"$sides" | wc -l)" -eq 1 ] ||
      fail "with $option (up $up) the wall changed sides: $(tr '\n' ' ' <<<"$sides")"
    if grep -l "$sky_warning" wall*.ppm.log; then
      fail "with $option (up $up) POV-Ray warned about the sky"
    fi
  done
}

# The animation of a level, banked flight renders every frame as its frame
# script does.
case_animation_level_bank() {
  cp "$examples/flight.3d" "$examples/scene.pov" .
  run_travoy flight.3d scene.pov -f6 --bank=40
  run_travoy flight.3d scene.pov -f6 --bank=40 --animation=fly
  grep -q 'sky Travoy_Sky look_at' fly.pov || fail "the animation's camera has no sky"
  expect_animation_matches_frames fly 6
}

# One POV-Ray animation of the bundled example renders every frame exactly as
# its frame script does.
case_animation_open_path() {
  cp "$examples/flight.3d" "$examples/scene.pov" .
  run_travoy flight.3d scene.pov -f6
  run_travoy flight.3d scene.pov -f6 --animation=fly
  expect_animation_matches_frames fly 6
}

# The same for a closed path, whose last frame looks at the start again.
case_animation_closed_path() {
  cp "$examples/loop.3d" "$examples/scene.pov" .
  run_travoy loop.3d scene.pov -f5
  run_travoy loop.3d scene.pov -f5 --animation=loop
  grep -q 'Closed path' travoy.out || fail "travoy did not take loop.3d as a closed path"
  expect_animation_matches_frames loop 5
}

# And for evenly spaced frames that look ahead along the path: the look_at
# vectors are no longer the next frame's location, so the include files carry
# both vectors of every frame.
case_animation_even_ahead() {
  cp "$examples/flight.3d" "$examples/scene.pov" .
  run_travoy flight.3d scene.pov -f6 --even --ahead=3
  run_travoy flight.3d scene.pov -f6 --even --ahead=3 --animation=fly
  grep -q 'Travoy_Look_Ats' fly_*.inc || fail "the include file does not list the look_at vectors"
  expect_animation_matches_frames fly 6
}

# A range across two include files of an animation named with a directory
# part and a fixed look_at, rendered from the directory travoy ran in: only
# the frames asked for appear, beside the scene, each as its frame script
# renders it.
case_animation_range() {
  cp "$examples/flight.3d" "$examples/scene.pov" .
  mkdir shots
  run_travoy flight.3d scene.pov -f260 -l0,1.5,0
  run_travoy flight.3d scene.pov -f260 -l0,1.5,0 --animation=shots/fly
  [ -f shots/fly_2.inc ] || fail "260 frames gave no second include file: $(ls shots)"
  render_all 32 24 scene250.POV scene250.ppm scene251.POV scene251.ppm
  render_animation shots/fly.ini 32 24 +SF250 +EF251
  local pictures
  pictures=$(cd shots && echo *.ppm)
  [ "$pictures" = "fly250.ppm fly251.ppm" ] || fail "frames 250 and 251 gave the pictures: $pictures"
  expect_same_pixels shots/fly250.ppm scene250.ppm 32 24
  expect_same_pixels shots/fly251.ppm scene251.ppm 32 24
  expect_different scene250.ppm scene251.ppm 32 24
}

# Templates whose camera stands where a line-by-line insertion would fall
# inside something else: after a block comment that ends on the camera's
# line, after a statement that goes on over lines up to it, and among an
# array's initializers; the first also writes its vectors against the words
# after them. Each animation renders every frame as its frame script does.
case_animation_template_layouts() {
  local template
  cp "$fixtures/line.3d" .
  for template in target_comment_camera.pov target_statement_camera.pov target_array_camera.pov; do
    rm -f scene*.POV scene*.ppm fly*
    cp "$fixtures/$template" .
    run_travoy line.3d "$template" -p1 -f5 -oscene
    run_travoy line.3d "$template" -p1 -f5 --animation=fly
    expect_animation_matches_frames fly 5
  done
}

# The longest name travoy takes, made of every character it lets through
# besides letters and '/', renders through `povray NAME.ini`, every frame as
# its frame script does, and through render-frames.sh, every picture complete
# under its name.
case_animation_longest_name() {
  local name=''
  cp "$examples/flight.3d" "$examples/scene.pov" "$examples/render-frames.sh" "$examples/frames-lib.sh" .
  while [ ${#name} -lt 192 ]; do name+='a!$%&()*+-.:<>?@^_`{|}~z'; done
  name+=abcdefg
  [ ${#name} -eq 199 ] || fail "the name has ${#name} bytes, not the 199 travoy takes at most"
  run_travoy flight.3d scene.pov -f3
  run_travoy flight.3d scene.pov -f3 "--animation=$name"
  expect_animation_matches_frames "$name" 3
  run_logged frames.log "render-frames.sh" \
    sh render-frames.sh "$name.ini" 1 3 -D -V -GD -GR -GS -A +L"$include_dir" +W32 +H24
  expect_complete "${name}1" "${name}2" "${name}3"
}

run_case povray
