#!/usr/bin/env bash
# Frame scripts of travoy rendered by the real POV-Ray at tiny sizes: the
# bundled examples, camera blocks of every layout, the spacing and aiming
# options, a keyed flight through its points, and the test scene. Run as
#
#   bash tests/render_frames.sh CASE TRAVOY SOURCE_DIR [BUILD_DIR]
#
# with the arguments tests/render_lib.sh describes.

# shellcheck source=tests/render_lib.sh
. "$(dirname -- "${BASH_SOURCE[0]}")/render_lib.sh"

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

run_case povray
