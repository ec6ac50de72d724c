#!/usr/bin/env bash
# Renders what travoy writes with the real POV-Ray, at tiny sizes, and checks
# the pictures; also
#
# checks what `cmake --install` puts in place, and the man page.
#
#   tests/render_test.sh CASE TRAVOY SOURCE_DIR [BUILD_DIR]
#
# CASE is one of the functions named case_* below; TRAVOY is the built binary;
# SOURCE_DIR is the repository (for examples/, docs/ and
# tests/fixtures/render/); BUILD_DIR, for the install cases, the build tree.
# Every case works in a fresh temporary directory and removes it at the end.
# Exit status 77 means the case could not run here (a tool is missing).
set -euo pipefail

if [ $# -lt 3 ] || [ $# -gt 4 ]; then
  echo "usage: $0 CASE TRAVOY SOURCE_DIR [BUILD_DIR]" >&2
  exit 2
fi
case_name=$1
travoy=$(realpath -- "$2")
source_dir=$(realpath -- "$3")
build_dir=${4:+$(realpath -- "$4")}
examples=$source_dir/examples
fixtures=$source_dir/tests/fixtures/render

fail() {
  echo "FAIL [$case_name]: $*" >&2
  exit 1
}

# skip WHY: ends the case as one that cannot run here (exit status 77).
skip() {
  echo "SKIP [$case_name]: $*"
  exit 77
}

# --- setup ------------------------------------------------------------------

[ -x "$travoy" ] || fail "travoy binary not found at $travoy (build it first)"

# need_povray: fails unless POV-Ray and its standard include files are here,
# and sets include_dir to the include files' directory. A povray.ini in the
# working directory would replace the system one and its library path, so
# every render in this script names the directory itself.
include_dir=
need_povray() {
  command -v povray >/dev/null ||
    fail "povray not found: install Debian's povray and povray-includes (scripts/install-deps.sh test does)"
  local dir
  for dir in /usr/share/povray-3.7/include /usr/share/povray/include /usr/local/share/povray-3.7/include; do
    if [ -f "$dir/colors.inc" ]; then
      include_dir=$dir
      return
    fi
  done
  fail "POV-Ray's include files (colors.inc) not found: install Debian's povray-includes"
}

# need_parallel: fails unless GNU parallel is here.
need_parallel() {
  command -v parallel >/dev/null ||
    fail "parallel not found: install Debian's parallel (scripts/install-deps.sh test does)"
}

# need_pngcheck: fails unless pngcheck (which check-frames.sh runs) is here.
need_pngcheck() {
  command -v pngcheck >/dev/null ||
    fail "pngcheck not found: install Debian's pngcheck (scripts/install-deps.sh test does)"
}

work=$(mktemp -d "${TMPDIR:-/tmp}/travoy-render.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

# --- helpers ----------------------------------------------------------------

# run_travoy ARGS...: runs travoy in the work directory; fails on a non-zero
# exit status and shows what it printed.
run_travoy() {
  local status=0
  "$travoy" "$@" >travoy.out 2>&1 || status=$?
  [ "$status" -eq 0 ] || fail "travoy $* exited with $status:
$(cat travoy.out)"
}

# run_logged LOG WHAT CMD...: runs CMD with its output and errors in LOG;
# fails on a non-zero exit status, naming WHAT and showing the end of LOG.
run_logged() {
  local log=$1 what=$2 status=0
  shift 2
  "$@" >"$log" 2>&1 || status=$?
  [ "$status" -eq 0 ] || fail "$what exited with $status:
$(tail -n 15 "$log")"
}

# povray_or_fail LOG ARGS...: runs POV-Ray on ARGS without display,
# anti-aliasing or console chatter, with the standard include files and its
# errors in LOG; fails on a non-zero exit status and shows the end of LOG.
povray_or_fail() {
  local log=$1 status=0
  shift
  povray -D -V -GD -GR -GS -A +L"$include_dir" "$@" 2>"$log" || status=$?
  [ "$status" -eq 0 ] || fail "POV-Ray exited with $status on $*:
$(grep -v -e '^povray: cannot open the user configuration file' "$log" | tail -n 15)"
}

# render SCENE PICTURE WIDTH HEIGHT: renders SCENE into the PPM file PICTURE
# as povray_or_fail does. An old PICTURE is removed first, because a failed
# render leaves it in place.
render() {
  local scene=$1 picture=$2 width=$3 height=$4
  [ -f "$scene" ] || fail "no scene $scene to render"
  rm -f "$picture"
  povray_or_fail "$picture.log" +I"$scene" +O"$picture" +FP +W"$width" +H"$height"
  [ -s "$picture" ] || fail "POV-Ray exited with 0 but wrote no picture for $scene"
  [ "$(head -c 2 "$picture")" = P6 ] || fail "$picture is not a binary PPM"
}

# render_all WIDTH HEIGHT SCENE PICTURE [SCENE PICTURE ...]: renders the pairs
# at the same time (POV-Ray spends most of a tiny render waiting) and fails if
# any of them failed.
render_all() {
  local width=$1 height=$2
  shift 2
  local pids=() failed=0
  while [ $# -ge 2 ]; do
    render "$1" "$2" "$width" "$height" &
    pids+=("$!")
    shift 2
  done
  for pid in "${pids[@]}"; do
    wait "$pid" || failed=1
  done
  [ "$failed" -eq 0 ] || exit 1
}

# pixel_bytes PICTURE WIDTH HEIGHT: the raw RGB bytes of a PPM picture; its
# header (which carries the render date) is left out.
pixel_bytes() {
  tail -c "$(($2 * $3 * 3))" "$1"
}

# expect_different A B WIDTH HEIGHT: the two pictures differ in some pixel.
expect_different() {
  if cmp -s <(pixel_bytes "$1" "$3" "$4") <(pixel_bytes "$2" "$3" "$4"); then
    fail "$1 and $2 show the same picture"
  fi
}

# bright_spot PICTURE WIDTH HEIGHT: prints "COUNT X Y", the number of bright
# pixels (mean channel above half) and their centroid in pixel coordinates,
# (0, 0) being the centre of the top left pixel.
bright_spot() {
  pixel_bytes "$1" "$2" "$3" | od -An -v -tu1 -w3 |
    awk -v width="$2" '
      $1 + $2 + $3 > 3 * 127 {
        pixel = NR - 1
        count++
        sum_x += pixel % width
        sum_y += int(pixel / width)
      }
      END {
        if (count == 0) print 0, -1, -1
        else printf "%d %.3f %.3f\n", count, sum_x / count, sum_y / count
      }'
}

# The centroid of a sphere the camera looks straight at lies in the middle of
# the picture; half a pixel allows for a sphere of a few pixels that the
# raster cuts unevenly.
readonly centre_tolerance=0.5

# expect_centred PICTURE WIDTH HEIGHT: the picture shows a bright spot whose
# centroid is the picture's centre; prints the spot's pixel count.
expect_centred() {
  local spot count x y
  spot=$(bright_spot "$1" "$2" "$3")
  read -r count x y <<<"$spot"
  [ "$count" -gt 0 ] || fail "$1 shows no bright pixel: the camera does not see the sphere"
  awk -v x="$x" -v y="$y" -v width="$2" -v height="$3" -v tol="$centre_tolerance" '
    BEGIN {
      dx = x - (width - 1) / 2; dy = y - (height - 1) / 2
      exit !(dx <= tol && -dx <= tol && dy <= tol && -dy <= tol)
    }' || fail "$1: the sphere's $count bright pixels are centred at ($x, $y), not at the picture's centre"
  echo "$count"
}

# expect_pictures NAME...: every NAME.png exists and is a PNG file.
expect_pictures() {
  local name
  for name in "$@"; do
    [ -f "$name.png" ] || fail "no picture $name.png for frame script $name.POV"
    [ "$(head -c 4 "$name.png" | od -An -tx1 | tr -d ' ')" = 89504e47 ] ||
      fail "$name.png is not a PNG file"
  done
}

# frame_names PATTERN: the frame scripts matching PATTERN, without extension.
frame_names() {
  local file
  for file in $1; do
    [ -f "$file" ] || fail "travoy wrote no frame script matching $1"
    echo "${file%.POV}"
  done
}

# A batch file run from the bundled example batch file, on a few frames of
# the bundled example; prints the frame names.
make_example_batch() {
  cp "$examples/flight.3d" "$examples/scene.pov" "$examples/3dsample.bat" .
  run_travoy flight.3d scene.pov -f3 -b
  [ -f scene.BAT ] || fail "travoy -b wrote no batch file scene.BAT"
  local names
  names=$(frame_names 'scene?.POV')
  [ "$(echo "$names" | wc -l)" -eq 3 ] || fail "expected 3 frame scripts, got: $names"
  [ "$(wc -l <scene.BAT)" -eq 3 ] || fail "expected 3 lines in scene.BAT, got:
$(cat scene.BAT)"
  echo "$names"
}

# --- cases ------------------------------------------------------------------

# The first and the last frame of the bundled example render, and differ.
case_example_frames() {
  cp "$examples/flight.3d" "$examples/scene.pov" .
  run_travoy flight.3d scene.pov
  render_all 32 24 scene001.POV first.ppm scene100.POV last.ppm
  expect_different first.ppm last.ppm 32 24
}

# The same for a closed path: its last frame is the one before the camera is
# back at the start, so it shows something else than the first.
case_closed_path_frames() {
  cp "$examples/loop.3d" "$examples/scene.pov" .
  run_travoy loop.3d scene.pov -f20
  grep -q 'Closed path' travoy.out || fail "travoy did not take loop.3d as a closed path:
$(cat travoy.out)"
  [ ! -e scene21.POV ] || fail "a closed path of 20 frames got a 21st frame script"
  render_all 32 24 scene01.POV first.ppm scene20.POV last.ppm
  expect_different first.ppm last.ppm 32 24
}

# Both 64x48 pictures show the bright sphere in their centre, the second
# (nearer) one bigger.
expect_sphere_ahead_and_nearing() {
  local near far
  far=$(expect_centred "$1" 64 48)
  near=$(expect_centred "$2" 64 48)
  [ "$near" -gt "$far" ] ||
    fail "the last frame, nearer the sphere, shows it no bigger ($near pixels) than the first ($far)"
}

# A camera block on one line, aimed with -l: the first and the last frame sit
# exactly on the first and the last control point, which lie on a line through
# the sphere and the -l point, so both see the sphere in the middle, the last
# one (nearer) bigger.
case_one_line_camera() {
  cp "$fixtures/target_one_line.pov" "$fixtures/aim.3d" .
  run_travoy aim.3d target_one_line.pov -l6,3,-1 -f8
  render_all 64 48 target_1.POV first.ppm target_8.POV last.ppm
  expect_sphere_ahead_and_nearing first.ppm last.ppm
}

# Vectors spanning several lines, aimed by the path itself: a straight leg
# towards the sphere, so every frame looks along it at the sphere, the last
# frame (looking at the path continued) included.
case_multi_line_camera() {
  cp "$fixtures/target_multi_line.pov" "$fixtures/line.3d" .
  run_travoy line.3d target_multi_line.pov -p1 -f5
  render_all 64 48 target_1.POV first.ppm target_5.POV last.ppm
  expect_sphere_ahead_and_nearing first.ppm last.ppm
}

# Camera blocks in a comment, a string and a nested comment in front of the
# real one are left alone: the frames move the real camera along a straight
# leg towards the sphere, so they see it in the middle, the last one bigger.
case_decoy_camera() {
  cp "$fixtures/target_decoys.pov" "$fixtures/line.3d" .
  run_travoy line.3d target_decoys.pov -p1 -f5
  render_all 64 48 target_1.POV first.ppm target_5.POV last.ppm
  expect_sphere_ahead_and_nearing first.ppm last.ppm
}

# Old Mac files, every line ended by a lone carriage return: a point file
# that starts with comments and a template with line comments before its
# camera. The frames (written with line feeds) and the animation look along
# the leg at the sphere, as the same files with line feeds do.
case_mac_line_ends() {
  tr '\n' '\r' <"$fixtures/target_multi_line.pov" >target_mac.pov
  tr '\n' '\r' <"$fixtures/line.3d" >line_mac.3d
  run_travoy line_mac.3d target_mac.pov -p1 -f5
  if grep -q $'\r' target_?.POV; then
    fail "a frame script holds a carriage return"
  fi
  render_all 64 48 target_1.POV first.ppm target_5.POV last.ppm
  expect_sphere_ahead_and_nearing first.ppm last.ppm
  run_travoy line_mac.3d target_mac.pov -p1 -f5 --animation=mac
  render_animation mac.ini 64 48
  expect_same_pixels mac1.ppm first.ppm 64 48
  expect_same_pixels mac5.ppm last.ppm 64 48
}

# --even with a one-point target path: the camera moves along the bent path,
# evenly spaced, and every frame looks at the sphere, so the first, a middle
# and the last frame see it in the middle, the last (nearer) one bigger.
case_even_target_frames() {
  cp "$fixtures/target_one_line.pov" "$fixtures/aim.3d" "$fixtures/sphere.3d" .
  run_travoy aim.3d target_one_line.pov -f8 --even --target=sphere.3d
  render_all 64 48 target_1.POV first.ppm target_4.POV middle.ppm target_8.POV last.ppm
  expect_centred middle.ppm 64 48 >/dev/null
  expect_sphere_ahead_and_nearing first.ppm last.ppm
}

# The same with --ease: other positions, the same aim.
case_ease_target_frames() {
  cp "$fixtures/target_one_line.pov" "$fixtures/aim.3d" "$fixtures/sphere.3d" .
  run_travoy aim.3d target_one_line.pov -f9 --ease=3 --target=sphere.3d
  render_all 64 48 target_1.POV first.ppm target_5.POV middle.ppm target_9.POV last.ppm
  expect_centred middle.ppm 64 48 >/dev/null
  expect_sphere_ahead_and_nearing first.ppm last.ppm
}

# --ahead on the straight leg towards the sphere: each frame looks a little
# further along the line, at the sphere, the last one past the path's end.
case_ahead_frames() {
  cp "$fixtures/target_multi_line.pov" "$fixtures/line.3d" .
  run_travoy line.3d target_multi_line.pov -p1 -f5 --ahead=0.5
  render_all 64 48 target_1.POV first.ppm target_5.POV last.ppm
  expect_sphere_ahead_and_nearing first.ppm last.ppm
}

# --through --keys: the camera reaches the keyed point, the sphere's centre,
# exactly at its frame, so the frame before, which looks at that frame's
# position, has the sphere in the middle of its picture.
case_keyed_through_frames() {
  cp "$fixtures/target_one_line.pov" "$fixtures/keyed.3d" .
  run_travoy keyed.3d target_one_line.pov -f30 --through --keys
  grep -q 'location <2, 1, 3>' target11.POV && fail "frame 11 is already at the keyed point"
  grep -q 'location <2, 1, 3>' target12.POV || fail "frame 12 is not at the keyed point 2 1 3:
$(grep location target12.POV)"
  render_all 64 48 target11.POV before.ppm
  expect_centred before.ppm 64 48 >/dev/null
}

# --loop --even round the bundled closed path: the frames asked for, once
# around, the first and the last showing different views.
case_loop_frames() {
  cp "$examples/loop.3d" "$examples/scene.pov" .
  run_travoy loop.3d scene.pov -f20 --loop --even
  [ ! -e scene21.POV ] || fail "a loop of 20 frames got a 21st frame script"
  render_all 32 24 scene01.POV first.ppm scene20.POV last.ppm
  expect_different first.ppm last.ppm 32 24
}

# The test scene of the bundled example renders, and its spheres change the
# template's picture.
case_test_scene() {
  cp "$examples/flight.3d" "$examples/scene.pov" .
  run_travoy flight.3d scene.pov -t
  render_all 32 24 scene_3D.POV test_scene.ppm scene.pov template.ppm
  expect_different test_scene.ppm template.ppm 32 24
}

# The batch file built from the bundled example batch file, run by sh as it
# stands, renders every frame.
case_batch_file() {
  local names
  names=$(make_example_batch)
  run_logged render.log "sh scene.BAT" sh scene.BAT
  # shellcheck disable=SC2086  # one name per word
  expect_pictures $names
}

# The batch file's lines, run in parallel by xargs as the README shows.
case_batch_xargs() {
  local names
  names=$(make_example_batch)
  run_logged render.log "xargs over scene.BAT" xargs -d '\n' -n 1 -P "$(nproc)" sh -c <scene.BAT
  # shellcheck disable=SC2086
  expect_pictures $names
}

# The batch file's lines, run by GNU parallel on this machine alone (the login
# ':'), with the options that send each frame script to a remote machine and
# bring its picture back; for ':' parallel runs the lines here.
case_batch_parallel() {
  need_parallel
  local names
  names=$(make_example_batch)
  echo : >hosts
  # shellcheck disable=SC2016  # the {= =} texts are Perl for parallel, not shell
  run_logged render.log "parallel over scene.BAT" parallel --sshloginfile hosts \
    --transferfile '{= s/.*\+I(\S+).*/$1/ =}' --return '{= s/.*\+O(\S+).*/$1/ =}' --cleanup \
    sh -c {} <scene.BAT
  # shellcheck disable=SC2086
  expect_pictures $names
  # parallel's --cleanup must not take the local frame scripts with it.
  for name in $names; do
    [ -f "$name.POV" ] || fail "$name.POV is gone after the parallel run"
  done
}

# --- animation cases --------------------------------------------------------

# render_animation INI WIDTH HEIGHT [OPTION ...]: renders the animation of INI
# into PPM pictures as `render` does, with OPTIONs (a frame range).
render_animation() {
  local ini=$1 width=$2 height=$3
  shift 3
  povray_or_fail "$ini.log" "$ini" +FP +W"$width" +H"$height" "$@"
}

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

# expect_same_pixels A B WIDTH HEIGHT: the two pictures agree in every pixel.
expect_same_pixels() {
  [ -s "$1" ] || fail "no picture $1"
  [ -s "$2" ] || fail "no picture $2"
  cmp -s <(pixel_bytes "$1" "$3" "$4") <(pixel_bytes "$2" "$3" "$4") ||
    fail "$1 and $2 differ in their pixels"
}

# expect_animation_matches_frames NAME FRAMES: the animation NAME (pictures
# NAME1.ppm ... or NAME01.ppm ..., numbered to the width of FRAMES) and the
# frame scripts scene*.POV, rendered at 32x24, agree pixel for pixel in every
# frame, and frame 1 differs from frame FRAMES.
expect_animation_matches_frames() {
  local name=$1 frames=$2 scripts=() i
  mapfile -t scripts < <(frame_names 'scene*.POV')
  [ "${#scripts[@]}" -eq "$frames" ] || fail "expected $frames frame scripts, got ${scripts[*]}"
  local pairs=()
  for ((i = 0; i < frames; i++)); do pairs+=("${scripts[i]}.POV" "${scripts[i]}.ppm"); done
  render_all 32 24 "${pairs[@]}"
  render_animation "$name.ini" 32 24
  for ((i = 1; i <= frames; i++)); do
    expect_same_pixels "$(printf '%s%0*d.ppm' "$name" "${#frames}" "$i")" "${scripts[i - 1]}.ppm" 32 24
  done
  expect_different "${scripts[0]}.ppm" "${scripts[frames - 1]}.ppm" 32 24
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
  cp "$examples/flight.3d" "$examples/scene.pov" "$examples/render-frames.sh" .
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

# --- render-frames.sh cases ------------------------------------------------

# The size and quality options of every render-frames.sh run below: tiny
# pictures, no display, the standard include files.
render_frames_options=(-D -V -GD -GR -GS -A +W8 +H6)

# render_frames LOG FIRST LAST [ARG ...]: runs the example render-frames.sh in
# the current directory on fly.ini as render_frames_options say, with
# ARGs after them; its output and errors go to LOG; returns its exit status.
render_frames() {
  local log=$1 first=$2 last=$3
  shift 3
  sh "$examples/render-frames.sh" fly.ini "$first" "$last" "${render_frames_options[@]}" \
    +L"$include_dir" "$@" >"$log" 2>&1
}

# listing DIR: every file and directory under DIR, hidden ones too, sorted.
listing() {
  (cd "$1" && find . -mindepth 1 | sort)
}

# render-frames.sh gives the pictures of an animation exactly the names that
# `povray NAME.ini` gives them: for a name POV-Ray keeps whole (fly.pov), one
# whose final "." or ".png" it drops, a one-frame animation (a still,
# NAME.png), and an output name given with +O; it leaves nothing else behind,
# and the README's check-frames.sh pattern for the name finds every picture.
case_render_frames_names() {
  need_pngcheck
  cp "$examples/flight.3d" "$examples/scene.pov" .
  local row name frames pattern option status
  for row in "fly.pov 3 fly.pov%d.png" "one 1 -" "dot. 3 dot%d.png" "fly.png 2 fly%d.png" \
    "fly 3 frames/x%d.png +Oframes/x."; do
    read -r name frames pattern option <<<"$row"
    mkdir "povray-$name" "script-$name"
    cd "$work/povray-$name"
    run_travoy ../flight.3d ../scene.pov -f"$frames" --animation="$name"
    cp -- * "../script-$name/"
    # POV-Ray makes no directory for its pictures; render-frames.sh does.
    [ -z "$option" ] || mkdir -p "$(dirname "${option#+O}")"
    povray_or_fail "$work/povray-$name.log" "$name.ini" +FN +W8 +H6 ${option:+"$option"}
    cd "$work/script-$name"
    status=0
    sh "$examples/render-frames.sh" "$name.ini" 1 "$frames" "${render_frames_options[@]}" \
      +L"$include_dir" ${option:+"$option"} >"$work/script-$name.log" 2>&1 || status=$?
    cd "$work"
    [ "$status" -eq 0 ] || fail "render-frames.sh on $name.ini exited with $status:
$(tail -n 5 "script-$name.log")"
    [ "$(listing "script-$name")" = "$(listing "povray-$name")" ] ||
      fail "render-frames.sh on $name.ini left
$(listing "script-$name")
where povray $name.ini left
$(listing "povray-$name")"
    [ -n "$(find "script-$name" -name '*.png')" ] || fail "no picture of $name.ini"
    if [ "$pattern" != - ]; then
      (cd "script-$name" && sh "$examples/check-frames.sh" "$pattern" "$frames") >check.out 2>&1 ||
        fail "check-frames.sh $pattern $frames refused the pictures of $name.ini:
$(cat check.out)"
    fi
  done
}

# A POV-Ray that writes its pictures under other names than render-frames.sh
# expects (a shim that adds to the output name): the script fails and keeps
# its work directory with what POV-Ray wrote.
case_render_frames_missing_picture() {
  local real status=0
  real=$(command -v povray)
  mkdir -p "$work/bin"
  cat >"$work/bin/povray" <<SHIM
#!/bin/sh
for arg; do
  shift
  case \$arg in
    +O*) set -- "\$@" "\${arg}-renamed" ;;
    *) set -- "\$@" "\$arg" ;;
  esac
done
exec "$real" "\$@"
SHIM
  chmod +x "$work/bin/povray"
  cp "$examples/flight.3d" "$examples/scene.pov" .
  run_travoy flight.3d scene.pov -f2 --animation=fly
  PATH=$work/bin:$PATH render_frames render.log 1 2 || status=$?
  [ "$status" -ne 0 ] || fail "render-frames.sh exited with 0 though POV-Ray wrote no picture it expected:
$(cat render.log)"
  { [ ! -e fly1.png ] && [ ! -e fly2.png ]; } || fail "pictures appeared under their names: $(ls)"
  [ "$(listing .fly-1-2.part)" = "./fly-renamed1.png
./fly-renamed2.png" ] || fail "the work directory does not hold what POV-Ray wrote: $(ls -A)
$(cat render.log)"
  grep -q 'kept ./.fly-1-2.part' render.log || fail "render-frames.sh did not say what it kept:
$(cat render.log)"
}

# FIRST and LAST are decimal (010 is frame 10, 08 frame 8); FIRST after LAST
# and FIRST beyond the animation are refused with the usage line, before
# anything is rendered; a LAST beyond the animation is cut to its last frame.
case_render_frames_range() {
  cp "$examples/flight.3d" "$examples/scene.pov" .
  run_travoy flight.3d scene.pov -f12 --animation=fly
  local row first last expected status
  for row in "010 012 fly10.png fly11.png fly12.png" \
    "08 09 fly08.png fly09.png fly10.png fly11.png fly12.png" \
    "7 30 fly07.png fly08.png fly09.png fly10.png fly11.png fly12.png"; do
    read -r first last expected <<<"$row"
    status=0
    render_frames render.log "$first" "$last" || status=$?
    [ "$status" -eq 0 ] || fail "render-frames.sh $first $last exited with $status:
$(tail -n 5 render.log)"
    [ "$(echo fly*.png)" = "$expected" ] ||
      fail "after render-frames.sh $first $last the pictures are: $(echo fly*.png)"
    [ -z "$(find . -name '.*.part')" ] || fail "render-frames.sh $first $last left $(find . -name '.*.part')"
  done
  for row in "5 4" "13 14" "0 3" "1 x"; do
    read -r first last <<<"$row"
    status=0
    render_frames render.log "$first" "$last" || status=$?
    { [ "$status" -eq 2 ] && grep -q '^usage: sh render-frames.sh' render.log; } ||
      fail "render-frames.sh $first $last exited with $status, not 2 with the usage line:
$(cat render.log)"
  done
  [ "$(echo fly*.png)" = "fly07.png fly08.png fly09.png fly10.png fly11.png fly12.png" ] ||
    fail "a refused range rendered pictures: $(echo fly*.png)"
}

# A TERM or an INT to render-frames.sh ends the POV-Ray it runs (no render
# goes on behind it) and the script by that signal; run again, the script
# renders the frames and leaves no work directory.
case_render_frames_signal() {
  cp "$examples/flight.3d" "$examples/scene.pov" .
  run_travoy flight.3d scene.pov -f3 --animation=fly
  local signal expected pid povray_pid status tries
  for signal in TERM INT; do
    # With job control, the script starts with SIGINT not ignored, as from a
    # terminal; each POV-Ray render takes many seconds on one thread.
    set -m
    sh "$examples/render-frames.sh" fly.ini 1 3 -D -V -GD -GR -GS +WT1 +W2000 +H2000 +A0.0 +R9 \
      +L"$include_dir" >"render-$signal.log" 2>&1 &
    pid=$!
    set +m
    tries=0
    until povray_pid=$(pgrep -P "$pid" -x povray); do
      tries=$((tries + 1))
      [ "$tries" -le 100 ] || { kill "$pid"; fail "render-frames.sh started no POV-Ray"; }
      sleep 0.1
    done
    trap 'kill "$povray_pid" 2>/dev/null; rm -rf "$work"' EXIT
    kill -s "$signal" "$pid"
    status=0
    wait "$pid" || status=$?
    expected=$((128 + $(kill -l "$signal")))
    [ "$status" -eq "$expected" ] || fail "render-frames.sh ended by SIG$signal exited with $status, not $expected"
    tries=0
    while kill -0 "$povray_pid" 2>/dev/null; do
      tries=$((tries + 1))
      [ "$tries" -le 100 ] || fail "POV-Ray ($povray_pid) still renders 10 s after SIG$signal to render-frames.sh"
      sleep 0.1
    done
    trap 'rm -rf "$work"' EXIT
    [ ! -e fly1.png ] || fail "a picture appeared under its name after SIG$signal"
  done
  render_frames render.log 1 3 || fail "render-frames.sh run again exited with $?:
$(tail -n 5 render.log)"
  [ "$(echo fly*.png)" = "fly1.png fly2.png fly3.png" ] || fail "run again, render-frames.sh left $(ls -A)"
  [ -z "$(find . -name '.*.part')" ] || fail "run again, render-frames.sh left $(find . -name '.*.part')"
}

# The batch file of frames named with -o-x, which start with "-", renders
# every frame under its name, and run again renders none.
case_batch_dash_name() {
  cp "$examples/flight.3d" "$examples/scene.pov" .
  sed 's/+W320 +H240/+W16 +H12/' "$examples/3dsample.bat" >3dsample.bat
  run_travoy flight.3d scene.pov -f2 -o-x -b
  install_povray_logger
  run_logged render.log "sh scene.BAT" sh scene.BAT
  expect_complete ./-x1 ./-x2
  ! ls ./*.part.png >/dev/null 2>&1 || fail "temporary pictures left behind: $(ls ./*.part.png)"
  rm -f povray.calls
  run_logged again.log "sh scene.BAT again" sh scene.BAT
  [ ! -s povray.calls ] || fail "run again, the batch file rendered $(cat povray.calls)"
}

# --- resumable rendering cases ----------------------------------------------

# png_complete FILE: FILE ends with a PNG's IEND chunk (type and checksum).
png_complete() {
  [ "$(tail -c 8 "$1" 2>/dev/null | od -An -tx1 | tr -d ' \n')" = 49454e44ae426082 ]
}

# expect_complete NAME...: every NAME.png is a PNG that ends with its IEND
# chunk.
expect_complete() {
  local name
  expect_pictures "$@"
  for name in "$@"; do
    png_complete "$name.png" || fail "$name.png is truncated"
  done
}

# no_truncated_pictures NAME...: every NAME.png that exists is complete.
no_truncated_pictures() {
  local name
  for name in "$@"; do
    [ ! -e "$name.png" ] || png_complete "$name.png" || fail "$name.png is truncated under its final name"
  done
}

# A povray in front of PATH that logs each scene it is given, or for an
# animation the frame range ("FIRST LAST"), to $work/povray.calls, and runs
# the real one; for the scene or the range's first frame named in
# $POVRAY_HANG_ON it writes the start of a PNG to its output (+O; for a range,
# its first picture, numbered with two digits) and hangs, like a POV-Ray
# killed while it writes the picture.
install_povray_logger() {
  local real
  real=$(command -v povray)
  mkdir -p "$work/bin"
  cat >"$work/bin/povray" <<SHIM
#!/bin/sh
scene= output= first= last=
for arg; do
  case \$arg in
    +I*) scene=\${arg#+I} ;;
    +O*) output=\${arg#+O} ;;
    +SF*) first=\${arg#+SF} ;;
    +EF*) last=\${arg#+EF} ;;
  esac
done
if [ -n "\$scene" ]; then call=\$scene; else call="\$first \$last"; fi
echo "\$call" >>"$work/povray.calls"
if [ -n "\${POVRAY_HANG_ON:-}" ] && [ "\${scene:-\$first}" = "\$POVRAY_HANG_ON" ]; then
  [ -n "\$scene" ] || output=\$(printf '%s%02d.png' "\$output" "\$first")
  printf '\211PNG\r\n\032\n\0\0\0\rIHDR' >"\$output"
  exec sleep 600
fi
exec "$real" "\$@"
SHIM
  chmod +x "$work/bin/povray"
  PATH=$work/bin:$PATH
}

# kill_session_when_called SCENE PID: waits until the logger has been given
# SCENE, then kills the session that PID leads (the render, POV-Ray and every
# job of it) with SIGKILL, as a crash would, and waits for PID.
kill_session_when_called() {
  local scene=$1 pid=$2 tries=0
  until grep -qx "$scene" povray.calls 2>/dev/null; do
    tries=$((tries + 1))
    [ "$tries" -le 600 ] || { pkill -KILL -s "$pid"; fail "the render never reached $scene"; }
    kill -0 "$pid" 2>/dev/null || fail "the render ended before it reached $scene"
    sleep 0.1
  done
  kill_session "$pid"
  wait "$pid" 2>/dev/null || true
}

# kill_session PID: kills every process of the session PID leads with SIGKILL,
# again until none is left: a process forked while pkill went through the list
# would otherwise live on and finish its frame behind the next render's back.
kill_session() {
  local tries=0
  # Zombies count as gone: their parent may be dead and nobody reaps them.
  # pgrep cannot leave zombies out, so the states come from ps.
  # shellcheck disable=SC2009
  while ps -s "$1" -o stat= | grep -qv '^Z'; do
    pkill -KILL -s "$1" || true
    tries=$((tries + 1))
    [ "$tries" -le 100 ] || fail "processes of session $1 outlived SIGKILL: $(ps -s "$1" -o pid=,stat=,args=)"
    sleep 0.05
  done
}

# picture_sums NAME...: "NAME checksum" for every complete NAME.png.
picture_sums() {
  local name
  for name in "$@"; do
    if png_complete "$name.png"; then echo "$name $(md5sum <"$name.png")"; fi
  done
}

# resume_case RUNNER: renders six frames of the bundled example's batch file
# with RUNNER (a command line that runs scene.BAT), one of whose pictures a
# render killed earlier left truncated; kills it while POV-Ray writes frame 4;
# checks that no truncated picture has a final name; runs RUNNER again and
# checks that it rendered exactly the frames without a complete picture and
# left the others as they were.
resume_case() {
  local runner=$1 names name sum pid status=0 before after missing rendered
  cp "$examples/flight.3d" "$examples/scene.pov" "$examples/3dsample.bat" .
  run_travoy flight.3d scene.pov -f6 -b
  names=$(frame_names 'scene?.POV')
  install_povray_logger
  # A picture cut short by a render of old, which must be rendered again.
  printf '\211PNG\r\n\032\n' >scene2.png
  cp scene2.png old-scene2.png

  POVRAY_HANG_ON=scene4.POV setsid sh -c "$runner" >render.log 2>&1 &
  pid=$!
  kill_session_when_called scene4.POV "$pid"
  # The old truncated scene2.png stays until frame 2 has been rendered anew.
  cmp -s scene2.png old-scene2.png || png_complete scene2.png || fail "scene2.png was replaced by a truncated picture"
  # shellcheck disable=SC2086  # one name per word
  # shellcheck disable=SC2046  # one name per word
  no_truncated_pictures $(grep -vx scene2 <<<"$names")
  [ ! -e scene4.png ] || fail "frame 4, killed while it was written, has a picture under its final name"
  grep -qx scene2.POV povray.calls || fail "the truncated scene2.png was not rendered again"
  # shellcheck disable=SC2086
  before=$(picture_sums $names)
  missing=$(for name in $names; do grep -q "^$name " <<<"$before" || echo "$name.POV"; done)
  [ -n "$missing" ] || fail "the killed render left nothing to render"

  rm -f povray.calls
  sh -c "$runner" >>render.log 2>&1 || status=$?
  [ "$status" -eq 0 ] || fail "the render started again exited with $status:
$(tail -n 15 render.log)
$(cat render.joblog 2>/dev/null)
$(grep -v -e "^  " -e "^====" -e "Copyright" -e "^$" render.log | sort | uniq -c | head -n 20)"
  # shellcheck disable=SC2086
  expect_complete $names
  rendered=$(sort povray.calls)
  [ "$rendered" = "$(sort <<<"$missing")" ] || fail "the render started again rendered
$rendered
instead of the frames without a complete picture:
$missing"
  # shellcheck disable=SC2086
  after=$(picture_sums $names)
  while read -r name sum; do
    grep -qx "$name $sum" <<<"$after" || fail "$name.png, complete before, was changed by the render started again"
  done <<<"$before"
  ! ls ./*.part.png >/dev/null 2>&1 || fail "temporary pictures left behind: $(ls ./*.part.png)"
}

# The batch file run by sh, killed and started again.
case_batch_resume() {
  resume_case 'sh scene.BAT'
}

# The README's GNU parallel recipe over the batch file, killed and started
# again with its job log.
case_batch_resume_parallel() {
  need_parallel
  resume_case "parallel --bar -j 3 --joblog render.joblog --resume-failed 'sh -c {} 2>&1' < scene.BAT"
}

# The gap check names the missing, the truncated and the damaged pictures of
# a sequence in frame order and refuses it; once they are rendered it lets it
# through. A pattern it cannot read is refused, not passed.
case_gap_check() {
  need_pngcheck
  local check=$examples/check-frames.sh status=0 i size
  # Any PNG will do; eight copies of one rendered frame, numbered scene01 to scene08.
  cp "$examples/flight.3d" "$examples/scene.pov" .
  run_travoy flight.3d scene.pov -f2
  render_png scene1.POV sample.png
  for i in 1 2 3 4 5 6 7 8; do cp sample.png "scene0$i.png"; done
  rm scene03.png scene08.png
  head -c 200 sample.png >scene05.png
  # Damaged in the middle, still ending in its IEND chunk.
  size=$(wc -c <scene06.png)
  printf 'XXXX' | dd of=scene06.png bs=1 seek=$((size / 2)) conv=notrunc 2>/dev/null
  png_complete scene06.png || fail "the damaged scene06.png does not end in IEND"
  sh "$check" scene%02d.png 8 >check.out 2>check.err || status=$?
  [ "$status" -eq 1 ] || fail "the gap check exited with $status on a sequence with gaps"
  [ "$(cat check.out)" = "missing: scene03.png
truncated: scene05.png
damaged: scene06.png
missing: scene08.png" ] || fail "the gap check named
$(cat check.out)"
  grep -q '4 of 8 pictures' check.err || fail "the gap check did not sum up: $(cat check.err)"
  # The ffmpeg recipe does not start.
  status=0
  sh "$check" scene%02d.png 8 >/dev/null 2>&1 && touch encoded || status=$?
  [ ! -e encoded ] || fail "the recipe encoded a sequence with gaps"

  for i in 3 5 6 8; do cp sample.png "scene0$i.png"; done
  status=0
  sh "$check" scene%02d.png 8 >check.out 2>&1 || status=$?
  { [ "$status" -eq 0 ] && [ ! -s check.out ]; } || fail "the gap check refused a complete sequence (exit $status):
$(cat check.out)"
  # A range that runs past the pictures, a range of its own, decimal numbers,
  # and %2d zero-padded as ffmpeg pads it.
  status=0
  sh "$check" scene%02d.png 9 >check.out 2>&1 || status=$?
  { [ "$status" -eq 1 ] && grep -qx 'missing: scene09.png' check.out; } || fail "the gap check let frame 9 pass (exit $status)"
  sh "$check" scene%02d.png 8 4 >/dev/null 2>&1 || fail "the gap check refused frames 4 to 8"
  sh "$check" scene%2d.png 08 07 >/dev/null 2>&1 || fail "the gap check refused scene%2d.png, frames 07 to 08"
  # Patterns ffmpeg would not read as one frame number, and a range backwards.
  local pattern
  for pattern in scene%02d%d.png 'scene%02d.png%s' 'scene%%02d.png' scene.png; do
    status=0
    sh "$check" "$pattern" 8 >check.out 2>&1 || status=$?
    { [ "$status" -eq 2 ] && grep -q "the pattern $pattern" check.out; } ||
      fail "the gap check took the pattern $pattern (exit $status):
$(cat check.out)"
  done
  status=0
  sh "$check" scene%02d.png 4 8 >check.out 2>&1 || status=$?
  { [ "$status" -eq 2 ] && grep -q '^usage:' check.out; } || fail "the gap check took frames 8 to 4 (exit $status)"
}

# render_png SCENE PICTURE: renders SCENE into the PNG file PICTURE, 32x24.
render_png() {
  povray_or_fail "$2.log" +I"$1" +O"$2" +FN +W32 +H24
  png_complete "$2" || fail "POV-Ray exited with 0 but did not render $1 into a complete $2"
}

# --- several machines -------------------------------------------------------

# An sshd of the test's own on 127.0.0.1, with throwaway keys, that plays two
# machines: it listens on two ports, and a login on each starts in a home
# directory of its own (host-a/ or host-b/ under the work directory), so what
# one "machine" leaves is not seen by the other. ssh.config names the two
# logins render-a and render-b; sshd_pid is set while it runs.
sshd_pid=

stop_sshd() {
  if [ -n "$sshd_pid" ]; then
    kill "$sshd_pid" 2>/dev/null || true
    wait "$sshd_pid" 2>/dev/null || true
    sshd_pid=
  fi
}

# write_sshd_config PORT_A PORT_B: the server's and the client's configuration
# and the known_hosts entries for the two ports.
write_sshd_config() {
  local port_a=$1 port_b=$2 dir=$work/ssh user host_key
  user=$(id -un)
  cat >"$dir/sshd_config" <<CONFIG
ListenAddress 127.0.0.1:$port_a
ListenAddress 127.0.0.1:$port_b
HostKey $dir/host_key
PidFile $dir/sshd.pid
AuthorizedKeysFile $dir/authorized_keys
AllowUsers $user
PermitRootLogin prohibit-password
PasswordAuthentication no
KbdInteractiveAuthentication no
UsePAM no
# The work directory lies under the world-writable temporary directory.
StrictModes no
Match LocalPort $port_a
  ForceCommand cd $work/host-a && HOME=$work/host-a exec "\$SHELL" -c "\$SSH_ORIGINAL_COMMAND"
Match LocalPort $port_b
  ForceCommand cd $work/host-b && HOME=$work/host-b exec "\$SHELL" -c "\$SSH_ORIGINAL_COMMAND"
CONFIG
  # With BatchMode ssh asks nothing: the host key must be known under the
  # name ssh looks it up by, [address]:port for a port other than 22.
  host_key=$(cut -d ' ' -f 1,2 "$dir/host_key.pub")
  printf '[127.0.0.1]:%s %s\n' "$port_a" "$host_key" "$port_b" "$host_key" >"$dir/known_hosts"
  cat >"$dir/ssh.config" <<CONFIG
Host render-a
  HostName 127.0.0.1
  Port $port_a
Host render-b
  HostName 127.0.0.1
  Port $port_b
Host *
  User $user
  IdentityFile $dir/client_key
  IdentitiesOnly yes
  BatchMode yes
  StrictHostKeyChecking yes
  UserKnownHostsFile $dir/known_hosts
  GlobalKnownHostsFile /dev/null
  ConnectTimeout 10
CONFIG
}

# start_sshd: starts the server on a free pair of high ports and waits until
# both logins work; skips the case (exit 77) when sshd cannot start here.
start_sshd() {
  local sshd dir=$work/ssh port tries
  sshd=$(command -v sshd || echo /usr/sbin/sshd)
  [ -x "$sshd" ] || skip "sshd not found (Debian's openssh-server; scripts/install-deps.sh test installs it)"
  if ! command -v ssh >/dev/null || ! command -v ssh-keygen >/dev/null; then
    skip "ssh or ssh-keygen not found (Debian's openssh-client)"
  fi
  command -v rsync >/dev/null || fail "rsync not found: install Debian's rsync (scripts/install-deps.sh test does)"
  # sshd refuses to start without its privilege separation directory.
  [ -d /run/sshd ] || mkdir -m 0755 /run/sshd 2>/dev/null ||
    skip "sshd needs the directory /run/sshd, which cannot be made here"
  mkdir -p "$dir" "$work/host-a" "$work/host-b"
  ssh-keygen -q -t ed25519 -N '' -C test-host -f "$dir/host_key"
  ssh-keygen -q -t ed25519 -N '' -C test-client -f "$dir/client_key"
  cp "$dir/client_key.pub" "$dir/authorized_keys"
  for _ in 1 2 3 4 5; do
    port=$((20000 + RANDOM % 40000))
    write_sshd_config "$port" "$((port + 1))"
    "$sshd" -D -f "$dir/sshd_config" -E "$dir/sshd.log" &
    sshd_pid=$!
    tries=0
    until ssh -F "$dir/ssh.config" render-a true 2>"$dir/ssh.err" &&
      ssh -F "$dir/ssh.config" render-b true 2>>"$dir/ssh.err"; do
      if ! kill -0 "$sshd_pid" 2>/dev/null; then
        wait "$sshd_pid" 2>/dev/null || true
        sshd_pid=
        break
      fi
      tries=$((tries + 1))
      [ "$tries" -le 50 ] || fail "sshd runs but ssh cannot log in:
$(cat "$dir/ssh.err") $(tail -n 5 "$dir/sshd.log")"
      sleep 0.2
    done
    [ -z "$sshd_pid" ] || return 0
    grep -q 'Address already in use' "$dir/sshd.log" 2>/dev/null || break
  done
  skip "sshd does not start here: $(tail -n 3 "$dir/sshd.log" 2>/dev/null | tr '\n' ' ')"
}

# ssh_recipe: the README's recipe, with the test's ssh configuration and tiny
# pictures. The local jobs (the login ':') run with a home directory of their
# own, local-home/, where parallel makes their working directories.
ssh_recipe() {
  local includes
  includes=$(printf -- '--transferfile=%s ' flight_*.inc)
  # shellcheck disable=SC2016,SC2086  # {= =} is Perl for parallel; one option per word
  seq 1 2 12 | HOME=$work/local-home here=$PWD parallel --ssh "ssh -F $work/ssh/ssh.config" \
    --sshloginfile hosts.txt --workdir ... \
    --transferfile flight.pov --transferfile flight.ini $includes \
    --transferfile render-frames.sh --return frames --cleanup \
    --joblog hosts.joblog --resume-failed \
    'if [ "$PARALLEL_SSHLOGIN" = : ]; then cd "$here" || exit; fi;
     sh render-frames.sh flight.ini {} {= $_ += 1 =} +Oframes/flight -D -V -GD -GR -GS -A +W32 +H24 2>&1'
}

# recipe_on_hosts LOG LOGIN...: the recipe from the start (no pictures, no job
# log) over the LOGINs: every picture comes back complete, frames/ holds
# nothing else, the job log shows six chunks and each LOGIN among them, and
# no machine (host-a/, host-b/, the local jobs' home) keeps a file of a job
# (parallel's cache of what it learnt about the logins, .parallel/tmp/sshlogin
# here, is no job's).
recipe_on_hosts() {
  local log=$1 login host leftovers
  shift
  rm -rf frames hosts.joblog
  printf '%s\n' "$@" >hosts.txt
  run_logged "$log" "parallel over the logins $*" ssh_recipe
  sh check-frames.sh frames/flight%02d.png 12 >check.out 2>&1 || fail "pictures did not come back complete from $*:
$(cat check.out)"
  [ "$(find frames -type f | wc -l)" -eq 12 ] || fail "frames/ holds other files than the 12 pictures: $(find frames)"
  for login; do
    host=${login#*/}
    [ "$(awk -v host="$host" '$2 == host && $7 == 0' hosts.joblog | wc -l)" -ge 1 ] ||
      fail "$host rendered no chunk:
$(cat hosts.joblog)"
  done
  [ "$(awk 'NR > 1' hosts.joblog | wc -l)" -eq 6 ] || fail "expected 6 jobs in the job log:
$(cat hosts.joblog)"
  leftovers=$(cd "$work" && find host-a host-b -type f &&
    find local-home -path local-home/.parallel/tmp/sshlogin -prune -o -type f -print)
  [ -z "$leftovers" ] || fail "the jobs left files on the machines: $leftovers"
}

# The README's several-machines recipe, run against the test's sshd as two
# machines and with this machine (':') among them and alone: 12 frames of the
# bundled example's animation in six jobs of two frames, at most two jobs at a
# time on each machine.
case_several_machines() {
  need_parallel
  need_pngcheck
  trap 'stop_sshd; rm -rf "$work"' EXIT
  start_sshd
  cp "$examples/flight.3d" "$examples/scene.pov" "$examples/render-frames.sh" "$examples/check-frames.sh" .
  run_travoy flight.3d scene.pov -f12 --animation=flight
  mkdir local-home
  recipe_on_hosts two.log 2/render-a 2/render-b
  # Started again, the job log sends nothing.
  run_logged again.log "the recipe started again" ssh_recipe
  [ "$(awk 'NR > 1' hosts.joblog | wc -l)" -eq 6 ] || fail "the recipe started again ran chunks again:
$(cat hosts.joblog)"

  recipe_on_hosts mixed.log 2/: 2/render-b
  recipe_on_hosts local.log :
  [ -z "$(find . -maxdepth 1 -name '.*.part')" ] || fail "the local jobs left work directories: $(find . -maxdepth 1 -name '.*.part')"
  stop_sshd
}


# --- plot cases -------------------------------------------------------------

# need_gnuplot: skips the case unless gnuplot is here.
need_gnuplot() {
  command -v gnuplot >/dev/null ||
    skip "gnuplot not found: install Debian's gnuplot-nox (scripts/install-deps.sh test does)"
}

# colour_pixels PICTURE: decodes the PNG PICTURE with gnuplot's own reader and
# prints, for each band of the picture (top: above 50% of its height, middle:
# 25% to 50%, bottom: below 25%), how many pixels have exactly each colour of
# the plot's data: "BAND R,G,B COUNT" lines.
colour_pixels() {
  gnuplot -e "set table 'pixels.txt'; plot '$1' binary filetype=png with rgbimage" ||
    fail "gnuplot cannot read back $1"
  awk 'NF == 7 && $7 == "i" {
         if (NR == 5 || $2 > height) height = $2
         pixels[$2 " " $3 "," $4 "," $5]++
       }
       END {
         for (key in pixels) {
           split(key, part, " ")
           y = part[1] / height
           band = y > 0.5 ? "top" : y > 0.25 ? "middle" : "bottom"
           count[band " " part[2]] += pixels[key]
         }
         for (key in count) print key, count[key]
       }' pixels.txt
}

# expect_colour PIXELS BAND COLOUR WHAT: PIXELS (colour_pixels) shows at least
# 200 pixels of COLOUR in BAND, more than a key's sample line has.
expect_colour() {
  local count
  count=$(awk -v band="$2" -v colour="$3" '$1 == band && $2 == colour { print $3 }' <<<"$1")
  [ "${count:-0}" -ge 200 ] || fail "motion.png shows ${count:-no} pixels of $4 ($3) in its $2 band"
}

# The gnuplot script of the examples draws a report of the bundled example:
# the view ticks over the path on top, the step in the middle and the pan at
# the bottom.
case_report_plot() {
  need_gnuplot
  cp "$examples/flight.3d" "$examples/scene.pov" .
  run_travoy flight.3d scene.pov --report=motion
  run_logged gnuplot.log "gnuplot -c plot-motion.gp" gnuplot -c "$examples/plot-motion.gp" motion.csv motion.png
  [ "$(head -c 8 motion.png | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ] ||
    fail "gnuplot wrote no PNG picture"
  local pixels
  pixels=$(colour_pixels motion.png)
  expect_colour "$pixels" top 214,39,40 "the view ticks"
  expect_colour "$pixels" middle 31,119,180 "the step"
  expect_colour "$pixels" bottom 255,127,14 "the pan"
  # Without its two names the script stops with a usage line.
  local status=0
  gnuplot -c "$examples/plot-motion.gp" motion.csv >usage.out 2>&1 || status=$?
  [ "$status" -ne 0 ] || fail "plot-motion.gp without a picture name exited with 0"
  grep -q '^usage: gnuplot -c plot-motion.gp NAME.csv NAME.png' usage.out ||
    fail "plot-motion.gp without a picture name printed: $(cat usage.out)"
}

# --- install cases ----------------------------------------------------------

# `cmake --install` puts the binary, the man page and every example file in
# their places under the prefix.
case_installed_files() {
  [ -n "$build_dir" ] || fail "no build directory given"
  local prefix=$work/prefix status=0 file
  run_logged install.log "cmake --install" cmake --install "$build_dir" --prefix "$prefix"
  [ -x "$prefix/bin/travoy" ] || fail "no executable bin/travoy under the prefix"
  "$prefix/bin/travoy" >help.out 2>&1 || status=$?
  if [ "$status" -ne 255 ] || ! grep -q '^Optional switches:' help.out; then
    fail "the installed travoy does not print its help screen (exit $status):
$(cat help.out)"
  fi
  cmp -s "$source_dir/docs/travoy.1" "$prefix/share/man/man1/travoy.1" ||
    fail "share/man/man1/travoy.1 is missing or differs from docs/travoy.1"
  for file in "$examples"/*; do
    cmp -s "$file" "$prefix/share/doc/travoy/examples/${file##*/}" ||
      fail "share/doc/travoy/examples/${file##*/} is missing or differs from examples/${file##*/}"
  done
}

# Every switch and long option of the help screen (a long option by its
# name and "=") has its own entry among the man page's
# OPTIONS.
case_man_page_switches() {
  local switches tags switch status=0
  "$travoy" >help.out 2>&1 || status=$?
  [ "$status" -eq 255 ] || fail "travoy without arguments exited with $status, not 255"
  switches=$(awk '/^  -/ { for (i = 1; i <= NF && $i ~ /^-/; i++) { w = $i; sub(/\(.*/, "", w); sub(/=.*/, "=", w); print w } }' help.out)
  [ "$(echo "$switches" | wc -w)" -ge 8 ] || fail "found only these switches in the help screen: $switches"
  # The tag line after each .TP of the OPTIONS section, without font escapes.
  tags=$(awk '/^\.SH/ { in_options = ($2 == "OPTIONS") } in_options && after_tp { print } { after_tp = ($0 == ".TP") }' \
    "$source_dir/docs/travoy.1" | sed -e 's/\\f[BIRP]//g' -e 's/\\-/-/g')
  for switch in $switches; do
    grep -Eq -- "(^|[ ,])$switch([ ,[]|$)" <<<"$tags" ||
      fail "the man page's OPTIONS have no entry for $switch (entries: $tags)"
  done
}

# The man page formats without a warning.
case_man_page_format() {
  command -v groff >/dev/null || skip "groff not found (Debian's groff-base)"
  groff -man -Tutf8 -ww -P-cbou "$source_dir/docs/travoy.1" >page.txt 2>warnings.txt
  [ ! -s warnings.txt ] || fail "groff warns about docs/travoy.1:
$(cat warnings.txt)"
  grep -q 'EXIT STATUS' page.txt || fail "the formatted man page has no EXIT STATUS section"
}

# The man page and the README show the bundled example batch file's line as
# it is, and every POV-Ray command among the man page's examples renders
# without a display (-D; without it POV-Ray draws into the terminal).
case_man_page_examples() {
  command -v groff >/dev/null || skip "groff not found (Debian's groff-base)"
  local line commands
  line=$(cat "$examples/3dsample.bat")
  groff -man -Tutf8 -P-cbou "$source_dir/docs/travoy.1" >page.txt 2>/dev/null
  grep -qF -- "$line" page.txt || fail "the man page does not show the line of examples/3dsample.bat:
$line"
  grep -qF -- "$line" "$source_dir/README.md" || fail "README.md does not show the line of examples/3dsample.bat:
$line"
  commands=$(awk '/^EXAMPLES/ { on = 1 } /^SEE ALSO/ { on = 0 } on' page.txt |
    grep -E '(^|[ |])povray |render-frames\.sh' || true)
  [ -n "$commands" ] || fail "the man page's EXAMPLES hold no povray command"
  ! grep -v -- ' -D ' <<<"$commands" ||
    fail "these examples of the man page run POV-Ray without -D"
}

# shellcheck source=tests/render_slurm.sh
. "$source_dir/tests/render_slurm.sh"

if ! declare -F "case_$case_name" >/dev/null; then
  echo "unknown case: $case_name" >&2
  exit 2
fi
case $case_name in
  installed_files | man_page_* | report_plot) ;;
  *) need_povray ;;
esac
"case_$case_name"
