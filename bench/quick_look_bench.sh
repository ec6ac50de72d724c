#!/usr/bin/env bash
# Times examples/quick-look.sh (every 4th of 100 frames at 160x120: 26
# pictures, the sheet and the video) and prints each figure against its floor
# and against the full render:
#
#   example   the bundled example, where POV-Ray's start and end dominate a
#             picture; no target
#   heavy     the example with an area light and 60 textured spheres added
#             (about a second of POV-Ray's CPU a picture at 160x120), so that
#             rendering dominates; target: at most 1.25 times the floor
#
# The floor: the same POV-Ray renders (the same frames and switches) run by
# GNU parallel over all cores with nothing else, the best of one job per
# frame and chunks (+SF, +EF and Frame_Step), each with one and with two
# POV-Ray processes a core (the quick look runs two). The full render:
# every frame at 320x240 at POV-Ray's default quality, in chunks of 4 with
# -j 400% (the README's recipe for light frames, without the resumable
# wrapper): the time the quick look saves.
#
# Usage: bench/quick_look_bench.sh [example|heavy|all] [rounds]
#        (default all, 3 rounds; each figure is the best round of its own)
# BUILD_DIR (default build/bench-release), WORK_DIR (default a new temporary
# directory) and CORES (default nproc) may be set in the environment. The
# machine's load average is printed before each case: other work on the
# machine slows every figure.
set -euo pipefail

which=${1:-all}
rounds=${2:-3}
cores=${CORES:-$(nproc)}
case $which in
  example | heavy | all) ;;
  *) echo "usage: $0 [example|heavy|all] [rounds]" >&2; exit 2 ;;
esac

# shellcheck source=bench/bench_setup.sh
. "$(dirname "$0")/bench_setup.sh"
bench_need povray "Debian's povray, povray-includes"
bench_need parallel "Debian's parallel"
bench_need montage "Debian's imagemagick"
bench_need ffmpeg "Debian's ffmpeg"
bench_build travoy
travoy=$build/driver/travoy

bench_enter_work_dir
cp "$root"/examples/flight.3d "$root"/examples/scene.pov "$root"/examples/quick-look.sh "$root"/examples/frames-lib.sh .

