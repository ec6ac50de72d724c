#!/bin/sh
# Checks a numbered sequence of pictures before it is encoded into a video:
#
#   sh check-frames.sh [--frames] PATTERN [FIRST] LAST
#
# PATTERN names the pictures the way ffmpeg's -i does (scene%03d.png): one
# frame number, %d or %Nd (zero-padded to N digits, as ffmpeg pads it), and
# %% for a percent sign. FIRST (default 1) and LAST are decimal frame
# numbers, in the order render-frames.sh takes them; the order of old,
# PATTERN LAST FIRST, is read too (two numbers are the range's ends in either
# order). Prints one line for every picture of FIRST to LAST that is missing,
# truncated (a PNG without its last chunk, or empty) or damaged (a PNG whose
# chunks or image data do not check, or with bytes after its last chunk), in
# frame order, and exits with status 1 when there is any, with 0 when every
# picture is sound:
#
#   sh check-frames.sh scene%03d.png 100 && ffmpeg -i scene%03d.png ...
#
# With --frames each line starts with the picture's frame number
# ("42 missing: scene042.png"), for scripts (slurm-render.sh).
#
# Every PNG is read whole by pngcheck (Debian's pngcheck), which checks the
# CRC of every chunk and inflates the image data, all pictures in a few
# processes; a picture of another format is taken as sound when it is not
# empty. frames-lib.sh stands beside this script.
set -eu
LC_ALL=C
export LC_ALL

script=check-frames.sh
usage_text='usage: sh check-frames.sh [--frames] PATTERN [FIRST] LAST'
case $0 in
  */*) lib_dir=${0%/*} ;;
  *) lib_dir=. ;;
esac
[ -f "$lib_dir/frames-lib.sh" ] || {
  echo "$script: frames-lib.sh not found in $lib_dir: it goes beside $script" >&2
  exit 2
}
# shellcheck source=examples/frames-lib.sh
. "$lib_dir/frames-lib.sh"

answer_help "$@"
with_frames=
if [ "${1:-}" = --frames ]; then
  with_frames=1
  shift
fi
case $# in
  2) pattern=$1 first=1 last=$2 ;;
  3) pattern=$1 first=$2 last=$3 ;;
  *) usage ;;
esac
frame_number "$first" || usage "FIRST and LAST are frame numbers (decimal, at most $max_digits digits)"
first=$number
frame_number "$last" || usage "FIRST and LAST are frame numbers (decimal, at most $max_digits digits)"
last=$number
if [ "$first" -gt "$last" ]; then
  number=$first first=$last last=$number
fi

# The pattern without its percent signs (%%) holds one conversion, %d or %Nd.
conversions=$(printf '%s\n' "$pattern" | sed 's/%%//g')
case $conversions in
  *%*) ;;
  *) refuse "the pattern $pattern has no frame number (%d, %03d, ...)" ;;
esac
printf '%s\n' "$conversions" | grep -Eq '^[^%]*%[0-9]*d[^%]*$' ||
  refuse "the pattern $pattern may hold one frame number (%d, %03d, ...) and no other % conversion (%% is a percent sign)"
case $pattern in
  *.[pP][nN][gG])
    command -v pngcheck >/dev/null || {
      echo "$script: pngcheck not found: install Debian's pngcheck (apt-get install pngcheck)" >&2
      exit 2
    } ;;
esac

# Scratch files: the PNGs to check (names starting with - get ./, or pngcheck
# takes them for options), the frame position of each, and the report, one
# "POSITION LINE" a bad picture, sorted into frame order at the end.
scratch=$(mktemp -d "${TMPDIR:-/tmp}/check-frames.XXXXXX")
# shellcheck disable=SC2317  # called by the traps below
remove_scratch() { rm -rf -- "$scratch"; }
trap remove_scratch EXIT
on_signals remove_scratch
list=$scratch/list
positions=$scratch/positions
report=$scratch/report
: >"$list"
: >"$positions"
: >"$report"

# One awk prints every name (a printf in the loop would cost a process per
# frame), zero-padding the frame number as ffmpeg does; the loop reports the
# missing pictures and the empty ones of other formats, and lists the PNGs.
pattern=$pattern awk -v first="$first" -v last="$last" '
  BEGIN {
    pattern = ENVIRON["pattern"]
    for (i = 1; i <= length(pattern); i++) {
      c = substr(pattern, i, 1)
      if (c != "%") { format = format c; continue }
      if (substr(pattern, i + 1, 1) == "%") { format = format "%%"; i++; continue }
      match(substr(pattern, i + 1), /^[0-9]*/)
      digits = substr(pattern, i + 1, RLENGTH)
      format = format (digits == "" ? "%d" : "%0" (digits + 0) "d")
      i += RLENGTH + 1
    }
    for (frame = first; frame <= last; frame++) printf format "\n", frame
  }' |
  {
    position=0
    while IFS= read -r picture; do
      position=$((position + 1))
      if [ ! -f "$picture" ]; then
        echo "$position missing: $picture" >>"$report"
        continue
      fi
      case $picture in
        *.[pP][nN][gG])
          case $picture in
            -*) echo "./$picture" ;;
            *) echo "$picture" ;;
          esac >>"$list"
          echo "$position" >>"$positions" ;;
        *) [ -s "$picture" ] || echo "$position truncated: $picture" >>"$report" ;;
      esac
    done
  }

# all_sound: pngcheck passes every PNG of the list, in as few processes as
# the names allow. POSIX xargs splits its input at blanks and reads quotes,
# unless each character is escaped with a backslash.
all_sound() {
  sed 's/./\\&/g' "$list" | xargs pngcheck -q >/dev/null 2>&1
}

# The IEND chunk's type and checksum, the last 8 bytes of a complete PNG. A
# PNG that fails the check without them was cut short; one that has them was
# damaged (bytes changed, or more written after them).
png_end=$(printf 'IEND\256B`\202')
# Only when that fails is each picture checked alone, to name the bad
# ones.
# ends_complete is set when a damaged one ends like a complete PNG, which
# the renders take for complete.
ends_complete=
if [ -s "$list" ] && ! all_sound; then
  while IFS= read -r picture <&4 && IFS= read -r position <&5; do
    pngcheck -q "$picture" >/dev/null 2>&1 && continue
    case $picture in
      ./-*) name=${picture#./} ;;
      *) name=$picture ;;
    esac
    if grep -qF -- "$png_end" "$picture"; then
      echo "$position damaged: $name"
      [ "$(tail -c 8 -- "$picture")" != "$png_end" ] || ends_complete=1
    else
      echo "$position truncated: $name"
    fi >>"$report"
  done 4<"$list" 5<"$positions"
fi

bad=$(wc -l <"$report")
if [ "$bad" -gt 0 ]; then
  # The position of each line becomes its frame number, or goes.
  sort -n -k 1,1 "$report" | awk -v offset=$((first - 1)) -v with_frames="$with_frames" '
    { frame = $1 + offset; sub(/^[0-9]+ /, with_frames == "" ? "" : frame " "); print }'
  echo "$script: $bad of $((last - first + 1)) pictures missing, truncated or damaged; render them before encoding" >&2
  if [ -n "$ends_complete" ]; then
    echo "$script: remove the damaged pictures before rendering again: the renders skip a picture that ends like a complete PNG" >&2
  fi
  exit 1
fi
