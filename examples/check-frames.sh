#!/bin/sh
# Checks a numbered sequence of pictures before it is encoded into a video:
#
#   sh check-frames.sh PATTERN LAST [FIRST]
#
# PATTERN names the pictures the way ffmpeg's -i does (scene%03d.png): one
# frame number, %d or %Nd (zero-padded to N digits, as ffmpeg pads it), and
# %% for a percent sign. LAST is the last frame number and FIRST the first
# (default 1), both decimal. Prints one line for every picture of FIRST to
# LAST that is missing, truncated (a PNG without its last chunk) or damaged
# (a PNG whose chunks or image data do not check), and exits with status 1
# when there is any, with 0 when every picture is sound:
#
#   sh check-frames.sh scene%03d.png 100 && ffmpeg -i scene%03d.png ...
#
# Every PNG is read whole by pngcheck (Debian's pngcheck), which checks the
# CRC of every chunk and inflates the image data, all pictures in a few
# processes; a picture of another format is taken as sound when it is not
# empty.
set -eu
LC_ALL=C
export LC_ALL

# usage [WHY]: the usage line, after WHY when given; exit status 2.
usage() {
  [ $# -eq 0 ] || echo "check-frames.sh: $1" >&2
  echo "usage: sh check-frames.sh PATTERN LAST [FIRST]" >&2
  exit 2
}

is_number() {
  case $1 in
    '' | *[!0-9]*) return 1 ;;
  esac
}

# decimal DIGITS: DIGITS without leading zeros ("0" for zeros alone), which
# shell arithmetic reads as decimal (dash, Debian's sh, has no 10#).
decimal() {
  set -- "${1#"${1%%[!0]*}"}"
  echo "${1:-0}"
}

if [ $# -lt 2 ] || [ $# -gt 3 ]; then usage; fi
pattern=$1
last=$2
first=${3:-1}
if ! is_number "$last" || ! is_number "$first"; then usage "FIRST and LAST are frame numbers"; fi
first=$(decimal "$first")
last=$(decimal "$last")
# Longer than 9 digits would overflow the arithmetic, and no animation has
# that many frames.
if [ "${#last}" -gt 9 ]; then usage "LAST $last is too large"; fi
if [ "$first" -gt "$last" ]; then usage "FIRST $first is after LAST $last"; fi

# The pattern without its percent signs (%%) holds one conversion, %d or %Nd.
conversions=$(printf '%s\n' "$pattern" | sed 's/%%//g')
case $conversions in
  *%*) ;;
  *) echo "check-frames.sh: the pattern $pattern has no frame number (%d, %03d, ...)" >&2; exit 2 ;;
esac
printf '%s\n' "$conversions" | grep -Eq '^[^%]*%[0-9]*d[^%]*$' || {
  echo "check-frames.sh: the pattern $pattern may hold one frame number (%d, %03d, ...) and no other % conversion (%% is a percent sign)" >&2
  exit 2
}
case $pattern in
  *.[pP][nN][gG])
    command -v pngcheck >/dev/null || {
      echo "check-frames.sh: pngcheck not found: install Debian's pngcheck (apt-get install pngcheck)" >&2
      exit 2
    } ;;
esac

# Scratch files: the PNGs to check (names starting with - get ./, or pngcheck
# takes them for options), the frame position of each, and the report, one
# "POSITION LINE" a bad picture, sorted into frame order at the end.
scratch=$(mktemp -d "${TMPDIR:-/tmp}/check-frames.XXXXXX")
trap 'rm -rf -- "$scratch"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP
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

# The last 8 bytes of every PNG: the IEND chunk's type and checksum.
png_end=$(printf 'IEND\256B`\202')
# All PNGs in as few pngcheck processes as their names allow; only when one of
# them fails is each checked alone, to name the bad ones.
if [ -s "$list" ] && ! xargs -d '\n' pngcheck -q <"$list" >/dev/null 2>&1; then
  while IFS= read -r picture <&4 && IFS= read -r position <&5; do
    pngcheck -q "$picture" >/dev/null 2>&1 && continue
    case $picture in
      ./-*) name=${picture#./} ;;
      *) name=$picture ;;
    esac
    if [ "$(tail -c 8 -- "$picture")" = "$png_end" ]; then
      echo "$position damaged: $name"
    else
      echo "$position truncated: $name"
    fi >>"$report"
  done 4<"$list" 5<"$positions"
fi

bad=$(wc -l <"$report")
if [ "$bad" -gt 0 ]; then
  sort -n -s -k 1,1 "$report" | cut -d ' ' -f 2-
  echo "check-frames.sh: $bad of $((last - first + 1)) pictures missing, truncated or damaged; render them before encoding" >&2
  if grep -q '^[0-9]* damaged: ' "$report"; then
    echo "check-frames.sh: remove the damaged pictures before rendering again: the renders skip a picture that ends like a complete PNG" >&2
  fi
  exit 1
fi
