# shellcheck shell=bash
# The shared setup and helpers of the render and install cases, sourced by
# each file of cases (tests/render_*.sh, tests/install_test.sh), which is run
# as
#
#   bash tests/FILE CASE TRAVOY SOURCE_DIR [BUILD_DIR]
#
# CASE is one of the functions named case_* in FILE; TRAVOY is the built
# binary; SOURCE_DIR is the repository (for examples/, docs/ and
# tests/fixtures/render/); BUILD_DIR, for the install cases, the build tree.
# Every case works in a fresh temporary directory and removes it at the end.
# Exit status 77 means the case could not run here (a tool is missing).
# The file of cases ends with run_case, which runs CASE.
set -euo pipefail

if [ $# -lt 3 ] || [ $# -gt 4 ]; then
  echo "usage: $0 CASE TRAVOY SOURCE_DIR [BUILD_DIR]" >&2
  exit 2
fi
case_name=$1
travoy=$(realpath -- "$2")
source_dir=$(realpath -- "$3")
# The variables below are for the files of cases that source this one.
# shellcheck disable=SC2034
build_dir=${4:+$(realpath -- "$4")}
# shellcheck disable=SC2034
examples=$source_dir/examples
# shellcheck disable=SC2034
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

# need_povray: skips the case unless POV-Ray and its standard include files
# are here, and sets include_dir to the include files' directory. A povray.ini in the
# working directory would replace the system one and its library path, so
# every render of the cases names the directory itself.
include_dir=
need_povray() {
  command -v povray >/dev/null ||
    skip "povray not found: install Debian's povray and povray-includes (scripts/install-deps.sh test does)"
  local dir
  for dir in /usr/share/povray-3.7/include /usr/share/povray/include /usr/local/share/povray-3.7/include; do
    if [ -f "$dir/colors.inc" ]; then
      include_dir=$dir
      return
    fi
  done
  skip "POV-Ray's include files (colors.inc) not found: install Debian's povray-includes"
}

# need_parallel: skips the case unless GNU parallel is here.
need_parallel() {
  command -v parallel >/dev/null ||
    skip "parallel not found: install Debian's parallel (scripts/install-deps.sh test does)"
}

# need_pngcheck: skips the case unless pngcheck (which check-frames.sh runs)
# is here.
need_pngcheck() {
  command -v pngcheck >/dev/null ||
    skip "pngcheck not found: install Debian's pngcheck (scripts/install-deps.sh test does)"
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

# render_animation INI WIDTH HEIGHT [OPTION ...]: renders the animation of INI
# into PPM pictures as `render` does, with OPTIONs (a frame range).
render_animation() {
  local ini=$1 width=$2 height=$3
  shift 3
  povray_or_fail "$ini.log" "$ini" +FP +W"$width" +H"$height" "$@"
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

# --- complete pictures, a povray that logs its calls ------------------------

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

# --- dispatch ---------------------------------------------------------------

# run_case NEEDS: runs the case named on the command line, the function
# case_CASE of the file that sourced this one. NEEDS is what every case of
# that file needs before it starts: "povray" (it is skipped where POV-Ray or
# its include files are missing) or "nothing".
run_case() {
  if ! declare -F "case_$case_name" >/dev/null; then
    echo "unknown case: $case_name" >&2
    exit 2
  fi
  case $1 in
    povray) need_povray ;;
    nothing) ;;
    *) fail "run_case: unknown need $1" ;;
  esac
  "case_$case_name"
}