readonly frames=100 every=4
quiet=(-D -V -GD -GR -GS)
quick_switches=(+FN +W160 +H120 +Q6 -A)
# The quick look's frames: 1, 5, ..., 97, and the last.
mapfile -t picture_frames < <(seq 1 "$every" "$frames")
grid_last=${picture_frames[${#picture_frames[@]} - 1]}
((grid_last == frames)) || picture_frames+=("$frames")

load() { echo "load average: $(cut -d ' ' -f 1-3 /proc/loadavg)"; }
verdict() { if awk -v r="$1" -v t="$2" 'BEGIN { exit !(r <= t) }'; then echo met; else echo MISSED; fi; }

# timed COMMAND...: the wall time of COMMAND, after the pictures, sheets and
# videos of the round before have gone.
timed() {
  rm -rf floor full ./*-sheet.png ./*-preview.mp4
  mkdir floor full
  elapsed "$@"
}

quick_look() { bash quick-look.sh "$1.ini" --every="$every"; }

# floor_per_frame NAME JOBS: one POV-Ray per picture, JOBS at a time.
floor_per_frame() {
  parallel -j "$2" povray "$1.ini" +SF{} +EF{} "${quiet[@]}" "${quick_switches[@]}" +Ofloor/f \
    ::: "${picture_frames[@]}" 2>/dev/null
}

# floor_chunks NAME JOBS: JOBS POV-Rays at once, each every JOBS-th picture,
# and the last frame alone when the step misses it.
floor_chunks() {
  local grid=$(((grid_last - 1) / every + 1)) chunk starts=()
  for ((chunk = 0; chunk < $2 && chunk < grid; chunk++)); do starts+=($((1 + chunk * every))); done
  {
    printf '%s\n' "${starts[@]/%/ $grid_last $((every * ${#starts[@]}))}"
    ((grid_last == frames)) || echo "$frames $frames 1"
  } | parallel -j "$2" --colsep ' ' povray "$1.ini" '+SF{1}' '+EF{2}' 'Frame_Step={3}' \
    "${quiet[@]}" "${quick_switches[@]}" +Ofloor/f 2>/dev/null
}

# full_render NAME: every frame at 320x240, chunks of 4, four jobs a core.
full_render() {
  seq 1 4 "$frames" | parallel -j 400% povray "$1.ini" +SF{} "+EF{= \$_ += 3 =}" "${quiet[@]}" \
    +FN +W320 +H240 +Ofull/f 2>/dev/null
}

# measure NAME TARGET: the quick look of the animation NAME against its floor
# and the full render; TARGET is the ratio to meet, or "none". Each round runs
# every contender once, so that the machine's load, which drifts, weighs on
# them alike.
measure() {
  local quick='' per_frame='' per_frame2='' chunks='' chunks2='' full='' floor r
  for _ in $(seq "$rounds"); do
    quick=$(best "$quick" "$(timed quick_look "$1")")
    per_frame=$(best "$per_frame" "$(timed floor_per_frame "$1" "$cores")")
    per_frame2=$(best "$per_frame2" "$(timed floor_per_frame "$1" $((2 * cores)))")
    chunks=$(best "$chunks" "$(timed floor_chunks "$1" "$cores")")
    chunks2=$(best "$chunks2" "$(timed floor_chunks "$1" $((2 * cores)))")
    full=$(best "$full" "$(timed full_render "$1")")
  done
  floor=$(best "$(best "$per_frame" "$per_frame2")" "$(best "$chunks" "$chunks2")")
  echo "quick look: ${quick}s; floor: ${floor}s (one job a frame, 1 and 2 a core: ${per_frame}s, ${per_frame2}s; chunks, 1 and 2 a core: ${chunks}s, ${chunks2}s)"
  r=$(ratio "$quick" "$floor")
  if [ "$2" = none ]; then
    echo "ratio $r to the floor (no target)"
  else
    echo "ratio $r to the floor (target at most $2): $(verdict "$r" "$2")"
  fi
  echo "full render of every frame at 320x240: ${full}s, $(ratio "$full" "$quick") x the quick look"
}

case_example() {
  echo "== example: the bundled example, ${#picture_frames[@]} of $frames frames at 160x120, on $cores cores"
  load
  "$travoy" flight.3d scene.pov -f"$frames" --animation=flight >/dev/null
  measure flight none
}

case_heavy() {
  echo "== heavy: the example with an area light and 60 textured spheres, ${#picture_frames[@]} of $frames frames at 160x120, on $cores cores"
  load
  {
    cat scene.pov
    cat <<'HEAVY'
light_source { <-20, 25, -10> color rgb 0.4 area_light <4, 0, 0>, <0, 0, 4>, 24, 24 jitter }
#declare I = 0;
#while (I < 60)
  sphere {
    <12 * sin(I * 0.7), 0.6 + mod(I, 5), 12 * cos(I * 0.45)>, 0.5
    pigment { granite scale 0.3 } finish { phong 0.5 }
  }
  #declare I = I + 1;
#end
HEAVY
  } >heavy-scene.pov
  "$travoy" flight.3d heavy-scene.pov -f"$frames" --animation=heavy >/dev/null
  local cpu
  mkdir -p floor
  cpu=$({ TIMEFORMAT='%U %S'; time floor_chunks heavy "$cores" >/dev/null 2>&1; } 2>&1)
  echo "POV-Ray's CPU a picture: $(awk -v n="${#picture_frames[@]}" '{ printf "%.2f", ($1 + $2) / n }' <<<"$cpu")s"
  measure heavy 1.25
}

for name in example heavy; do
  if [ "$which" = all ] || [ "$which" = "$name" ]; then "case_$name"; fi
done
