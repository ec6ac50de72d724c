#!/bin/sh
# Renders the frames FIRST to LAST of a POV-Ray animation, skipping every frame
# whose picture is already complete, so that a render that was killed and is
# started again renders only what is missing:
#
#   sh render-frames.sh NAME.ini FIRST LAST [POV-Ray options ...]
#   sh render-frames.sh --pattern NAME.ini [POV-Ray options ...]
#
# NAME.ini is the animation's POV-Ray ini file (travoy --animation=NAME writes
# one). FIRST and LAST are decimal frame numbers of at most nine digits (010
# is frame 10), in the order check-frames.sh takes them too; FIRST must
# be a frame of the animation (Initial_Frame to Final_Frame of the ini file)
# and not after LAST, while a LAST beyond Final_Frame is cut to it, so chunks
# of a fixed size cover the end of any animation.
#
# The pictures get the names POV-Ray 3.7 gives them. Their name comes from +O
# among the options, or else the ini file's Output_File_Name, without a final
# ".png" or "." (fly.pov stays fly.pov, fly. is fly); an empty name, or none,
# takes the file part of Input_File_Name up to its last dot. The frame number
# follows, zero-padded to the width of Final_Frame, then ".png"; an animation
# of the one frame 1 (Initial_Frame and Final_Frame 1) is a still: NAME.png.
#
# With --pattern it renders nothing and prints one line: the animation's
# first and last frame and the pattern of its pictures' names for
# check-frames.sh (flight%02d.png, frames/flight%02d.png), as the same
# options would make them.
#
# POV-Ray renders each run of missing frames in one process, into a directory
# of its own beside the pictures; each picture is moved to its name once it is
# complete, so no truncated picture ever has a picture's name. A picture that
# POV-Ray should have written but did not fails the run, and the directory,
# with whatever POV-Ray wrote into it, stays. The other options go to POV-Ray
# as they are (+W320 +H240 -D ...), and +FN (PNG) is always added. Exits with
# POV-Ray's status when a render fails; TERM, INT or HUP end POV-Ray, and then
# the script by the same signal. frames-lib.sh stands beside this script.
set -eu
LC_ALL=C
export LC_ALL

script=render-frames.sh
usage_text='usage: sh render-frames.sh NAME.ini FIRST LAST [POV-Ray options ...]
       sh render-frames.sh --pattern NAME.ini [POV-Ray options ...]'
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

# The script runs a few processes per frame at most (a tail, a mv), and
# none to read its settings: a chunk of a few light frames costs little more
# than its POV-Ray.

answer_help "$@"
pattern_only=
if [ "${1:-}" = --pattern ]; then
  pattern_only=1
  shift
  [ $# -ge 1 ] || usage
  ini=$1
  shift
else
  [ $# -ge 3 ] || usage
  ini=$1
  first=$2
  last=$3
  shift 3
  frame_number "$first" || usage "FIRST and LAST are frame numbers (decimal, at most $max_digits digits)"
  first=$number
  frame_number "$last" || usage "FIRST and LAST are frame numbers (decimal, at most $max_digits digits)"
  last=$number
fi
[ -f "$ini" ] || refuse "no ini file $ini"

ini_settings "$ini"
frame_number "$ini_final" || refuse "$ini has no Final_Frame (a frame number)"
final=$number
frame_number "${ini_initial:-1}" || refuse "the Initial_Frame of $ini is no frame number"
initial=$number
if [ -z "$pattern_only" ]; then
  [ "$first" -le "$last" ] || usage "FIRST $first is after LAST $last"
  if [ "$first" -lt "$initial" ] || [ "$first" -gt "$final" ]; then
    usage "FIRST $first is not a frame of $ini (frames $initial to $final)"
  fi
  [ "$last" -le "$final" ] || last=$final
fi

# An output name among the options (+Oframes/flight) replaces the ini file's,
# as it would for POV-Ray; the others go to POV-Ray as they are.
output=$ini_output
for option; do
  shift
  case $option in
    [+-][oO]*) output=${option#??} ;;
    *) set -- "$@" "$option" ;;
  esac
done

# directory_of NAME: sets `dir` to the directory part of NAME ("." when it
# has none).
directory_of() {
  case $1 in
    /*/* | [!/]*/*) dir=${1%/*} ;;
    /*) dir=/ ;;
    *) dir=. ;;
  esac
}

# POV-Ray takes names in the ini file relative to the current directory. The
# pictures go where the output name points, or beside the scene without one.
if [ -n "$output" ]; then
  named=$output
  output_file=${output##*/}
else
  named=$ini_input
  output_file=
fi
directory_of "$named"
file=$output_file
case $file in
  *.png) file=${file%.png} ;;
  *.) file=${file%.} ;;
