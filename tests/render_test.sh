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

# render SCENE PICTURE WIDTH HEIGHT: renders SCENE into the PPM file PICTURE
# without display, anti-aliasing or console chatter. An old PICTURE is removed
# first, because a failed render leaves it in place.
render() {
  local scene=$1 picture=$2 width=$3 height=$4 status=0
  [ -f "$scene" ] || fail "no scene $scene to render"
  rm -f "$picture"
  povray -D -V -GD -GR -GS -A +L"$include_dir" +I"$scene" +O"$picture" +FP \
    +W"$width" +H"$height" 2>"$picture.log" || status=$?
  [ "$status" -eq 0 ] || fail "POV-Ray exited with $status rendering $scene:
$(grep -v -e '^povray: cannot open the user configuration file' "$picture.log" | tail -n 15)"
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
  local names status=0
  names=$(make_example_batch)
  sh scene.BAT 2>render.log || status=$?
  [ "$status" -eq 0 ] || fail "sh scene.BAT exited with $status:
$(tail -n 15 render.log)"
  # shellcheck disable=SC2086  # one name per word
  expect_pictures $names
}

# The batch file's lines, run in parallel by xargs as the README shows.
case_batch_xargs() {
  local names status=0
  names=$(make_example_batch)
  xargs -d '\n' -n 1 -P "$(nproc)" sh -c <scene.BAT 2>render.log || status=$?
  [ "$status" -eq 0 ] || fail "xargs over scene.BAT exited with $status:
$(tail -n 15 render.log)"
  # shellcheck disable=SC2086
  expect_pictures $names
}

# The batch file's lines, run by GNU parallel on this machine alone (the login
# ':'), with the options that send each frame script to a remote machine and
# bring its picture back; for ':' parallel runs the lines here.
case_batch_parallel() {
  command -v parallel >/dev/null ||
    fail "parallel not found: install Debian's parallel (scripts/install-deps.sh test does)"
  local names status=0
  names=$(make_example_batch)
  echo : >hosts
  # shellcheck disable=SC2016  # the {= =} texts are Perl for parallel, not shell
  parallel --sshloginfile hosts \
    --transferfile '{= s/.*\+I(\S+).*/$1/ =}' --return '{= s/.*\+O(\S+).*/$1/ =}' --cleanup \
    sh -c {} <scene.BAT 2>render.log || status=$?
  [ "$status" -eq 0 ] || fail "parallel over scene.BAT exited with $status:
$(tail -n 15 render.log)"
  # shellcheck disable=SC2086
  expect_pictures $names
  # parallel's --cleanup must not take the local frame scripts with it.
  for name in $names; do
    [ -f "$name.POV" ] || fail "$name.POV is gone after the parallel run"
  done
}

# --- install cases ----------------------------------------------------------

# `cmake --install` puts the binary, the man page and every example file in
# their places under the prefix.
case_installed_files() {
  [ -n "$build_dir" ] || fail "no build directory given"
  local prefix=$work/prefix status=0 file
  cmake --install "$build_dir" --prefix "$prefix" >install.log 2>&1 || status=$?
  [ "$status" -eq 0 ] || fail "cmake --install exited with $status:
$(cat install.log)"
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
  if ! command -v groff >/dev/null; then
    echo "SKIP [$case_name]: groff not found (Debian's groff-base)"
    exit 77
  fi
  groff -man -Tutf8 -ww -P-cbou "$source_dir/docs/travoy.1" >page.txt 2>warnings.txt
  [ ! -s warnings.txt ] || fail "groff warns about docs/travoy.1:
$(cat warnings.txt)"
  grep -q 'EXIT STATUS' page.txt || fail "the formatted man page has no EXIT STATUS section"
}

if ! declare -F "case_$case_name" >/dev/null; then
  echo "unknown case: $case_name" >&2
  exit 2
fi
case $case_name in
  installed_files | man_page_*) ;;
  *) need_povray ;;
esac
"case_$case_name"
