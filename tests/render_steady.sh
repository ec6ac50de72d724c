#!/usr/bin/env bash
# --steady against the real POV-Ray: a hairpin's frames rendered, and how far
# a distant marker moves across the picture from frame to frame. Run as
#
#   bash tests/render_steady.sh CASE TRAVOY SOURCE_DIR [BUILD_DIR]
#
# with the arguments tests/render_lib.sh describes.

# shellcheck source=tests/render_lib.sh
. "$(dirname -- "${BASH_SOURCE[0]}")/render_lib.sh"

# The pictures' size: 96 pixels across a field of view of 90 degrees, about
# a pixel a degree in the middle.
readonly width=96 height=72

# marker_columns PREFIX FIRST LAST: renders the frame scripts PREFIX<FIRST>
# to PREFIX<LAST> and prints, one line per frame, the marker's column (the
# centroid of its bright pixels), or "none" where it is out of the picture.
marker_columns() {
  local prefix=$1 first=$2 last=$3 pairs=() i
  for ((i = first; i <= last; i++)); do pairs+=("$prefix$i.POV" "$prefix$i.ppm"); done
  render_all "$width" "$height" "${pairs[@]}"
  for ((i = first; i <= last; i++)); do
    local count x
    read -r count x _ <<<"$(bright_spot "$prefix$i.ppm" "$width" "$height")"
    if [ "$count" -gt 0 ]; then echo "$x"; else echo none; fi
  done
}

# largest_move: the largest move of the marker between frames that both show
# it, in pixels, from the columns on standard input.
largest_move() {
  awk '$1 != "none" && before != "" && before != "none" {
         move = $1 - before; if (move < 0) move = -move; if (move > largest) largest = move
       }
       { before = $1 }
       END { printf "%.1f\n", largest }'
}

# A level S-curve and then a hairpin, at 240 frames, through its points at
# an even speed, and a bright marker far away where the hairpin's middle
# looks: through the fastest frames of the hairpin the plain camera whips
# the marker across the picture (some 17 pixels a frame, 19 degrees of
# view) and has it in sight for 8 frames; steadied, the marker moves at most
# 9 pixels a frame and stays in sight for nearly all of them.
case_steady_hairpin() {
  printf '0 1 0\n8 1 3\n12 1 0\n16 1 -3\n24 1 0\n27 1 2\n24 1 4\n14 1 4\n' >hairpin.3d
  cat >marker.pov <<'SCENE'
camera {
  location <0, 0, 0>
  look_at <1, 0, 0>
  angle 90
}
background { color rgb 0 }
sphere { <26, 1, 300>, 10 pigment { color rgb 1 } finish { ambient 1 diffuse 0 } }
SCENE
  run_travoy hairpin.3d marker.pov -f240 -opl --through --even
  run_travoy hairpin.3d marker.pov -f240 -ost --through --even --steady
  local plain steady seen
  plain=$(marker_columns pl 158 176)
  steady=$(marker_columns st 158 176)
  seen=$(grep -cv none <<<"$steady")
  [ "$seen" -ge 17 ] || fail "the steadied marker is in sight in $seen of 19 frames:
$steady"
  awk -v plain="$(largest_move <<<"$plain")" -v steady="$(largest_move <<<"$steady")" '
    BEGIN { exit !(steady <= 9 && plain > 9) }' ||
    fail "the marker moves up to $(largest_move <<<"$steady") pixels a frame steadied, $(largest_move <<<"$plain") plain:
steadied: $(echo "$steady" | tr '\n' ' ')
plain: $(echo "$plain" | tr '\n' ' ')"
}

run_case povray
