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
# truncated picture; it refuses while jobs of the same animation (the same
# ini file, submitted from the same directory) are queued or running. The
# last job runs check-frames.sh over every frame and writes its verdict to
# NAME.slurm/check.txt, beside the tasks' logs; its first line is "complete"
# or "incomplete". When sbatch refuses a job, its own message follows the
# script's.
#
# The cluster's nodes must see this directory (a shared file system) and have
# povray; render-frames.sh, check-frames.sh and frames-lib.sh stand beside
# this script. Internally the jobs run this script again, as `--task` and
# `--check`.
set -euo pipefail
LC_ALL=C
export LC_ALL

script=slurm-render.sh
usage_text='usage: bash slurm-render.sh NAME.ini [--chunk=N] [--max-running=M] [--partition=P] [--time=T] [--mem=M] [--sbatch=OPTION] [-- POV-Ray options ...]'
# The jobs run a copy of this script that sbatch keeps in its spool: they
# find the scripts beside this one by the paths they are given.
case ${1:-} in
  --task) here=${4:-.} ;;
  --check) here=${2:-.} ;;
  *) here=$0 ;;
esac
here=$(cd "$(dirname -- "$here")" && pwd)
[ -f "$here/frames-lib.sh" ] || {
  echo "$script: frames-lib.sh not found in $here: it goes beside $script" >&2
  exit 2
}
# shellcheck source=examples/frames-lib.sh
. "$here/frames-lib.sh"

fail() {
  echo "$script: $*" >&2
  exit 1
}

# positive WORD: sets `number` to WORD, a decimal number above 0.
positive() {
  frame_number "$1" && [ "$number" -gt 0 ]
}

# check_verdict CHECK_FRAMES PATTERN FIRST LAST VERDICT: runs the gap check
# over the pictures PATTERN of frames FIRST to LAST and writes its verdict to
# VERDICT, complete or not at all; fails when a picture is missing.
check_verdict() {
  status=0
  sh "$1" "$2" "$3" "$4" >"$5.part" 2>&1 || status=$?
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
    positive "${SLURM_ARRAY_TASK_ID:-}" || fail "--task runs only as a task of a job array"
    first=$((start + (number - 1) * chunk))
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

answer_help "$@"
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
    *) usage "unknown option $1" ;;
  esac
  shift
done
positive "$chunk" || usage "--chunk takes a number of frames above 0"
chunk=$number
if [ -n "$max_running" ]; then
  positive "$max_running" || usage "--max-running takes a number of tasks above 0"
  max_running=$number
fi
[ -f "$ini" ] || refuse "no ini file $ini"
command -v sbatch >/dev/null || fail "sbatch not found: run this on a machine that submits Slurm jobs"

self=$here/${0##*/}
render_frames=$here/render-frames.sh
check_frames=$here/check-frames.sh
if [ ! -f "$render_frames" ] || [ ! -f "$check_frames" ]; then
  fail "render-frames.sh and check-frames.sh must stand beside slurm-render.sh in $here"
fi

# The frames and the pictures' names as render-frames.sh gives them.
settings=$(sh "$render_frames" --pattern "$ini" "$@") || fail "render-frames.sh could not read $ini"
read -r initial final pattern <<<"$settings"

# Every job is named by the ini file's path from this directory without its
# extension (flight, shots/flight), and its logs go beside the ini file.
name=$(realpath -s -m --relative-to=. -- "$ini")
name=${name%.[iI][nN][iI]}
jobs_dir=${ini%.[iI][nN][iI]}.slurm
verdict=$jobs_dir/check.txt
mkdir -p "$jobs_dir" || exit 1
# sbatch reads %A, %a, %j ... in a log's name: a % of the directory's own is
# written %%.
logs=${jobs_dir//%/%%}

# Jobs of this animation (by its name and this directory) still in the queue
# would render the same chunks twice. squeue prints each job's id, directory
# and name on lines of their own, so that blanks in them do not matter.
queued=$(squeue --noheader --user="$(id -un)" --format=$'%i\n%Z\n%j') || fail "squeue failed"
queued=$(printf '%s\n' "$queued" | awk -v dir="$PWD" -v name="$name" '
  NR % 3 == 1 { id = $0 } NR % 3 == 2 { in_dir = ($0 == dir) } NR % 3 == 0 && in_dir && $0 == name { printf "%s ", id }')
[ -z "$queued" ] || fail "jobs of $ini are still queued or running (${queued% }): run this again once they have ended, or scancel them"

# The chunks with a missing or truncated picture, as an array list (1-4,7),
# from the frame numbers check-frames.sh puts before the pictures it names.
status=0
missing=$(sh "$check_frames" --frames "$pattern" "$initial" "$final" 2>/dev/null) || status=$?
[ "$status" -le 1 ] || fail "check-frames.sh failed (exit $status) on $pattern: sh $check_frames $pattern $initial $final says why"
chunks=$(printf '%s\n' "$missing" | awk -v initial="$initial" -v chunk="$chunk" '
  function range() { return start == end ? start : start "-" end }
  $1 !~ /^[0-9]+$/ { next }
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
last_task=${chunks##*[,-]}

# sbatch's messages, shown when it fails.
sbatch_errors=$(mktemp "${TMPDIR:-/tmp}/slurm-render.XXXXXX")
trap 'rm -f -- "$sbatch_errors"' EXIT

# array_hint: why the array was refused, when its task numbers go beyond the
# cluster's MaxArraySize (which allows task numbers below it).
array_hint() {
  local max
  max=$(scontrol show config 2>/dev/null | sed -n 's/^MaxArraySize *= *\([0-9]*\).*/\1/p')
  if [ -n "$max" ] && [ "$last_task" -ge "$max" ]; then
    echo " (task numbers go up to $last_task, and the cluster's MaxArraySize $max allows up to $((max - 1)): use --chunk=$(((final - initial + max - 1) / (max - 1))) or more)"
  fi
}

# Every job: this script again, with the animation's name, in this directory.
sbatch=(sbatch --parsable --job-name="$name" --chdir="$PWD" ${sbatch_options[@]+"${sbatch_options[@]}"})
array=$("${sbatch[@]}" --array="$chunks${max_running:+%$max_running}" --output="$logs/task-%A_%a.log" \
  "$self" --task "$chunk" "$initial" "$render_frames" "$ini" "$@" 2>"$sbatch_errors") ||
  fail "sbatch refused the job array$(array_hint):
$(cat "$sbatch_errors")"
array=${array%%;*}
check=$("${sbatch[@]}" --dependency=afterany:"$array" --output="$logs/check-%j.log" \
  "$self" --check "$check_frames" "$pattern" "$initial" "$final" "$verdict" 2>"$sbatch_errors") ||
  fail "sbatch refused the gap check (the array $array is submitted):
$(cat "$sbatch_errors")"
check=${check%%;*}

if [ "$tasks" -eq 1 ]; then plural=; else plural=s; fi
echo "Job array $array: $tasks task$plural of $chunk frames (chunks $chunks of frames $initial to $final)${max_running:+, at most $max_running at a time}"
echo "Gap check: job $check, once the array has ended; its verdict goes to $verdict"
echo "Follow them with: squeue -j $array,$check    cancel chunk K with: scancel ${array}_K"
