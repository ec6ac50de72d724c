#!/usr/bin/env bash
# Keyed camera settings rendered by the real POV-Ray: the dolly zoom holds its
# subject's size while the background's spacing changes; --focus keeps the
# subject sharp and blurs the far scene; a keyed angle renders as the angle
# typed into the template; the animation renders as its frame scripts. Run as
#
#   bash tests/render_keyed.sh CASE TRAVOY SOURCE_DIR [BUILD_DIR]
#
# with the arguments tests/render_lib.sh describes.

# shellcheck source=tests/render_lib.sh
. "$(dirname -- "${BASH_SOURCE[0]}")/render_lib.sh"

readonly picture_width=160 picture_height=120

# pixel_row PICTURE Y: the pixels of row Y (from 0 at the top) of a picture
# of picture_width x picture_height, one "R G B" line each.
pixel_row() {
  pixel_bytes "$1" "$picture_width" "$picture_height" | od -An -v -tu1 -w3 |
    awk -v width="$picture_width" -v y="$2" 'int((NR - 1) / width) == y'
}

# bright_run PICTURE Y: how many pixels of row Y are bright (mean channel
# above half).
bright_run() {
  pixel_row "$1" "$2" | awk '$1 + $2 + $3 > 3 * 127 { n++ } END { print n + 0 }'
}

# blue_stripes PICTURE Y: how many runs of blue pixels row Y crosses.
blue_stripes() {
  pixel_row "$1" "$2" | awk '
    { blue = $3 > 127 && $1 < 127; if (blue && !before) n++; before = blue }
    END { print n + 0 }'
}

# edge_spread PICTURE Y: how many pixels of row Y lie between dark and bright
# (mean channel between 20% and 80%): an edge rendered sharp, without
# anti-aliasing, has none; a blurred one spreads over several.
edge_spread() {
  pixel_row "$1" "$2" | awk '{ m = ($1 + $2 + $3) / 3; if (m > 51 && m < 204) n++ } END { print n + 0 }'
}

# lens_scene FILE [CAMERA_LINE...]: writes FILE, a scene on black whose camera
# stands at <0, 0, -10> looking at the origin with an angle of 40 and the
# CAMERA_LINEs; the case appends its objects.
lens_scene() {
  local file=$1
  shift
  {
    printf '%s\n' '#version 3.7;' 'global_settings { assumed_gamma 1.0 }' 'camera {' \
      '  location <0, 0, -10>' '  look_at <0, 0, 0>' '  angle 40'
    [ "$#" -eq 0 ] || printf '  %s\n' "$@"
    printf '%s\n' '}' 'background { color rgb 0 }'
  } >"$file"
}

# render_lens_frames POINTS SCENE OPTION: five frames looking at the origin
# with the lens OPTION, written as shot*.POV, and frames 1, 3 and 5 rendered
# as shot1.ppm, shot3.ppm and shot5.ppm.
render_lens_frames() {
  run_travoy "$1" "$2" -f5 -p1 -l0,0,0 "$3" -oshot
  render_all "$picture_width" "$picture_height" shot1.POV shot1.ppm shot3.POV shot3.ppm shot5.POV shot5.ppm
}

# A white sphere of radius 0.5 at the origin before a plane of blue stripes
# 2 units apart, 40 units behind it; the camera pulls back from 8 to 24 units
# looking at the sphere, so without a zoom the sphere would shrink to a third.
case_dolly_zoom() {
  need_povray
  lens_scene dolly.pov
  cat >>dolly.pov <<'SCENE'
sphere { 0, 0.5 pigment { color rgb 1 } finish { ambient 1 diffuse 0 } }
plane {
  z, 40
  pigment {
    gradient x
    color_map { [0 color rgb <0, 0, 1>] [0.15 color rgb <0, 0, 1>] [0.15 color rgb 0] [1 color rgb 0] }
    scale 2
  }
  finish { ambient 1 diffuse 0 }
}
SCENE
  printf '0 0 -8\n0 0 -24\n' >pull.3d
  render_lens_frames pull.3d dolly.pov --dolly-zoom
  local first last i size stripes
  first=$(bright_run shot1.ppm 60)
  [ "$first" -gt 10 ] || fail "the sphere is $first pixels wide in frame 1"
  for i in 3 5; do
    size=$(bright_run "shot$i.ppm" 60)
    if [ "$((size - first))" -gt 1 ] || [ "$((first - size))" -gt 1 ]; then
      fail "the sphere is $first pixels wide in frame 1 and $size in frame $i"
    fi
  done
  # The picture's field shrinks at the stripes as the camera pulls back: a
  # third of the distance's growth (48 to 64 units away, 8 to 24 from the
  # sphere) shows about half as many stripes.
  stripes=$(blue_stripes shot1.ppm 0)
  last=$(blue_stripes shot5.ppm 0)
  if [ "$last" -eq 0 ] || [ "$((2 * last))" -gt "$((stripes + 1))" ]; then
    fail "the top row crosses $stripes stripes in frame 1 and $last in frame 5: the background did not stretch"
  fi
}

