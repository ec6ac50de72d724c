#!/usr/bin/env bash
# Batch files of travoy run as they stand, by xargs and by GNU parallel, and
# killed and started again: every frame rendered once, no truncated picture
# under its final name. Run as
#
#   bash tests/render_batch.sh CASE TRAVOY SOURCE_DIR [BUILD_DIR]
#
# with the arguments tests/render_lib.sh describes.

# shellcheck source=tests/render_lib.sh
. "$(dirname -- "${BASH_SOURCE[0]}")/render_lib.sh"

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

# The batch file built from the bundled example batch file, run by sh as it
# stands, renders every frame.
case_batch_file() {
  local names
  names=$(make_example_batch)
  run_logged render.log "sh scene.BAT" sh scene.BAT
  # shellcheck disable=SC2086  # $names: the frame names (no blanks), one argument each
  expect_pictures $names
}

# The batch file's lines, run in parallel by xargs as the README shows.
case_batch_xargs() {
  local names
  names=$(make_example_batch)
  run_logged render.log "xargs over scene.BAT" xargs -d '\n' -n 1 -P "$(nproc)" sh -c <scene.BAT
  # shellcheck disable=SC2086  # $names: the frame names (no blanks), one argument each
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
  # shellcheck disable=SC2086  # $names: the frame names (no blanks), one argument each
  expect_pictures $names
  # parallel's --cleanup must not take the local frame scripts with it.
  for name in $names; do
    [ -f "$name.POV" ] || fail "$name.POV is gone after the parallel run"
  done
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
  # shellcheck disable=SC2046  # the frame names but scene2 (no blanks), one argument each
  no_truncated_pictures $(grep -vx scene2 <<<"$names")
  [ ! -e scene4.png ] || fail "frame 4, killed while it was written, has a picture under its final name"
  grep -qx scene2.POV povray.calls || fail "the truncated scene2.png was not rendered again"
  # shellcheck disable=SC2086  # $names: the frame names (no blanks), one argument each
  before=$(picture_sums $names)
  missing=$(for name in $names; do grep -q "^$name " <<<"$before" || echo "$name.POV"; done)
  [ -n "$missing" ] || fail "the killed render left nothing to render"

  rm -f povray.calls
  sh -c "$runner" >>render.log 2>&1 || status=$?
  [ "$status" -eq 0 ] || fail "the render started again exited with $status:
$(tail -n 15 render.log)
$(cat render.joblog 2>/dev/null)
$(grep -v -e "^  " -e "^====" -e "Copyright" -e "^$" render.log | sort | uniq -c | head -n 20)"
  # shellcheck disable=SC2086  # $names: the frame names (no blanks), one argument each
  expect_complete $names
  rendered=$(sort povray.calls)
  [ "$rendered" = "$(sort <<<"$missing")" ] || fail "the render started again rendered
$rendered
instead of the frames without a complete picture:
$missing"
  # shellcheck disable=SC2086  # $names: the frame names (no blanks), one argument each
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

run_case povray
