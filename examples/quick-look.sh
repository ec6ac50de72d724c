#!/usr/bin/env bash
# A quick look at a shot before its full render: renders every Nth frame small,
# at a low quality, with the real renderer, and puts the pictures together as a
# contact sheet and a preview video:
#
#   bash quick-look.sh INPUT [options] [-- POV-Ray options ...]
#
#   --every=N      every Nth frame from the first; the last frame always (by
#                  default the N that gives 24 to 48 pictures)
#   --size=WxH     the pictures' size (default 160x120)
#   --quality=Q    POV-Ray's +Q (default 6: shadows and textures, no
#                  reflections, media or radiosity); antialiasing is off
#                  unless the POV-Ray options turn it on (+A0.3)
#   --columns=C    the sheet's columns (default the square-ish grid)
#   --fps=F        frames a second of the final animation (default 25)
#   --jobs=J       POV-Ray processes at a time (default 2 per processor)
#
# INPUT is one of
#   NAME.ini       an animation's ini file (travoy --animation=NAME writes one)
#   PATTERN        frame scripts named as ffmpeg names pictures, one frame
#                  number by %d or %0Nd and %% for a percent sign
#                  (scene%03d.POV); frames 1 to the last in a row that exists
#   BATCH          a batch file of travoy's (-b): one line per frame, naming
#                  its frame script (the first word ending in .POV, after any
#                  +I); its other options are left out
#
# and NAME its file name without .ini, without the pattern's number and what
# follows it, or without the batch file's extension. Beside INPUT it writes
#   NAME-sheet.png     the pictures in frame order in a grid, each labelled
#                      with its frame number and its time at --fps, on a
#                      plain background (ImageMagick's montage)
#   NAME-preview.mp4   the same pictures with the frame number burned in, each
#                      held until the next one's frame, so that the video
#                      lasts as long as the animation at --fps (ffmpeg, H.264,
#                      yuv420p)
# each under a temporary name first, renamed into place when complete. The
# pictures are rendered in a work folder beside INPUT, which goes at the end.
#
# POV-Ray runs in the current directory (names in an ini file and in frame
# scripts are relative to it), with -D -V -GD -GR -GS +FN +W +H +Q -A, then
# the POV-Ray options as they are (the include path, +A to antialias; not +O,
# +SF or +EF, which the script sets). An animation is rendered in at most J
# chunks, J at a time, each one POV-Ray for every Jth picture (+SF, +EF and
# Frame_Step); frame scripts one POV-Ray each. Exits with 2 and the usage line for what it refuses, with 1
# when POV-Ray fails on a frame (its message and the frame number); TERM, INT
# or HUP end the POV-Ray processes, remove the work folder and end the script
# by the same signal, leaving the previous sheet and video in place.
# frames-lib.sh stands beside this script.
set -eu
LC_ALL=C
export LC_ALL

# The default frame step gives at most this many pictures, and at least half
# as many on a long animation: a sheet that a screen shows whole.
readonly max_pictures=48
readonly default_size=160x120
# POV-Ray's lowest quality that still draws shadows and texture patterns
# (a checkered floor shows how the camera moves).
readonly default_quality=6
readonly default_fps=25
# POV-Ray spends much of a small picture waiting on its own start and end, so
# more processes than processors keep the processors busy.
readonly jobs_per_processor=2
# The font of the labels and the burned-in numbers, and its Debian package.
readonly font=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
readonly font_package=fonts-dejavu-core
readonly sheet_background='#202020'
readonly label_colour=white
# Pixels around each tile of the sheet.
readonly tile_gap=2

started=$EPOCHREALTIME
script=quick-look.sh
usage_text="usage: bash quick-look.sh NAME.ini|PATTERN|BATCH [--every=N] [--size=WxH] [--quality=Q] [--columns=C] [--fps=F] [--jobs=J] [-- POV-Ray options ...]"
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

# positive NAME VALUE: sets `number` to VALUE, a frame number (decimal, 010
# is 10, of at most max_digits digits) above 0, or refuses it as the value of
# NAME.
positive() {
  { frame_number "$2" && [ "$number" -gt 0 ]; } || usage "$1 must be a whole number above 0, not '$2'"
}

# --- the command line --------------------------------------------------------

