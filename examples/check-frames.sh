#!/bin/sh
# Checks a numbered sequence of pictures before it is encoded into a video:
#
#   sh check-frames.sh PATTERN LAST [FIRST]
#
# PATTERN names the pictures the way ffmpeg's -i does (scene%03d.png), LAST is
# the last frame number and FIRST the first (default 1). Prints one line for
# every picture of FIRST to LAST that is missing or truncated and exits with
# status 1 when there is any, with 0 when every picture is complete:
#
#   sh check-frames.sh scene%03d.png 100 && ffmpeg -i scene%03d.png ...
#
# A PNG is complete when it ends with its IEND chunk, which is written last;
# a picture of another format is taken as complete when it is not empty.
set -u
LC_ALL=C
export LC_ALL

usage() {
  echo "usage: sh check-frames.sh PATTERN LAST [FIRST]" >&2
  exit 2
}

is_number() {
  case $1 in
    '' | *[!0-9]*) return 1 ;;
  esac
}

[ $# -ge 2 ] && [ $# -le 3 ] || usage
pattern=$1
last=$2
first=${3:-1}
is_number "$last" && is_number "$first" && [ "$first" -le "$last" ] || usage
case $pattern in
  *%*d*) ;;
  *) echo "check-frames.sh: the pattern $pattern has no frame number (%d, %03d, ...)" >&2; exit 2 ;;
esac

# The last 8 bytes of every PNG: the IEND chunk's type and checksum.
png_end=$(printf 'IEND\256B`\202')
# One awk prints every name (a printf in the loop would cost a process per
# frame); the loop reads them and spends one tail on each picture there.
# The names go to standard output through descriptor 3, the count to bad.
exec 3>&1
bad=$(
  awk -v pattern="$pattern" -v first="$first" -v last="$last" \
    'BEGIN { for (frame = first; frame <= last; frame++) printf pattern "\n", frame }' |
    {
      count=0
      while IFS= read -r picture; do
        if [ ! -f "$picture" ]; then
          echo "missing: $picture" >&3
        else
          case $picture in
            *.png | *.PNG) [ "$(tail -c 8 "$picture")" = "$png_end" ] ;;
            *) [ -s "$picture" ] ;;
          esac && continue
          echo "truncated: $picture" >&3
        fi
        count=$((count + 1))
      done
      echo "$count"
    }
)

if [ "$bad" -gt 0 ]; then
  echo "check-frames.sh: $bad of $((last - first + 1)) pictures missing or truncated; render them before encoding" >&2
  exit 1
fi
