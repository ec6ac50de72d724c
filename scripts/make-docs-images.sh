#!/usr/bin/env bash
# Makes the pictures of the README's workflow section again, from the bundled
# example, with POV-Ray and ffmpeg:
#   docs/test-scene.png    the test scene (-t), through the template's camera
#   docs/even-spacing.png  the test scene by default (left) and with --even (right)
#   docs/through.png       the test scene with --even (left) and with --even --through
#                          (right), the control points as blue spheres in both
#   docs/flight.gif        the flight with --even, looking at the red sphere, 240x180
#   docs/level-climb.png   frames of a climb up and over the courtyard, without and with --level
#   docs/quick-look.png    the bundled example's contact sheet by examples/quick-look.sh
#   docs/dolly-zoom.png    three frames of the flight's dolly zoom on the red sphere
#   docs/motion-default.png, docs/motion-even-target.png
#                          the motion report's plot (examples/plot-motion.gp) of
#                          the bundled example by default and of the flight
#                          above
#   docs/export.png        the flight exported with --export and rendered by Blender
#   docs/motion-through-even.png, docs/motion-steady.png
#                          the same plot of the bundled example at 240 frames
#                          with --through --even, without and with --steady
#
#   scripts/make-docs-images.sh [TRAVOY]
#
# TRAVOY is the travoy binary to use; without it the script builds
# build/default/driver/travoy. Run as root, it installs the Debian packages it needs (povray,
# povray-includes, ffmpeg, gnuplot-nox, imagemagick, fonts-dejavu-core,
# blender, python3-numpy) with apt-get; otherwise it names the missing ones
# and stops.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)

scripts/install-deps.sh docs

