#!/usr/bin/env bash
# The Slurm recipe (slurm-render.sh) against a one-node Slurm of the test's
# own: munged, slurmctld and slurmd on this machine. Run as
#
#   bash tests/render_slurm.sh CASE TRAVOY SOURCE_DIR [BUILD_DIR]
#
# with the arguments tests/render_lib.sh describes.

# shellcheck source=tests/render_lib.sh
. "$(dirname -- "${BASH_SOURCE[0]}")/render_lib.sh"

# shellcheck source=tests/one_node_slurm.sh
. "$source_dir/tests/one_node_slurm.sh"

# slurm_render LOG ARGS...: slurm-render.sh on the test's animation with ARGS
# and the test's tiny pictures; prints the job array's id (none when nothing
# was submitted).
slurm_render() {
  local log=$1
  shift
  run_logged "$log" "slurm-render.sh $*" bash slurm-render.sh flight.ini "$@" \
    -- -D -V -GD -GR -GS -A +W32 +H24 +L"$include_dir"
  sed -n 's/^Job array \([0-9]*\):.*/\1/p' "$log"
}

# calls_equal EXPECTED: the frame ranges POV-Ray was called with since
# povray.calls was last removed, one "FIRST LAST" a line, in any order.
calls_equal() {
  [ "$(sort -n povray.calls 2>/dev/null)" = "$1" ]
}

