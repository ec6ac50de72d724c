#!/usr/bin/env bash
# The examples' gnuplot script drawing the report of the bundled example.
# Run as
#
#   bash tests/render_report.sh CASE TRAVOY SOURCE_DIR [BUILD_DIR]
#
# with the arguments tests/render_lib.sh describes.

# shellcheck source=tests/render_lib.sh
. "$(dirname -- "${BASH_SOURCE[0]}")/render_lib.sh"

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

# A path with no extent from above, a vertical climb and a single frame, is
# drawn too (one unit wide).
case_report_plot_without_extent() {
  need_gnuplot
  cp "$examples/scene.pov" .
  printf '0 1 0\n0 5 0\n0 10 0\n0 20 0\n' >climb.3d
  local frames
  for frames in 10 1; do
    run_travoy climb.3d scene.pov -f"$frames" --report=climb"$frames"
    run_logged gnuplot"$frames".log "gnuplot -c plot-motion.gp on $frames frames" \
      gnuplot -c "$examples/plot-motion.gp" climb"$frames".csv climb"$frames".png
    [ "$(head -c 8 climb"$frames".png | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ] ||
      fail "gnuplot wrote no PNG picture of $frames frames"
  done
}

run_case nothing