if [ $# -gt 0 ]; then
  travoy=$(realpath -- "$1")
else
  scripts/install-deps.sh build
  cmake --preset default >/dev/null
  cmake --build --preset default -j "$(nproc)" --target travoy
  travoy=$repo/build/default/driver/travoy
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/travoy-docs.XXXXXX")
trap 'rm -rf "$work"' EXIT
cp examples/flight.3d examples/scene.pov "$work"/
cd "$work"

# POV-Ray without display, quiet but for warnings and errors, with Debian's
# include directory named in case a povray.ini stands in the way.
quiet_povray=(povray -D -V -GD -GR -GS +L/usr/share/povray-3.7/include)

# render_png SCENE PICTURE WIDTH HEIGHT: SCENE anti-aliased into the PNG
# PICTURE; on a failure, the end of POV-Ray's messages and the script stops.
render_png() {
  "${quiet_povray[@]}" +I"$1" +O"$2" +W"$3" +H"$4" +FN +A0.3 2>povray.log ||
    { tail -n 20 povray.log >&2; exit 1; }
}

# The test scene is seen through the template's camera, which overlooks the
# courtyard.
echo "Rendering the test scene ..."
"$travoy" flight.3d scene.pov -t >/dev/null
render_png scene_3D.POV test-scene.png 320 240
# Re-encoding drops the render date that POV-Ray writes into the file, so the
# same picture gives the same bytes.
ffmpeg -v error -y -i test-scene.png -frames:v 1 "$repo/docs/test-scene.png"

# The same path sampled by parameter (left) and by arc length (right).
echo "Rendering the test scene with --even ..."
"$travoy" flight.3d scene.pov -t --even -oeven >/dev/null
render_png even_3D.POV even.png 320 240
ffmpeg -v error -y -i test-scene.png -i even.png -filter_complex hstack=inputs=2 -frames:v 1 \
  "$repo/docs/even-spacing.png"

# The same points, today's path (left) and the path through them (right),
# both evenly spaced, with a blue sphere at every control point.
echo "Rendering the test scene with --through ..."
awk '!/^#/ && NF >= 3 { printf "sphere { <%s, %s, %s>, 0.8 pigment {color Blue} }\n", $1, $2, $3 }' \
  flight.3d >control-points.inc
"$travoy" flight.3d scene.pov -t --even -otoday >/dev/null
"$travoy" flight.3d scene.pov -t --even --through -othru >/dev/null
for name in today thru; do
  cat control-points.inc >>"${name}_3D.POV"
  render_png "${name}_3D.POV" "$name.png" 320 240
done
ffmpeg -v error -y -i today.png -i thru.png -filter_complex hstack=inputs=2 -frames:v 1 \
  "$repo/docs/through.png"

# The flight, rendered from a batch file as the README shows, but smaller and
# anti-aliased for the docs. The camera moves at an even speed (--even) and
# looks at the red sphere all the way (a target path of one point), so the
# subject stays in view instead of the floor ahead.
echo "Rendering the flight ..."
echo "${quiet_povray[*]} +I~.POV +O~.png +W240 +H180 +FN +A0.3" >docs.bat
echo "0 1.5 0" >sphere.3d
"$travoy" flight.3d scene.pov --even --target=sphere.3d -bframes.sh -ddocs.bat >/dev/null
xargs -d '\n' -n 1 -P "$(nproc)" sh -c <frames.sh 2>povray.log ||
  { tail -n 20 povray.log >&2; exit 1; }
for script in scene[0-9]*.POV; do
  [ -f "${script%.POV}.png" ] || { echo "No picture for $script" >&2; exit 1; }
done
# Every second frame at 10 frames a second (the flight takes 5 seconds), in
# 64 colours without dithering, which keeps the file small.
ffmpeg -v error -y -framerate 20 -i scene%03d.png \
  -vf 'fps=10,split[a][b];[a]palettegen=max_colors=64[p];[b][p]paletteuse=dither=none' \
  "$repo/docs/flight.gif"

# A climb up a vertical straight over the courtyard and on over the top,
# two frames before and two after the vertical passage: as POV-Ray's default sky leaves
# them (top row: the picture turns over where the view passes the vertical,
# and POV-Ray warns about the frame looking straight up) and with --level
# (bottom row: carried through the vertical, upside down over the top).
echo "Rendering the climb without and with --level ..."
cat >climb.3d <<'POINTS'
0 2 -24
0 2 -16
0 3 -6
0 6 0
0 12 0
0 18 0
0 24 0
0 27 -6
0 29 -14
0 29 -24
POINTS
climb_frames=(08 12 40 46)
for run in sky lev; do
  options=()
  [ "$run" = lev ] && options=(--level)
  "$travoy" climb.3d scene.pov -f48 -o"$run" "${options[@]}" >/dev/null 2>&1
  row=()
  for frame in "${climb_frames[@]}"; do
    render_png "$run$frame.POV" "$run$frame.png" 160 120
    row+=(-i "$run$frame.png")
  done
  ffmpeg -v error -y "${row[@]}" -filter_complex hstack=inputs=${#climb_frames[@]} -frames:v 1 \
    "$run-row.png"
done
ffmpeg -v error -y -i sky-row.png -i lev-row.png -filter_complex vstack=inputs=2 \
  -frames:v 1 "$repo/docs/level-climb.png"

# The quick look of the bundled example as the README shows it: its
# animation, every third frame at 160x120 by default.
echo "Rendering the quick look ..."
"$travoy" flight.3d scene.pov --animation=flight >/dev/null
bash "$repo/examples/quick-look.sh" flight.ini -- +L/usr/share/povray-3.7/include
ffmpeg -v error -y -i flight-sheet.png -frames:v 1 "$repo/docs/quick-look.png"

# The motion report of the bundled example by default and of the flight
# above, each drawn by the example gnuplot script.
echo "Plotting the motion reports ..."
"$travoy" flight.3d scene.pov -omotion --report=motion-default >/dev/null
"$travoy" flight.3d scene.pov -omotion --even --target=sphere.3d --report=motion-even-target >/dev/null
for report in motion-default motion-even-target; do
  gnuplot -c "$repo/examples/plot-motion.gp" "$report.csv" "$repo/docs/$report.png"
done

# The flight exported (--export) and imported into Blender, rendered headless
# by its Workbench engine: the path, the control points and the camera.
echo "Rendering the exported flight in Blender ..."
"$travoy" flight.3d scene.pov -oexport --even --export=shot.gltf >/dev/null
blender -b --factory-startup --python-exit-code 1 --python "$repo/scripts/export-picture.py" -- \
  shot.gltf "$work/export.png" >blender.log 2>&1 || { tail -n 20 blender.log >&2; exit 1; }
ffmpeg -v error -y -i export.png -frames:v 1 "$repo/docs/export.png"

# The flight with --dolly-zoom on the red sphere: frames 1, 50 and 100, the
# sphere the same size in each while the courtyard behind it stretches.
echo "Rendering the dolly zoom ..."
"$travoy" flight.3d scene.pov --even --target=sphere.3d --dolly-zoom -odolly >/dev/null
row=()
for frame in 001 050 100; do
  render_png "dolly$frame.POV" "dolly$frame.png" 200 150
  row+=(-i "dolly$frame.png")
done
ffmpeg -v error -y "${row[@]}" -filter_complex hstack=inputs=3 -frames:v 1 "$repo/docs/dolly-zoom.png"

# The bundled example through its points at an even speed, whose hairpin
# whips the view round, without and with --steady.
echo "Plotting the motion reports with and without --steady ..."
"$travoy" flight.3d scene.pov -f240 -omotion --through --even --report=motion-through-even >/dev/null
"$travoy" flight.3d scene.pov -f240 -omotion --through --even --steady --report=motion-steady >/dev/null
for report in motion-through-even motion-steady; do
  gnuplot -c "$repo/examples/plot-motion.gp" "$report.csv" "$repo/docs/$report.png"
done

cd "$repo"
ls -l docs/test-scene.png docs/even-spacing.png docs/through.png docs/flight.gif docs/level-climb.png \
  docs/quick-look.png docs/dolly-zoom.png docs/motion-default.png docs/motion-even-target.png \
  docs/export.png docs/motion-through-even.png docs/motion-steady.png