# 24 frames in six array tasks of four; task 3 (frames 9 to 12) is cancelled
# while its POV-Ray runs. Its frames have no picture, the others have theirs
# and the gap check says what is missing. Run again, the script submits that
# chunk alone; then every picture is complete and has the pixels of a
# one-process render, no part file is left, and a third run submits nothing.
case_slurm_array() {
  command -v pngtopnm >/dev/null || skip "pngtopnm not found: install Debian's netpbm (scripts/install-deps.sh test does)"
  trap 'slurm_stop; rm -rf "$work"' EXIT
  slurm_start "$work/slurm" || skip "$slurm_reason"
  cp "$examples/flight.3d" "$examples/scene.pov" "$examples/render-frames.sh" \
    "$examples/check-frames.sh" "$examples/slurm-render.sh" "$examples/frames-lib.sh" .
  run_travoy flight.3d scene.pov -f24 --animation=flight
  local array again frame state picture status option
  # The pictures of one POV-Ray process, to compare with.
  mkdir one
  povray_or_fail one.log flight.ini +Oone/flight +FN +W32 +H24
  install_povray_logger

  array=$(POVRAY_HANG_ON=9 slurm_render submit.log --chunk=4 --max-running=4)
  [ -n "$array" ] || fail "slurm-render.sh printed no job array: $(cat submit.log)"
  grep -q '6 tasks of 4 frames (chunks 1-6 of frames 1 to 24), at most 4 at a time' submit.log ||
    fail "the first run did not submit chunks 1 to 6: $(cat submit.log)"
  slurm_wait_for 60 grep -qx '9 12' povray.calls || fail "task 3 never started POV-Ray on frames 9 to 12:
$(squeue 2>&1) $(cat povray.calls 2>/dev/null)"
  # While the array runs, a second submission would render its chunks twice.
  status=0
  bash slurm-render.sh flight.ini --chunk=4 >twice.log 2>&1 || status=$?
  if [ "$status" -ne 1 ] || ! grep -q "jobs of flight.ini are still queued or running ($array" twice.log; then
    fail "slurm-render.sh submitted again while the array ran (exit $status): $(cat twice.log)"
  fi
  scancel "${array}_3"
  slurm_wait_queue_empty 120 || fail "the array did not end: $(squeue 2>&1)"
  state=$(scontrol show job "${array}_3" | sed -n 's/.*JobState=\([A-Z]*\).*/\1/p')
  [ "$state" = CANCELLED ] || fail "task 3 ended as ${state:-nothing}, not cancelled"
  calls_equal "$(printf '%s\n' '1 4' '5 8' '9 12' '13 16' '17 20' '21 24')" ||
    fail "the first run rendered the ranges $(cat povray.calls)"
  for frame in $(seq 1 24); do
    picture=$(printf 'flight%02d.png' "$frame")
    if [ "$frame" -ge 9 ] && [ "$frame" -le 12 ]; then
      [ ! -e "$picture" ] || fail "$picture of the cancelled task has its final name"
    else
      png_complete "$picture" || fail "$picture is missing or truncated after the first run"
    fi
  done
  [ "$(cat flight.slurm/check.txt)" = "incomplete: run slurm-render.sh again to render what is missing
missing: flight09.png
missing: flight10.png
missing: flight11.png
missing: flight12.png
check-frames.sh: 4 of 24 pictures missing, truncated or damaged; render them before encoding" ] ||
    fail "the gap check's verdict after the cancelled task: $(cat flight.slurm/check.txt)"

  rm povray.calls
  array=$(slurm_render again.log --chunk=4 --partition=render --time=5 --sbatch=--comment=second)
  grep -q '1 task of 4 frames (chunks 3 ' again.log || fail "the second run did not submit chunk 3 alone: $(cat again.log)"
  slurm_wait_queue_empty 120 || fail "the second array did not end: $(squeue 2>&1)"
  for option in Partition=render TimeLimit=00:05:00 Comment=second; do
    scontrol show job "$array" | grep -qw "$option" || fail "the second array's task lacks $option:
$(scontrol show job "$array")"
  done
  calls_equal '9 12' || fail "the second run rendered the ranges $(cat povray.calls) instead of 9 12"
  [ "$(head -n 1 flight.slurm/check.txt)" = 'complete: frames 1 to 24 (flight%02d.png)' ] ||
    fail "the gap check's verdict after the second run: $(cat flight.slurm/check.txt)"

  for frame in $(seq 1 24); do
    picture=$(printf 'flight%02d.png' "$frame")
    png_complete "$picture" || fail "$picture is missing or truncated after the second run"
    cmp -s <(pngtopnm "$picture") <(pngtopnm "one/$picture") ||
      fail "$picture differs in its pixels from the one-process render"
  done
  [ -z "$(find . -name '*.part*')" ] || fail "part files left behind: $(find . -name '*.part*')"

  rm povray.calls
  again=$(slurm_render third.log --chunk=4)
  if [ -n "$again" ] || ! grep -q 'nothing to submit' third.log; then
    fail "a complete animation was submitted again: $(cat third.log)"
  fi
  [ ! -e povray.calls ] || fail "POV-Ray ran on a complete animation: $(cat povray.calls)"
  slurm_stop
}

# submit_fails LOG EXPECTED ARGS...: slurm-render.sh with ARGS exits with 1,
# its message holds EXPECTED (a fixed string) and nothing joined the queue.
submit_fails() {
  local log=$1 expected=$2 status=0 before
  shift 2
  before=$(squeue --noheader --format=%i | sort)
  bash slurm-render.sh "$@" >"$log" 2>&1 || status=$?
  [ "$status" -eq 1 ] || fail "slurm-render.sh $* exited with $status, not 1: $(cat "$log")"
  grep -qF -- "$expected" "$log" || fail "slurm-render.sh $* did not say \"$expected\": $(cat "$log")"
  [ "$(squeue --noheader --format=%i | sort)" = "$before" ] || fail "slurm-render.sh $* submitted jobs: $(squeue 2>&1)"
}

# Names and failures: an animation whose name has a % renders, its logs in
# its own NAME.slurm (sbatch would read %a in a log's name as the task's
# number); jobs of
# sub/fly.ini queued (held) do not stop fly.ini, but do stop sub/fly.ini
# however it is written; an --sbatch option with a blank reaches sbatch as one
# option; sbatch's own message is passed on, with the MaxArraySize hint only
# when the task numbers go beyond it; a gap check that cannot run (status 2)
# stops the script before it submits anything.
case_slurm_submissions() {
  trap 'slurm_stop; rm -rf "$work"' EXIT
  slurm_start "$work/slurm" || skip "$slurm_reason"
  cp "$examples/flight.3d" "$examples/scene.pov" "$examples/render-frames.sh" \
    "$examples/check-frames.sh" "$examples/slurm-render.sh" "$examples/frames-lib.sh" .
  run_travoy flight.3d scene.pov -f4 --animation='fly%a'
  local array log
  run_logged percent.log "slurm-render.sh fly%a.ini" bash slurm-render.sh 'fly%a.ini' --chunk=2 \
    -- -D -V -GD -GR -GS -A +W8 +H6 +L"$include_dir"
  grep -q '^Job array [0-9]*: 2 tasks of 2 frames' percent.log || fail "fly%a.ini was not submitted: $(cat percent.log)"
  array=$(sed -n 's/^Job array \([0-9]*\):.*/\1/p' percent.log)
  slurm_wait_queue_empty 120 || fail "the array of fly%a.ini did not end: $(squeue 2>&1)"
  expect_complete 'fly%a1' 'fly%a2' 'fly%a3' 'fly%a4'
  [ "$(head -n 1 'fly%a.slurm/check.txt')" = 'complete: frames 1 to 4 (fly%%a%01d.png)' ] ||
    fail "the gap check's verdict on fly%a: $(cat 'fly%a.slurm/check.txt')"
  for log in "task-${array}_1.log" "task-${array}_2.log"; do
    [ -f "fly%a.slurm/$log" ] || fail "no log fly%a.slurm/$log: $(ls -A -- *.slurm)"
  done

  mkdir sub
  (cd sub && run_travoy ../flight.3d ../scene.pov -f4 --animation=fly)
  cp sub/fly.ini sub/fly.pov sub/fly_*.inc .
  run_logged held.log "slurm-render.sh sub/fly.ini" bash slurm-render.sh sub/fly.ini \
    --sbatch=--hold '--sbatch=--comment=two words'
  array=$(sed -n 's/^Job array \([0-9]*\):.*/\1/p' held.log)
  scontrol show job "$array" | grep -q 'Comment=two words' ||
    fail "the comment did not reach sbatch as one option: $(scontrol show job "$array")"
  submit_fails again.log "jobs of ./sub/fly.ini are still queued or running" ./sub/fly.ini
  submit_fails again.log "jobs of sub//fly.ini are still queued or running" sub//fly.ini
  run_logged other.log "slurm-render.sh fly.ini while sub/fly.ini is queued" bash slurm-render.sh fly.ini --sbatch=--hold
  scancel --user="$(id -un)"
  slurm_wait_queue_empty 60 || fail "the held jobs did not go: $(squeue 2>&1)"

  submit_fails partition.log 'invalid partition specified: nosuch' fly.ini --partition=nosuch
  submit_fails time.log 'Invalid --time' fly.ini --time=bogus
  ! grep -q MaxArraySize partition.log time.log || fail "slurm-render.sh blamed MaxArraySize: $(cat partition.log time.log)"
  # The test's Slurm keeps the default MaxArraySize, 1001: task numbers up to
  # 1000.
  run_travoy flight.3d scene.pov -f1001 --animation=long
  submit_fails long.log "MaxArraySize 1001 allows up to 1000: use --chunk=2 or more" long.ini --chunk=1
  grep -qF 'Invalid job array' long.log || fail "sbatch's own message is not passed on: $(cat long.log)"

  printf '#!/bin/sh\nexit 2\n' >check-frames.sh
  submit_fails broken.log 'check-frames.sh failed (exit 2)' fly.ini
  slurm_stop
}

run_case povray
