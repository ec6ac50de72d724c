#!/usr/bin/env bash
# Times rendering what travoy writes with POV-Ray, the ways the README shows,
# and prints each figure against its target:
#
#   serial    the bundled example, F frames at 160x120: `povray NAME.ini` (one
#             process) against `sh scene.BAT` (one process per frame script);
#             target: at most 0.5 times the wall time
#   flat      frames 1 to 10 of the example's animation of 32767 frames against
#             the same ten frames of an animation of 48; target: at most 1.10
#   heavy     240 frames of the example at 1280x960 with anti-aliasing (about
#             2 s of CPU a frame, so rendering dominates), through the
#             README's parallel recipe for heavy frames (chunks of 2,
#             -j 200%), against the
#             CPU floor: the run's CPU time (user + system, every process)
#             divided by the cores; target: at most 1.10 times the floor
#   light     240 frames at 160x120 through the recipe (chunks of 4, -j 400%)
#             against the serial animation (`povray NAME.ini`); target: at
#             least 0.8 x cores times faster
#   slurm     the light case's 240 frames through slurm-render.sh on a
#             one-node Slurm of the benchmark's own (as in the tests; needs
#             root) in chunks of 4 to 32, against the light case's recipe;
#             and what Slurm spends on a task: an array of 240 tasks that do
#             nothing, and one job alone, from submission to their end. No
#             target: the figures say which chunk size serves Slurm best
#
# Usage: bench/render_bench.sh [serial|flat|heavy|light|slurm|all] [rounds]
#        (default all, 3 rounds; each figure is the best round)
# BUILD_DIR (default build/bench-release), WORK_DIR (default a new temporary
# directory), FRAMES (the serial case's frame count, default 48) and CORES
# (default nproc) may be set in the environment. The machine's load average
# is printed before each case: other work on the machine slows the parallel
# cases and takes cores from their floor.
set -euo pipefail

which=${1:-all}
rounds=${2:-3}
frames=${FRAMES:-48}
cores=${CORES:-$(nproc)}
case $which in
  serial | flat | heavy | light | slurm | all) ;;
  *) echo "usage: $0 [serial|flat|heavy|light|slurm|all] [rounds]" >&2; exit 2 ;;
esac

# shellcheck source=bench/bench_setup.sh
. "$(dirname "$0")/bench_setup.sh"
bench_need povray "Debian's povray, povray-includes"
bench_need parallel "Debian's parallel"
bench_build travoy
travoy=$build/driver/travoy

bench_enter_work_dir
cp "$root"/examples/flight.3d "$root"/examples/scene.pov "$root"/examples/render-frames.sh \
  "$root"/examples/check-frames.sh "$root"/examples/slurm-render.sh "$root"/examples/frames-lib.sh .

quiet=(-D -V -GD -GR -GS)
TIMEFORMAT='%R %U %S'

# timed COMMAND...: runs COMMAND with its output thrown away and prints
# "WALL CPU", CPU being user plus system time of every process it waited for.
timed() {
  local times
  times=$({ time "$@" >/dev/null 2>&1; } 2>&1)
  awk '{ printf "%.3f %.3f\n", $1, $2 + $3 }' <<<"$times"
}

