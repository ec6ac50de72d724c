#!/usr/bin/env bash
# examples/quick-look.sh against the real POV-Ray, ImageMagick and ffmpeg: the
# contact sheet's tiles are the frames rendered directly, in frame order and
# labelled; the preview video holds each picture until the next one's frame;
# the frame-script routes give the animation's sheet; an interrupted run leaves
# the previous sheet and video; failures and refusals. Run as
#
#   bash tests/render_quicklook.sh CASE TRAVOY SOURCE_DIR
#
# with the arguments tests/render_lib.sh describes.

# shellcheck source=tests/render_lib.sh
. "$(dirname -- "${BASH_SOURCE[0]}")/render_lib.sh"

quick_look=$examples/quick-look.sh

# need_quick_look_tools: fails unless ImageMagick, ffmpeg, ffprobe and the
# labels' font are here.
need_quick_look_tools() {
  local tool
  for tool in montage convert ffmpeg ffprobe; do
    command -v "$tool" >/dev/null ||
      fail "$tool not found: install Debian's imagemagick and ffmpeg (scripts/install-deps.sh test does)"
  done
  [ -r /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf ] ||
    fail "DejaVu Sans not found: install Debian's fonts-dejavu-core"
}

# The layout the sheet is expected to have: tiles of the pictures' size, this
# many pixels of background around each, the label below the picture.
readonly tile_gap=2
# The sheet's background (quick-look.sh's sheet_background).
readonly background_rgb='32 32 32'

# marker_animation NAME FRAMES: a hand-made animation NAME.ini of FRAMES
# frames: a fixed camera on a black background, and a red sphere that moves
# from the left edge of the picture to the right as the clock runs.
marker_animation() {
  cat >"$1.pov" <<'SCENE'
#version 3.7;
global_settings { assumed_gamma 1.0 }
camera { location <0, 0, -10> look_at <0, 0, 0> }
light_source { <0, 0, -20> color rgb 1 }
background { color rgb 0 }
sphere { <-4.5 + 9 * clock, -1, 0>, 0.8 pigment { color rgb <1, 0, 0> } finish { ambient 1 diffuse 0 } }
SCENE
  printf 'Input_File_Name=%s.pov\nInitial_Frame=1\nFinal_Frame=%s\n' "$1" "$2" >"$1.ini"
}

# run_quick_look LOG ARGS...: runs quick-look.sh with ARGS, its output in LOG;
# fails on a non-zero exit status.
run_quick_look() {
  local log=$1
  shift
  run_logged "$log" "quick-look.sh $*" bash "$quick_look" "$@"
}

# ppm_of PICTURE OUT [CROP]: the picture (the part CROP, WxH+X+Y, when given)
# decoded into the binary PPM file OUT.
ppm_of() {
  convert "$1" ${3:+-crop "$3" +repage} -depth 8 "ppm:$2" || fail "cannot decode $1"
}

# picture_size PICTURE: prints "WIDTH HEIGHT".
picture_size() {
  identify -format '%w %h' "$1" || fail "cannot read the size of $1"
}

# red_x PPM WIDTH HEIGHT: the mean x of the red pixels (the marker) below the
# top quarter of the picture (where the video's frame number is), or -1.
red_x() {
  pixel_bytes "$1" "$2" "$3" | od -An -v -tu1 -w3 |
    awk -v width="$2" -v top="$(($3 / 4))" '
      $1 > 150 && $2 < 90 && $3 < 90 && int((NR - 1) / width) >= top {
        count++
        sum += (NR - 1) % width
      }
      END { if (count == 0) print -1; else printf "%.2f\n", sum / count }'
}

