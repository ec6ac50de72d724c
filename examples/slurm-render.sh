#!/usr/bin/env bash
# Renders a POV-Ray animation on a Slurm cluster: submits one job array whose
# tasks render, through render-frames.sh, the chunks of frames that still miss
# a complete picture, and after it a job that checks the whole sequence:
#
#   bash slurm-render.sh NAME.ini [options] [-- POV-Ray options ...]
#
#   --chunk=N          frames per array task (default 10)
#   --max-running=M    at most M tasks of the array run at once
#   --partition=P, --time=T, --mem=M, --sbatch=OPTION
#                      passed to sbatch for every job (--sbatch=--qos=low ...)
#
# NAME.ini is the animation's POV-Ray ini file (travoy --animation=NAME writes
# one); the POV-Ray options go to render-frames.sh as they are (+W320 +H240 -D,
# +Oframes/NAME for another picture name). Array task K renders chunk K:
# frames (K - 1) x N + 1 to K x N from the animation's first frame, so
# `scancel JOB_K` cancels those frames. Run again after failures, cancellations
# or a lost node, the script submits only the chunks with a missing or
# truncated picture; it refuses while jobs of the same animation are queued or
# running. The last job runs check-frames.sh over every frame and writes its
# verdict to NAME.slurm/check.txt, beside the tasks' logs; its first line is
# "complete" or "incomplete".
#
# The cluster's nodes must see this directory (a shared file system) and have
# povray; render-frames.sh and check-frames.sh stand beside this script.
# Internally the jobs run this script again, as `--task` and `--check`.
set -euo pipefail
LC_ALL=C
export LC_ALL

usage() {
  echo "usage: bash slurm-render.sh NAME.ini [--chunk=N] [--max-running=M] [--partition=P] [--time=T] [--mem=M] [--sbatch=OPTION] [-- POV-Ray options ...]" >&2
  exit 2
}

fail() {
  echo "slurm-render.sh: $*" >&2
  exit 1
}

is_number() {
  [[ $1 =~ ^[0-9]+$ ]]
}