input='' every='' size=$default_size quality=$default_quality columns='' fps=$default_fps jobs=''
while [ $# -gt 0 ]; do
  case $1 in
    --) shift; break ;;
    --every=*) positive --every "${1#*=}"; every=$number ;;
    --size=*) size=${1#*=} ;;
    --quality=*)
      [[ ${1#*=} =~ ^0*([0-9]|1[01])$ ]] || usage "--quality must be 0 to 11, not '${1#*=}'"
      quality=$((10#${BASH_REMATCH[1]}))
      ;;
    --columns=*) positive --columns "${1#*=}"; columns=$number ;;
    --fps=*) fps=${1#*=} ;;
    --jobs=*) positive --jobs "${1#*=}"; jobs=$number ;;
    -*) usage "unknown option $1" ;;
    *)
      [ -z "$input" ] || usage "one INPUT only ($input, then $1)"
      input=$1
      ;;
  esac
  shift
done
[ -n "$input" ] || usage "no INPUT given"
[[ $size =~ ^0*([1-9][0-9]{0,8})x0*([1-9][0-9]{0,8})$ ]] ||
  usage "--size must be WIDTHxHEIGHT in pixels ($default_size), not '$size'"
width=$((10#${BASH_REMATCH[1]}))
height=$((10#${BASH_REMATCH[2]}))
{ [[ $fps =~ ^[0-9]+(\.[0-9]+)?$ ]] && awk -v f="$fps" 'BEGIN { exit !(f > 0) }'; } ||
  usage "--fps must be a number above 0 ($default_fps, 23.976), not '$fps'"
# Without leading zeros, which ffmpeg's expressions would not take as decimal.
fps=${fps#"${fps%%[!0]*}"}
[[ $fps != .* ]] || fps=0$fps
if [ -z "$jobs" ]; then jobs=$(($(nproc) * jobs_per_processor)); fi

# need TOOL PACKAGE: refuses unless TOOL is on the PATH.
need() {
  command -v "$1" >/dev/null || usage "$1 not found: install Debian's $2"
}
need povray povray
need montage imagemagick
need ffmpeg ffmpeg
[ -r "$font" ] || usage "no font $font: install Debian's $font_package"

# --- the frames ----------------------------------------------------------------

# The route: an animation (first and last frame from the ini file) or frame
# scripts (scripts[K] is frame K's).
scripts=()
case $input in
  *.ini)
    route=animation
    { [ -f "$input" ] && [ -r "$input" ]; } || usage "cannot read the ini file $input"
    ini_settings "$input"
    first=1 last=''
    if frame_number "${ini_initial:-1}"; then first=$number; fi
    if frame_number "$ini_final"; then last=$number; fi
    # POV-Ray renders an ini file without frames, or of the one frame 1, as a
    # still.
    { [ -n "$last" ] && ! ((first == 1 && last == 1)) && ((first <= last)); } ||
      usage "$input is not an animation (no Final_Frame, or one frame)"
    name=${input%.ini}
    ;;
  *%*)
    route=scripts
    # The pattern with %% as a percent sign and one %d or %0Nd (%Nd pads with
    # zeros too, as ffmpeg reads it).
    [[ $input =~ ^(([^%]|%%)*)%0*([0-9]*)d(([^%]|%%)*)$ ]] ||
      usage "$input is no frame-script pattern (one %d or %0Nd, %% for a percent sign)"
    prefix=${BASH_REMATCH[1]}
    printf_pattern=$prefix%0$((10#${BASH_REMATCH[3]:-0}))d${BASH_REMATCH[4]}
    # shellcheck disable=SC2059  # the pattern is checked above: one number, %% else
    while printf -v frame_script -- "$printf_pattern" $((${#scripts[@]} + 1)) && [ -f "$frame_script" ]; do
      [ -r "$frame_script" ] || usage "cannot read the frame script $frame_script"
      scripts+=("$frame_script")
    done
    [ "${#scripts[@]}" -gt 0 ] || usage "no frame script $frame_script for the pattern $input"
    name=${prefix//%%/%}
    ;;
  *)
    route=scripts
    { [ -f "$input" ] && [ -r "$input" ]; } || usage "cannot read the batch file $input"
    while IFS= read -r line || [ -n "$line" ]; do
      read -r -a words <<<"$line"
      [ "${#words[@]}" -gt 0 ] || continue
      frame_script=
      for word in "${words[@]}"; do
        word=${word#+I}
        word=${word#\"}
        word=${word%\"}
        case $word in
          *.POV) frame_script=$word; break ;;
        esac
      done
      [ -n "$frame_script" ] || usage "line $((${#scripts[@]} + 1)) of $input names no frame script (.POV)"
      [ -r "$frame_script" ] || usage "cannot read the frame script $frame_script (line $((${#scripts[@]} + 1)) of $input)"
      scripts+=("$frame_script")
    done <"$input"
    [ "${#scripts[@]}" -gt 0 ] || usage "the batch file $input names no frame script"
    name=${input%.*}
    ;;
esac
if [ "$route" = scripts ]; then first=1 last=${#scripts[@]}; fi
count=$((last - first + 1))

# The frame step: by default the smallest that gives at most max_pictures
# pictures, the last frame among them.
if [ -z "$every" ]; then
  every=$(((count - 1 + max_pictures - 2) / (max_pictures - 1)))
  ((every > 0)) || every=1
fi
# The pictures' frames: first, first + N, ... up to last, and last.
frames=()
for ((frame = first; frame <= last; frame += every)); do frames+=("$frame"); done
grid_last=${frames[${#frames[@]} - 1]}
((grid_last == last)) || frames+=("$last")
pictures=${#frames[@]}
if [ -z "$columns" ]; then
  columns=1
  while ((columns * columns < pictures)); do columns=$((columns + 1)); done
fi

# --- the work folder and the signals -------------------------------------------

case $name in
  */*) out_dir=${name%/*} ;;
  *) out_dir=. ;;
esac
[ -n "$out_dir" ] || out_dir=/
sheet=$name-sheet.png
preview=$name-preview.mp4
work=''
pids=()
# stop_jobs: ends the POV-Ray processes still running and waits for them.
stop_jobs() {
  local pid
  for pid in "${pids[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  pids=()
}
# shellcheck disable=SC2317  # called by the traps below
remove_work() {
  [ -z "$work" ] || rm -rf -- "$work"
}
# A signal ends the POV-Ray processes and removes the work folder, the
# signals held off until both are done, and then ends the script by itself.
on_signals "trap '' TERM INT HUP; stop_jobs; remove_work; trap - TERM INT HUP"
trap remove_work EXIT
work=$(mktemp -d -- "$out_dir/.quick-look.XXXXXX")

# --- rendering -----------------------------------------------------------------

povray_options=(-D -V -GD -GR -GS +FN +W"$width" +H"$height" +Q"$quality" -A "$@")
frame_width=${#last}

# picture FRAME: sets `picture` to the name of FRAME's picture in the work
# folder, as POV-Ray names an animation's pictures after +O (the frame number
# zero-padded to the width of the last frame).
picture() {
  printf -v picture '%s/f%0*d.png' "$work" "$frame_width" "$1"
}

# The jobs: "FIRST LAST STEP" for each POV-Ray, the last frame alone when it
# is off the grid of the step. Chunks take every chunks-th picture, so that
# each one's share of the animation is spread over it.
job_ranges=()
if [ "$route" = animation ]; then
  grid=$((pictures - (grid_last == last ? 0 : 1)))
  chunks=$((grid < jobs ? grid : jobs))
  for ((chunk = 0; chunk < chunks; chunk++)); do
    job_ranges+=("$((first + chunk * every)) $grid_last $((every * chunks))")
  done
  ((grid_last == last)) || job_ranges+=("$last $last 1")
else
  for frame in "${frames[@]}"; do job_ranges+=("$frame $frame 1"); done
fi

# render_job K: starts job K in the background, its messages in its log.
render_job() {
  local start end step
  read -r start end step <<<"${job_ranges[$1]}"
  if [ "$route" = animation ]; then
    povray "$input" +SF"$start" +EF"$end" Frame_Step="$step" "${povray_options[@]}" +O"$work/f" \
      2>"$work/job$1.log" >/dev/null &
  else
    picture "$start"
    povray +I"${scripts[start - 1]}" "${povray_options[@]}" +O"$picture" \
      2>"$work/job$1.log" >/dev/null &
  fi
  pids+=("$!")
  job_of_pid[$!]=$1
}

# povray_failed K STATUS: POV-Ray's message for job K and the frame it failed
# on (the job's first frame without a picture); exit status 1.
povray_failed() {
  local start end step frame=
  read -r start end step <<<"${job_ranges[$1]}"
  for ((frame = start; frame <= end; frame += step)); do
    picture "$frame"
    [ -s "$picture" ] || break
  done
  stop_jobs
  echo "quick-look.sh: POV-Ray failed (exit status $2) on frame $frame:" >&2
  # Its messages after the banner: what follows the last section heading.
  grep -v -e '^povray: cannot open the user configuration file' -- "$work/job$1.log" |
    awk '/^====/ { text = ""; next } text != "" || NF { text = text $0 "\n" } END { printf "%s", text }' |
    tail -n 20 >&2
  exit 1
}

declare -A job_of_pid=()
next=0
running=0
while ((next < ${#job_ranges[@]} || running > 0)); do
  if ((next < ${#job_ranges[@]} && running < jobs)); then
    render_job "$next"
    next=$((next + 1))
    running=$((running + 1))
    continue
  fi
  status=0
  wait -n -p done_pid "${pids[@]}" || status=$?
  running=$((running - 1))
  remaining=()
  for pid in "${pids[@]}"; do [ "$pid" = "$done_pid" ] || remaining+=("$pid"); done
  pids=("${remaining[@]}")
  ((status == 0)) || povray_failed "${job_of_pid[$done_pid]}" "$status"
done
for frame in "${frames[@]}"; do
  picture "$frame"
  [ -s "$picture" ] || {
    echo "quick-look.sh: POV-Ray ended without error but wrote no picture for frame $frame" >&2
    exit 1
  }
done

# --- the sheet and the video ---------------------------------------------------

# finish PID TOOL: waits for TOOL, started in the background as PID; when it
# fails, ends the others and shows its messages (exit status 1).
finish() {
  local status=0
  wait "$1" || status=$?
  if ((status != 0)); then
    stop_jobs
    cat -- "$work/$2.log" >&2
    echo "quick-look.sh: $2 failed (exit status $status)" >&2
    exit 1
  fi
}

# The sheet: each picture labelled with its frame number and its time at
# --fps, the first frame at 0.
point_size=$((width / 16 > 10 ? width / 16 : 10))
mapfile -t times < <(awk -v first="$first" -v fps="$fps" \
  'BEGIN { for (i = 1; i < ARGC; i++) printf "%.2f s\n", (ARGV[i] - first) / fps }' "${frames[@]}")
labelled=()
for ((k = 0; k < pictures; k++)); do
  picture "${frames[k]}"
  labelled+=(-label "${frames[k]}   ${times[k]}" "$picture")
done
montage -font "$font" -pointsize "$point_size" -fill "$label_colour" -background "$sheet_background" \
  "${labelled[@]}" -tile "${columns}x" -geometry "+$tile_gap+$tile_gap" -depth 8 "$work/sheet.png" \
  2>"$work/montage.log" &
montage_pid=$!
pids=("$montage_pid")

# The video, made while montage runs: picture K (from 0) shows from frame
# frames[K] - first to the next picture's, the last one for the last frame
# alone; its frame number is burned in. x264 with yuv420p wants an even width
# and height.
for ((k = 0; k < pictures; k++)); do
  printf -v link_target 'f%0*d.png' "$frame_width" "${frames[k]}"
  ln -s -- "$link_target" "$work/v$k.png"
done
lastk=$((pictures - 1))
start_times="if(eq(N,$lastk),$((last - first)),N*$every)"
numbers="if(eq(n\\,$lastk)\\,$last\\,$first+n*$every)"
ffmpeg -nostdin -v error -y -framerate 1 -i "$work/v%d.png" \
  -vf "settb=1/$fps,setpts='$start_times',pad=ceil(iw/2)*2:ceil(ih/2)*2,drawtext=fontfile=$font:text='%{eif\\:$numbers\\:d}':x=4:y=4:fontsize=$point_size:fontcolor=white:box=1:boxcolor=black@0.5:boxborderw=2,fps=$fps" \
  -frames:v "$count" -c:v libx264 -pix_fmt yuv420p -f mp4 "$work/preview.mp4" 2>"$work/ffmpeg.log" &
pids+=("$!")
finish "$!" ffmpeg
finish "$montage_pid" montage
pids=()

mv -f -- "$work/sheet.png" "$sheet"
mv -f -- "$work/preview.mp4" "$preview"
rows=$(((pictures + columns - 1) / columns))
awk -v start="$started" -v end="$EPOCHREALTIME" -v pictures="$pictures" -v every="$every" \
  -v first="$first" -v last="$last" -v size="${width}x$height" -v sheet="$sheet" -v preview="$preview" \
  -v grid="${columns}x$rows" -v count="$count" -v fps="$fps" 'BEGIN {
    printf "Rendered %d picture%s at %s (frames %d to %d, every %d%s)\n",
      pictures, pictures == 1 ? "" : "s", size, first, last, every,
      (last - first) % every ? ", and " last : ""
    printf "Wrote %s (%s tiles) and %s (%d frame%s, %.2f s at %s fps) in %.1f s\n",
      sheet, grid, preview, count, count == 1 ? "" : "s", count / fps, fps, end - start
  }'