# best_of COMMAND...: the best of the rounds' "WALL CPU" (by wall time);
# clean_pictures runs before each round.
best_of() {
  local result best=
  for _ in $(seq "$rounds"); do
    clean_pictures
    result=$(timed "$@")
    if [ -z "$best" ] || awk -v a="${result%% *}" -v b="${best%% *}" 'BEGIN { exit !(a < b) }'; then
      best=$result
    fi
  done
  echo "$best"
}
clean_pictures() { rm -rf ./*.png frames .*.part ./*.slurm; }

load() { echo "load average: $(cut -d ' ' -f 1-3 /proc/loadavg)"; }
verdict() { if awk -v r="$1" -v t="$2" -v op="$3" 'BEGIN { exit !(op == "le" ? r <= t : r >= t) }'; then echo met; else echo MISSED; fi; }

case_serial() {
  echo "== serial: $frames frames of the example at 160x120"
  load
  # The bundled example batch file, at 160x120.
  sed 's/+W320 +H240/+W160 +H120/' "$root/examples/3dsample.bat" >bench.bat
  "$travoy" flight.3d scene.pov -f"$frames" -b -dbench.bat >/dev/null
  "$travoy" flight.3d scene.pov -f"$frames" --animation=flight >/dev/null
  local scripts animation
  scripts=$(best_of sh scene.BAT)
  animation=$(best_of povray flight.ini "${quiet[@]}" +W160 +H120 +FN)
  echo "one process per frame script: ${scripts%% *}s wall, ${scripts#* }s CPU"
  echo "one process (povray flight.ini): ${animation%% *}s wall, ${animation#* }s CPU"
  local r
  r=$(ratio "${animation%% *}" "${scripts%% *}")
  echo "ratio $r (target at most 0.50): $(verdict "$r" 0.50 le)"
}

case_flat() {
  echo "== flat: frames 1 to 10 at 160x120, animations of 48 and of 32767 frames"
  load
  mkdir -p short long
  (cd short && "$travoy" ../flight.3d ../scene.pov -f48 --animation=flight >/dev/null)
  (cd long && "$travoy" ../flight.3d ../scene.pov -f32767 --animation=flight >/dev/null)
  local short long r
  short=$(cd short && best_of povray flight.ini "${quiet[@]}" +W160 +H120 +FN +SF1 +EF10)
  long=$(cd long && best_of povray flight.ini "${quiet[@]}" +W160 +H120 +FN +SF1 +EF10)
  rm -rf short long
  echo "F = 48: ${short%% *}s wall, ${short#* }s CPU; F = 32767: ${long%% *}s wall, ${long#* }s CPU"
  r=$(ratio "${long%% *}" "${short%% *}")
  echo "ratio $r (target at most 1.10): $(verdict "$r" 1.10 le)"
}

# recipe JOBS CHUNK SIZE...: the README's parallel recipe over 240 frames,
# chunks of CHUNK frames, JOBS processes at a time, SIZE and quality options
# for POV-Ray.
recipe() {
  local jobs=$1 chunk=$2
  shift 2
  seq 1 "$chunk" 240 | parallel -j "$jobs" --joblog bench.joblog \
    sh render-frames.sh flight.ini {} "{= \$_ += $((chunk - 1)) =}" "${quiet[@]}" "$@"
  rm -f bench.joblog
}

case_heavy() {
  echo "== heavy: 240 frames at 1280x960 with anti-aliasing, the recipe in chunks of 2 with -j 200% on $cores cores"
  load
  "$travoy" flight.3d scene.pov -f240 --animation=flight >/dev/null
  local run floor r
  run=$(best_of recipe 200% 2 +W1280 +H960 +A0.01 +AM2 +R3)
  floor=$(awk -v cpu="${run#* }" -v cores="$cores" 'BEGIN { printf "%.3f", cpu / cores }')
  echo "recipe: ${run%% *}s wall, ${run#* }s CPU; CPU floor ${floor}s"
  r=$(ratio "${run%% *}" "$floor")
  echo "ratio $r (target at most 1.10): $(verdict "$r" 1.10 le)"
}

case_light() {
  echo "== light: 240 frames at 160x120, the recipe in chunks of 4 with -j 400% against one process, on $cores cores"
  load
  "$travoy" flight.3d scene.pov -f240 --animation=flight >/dev/null
  local serial run speedup target
  serial=$(best_of povray flight.ini "${quiet[@]}" +W160 +H120 +FN)
  run=$(best_of recipe 400% 4 +W160 +H120)
  echo "povray flight.ini: ${serial%% *}s wall; recipe: ${run%% *}s wall, ${run#* }s CPU"
  speedup=$(ratio "${serial%% *}" "${run%% *}")
  target=$(awk -v n="$cores" 'BEGIN { print 0.8 * n }')
  echo "speed-up $speedup (target at least 0.8 x $cores = $target): $(verdict "$speedup" "$target" ge)"
}

# shellcheck source=tests/one_node_slurm.sh
. "$root/tests/one_node_slurm.sh"

# slurm_array_ended JOB: no task of the job array JOB is queued or running.
slurm_array_ended() {
  local states
  states=$(squeue --noheader --jobs="$1" --states=all --format=%T 2>/dev/null) || return 0
  ! grep -qE 'PENDING|CONFIGURING|RUNNING|COMPLETING' <<<"$states"
}

# slurm_recipe CHUNK: slurm-render.sh over the 240 light frames in chunks of
# CHUNK, until its job array has ended (the gap check after it is left out);
# then the queue is left to empty.
slurm_recipe() {
  local array
  array=$(bash slurm-render.sh flight.ini --chunk="$1" -- "${quiet[@]}" +W160 +H120 | sed -n 's/^Job array \([0-9]*\):.*/\1/p')
  [ -n "$array" ] || return 1
  slurm_wait_for 600 slurm_array_ended "$array"
}