# positive WORD: WORD is a decimal number above 0.
positive() {
  is_number "$1" && (($((10#$1)) > 0))
}

# check_verdict CHECK_FRAMES PATTERN FIRST LAST VERDICT: runs the gap check
# over the pictures PATTERN of frames FIRST to LAST and writes its verdict to
# VERDICT, complete or not at all; fails when a picture is missing.
check_verdict() {
  status=0
  sh "$1" "$2" "$4" "$3" >"$5.part" 2>&1 || status=$?
  if [ "$status" -eq 0 ]; then
    printf 'complete: frames %s to %s (%s)\n' "$3" "$4" "$2" >"$5.part"
  else
    { printf 'incomplete: run slurm-render.sh again to render what is missing\n'; cat "$5.part"; } >"$5.new"
    mv -f "$5.new" "$5.part"
  fi
  mv -f "$5.part" "$5"
  return "$status"
}

# What the jobs run.
case ${1:-} in
  --task)
    # --task CHUNK FIRST RENDER_FRAMES NAME.ini [POV-Ray options]: chunk
    # SLURM_ARRAY_TASK_ID of CHUNK frames, counted from frame FIRST.
    [ $# -ge 5 ] || usage
    chunk=$2 start=$3 render_frames=$4 ini=$5
    shift 5
    is_number "${SLURM_ARRAY_TASK_ID:-}" || fail "--task runs only as a task of a job array"
    first=$((start + (10#$SLURM_ARRAY_TASK_ID - 1) * chunk))
    exec sh "$render_frames" "$ini" "$first" "$((first + chunk - 1))" "$@"
    ;;
  --check)
    # --check CHECK_FRAMES PATTERN FIRST LAST VERDICT
    [ $# -eq 6 ] || usage
    shift
    check_verdict "$@"
    exit
    ;;
esac

[ $# -ge 1 ] || usage
ini=$1
shift
chunk=10
max_running=
sbatch_options=()
while [ $# -gt 0 ]; do
  case $1 in
    --chunk=*) chunk=${1#*=} ;;
    --max-running=*) max_running=${1#*=} ;;
    --partition=* | --time=* | --mem=*) sbatch_options+=("$1") ;;
    --sbatch=*) sbatch_options+=("${1#*=}") ;;
    --) shift; break ;;
    *) usage ;;
  esac
  shift
done
positive "$chunk" || usage
chunk=$((10#$chunk))
if [ -n "$max_running" ]; then
  positive "$max_running" || usage
  max_running=$((10#$max_running))
fi
[ -f "$ini" ] || fail "no ini file $ini"
command -v sbatch >/dev/null || fail "sbatch not found: run this on a machine that submits Slurm jobs"

here=$(cd "$(dirname "$0")" && pwd)
self=$here/${0##*/}
render_frames=$here/render-frames.sh
check_frames=$here/check-frames.sh
if [ ! -f "$render_frames" ] || [ ! -f "$check_frames" ]; then
  fail "render-frames.sh and check-frames.sh must stand beside slurm-render.sh in $here"
fi

# The frames and the pictures' names as render-frames.sh gives them.
settings=$(sh "$render_frames" --pattern "$ini" "$@") || fail "render-frames.sh could not read $ini"
read -r initial final pattern <<<"$settings"

name=${ini##*/}
name=${name%.[iI][nN][iI]}
jobs_dir=${ini%.[iI][nN][iI]}.slurm
verdict=$jobs_dir/check.txt
mkdir -p "$jobs_dir" || exit 1

# Jobs of this animation (its ini file's name without extension, submitted
# from this directory)
# still in the queue would render the same chunks twice.
queued=$(squeue --noheader --user="$(id -un)" --name="$name" --format='%i %Z') || fail "squeue failed"
queued=$(printf '%s\n' "$queued" | awk -v dir="$PWD" '$2 == dir { print $1 }' | tr '\n' ' ')
[ -z "$queued" ] || fail "jobs of $ini are still queued or running ($queued): run this again once they have ended, or scancel them"

# The chunks with a missing or truncated picture, as an array list (1-4,7).
status=0
missing=$(sh "$check_frames" "$pattern" "$final" "$initial" 2>/dev/null) || status=$?
[ "$status" -le 1 ] || fail "check-frames.sh failed on $pattern"
prefix=${pattern%%%*}
chunks=$(printf '%s\n' "$missing" | sed -n "s/^[a-z]*: //p" | while IFS= read -r picture; do
  number=${picture#"$prefix"}
  number=${number%.png}
  is_number "$number" || fail "check-frames.sh named a picture outside $pattern: $picture"
  echo $((10#$number))
done | awk -v initial="$initial" -v chunk="$chunk" '
  function range() { return start == end ? start : start "-" end }
  { k = int(($1 - initial) / chunk) + 1 }
  n && k == end { next }
  n && k == end + 1 { end = k; next }
  n { list = list (list == "" ? "" : ",") range() }
  { start = end = k; n = 1 }
  END { if (n) print list (list == "" ? "" : ",") range() }')

if [ -z "$chunks" ]; then
  check_verdict "$check_frames" "$pattern" "$initial" "$final" "$verdict" ||
    fail "the gap check found pictures missing that no chunk renders (see $verdict)"
  echo "Every picture of frames $initial to $final is complete ($pattern): nothing to submit."
  exit 0
fi
tasks=$(printf '%s\n' "$chunks" | tr ',' '\n' | awk -F- '{ n += (NF == 2 ? $2 - $1 + 1 : 1) } END { print n }')

# Every job: this script again, with the animation's name, in this directory.
sbatch=(sbatch --parsable --job-name="$name" --chdir="$PWD" ${sbatch_options[@]+"${sbatch_options[@]}"})
array=$("${sbatch[@]}" --array="$chunks${max_running:+%$max_running}" --output="$jobs_dir/task-%A_%a.log" \
  "$self" --task "$chunk" "$initial" "$render_frames" "$ini" "$@") ||
  fail "sbatch refused the job array (task numbers above the cluster's MaxArraySize need a larger --chunk)"
array=${array%%;*}
check=$("${sbatch[@]}" --dependency=afterany:"$array" --output="$jobs_dir/check-%j.log" \
  "$self" --check "$check_frames" "$pattern" "$initial" "$final" "$verdict") ||
  fail "sbatch refused the gap check (the array $array is submitted)"
check=${check%%;*}

echo "Job array $array: $tasks tasks of $chunk frames (chunks $chunks of frames $initial to $final)${max_running:+, at most $max_running at a time}"
echo "Gap check: job $check, once the array has ended; its verdict goes to $verdict"
echo "Follow them with: squeue -j $array,$check    cancel chunk K with: scancel ${array}_K"