# A white sphere at the origin and, far behind it, the edge of a white wall
# above it; a camera with focal blur swings round the sphere looking at it.
case_focus() {
  need_povray
  lens_scene focus.pov 'aperture 1.5' 'blur_samples 60' 'variance 0'
  cat >>focus.pov <<'SCENE'
sphere { 0, 1 pigment { color rgb 1 } finish { ambient 1 diffuse 0 } }
box { <0, 12, 60>, <100, 100, 61> pigment { color rgb 1 } finish { ambient 1 diffuse 0 } }
SCENE
  printf '0 0 -8\n3 0 -12\n' >side.3d
  render_lens_frames side.3d focus.pov --focus
  grep -q 'focal_point <0, 0, 0>' shot3.POV || fail "frame 3 focuses elsewhere: $(grep camera -A8 shot3.POV)"
  local i near far
  for i in 1 3 5; do
    near=$(edge_spread "shot$i.ppm" 60)
    far=$(edge_spread "shot$i.ppm" 3)
    [ "$near" -le 2 ] || fail "frame $i: the sphere's edges spread over $near pixels: not in focus"
    [ "$far" -ge 4 ] || fail "frame $i: the far wall's edge spreads over $far pixels: not blurred"
  done
}

# keyed_frame_matches_typed TEMPLATE: a frame of a keyed angle renders as the
# template with that frame's vectors and the angle typed in by hand, at the
# end of its camera block.
keyed_frame_matches_typed() {
  local template=$1 angle location look_at
  printf '0 3 -14 angle=30\n-4 2.5 -9\n-3 2 -6 angle=70\n2 2 -3\n' >keyed.3d
  rm -f shot*.POV shot*.ppm typed.pov typed.ppm
  run_travoy keyed.3d "$template" -f9 --keys -oshot
  angle=$(sed -n 's/.*angle \([0-9.e+-]*\).*/\1/p' shot4.POV)
  [ -n "$angle" ] || fail "frame 4 writes no angle: $(grep -A6 camera shot4.POV)"
  case $angle in 30 | 70) fail "frame 4 has a key's angle, $angle, not one between them" ;; esac
  location=$(sed -n 's/.*location \(<[^>]*>\).*/\1/p' shot4.POV)
  look_at=$(sed -n 's/.*look_at \(<[^>]*>\).*/\1/p' shot4.POV)
  # The template's block with the frame's vectors and the angle as the last
  # item (an angle of the template's own replaced).
  sed -e "s/location *<[^>]*>/location $location/" -e "s/look_at *<[^>]*>/look_at $look_at/" \
    -e '/^ *angle /d' -e "/^camera {/,/^}/ s/^}\$/  angle $angle\n}/" "$template" >typed.pov
  grep -q "angle $angle" typed.pov || fail "the typed template has no angle: $(cat typed.pov)"
  render_all 64 48 shot4.POV shot4.ppm typed.pov typed.ppm
  expect_same_pixels shot4.ppm typed.ppm 64 48
}

# The example template (its own angle after the look_at, replaced in place)
# and a camera with right and up and no angle (the angle written in front of
# the look_at).
case_keyed_angle_typed() {
  need_povray
  cp "$examples/scene.pov" .
  keyed_frame_matches_typed scene.pov
  sed -e '/^ *angle /d' -e 's/^camera {$/camera {\n  right x * 4 \/ 3\n  up y/' scene.pov >plain.pov
  grep -q 'right x' plain.pov || fail "plain.pov has no right vector"
  keyed_frame_matches_typed plain.pov
}

# The animation of a keyed angle and roll, a dolly zoom and a focal point
# renders every frame as its frame script does.
case_keyed_animation() {
  need_povray
  cp "$examples/scene.pov" .
  printf '8 6 -24 angle=40\n2 4 -18 roll=-15\n-3 2 -13\n-3 3 -9 angle=20 roll=10\n' >keyed.3d
  local lens
  for lens in --focus --dolly-zoom; do
    rm -f scene*.POV scene*.ppm fly*
    run_travoy keyed.3d scene.pov -f6 --keys -l0,1.5,0 "$lens" -oscene
    run_travoy keyed.3d scene.pov -f6 --keys -l0,1.5,0 "$lens" --animation=fly
    expect_animation_matches_frames fly 6
  done
}

run_case povray