# sheet_cells SHEET WIDTH HEIGHT COLUMNS ROWS: sets `cell_height` (the label
# band's height being cell_height - HEIGHT - 2 * tile_gap) after checking the
# sheet's width, and cuts each cell's picture area into tile_K.ppm and its
# label band into label_K.ppm (K from 0, row by row).
sheet_cells() {
  local sheet=$1 width=$2 height=$3 columns=$4 rows=$5 size cell_width k x y
  size=$(picture_size "$sheet")
  cell_width=$((width + 2 * tile_gap))
  [ "${size% *}" -eq $((columns * cell_width)) ] ||
    fail "the sheet is ${size% *} pixels wide, not $columns tiles of $cell_width"
  [ $((${size#* } % rows)) -eq 0 ] || fail "the sheet's height ${size#* } is not $rows rows"
  cell_height=$((${size#* } / rows))
  [ "$cell_height" -gt $((height + 2 * tile_gap)) ] || fail "the sheet's cells have no room for a label"
  for ((k = 0; k < columns * rows; k++)); do
    x=$((k % columns * cell_width + tile_gap))
    y=$(((k / columns) * cell_height + tile_gap))
    ppm_of "$sheet" "tile_$k.ppm" "${width}x$height+$x+$y"
    ppm_of "$sheet" "label_$k.ppm" "${width}x$((cell_height - height - 2 * tile_gap))+$x+$((y + height + tile_gap))"
  done
}

# expect_text LABEL WIDTH HEIGHT: the PPM LABEL holds pixels brighter than
# the background (the label's letters).
expect_text() {
  local lit
  lit=$(pixel_bytes "$1" "$2" "$3" | od -An -v -tu1 -w3 | awk '$1 + $2 + $3 > 3 * 127 { n++ } END { print n + 0 }')
  [ "$lit" -gt 10 ] || fail "$1 holds no label text ($lit bright pixels)"
}

# expect_background PPM WIDTH HEIGHT: every pixel of PPM is the sheet's
# background.
expect_background() {
  local other
  other=$(pixel_bytes "$1" "$2" "$3" | od -An -v -tu1 -w3 | awk -v bg="$background_rgb" '
    BEGIN { split(bg, c, " ") } !($1 == c[1] && $2 == c[2] && $3 == c[3]) { n++ } END { print n + 0 }')
  [ "$other" -eq 0 ] || fail "$1 should be empty background, but $other pixels differ"
}

# render_direct INI FRAME WIDTH HEIGHT OUT: frame FRAME of the animation INI,
# rendered by POV-Ray alone with the quick look's switches, decoded into the
# PPM file OUT.
render_direct() {
  local out=$5
  povray_or_fail "$out.log" "$1" +SF"$2" +EF"$2" +FN +W"$3" +H"$4" +Q6 -A +O"direct-$2-"
  ppm_of "$(ls direct-"$2"-*.png)" "$out"
}

# probe VIDEO ENTRY: the stream value ENTRY of the video's first video stream
# (nb_read_frames counts the decoded frames).
probe() {
  ffprobe -v error -count_frames -select_streams v:0 -show_entries "stream=$2" -of default=nw=1:nk=1 "$1" ||
    fail "ffprobe cannot read $1"
}

# expect_video VIDEO FRAMES FPS: VIDEO is H.264 in yuv420p, of FRAMES frames
# lasting FRAMES / FPS seconds within one frame.
expect_video() {
  local codec pix frames duration
  codec=$(probe "$1" codec_name)
  pix=$(probe "$1" pix_fmt)
  frames=$(probe "$1" nb_read_frames)
  duration=$(probe "$1" duration)
  [ "$codec" = h264 ] || fail "$1 is $codec, not h264"
  [ "$pix" = yuv420p ] || fail "$1 is $pix, not yuv420p"
  [ "$frames" -eq "$2" ] || fail "$1 has $frames frames, not $2"
  awk -v d="$duration" -v n="$2" -v fps="$3" 'BEGIN { e = d - n / fps; exit !(e <= 1 / fps && -e <= 1 / fps) }' ||
    fail "$1 lasts $duration s, not $2 / $3 s"
}

# The marker's x in a decoded video frame and in its picture agree within
# this many pixels: H.264 blurs the sphere's edge over a pixel or so.
readonly video_marker_tolerance=1.5

# The sheet's tiles are the frames POV-Ray renders directly with the same
# switches, in frame order with their labels, the last frame among them when
# the step does not reach it; the video holds each picture until the next
# one's frame, at --fps.
case_quick_look_sheet_and_video() {
  need_quick_look_tools
  marker_animation marker 11
  run_quick_look ql.log marker.ini --every=3 --size=64x48 --fps=10 -- +L"$include_dir"
  grep -q 'Wrote marker-sheet.png' ql.log || fail "quick-look.sh did not say what it wrote:
$(cat ql.log)"
  ! ls -d .quick-look.* 2>/dev/null || fail "quick-look.sh left its work folder"
  # Frames 1, 4, 7, 10 and the last, 11: five tiles in a grid of 3 x 2.
  local frames=(1 4 7 10 11) k xs=() x previous=-1
  sheet_cells marker-sheet.png 64 48 3 2
  for k in 0 2 4; do
    render_direct marker.ini "${frames[k]}" 64 48 "direct_$k.ppm"
    expect_same_pixels "tile_$k.ppm" "direct_$k.ppm" 64 48
  done
  for k in 0 1 2 3 4; do
    x=$(red_x "tile_$k.ppm" 64 48)
    awk -v x="$x" -v p="$previous" 'BEGIN { exit !(x > p) }' ||
      fail "tile $k (frame ${frames[k]}) shows the marker at x $x, not right of the tile before ($previous)"
    xs+=("$x")
    previous=$x
    expect_text "label_$k.ppm" 64 $((cell_height - 48 - 2 * tile_gap))
  done
  expect_background tile_5.ppm 64 48
  expect_background label_5.ppm 64 $((cell_height - 48 - 2 * tile_gap))

  expect_video marker-preview.mp4 11 10
  mkdir video
  ffmpeg -v error -i marker-preview.mp4 -pix_fmt rgb24 video/%02d.ppm || fail "cannot decode the video"
  # Video frame i (from 1) shows the picture of the latest frame at or before i.
  local frame held
  for ((frame = 1; frame <= 11; frame++)); do
    for ((k = 4; k > 0; k--)); do ((frames[k] <= frame)) && break; done
    held=${xs[k]}
    x=$(red_x "video/$(printf %02d "$frame").ppm" 64 48)
    awk -v x="$x" -v h="$held" -v tol="$video_marker_tolerance" 'BEGIN { exit !(x - h <= tol && h - x <= tol) }' ||
      fail "video frame $frame shows the marker at x $x, not as frame ${frames[k]}'s picture ($held)"
  done
  # Its frame number is burned in at the top left.
  ppm_of video/10.ppm number.ppm 30x12+2+2
  expect_text number.ppm 30 12
}

# A step beyond the animation gives its first and last frame; without
# --every the step gives at most 48 pictures, and the sheet a square-ish grid.
case_quick_look_frame_choice() {
  need_quick_look_tools
  marker_animation marker 11
  run_quick_look beyond.log marker.ini --every=50 --size=32x24 -- +L"$include_dir"
  sheet_cells marker-sheet.png 32 24 2 1
  render_direct marker.ini 1 32 24 first.ppm
  render_direct marker.ini 11 32 24 last.ppm
  expect_same_pixels tile_0.ppm first.ppm 32 24
  expect_same_pixels tile_1.ppm last.ppm 32 24
  expect_video marker-preview.mp4 11 25

  # 100 frames: every 3rd (34 pictures, 1 to 100) in 6 columns of 6 rows.
  marker_animation long 100
  run_quick_look default.log long.ini --size=16x12 -- +L"$include_dir"
  grep -q '^Rendered 34 pictures at 16x12 (frames 1 to 100, every 3)' default.log ||
    fail "100 frames without --every: $(cat default.log)"
  sheet_cells long-sheet.png 16 12 6 6
  render_direct long.ini 100 16 12 last.ppm
  expect_same_pixels tile_33.ppm last.ppm 16 12
  expect_background tile_34.ppm 16 12
}

# The frame scripts, by their pattern and by their batch file, give the sheet
# and video of the animation of the same flight.
case_quick_look_routes() {
  need_quick_look_tools
  cp "$examples/flight.3d" "$examples/scene.pov" "$examples/3dsample.bat" .
  run_travoy flight.3d scene.pov -f20 -b
  run_travoy flight.3d scene.pov -f20 --animation=flight
  local options=(--every=6 --size=48x36 -- +L"$include_dir")
  run_quick_look animation.log flight.ini "${options[@]}"
  run_quick_look pattern.log 'scene%02d.POV' "${options[@]}"
  ppm_of flight-sheet.png animation.ppm
  ppm_of scene-sheet.png pattern.ppm
  local size
  size=$(picture_size flight-sheet.png)
  expect_same_pixels pattern.ppm animation.ppm "${size% *}" "${size#* }"
  mv scene-sheet.png pattern-sheet.png
  run_quick_look batch.log scene.BAT "${options[@]}"
  ppm_of scene-sheet.png batch.ppm
  expect_same_pixels batch.ppm animation.ppm "${size% *}" "${size#* }"
  expect_video scene-preview.mp4 20 25
  # The first sheet shows the flight, not one picture again and again.
  sheet_cells flight-sheet.png 48 36 3 2
  expect_different tile_0.ppm tile_4.ppm 48 36
}

# install_hanging_povray FRAME: a povray in front of PATH that, given the
# range that starts at FRAME (+SF), writes its pid to $work/hung.pid and
# waits; every other call runs the real POV-Ray.
install_hanging_povray() {
  local real
  real=$(command -v povray)
  mkdir -p "$work/bin"
  cat >"$work/bin/povray" <<SHIM
#!/bin/sh
for arg; do
  if [ "\$arg" = +SF$1 ]; then echo \$\$ >"$work/hung.pid"; exec sleep 600; fi
done
exec "$real" "\$@"
SHIM
  chmod +x "$work/bin/povray"
  PATH=$work/bin:$PATH
}

# TERM while POV-Ray renders ends POV-Ray and the script by the same signal,
# and leaves the previous sheet and video as they were, and no work folder.
case_quick_look_interrupted() {
  need_quick_look_tools
  marker_animation marker 11
  run_quick_look first.log marker.ini --every=3 --size=32x24 -- +L"$include_dir"
  cp marker-sheet.png sheet.before
  cp marker-preview.mp4 preview.before
  install_hanging_povray 4
  local pid status=0 hung
  bash "$quick_look" marker.ini --every=3 --size=64x48 -- +L"$include_dir" >second.log 2>&1 &
  pid=$!
  for _ in $(seq 300); do [ -s hung.pid ] && break; sleep 0.1; done
  [ -s hung.pid ] || { kill "$pid"; fail "POV-Ray of frames from 4 never started:
$(cat second.log)"; }
  hung=$(cat hung.pid)
  kill -TERM "$pid"
  wait "$pid" || status=$?
  [ "$status" -eq 143 ] || fail "quick-look.sh ended with $status after TERM, not 143 (by the signal):
$(cat second.log)"
  ! kill -0 "$hung" 2>/dev/null || { kill "$hung"; fail "POV-Ray (pid $hung) still runs after the script ended"; }
  cmp -s marker-sheet.png sheet.before || fail "the interrupted run changed the previous sheet"
  cmp -s marker-preview.mp4 preview.before || fail "the interrupted run changed the previous video"
  [ -z "$(ls -d .quick-look.* 2>/dev/null)" ] || fail "the interrupted run left its work folder: $(ls -d .quick-look.*)"
}

# A frame POV-Ray fails on ends the run with POV-Ray's message and the frame
# number, exit status 1, and writes no sheet.
case_quick_look_povray_failure() {
  need_quick_look_tools
  marker_animation marker 11
  echo '#if (frame_number = 7) #error "seven" #end' >>marker.pov
  local status=0
  bash "$quick_look" marker.ini --every=3 --size=32x24 -- +L"$include_dir" >out.log 2>err.log || status=$?
  [ "$status" -eq 1 ] || fail "exit status $status, not 1, on a failing frame:
$(cat err.log)"
  grep -q 'POV-Ray failed (exit status 1) on frame 7:' err.log || fail "no frame number among the errors:
$(cat err.log)"
  grep -q 'Parse halted by #error directive: seven' err.log || fail "no POV-Ray message among the errors:
$(cat err.log)"
  if [ -e marker-sheet.png ] || [ -e marker-preview.mp4 ]; then fail "a failed run wrote a sheet or a video"; fi
  [ -z "$(ls -d .quick-look.* 2>/dev/null)" ] || fail "the failed run left its work folder"
}

# path_without TOOL...: a directory of links to every program on the PATH but
# TOOLs, for PATH.
path_without() {
  local dir=$work/path-without-$1 entry program tool skip
  mkdir -p "$dir"
  IFS=: read -r -a entries <<<"$PATH"
  for entry in "${entries[@]}"; do
    for program in "$entry"/*; do
      if [ ! -x "$program" ] || [ -e "$dir/${program##*/}" ]; then continue; fi
      skip=
      for tool; do [ "${program##*/}" != "$tool" ] || skip=1; done
      [ -n "$skip" ] || ln -s "$program" "$dir/${program##*/}"
    done
  done
  echo "$dir"
}

# Every refusal: exit status 2, the reason and the usage line, and nothing
# written.
case_quick_look_refusals() {
  need_quick_look_tools
  marker_animation marker 11
  printf 'Input_File_Name=marker.pov\n' >still.ini
  printf 'Input_File_Name=marker.pov\nInitial_Frame=1\nFinal_Frame=1\n' >one.ini
  printf 'povray +Iscene01.POV\n' >missing-script.BAT
  printf 'echo +W320\n' >no-script.BAT
  local no_montage no_ffmpeg no_povray
  no_montage=$(path_without montage)
  no_ffmpeg=$(path_without ffmpeg)
  no_povray=$(path_without povray)
  # PATH|arguments|what the reason says
  local cases=(
    "|missing.ini|cannot read the ini file missing.ini"
    "|still.ini|still.ini is not an animation"
    "|one.ini|one.ini is not an animation"
    "|shot%03d.POV|no frame script shot001.POV for the pattern shot%03d.POV"
    "|shot%d%d.POV|shot%d%d.POV is no frame-script pattern"
    "|shot%s.POV|shot%s.POV is no frame-script pattern"
    "|missing.BAT|cannot read the batch file missing.BAT"
    "|missing-script.BAT|cannot read the frame script scene01.POV (line 1 of missing-script.BAT)"
    "|no-script.BAT|line 1 of no-script.BAT names no frame script (.POV)"
    "|marker.ini --every=0|--every must be a whole number above 0, not '0'"
    "|marker.ini --every=-3|--every must be a whole number above 0, not '-3'"
    "|marker.ini --every=2x|--every must be a whole number above 0, not '2x'"
    "|marker.ini --every=1234567890|--every must be a whole number above 0, not '1234567890'"
    "|marker.ini --size=160|--size must be WIDTHxHEIGHT in pixels (160x120), not '160'"
    "|marker.ini --size=0x120|--size must be WIDTHxHEIGHT in pixels (160x120), not '0x120'"
    "|marker.ini --size=160x120x3|--size must be WIDTHxHEIGHT"
    "|marker.ini --size=160x0|--size must be WIDTHxHEIGHT"
    "|marker.ini --quality=12|--quality must be 0 to 11, not '12'"
    "|marker.ini --columns=0|--columns must be a whole number above 0"
    "|marker.ini --fps=0|--fps must be a number above 0"
    "|marker.ini --fps=fast|--fps must be a number above 0"
    "|marker.ini --jobs=0|--jobs must be a whole number above 0"
    "|marker.ini --loud|unknown option --loud"
    "|marker.ini one.ini|one INPUT only (marker.ini, then one.ini)"
    "||no INPUT given"
    "$no_montage|marker.ini|montage not found: install Debian's imagemagick"
    "$no_ffmpeg|marker.ini|ffmpeg not found: install Debian's ffmpeg"
    "$no_povray|marker.ini|povray not found: install Debian's povray"
  )
  local row path args reason status words
  for row in "${cases[@]}"; do
    IFS='|' read -r path args reason <<<"$row"
    read -r -a words <<<"$args"
    status=0
    PATH=${path:-$PATH} bash "$quick_look" "${words[@]}" >out.log 2>err.log || status=$?
    [ "$status" -eq 2 ] || fail "quick-look.sh $args: exit status $status, not 2:
$(cat err.log)"
    grep -qF -- "quick-look.sh: $reason" err.log || fail "quick-look.sh $args: the reason is not '$reason':
$(cat err.log)"
    grep -q '^usage: bash quick-look.sh ' err.log || fail "quick-look.sh $args: no usage line"
    [ -z "$(ls -d ./*-sheet.png ./*-preview.mp4 .quick-look.* 2>/dev/null)" ] ||
      fail "quick-look.sh $args wrote $(ls -d ./*-sheet.png ./*-preview.mp4 .quick-look.* 2>/dev/null)"
  done
}

run_case povray
