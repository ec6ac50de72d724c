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
    "$examples/check-frames.sh" "$examples/slurm-render.sh" .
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
  grep -q '1 tasks of 4 frames (chunks 3 ' again.log || fail "the second run did not submit chunk 3 alone: $(cat again.log)"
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

run_case povray