# slurm_best CHUNK: the best wall time of the rounds of slurm_recipe CHUNK.
slurm_best() {
  local time best=
  for _ in $(seq "$rounds"); do
    clean_pictures
    time=$(elapsed slurm_recipe "$1")
    slurm_wait_queue_empty 60
    best=$(best "$best" "$time")
  done
  echo "$best"
}

# slurm_empty_jobs ARRAY: an array of ARRAY tasks that do nothing (or one job
# for 0), from submission to its end.
slurm_empty_jobs() {
  local job
  job=$(sbatch --parsable --output=/dev/null ${1:+--array=1-$1} --wrap true)
  slurm_wait_for 600 slurm_array_ended "${job%%;*}"
}

case_slurm() {
  echo "== slurm: 240 frames at 160x120 through slurm-render.sh on a one-node Slurm against the recipe (chunks of 4, -j 400%), on $cores cores"
  load
  # The daemons stop, and their directory goes, with the script; a work
  # directory given in WORK_DIR stays, as bench_enter_work_dir leaves it.
  trap 'slurm_stop; rm -rf "$work/slurm"; [ -n "${WORK_DIR:-}" ] || rm -rf "$work"' EXIT
  if ! slurm_start "$work/slurm"; then
    echo "skipped: $slurm_reason"
    return
  fi
  "$travoy" flight.3d scene.pov -f240 --animation=flight >/dev/null
  local run chunk time best_chunk_time='' best_chunk tasks one
  run=$(best_of recipe 400% 4 +W160 +H120)
  echo "recipe: ${run%% *}s wall"
  for chunk in 4 8 16 32; do
    time=$(slurm_best "$chunk")
    echo "slurm-render.sh --chunk=$chunk ($(((240 + chunk - 1) / chunk)) tasks): ${time}s wall, $(ratio "$time" "${run%% *}") x the recipe"
    if [ -z "$best_chunk_time" ] || [ "$(best "$best_chunk_time" "$time")" != "$best_chunk_time" ]; then
      best_chunk_time=$time best_chunk=$chunk
    fi
  done
  echo "best: chunks of $best_chunk, ${best_chunk_time}s against ${run%% *}s: $(ratio "$best_chunk_time" "${run%% *}") x the recipe"
  tasks=$(elapsed slurm_empty_jobs 240)
  one=$(elapsed slurm_empty_jobs "")
  echo "240 empty tasks: ${tasks}s wall, $(awk -v t="$tasks" 'BEGIN { printf "%.0f", t / 240 * 1000 }') ms a task; one empty job alone: ${one}s from submission to its end"
  slurm_stop
}

for name in serial flat heavy light slurm; do
  if [ "$which" = all ] || [ "$which" = "$name" ]; then "case_$name"; fi
done
