#!/bin/sh
# Renders the frames FIRST to LAST of a POV-Ray animation, skipping every frame
# whose picture is already complete, so that a render that was killed and is
# started again renders only what is missing:
#
#   sh render-frames.sh NAME.ini FIRST LAST [POV-Ray options ...]
#
# NAME.ini is the animation's POV-Ray ini file (travoy --animation=NAME writes
# one). The pictures are named as POV-Ray names them: the output name (given
# with +O among the options, or else the ini file's Output_File_Name, or else
# its Input_File_Name without extension), the frame number zero-padded to the
# width of the ini file's Final_Frame, ".png"; LAST is cut to Final_Frame.
# POV-Ray renders each run of missing frames in one process, into a directory
# of its own beside the pictures; each picture is moved to its name once it is
# complete, so no truncated picture ever has a picture's name. The other
# options go to POV-Ray as they are (+W320 +H240 -D ...), and +FN (PNG) is
# always added. Exits with POV-Ray's status when a render fails.
set -u
LC_ALL=C
export LC_ALL

usage() {
  echo "usage: sh render-frames.sh NAME.ini FIRST LAST [POV-Ray options ...]" >&2
  exit 2
}

is_number() {
  case $1 in
    '' | *[!0-9]*) return 1 ;;
  esac
}

[ $# -ge 3 ] || usage
ini=$1
first=$2
last=$3
shift 3
is_number "$first" && is_number "$last" || usage
[ -f "$ini" ] || { echo "render-frames.sh: no ini file $ini" >&2; exit 2; }

# ini_value KEY: the last value the ini file gives KEY, without quotes.
ini_value() {
  sed -n "s/^[[:space:]]*$1[[:space:]]*=[[:space:]]*//p" "$ini" | tail -n 1 |
    sed -e 's/[[:space:]]*$//' -e 's/^"\(.*\)"$/\1/'
}

final=$(ini_value Final_Frame)
is_number "$final" || { echo "render-frames.sh: $ini has no Final_Frame" >&2; exit 2; }
[ "$last" -le "$final" ] || last=$final
# An output name among the options (+Oframes/flight) replaces the ini file's,
# as it would for POV-Ray; the others go to POV-Ray as they are.
base=
for option; do
  shift
  case $option in
    [+-][oO]*) base=${option#??} ;;
    *) set -- "$@" "$option" ;;
  esac
done
[ -n "$base" ] || base=$(ini_value Output_File_Name)
[ -n "$base" ] || base=$(ini_value Input_File_Name)
base=${base%.[pP][nN][gG]}
base=${base%.[pP][oO][vV]}
# POV-Ray takes names in the ini file relative to the current directory.
case $base in
  */*) dir=${base%/*} ;;
  *) dir=. ;;
esac
file=${base##*/}
width=${#final}
work=$dir/.$file-$first-$last.part

# The last 8 bytes of every PNG: the IEND chunk's type and checksum.
png_end=$(printf 'IEND\256B`\202')
is_complete() {
  [ "$(tail -c 8 "$1" 2>/dev/null)" = "$png_end" ]
}
picture() {
  printf "%s/%s%0${width}d.png" "$1" "$file" "$2"
}

# Moves the complete pictures of frames $1 to $2 out of the work directory
# (there from this render or from one that was killed).
keep_complete() {
  frame=$1
  while [ "$frame" -le "$2" ]; do
    done_picture=$(picture "$work" "$frame")
    if is_complete "$done_picture"; then mv -f "$done_picture" "$(picture "$dir" "$frame")"; fi
    frame=$((frame + 1))
  done
}

[ -d "$work" ] && keep_complete "$first" "$last"
mkdir -p "$work" || exit 1

status=0
run_start=
frame=$first
# One frame past the end closes the last run of missing frames.
while [ "$frame" -le $((last + 1)) ]; do
  if [ "$frame" -le "$last" ] && ! is_complete "$(picture "$dir" "$frame")"; then
    [ -n "$run_start" ] || run_start=$frame
  elif [ -n "$run_start" ]; then
    run_end=$((frame - 1))
    povray "$ini" +SF"$run_start" +EF"$run_end" "$@" +FN +O"$work/$file" || status=$?
    keep_complete "$run_start" "$run_end"
    run_start=
    [ "$status" -eq 0 ] || break
  fi
  frame=$((frame + 1))
done
rm -rf "$work"
exit "$status"