esac
if [ -z "$output_file" ] || [ "$output_file" = .png ]; then
  file=${ini_input##*/}
  case $file in
    *.*) file=${file%.*} ;;
  esac
fi
width=${#final}

if [ -n "$pattern_only" ]; then
  # The directory as the name gives it (none for a name without one), and
  # every % of the file doubled, as check-frames.sh reads a pattern.
  case $named in
    */*) pattern=${named%/*}/ ;;
    *) pattern= ;;
  esac
  rest=$file
  while :; do
    case $rest in
      *%*)
        pattern=$pattern${rest%%\%*}%%
        rest=${rest#*%}
        ;;
      *) break ;;
    esac
  done
  echo "$initial $final $pattern$rest%0${width}d.png"
  exit 0
fi

still=
[ "$initial" -eq "$final" ] && [ "$final" -le 1 ] && still=1
work=$dir/.$file-$first-$last.part

# The last 8 bytes of every PNG: the IEND chunk's type and checksum.
png_end=$(printf 'IEND\256B`\202')
is_complete() {
  [ -f "$1" ] && [ "$(tail -c 8 -- "$1" 2>/dev/null)" = "$png_end" ]
}
# picture DIR FRAME: sets `picture` to the name POV-Ray gives the picture of
# FRAME in DIR.
picture() {
  if [ -n "$still" ]; then
    picture=$1/$file.png
  else
    digits=$2
    while [ "${#digits}" -lt "$width" ]; do digits=0$digits; done
    picture=$1/$file$digits.png
  fi
}

# keep_complete FIRST LAST: moves the complete pictures of frames FIRST to
# LAST out of the work directory (there from this render or from one that
# was killed); sets `missing` to the first of those frames that has no
# complete picture in place after it, or to nothing.
keep_complete() {
  frame=$1
  missing=
  while [ "$frame" -le "$2" ]; do
    picture "$work" "$frame"
    done_picture=$picture
    picture "$dir" "$frame"
    if is_complete "$done_picture"; then
      mv -f -- "$done_picture" "$picture"
    elif [ -z "$missing" ] && ! is_complete "$picture"; then
      missing=$frame
    fi
    frame=$((frame + 1))
  done
}

# Removes what POV-Ray leaves of a frame it did not finish (the picture cut
# short, its .pov-state file), then the work directory, which holds nothing
# else unless POV-Ray named a picture otherwise; then it stays and the run
# fails.
remove_work() {
  frame=$first
  while [ "$frame" -le "$last" ]; do
    picture "$work" "$frame"
    if [ -e "$picture" ] && ! is_complete "$picture"; then rm -f -- "$picture"; fi
    if [ -e "${picture%.png}.pov-state" ]; then rm -f -- "${picture%.png}.pov-state"; fi
    frame=$((frame + 1))
  done
  rmdir -- "$work" 2>/dev/null || {
    echo "$script: kept $work: it holds files that are not pictures of frames $first to $last" >&2
    return 1
  }
}

# A TERM, INT or HUP ends POV-Ray, waits for it and ends the script by the
# same signal; the work directory stays for the next run. POV-Ray runs in the
# background, so that the script's wait is what the signal interrupts.
povray_pid=
# shellcheck disable=SC2317  # called when a signal ends the script
stop_povray() {
  if [ -n "$povray_pid" ]; then
    kill -TERM "$povray_pid" 2>/dev/null || true
    wait "$povray_pid" 2>/dev/null || true
  fi
}
on_signals stop_povray

if [ -d "$work" ]; then keep_complete "$first" "$last"; fi
mkdir -p -- "$work"

status=0
run_start=
frame=$first
# One frame past the end closes the last run of missing frames.
while [ "$frame" -le $((last + 1)) ]; do
  needed=
  if [ "$frame" -le "$last" ]; then
    picture "$dir" "$frame"
    is_complete "$picture" || needed=1
  fi
  if [ -n "$needed" ]; then
    [ -n "$run_start" ] || run_start=$frame
  elif [ -n "$run_start" ]; then
    run_end=$((frame - 1))
    povray "$ini" +SF"$run_start" +EF"$run_end" "$@" +FN +O"$work/$output_file" &
    povray_pid=$!
    wait "$povray_pid" || status=$?
    povray_pid=
    keep_complete "$run_start" "$run_end"
    if [ "$status" -eq 0 ] && [ -n "$missing" ]; then
      picture "$work" "$missing"
      echo "$script: POV-Ray ended without error but wrote no complete $picture for frame $missing; kept $work with what it wrote" >&2
      exit 1
    fi
    run_start=
    [ "$status" -eq 0 ] || break
  fi
  frame=$((frame + 1))
done
remove_work || [ "$status" -ne 0 ] || status=1
exit "$status"
