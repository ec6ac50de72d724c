#!/usr/bin/env bash
# The example scripts render-frames.sh (names, ranges, signals, a POV-Ray
# that misnames its pictures) and check-frames.sh (the gap check). Run as
#
#   bash tests/render_scripts.sh CASE TRAVOY SOURCE_DIR [BUILD_DIR]
#
# with the arguments tests/render_lib.sh describes.

# shellcheck source=tests/render_lib.sh
. "$(dirname -- "${BASH_SOURCE[0]}")/render_lib.sh"

# The size and quality options of every render-frames.sh run below: tiny
# pictures, no display, the standard include files.
render_frames_options=(-D -V -GD -GR -GS -A +W8 +H6)

# render_frames LOG FIRST LAST [ARG ...]: runs the example render-frames.sh in
# the current directory on fly.ini as render_frames_options say, with
# ARGs after them; its output and errors go to LOG; returns its exit status.
render_frames() {
  local log=$1 first=$2 last=$3
  shift 3
  sh "$examples/render-frames.sh" fly.ini "$first" "$last" "${render_frames_options[@]}" \
    +L"$include_dir" "$@" >"$log" 2>&1
}

# listing DIR: every file and directory under DIR, hidden ones too, sorted.
listing() {
  (cd "$1" && find . -mindepth 1 | sort)
}

# render-frames.sh gives the pictures of an animation exactly the names that
# `povray NAME.ini` gives them: for a name POV-Ray keeps whole (fly.pov), one
# whose final "." or ".png" it drops, one with a %, a one-frame animation (a
# still, NAME.png), and an output name given with +O; it leaves nothing else
# behind, and the README's check-frames.sh pattern for the name finds every
# picture and is the one render-frames.sh --pattern prints, also when the ini
# file's names are in double quotes (as POV-Ray allows).
case_render_frames_names() {
  need_pngcheck
  cp "$examples/flight.3d" "$examples/scene.pov" .
  local row name frames pattern option status padded printed
  for row in "fly.pov 3 fly.pov%d.png" "one 1 -" "dot. 3 dot%d.png" "fly.png 2 fly%d.png" \
    "50%off 3 50%%off%d.png" "fly 3 frames/x%d.png +Oframes/x."; do
    read -r name frames pattern option <<<"$row"
    mkdir "povray-$name" "script-$name"
    cd "$work/povray-$name"
    run_travoy ../flight.3d ../scene.pov -f"$frames" --animation="$name"
    cp -- * "../script-$name/"
    # POV-Ray makes no directory for its pictures; render-frames.sh does.
    [ -z "$option" ] || mkdir -p "$(dirname "${option#+O}")"
    povray_or_fail "$work/povray-$name.log" "$name.ini" +FN +W8 +H6 ${option:+"$option"}
    cd "$work/script-$name"
    status=0
    sh "$examples/render-frames.sh" "$name.ini" 1 "$frames" "${render_frames_options[@]}" \
      +L"$include_dir" ${option:+"$option"} >"$work/script-$name.log" 2>&1 || status=$?
    cd "$work"
    [ "$status" -eq 0 ] || fail "render-frames.sh on $name.ini exited with $status:
$(tail -n 5 "script-$name.log")"
    [ "$(listing "script-$name")" = "$(listing "povray-$name")" ] ||
      fail "render-frames.sh on $name.ini left
$(listing "script-$name")
where povray $name.ini left
$(listing "povray-$name")"
    [ -n "$(find "script-$name" -name '*.png')" ] || fail "no picture of $name.ini"
    if [ "$pattern" != - ]; then
      (cd "script-$name" && sh "$examples/check-frames.sh" "$pattern" "$frames") >check.out 2>&1 ||
        fail "check-frames.sh $pattern $frames refused the pictures of $name.ini:
$(cat check.out)"
      # --pattern pads to the width of the last frame's number: one digit here.
      padded=${pattern/\%d/%01d}
      printed=$(cd "script-$name" && sh "$examples/render-frames.sh" --pattern "$name.ini" ${option:+"$option"})
      [ "$printed" = "1 $frames $padded" ] ||
        fail "render-frames.sh --pattern $name.ini printed \"$printed\", not \"1 $frames $padded\""
      sed -e 's/^\(Input_File_Name\|Output_File_Name\)=\(.*\)$/\1="\2"/' "script-$name/$name.ini" >"script-$name/quoted.ini"
      grep -q '^Output_File_Name="' "script-$name/quoted.ini" || fail "no Output_File_Name to quote in $name.ini"
      printed=$(cd "script-$name" && sh "$examples/render-frames.sh" --pattern quoted.ini ${option:+"$option"})
      [ "$printed" = "1 $frames $padded" ] ||
        fail "render-frames.sh --pattern on $name.ini with quoted names printed \"$printed\", not \"1 $frames $padded\""
      # Without an output name the pictures are named after the scene.
      sed -e '/^Output_File_Name=/d' "script-$name/quoted.ini" >"script-$name/unnamed.ini"
      printed=$(cd "script-$name" && sh "$examples/render-frames.sh" --pattern unnamed.ini)
      [ "$printed" = "1 $frames ${name//%/%%}%01d.png" ] ||
        fail "render-frames.sh --pattern on $name.ini with a quoted scene name alone printed \"$printed\""
      # POV-Ray reads the keys in any case and ';' as a comment's start.
      sed -e 's/^Final_Frame=\(.*\)$/final_frame = \1 ; the last/; s/^Output_File_Name=/OUTPUT_FILE_NAME=/' \
        "script-$name/$name.ini" >"script-$name/cased.ini"
      printed=$(cd "script-$name" && sh "$examples/render-frames.sh" --pattern cased.ini ${option:+"$option"})
      [ "$printed" = "1 $frames $padded" ] ||
        fail "render-frames.sh --pattern on $name.ini with keys in other cases printed \"$printed\""
      rm "script-$name/quoted.ini" "script-$name/unnamed.ini" "script-$name/cased.ini"
    fi
  done
}

# A POV-Ray that writes its pictures under other names than render-frames.sh
# expects (a shim that adds to the output name): the script fails and keeps
# its work directory with what POV-Ray wrote.
case_render_frames_missing_picture() {
  local real status=0
  real=$(command -v povray)
  mkdir -p "$work/bin"
  cat >"$work/bin/povray" <<SHIM
#!/bin/sh
for arg; do
  shift
  case \$arg in
    +O*) set -- "\$@" "\${arg}-renamed" ;;
    *) set -- "\$@" "\$arg" ;;
  esac
done
exec "$real" "\$@"
SHIM
  chmod +x "$work/bin/povray"
  cp "$examples/flight.3d" "$examples/scene.pov" .
  run_travoy flight.3d scene.pov -f2 --animation=fly
  PATH=$work/bin:$PATH render_frames render.log 1 2 || status=$?
  [ "$status" -ne 0 ] || fail "render-frames.sh exited with 0 though POV-Ray wrote no picture it expected:
$(cat render.log)"
  { [ ! -e fly1.png ] && [ ! -e fly2.png ]; } || fail "pictures appeared under their names: $(ls)"
  [ "$(listing .fly-1-2.part)" = "./fly-renamed1.png
./fly-renamed2.png" ] || fail "the work directory does not hold what POV-Ray wrote: $(ls -A)
$(cat render.log)"
  grep -q 'kept ./.fly-1-2.part' render.log || fail "render-frames.sh did not say what it kept:
$(cat render.log)"
  # Of the two pictures it misses, it names the first.
  grep -q 'for frame 1;' render.log || fail "render-frames.sh did not name frame 1, the first it misses:
$(cat render.log)"
}

# What a killed render leaves in the work directory: its .pov-state file goes
# with the next run of the chunk, also when that run renders nothing (POV-Ray
# removes the file of a frame it renders), and leaves no work directory; a
# file that is none of the chunk's keeps the directory, and the run fails.
case_render_frames_work_dir() {
  cp "$examples/flight.3d" "$examples/scene.pov" .
  run_travoy flight.3d scene.pov -f2 --animation=fly
  render_frames render.log 1 2 || fail "render-frames.sh exited with $?:
$(tail -n 5 render.log)"
  mkdir .fly-1-2.part
  echo 'state of a killed render' >.fly-1-2.part/fly1.pov-state
  render_frames render.log 1 2 || fail "render-frames.sh after a killed render exited with $?:
$(tail -n 5 render.log)"
  [ ! -e .fly-1-2.part ] || fail "render-frames.sh kept $(listing .fly-1-2.part)"
  rm fly1.png fly2.png
  mkdir .fly-1-2.part
  echo notes >.fly-1-2.part/notes.txt
  local status=0
  render_frames render.log 1 2 || status=$?
  [ "$status" -eq 1 ] || fail "render-frames.sh with a stray file in its work directory exited with $status, not 1"
  [ "$(listing .fly-1-2.part)" = ./notes.txt ] || fail "the work directory holds $(listing .fly-1-2.part 2>&1), not the stray file"
  grep -q 'kept ./.fly-1-2.part: it holds files' render.log || fail "render-frames.sh did not say why it kept its work directory:
$(cat render.log)"
  expect_complete fly1 fly2
}

# Every script prints its usage on standard output for --help (status 0),
# and on standard error with status 2 for arguments it cannot take: too few,
# a frame number of more than nine digits (the scripts' one rule), an
# unknown option.
case_scripts_usage() {
  need_pngcheck
  cp "$examples/flight.3d" "$examples/scene.pov" "$examples"/*.sh .
  run_travoy flight.3d scene.pov -f3 --animation=fly
  local row shell name args status expected
  while IFS='|' read -r shell name args; do
    status=0
    "$shell" "$name" --help >help.out 2>help.err || status=$?
    { [ "$status" -eq 0 ] && [ ! -s help.err ] && grep -q "^usage: $shell $name" help.out; } ||
      fail "$name --help exited with $status and printed
$(cat help.out help.err)"
    status=0
    # shellcheck disable=SC2086  # ARGS: the words of the table's column
    "$shell" "$name" $args >usage.out 2>usage.err || status=$?
    { [ "$status" -eq 2 ] && [ ! -s usage.out ] && grep -q "^usage: $shell $name" usage.err; } ||
      fail "$name $args exited with $status, not 2 with its usage on standard error:
$(cat usage.out usage.err)"
  done <<'TABLE'
sh|render-frames.sh|fly.ini 1
sh|render-frames.sh|fly.ini 1 1000000000
sh|render-frames.sh|fly.ini 0001000000000 2
sh|check-frames.sh|fly%d.png
sh|check-frames.sh|fly%d.png 1000000000
sh|check-frames.sh|--frames fly%d.png 1 1000000000
bash|slurm-render.sh|
bash|slurm-render.sh|fly.ini --chunk=0
bash|slurm-render.sh|fly.ini --max-running=x
bash|slurm-render.sh|fly.ini --nosuch
TABLE
  # Leading zeros do not count: nine digits after them are a frame number.
  sh check-frames.sh fly%d.png 0000000001 >/dev/null 2>&1 || [ $? -eq 1 ] ||
    fail "check-frames.sh refused the frame number 0000000001"
}

# FIRST and LAST are decimal (010 is frame 10, 08 frame 8); FIRST after LAST
# and FIRST beyond the animation are refused with the usage line, before
# anything is rendered; a LAST beyond the animation is cut to its last frame.
case_render_frames_range() {
  cp "$examples/flight.3d" "$examples/scene.pov" .
  run_travoy flight.3d scene.pov -f12 --animation=fly
  local row first last expected status
  for row in "010 012 fly10.png fly11.png fly12.png" \
    "08 09 fly08.png fly09.png fly10.png fly11.png fly12.png" \
    "7 30 fly07.png fly08.png fly09.png fly10.png fly11.png fly12.png"; do
    read -r first last expected <<<"$row"
    status=0
    render_frames render.log "$first" "$last" || status=$?
    [ "$status" -eq 0 ] || fail "render-frames.sh $first $last exited with $status:
$(tail -n 5 render.log)"
    [ "$(echo fly*.png)" = "$expected" ] ||
      fail "after render-frames.sh $first $last the pictures are: $(echo fly*.png)"
    [ -z "$(find . -name '.*.part')" ] || fail "render-frames.sh $first $last left $(find . -name '.*.part')"
  done
  for row in "5 4" "13 14" "0 3" "1 x"; do
    read -r first last <<<"$row"
    status=0
    render_frames render.log "$first" "$last" || status=$?
    { [ "$status" -eq 2 ] && grep -q '^usage: sh render-frames.sh' render.log; } ||
      fail "render-frames.sh $first $last exited with $status, not 2 with the usage line:
$(cat render.log)"
  done
  [ "$(echo fly*.png)" = "fly07.png fly08.png fly09.png fly10.png fly11.png fly12.png" ] ||
    fail "a refused range rendered pictures: $(echo fly*.png)"
}

# A TERM or an INT to render-frames.sh ends the POV-Ray it runs (no render
# goes on behind it) and the script by that signal; run again, the script
# renders the frames and leaves no work directory.
case_render_frames_signal() {
  cp "$examples/flight.3d" "$examples/scene.pov" .
  run_travoy flight.3d scene.pov -f3 --animation=fly
  local signal expected pid povray_pid status tries
  for signal in TERM INT; do
    # With job control, the script starts with SIGINT not ignored, as from a
    # terminal; each POV-Ray render takes many seconds on one thread.
    set -m
    sh "$examples/render-frames.sh" fly.ini 1 3 -D -V -GD -GR -GS +WT1 +W2000 +H2000 +A0.0 +R9 \
      +L"$include_dir" >"render-$signal.log" 2>&1 &
    pid=$!
    set +m
    tries=0
    until povray_pid=$(pgrep -P "$pid" -x povray); do
      tries=$((tries + 1))
      [ "$tries" -le 100 ] || { kill "$pid"; fail "render-frames.sh started no POV-Ray"; }
      sleep 0.1
    done
    trap 'kill "$povray_pid" 2>/dev/null; rm -rf "$work"' EXIT
    kill -s "$signal" -- "-$pid"
    status=0
    wait "$pid" || status=$?
    expected=$((128 + $(kill -l "$signal")))
    [ "$status" -eq "$expected" ] || fail "render-frames.sh ended by SIG$signal exited with $status, not $expected"
    tries=0
    while kill -0 "$povray_pid" 2>/dev/null; do
      tries=$((tries + 1))
      [ "$tries" -le 100 ] || fail "POV-Ray ($povray_pid) still renders 10 s after SIG$signal to render-frames.sh"
      sleep 0.1
    done
    trap 'rm -rf "$work"' EXIT
    [ ! -e fly1.png ] || fail "a picture appeared under its name after SIG$signal"
  done
  render_frames render.log 1 3 || fail "render-frames.sh run again exited with $?:
$(tail -n 5 render.log)"
  [ "$(echo fly*.png)" = "fly1.png fly2.png fly3.png" ] || fail "run again, render-frames.sh left $(ls -A)"
  [ -z "$(find . -name '.*.part')" ] || fail "run again, render-frames.sh left $(find . -name '.*.part')"
}

# The gap check names the missing, the truncated (cut short, or empty) and
# the damaged (changed, or with bytes after the end) pictures of a sequence in
# frame order and refuses it; once they are rendered it lets it through. A
# pattern it cannot read is refused, not passed. It leaves no scratch file,
# however it ends.
case_gap_check() {
  need_pngcheck
  local check=$examples/check-frames.sh status=0 i size
  # Its scratch directory goes under TMPDIR.
  mkdir tmp
  export TMPDIR=$work/tmp
  # Any PNG will do; eight copies of one rendered frame, numbered scene01 to scene08.
  cp "$examples/flight.3d" "$examples/scene.pov" .
  run_travoy flight.3d scene.pov -f2
  render_png scene1.POV sample.png
  for i in 1 2 3 4 5 6 7 8; do cp sample.png "scene0$i.png"; done
  rm scene03.png scene08.png
  head -c 200 sample.png >scene05.png
  : >scene07.png
  # Damaged in the middle, still ending in its IEND chunk; complete, with more
  # bytes after it.
  size=$(wc -c <scene06.png)
  printf 'XXXX' | dd of=scene06.png bs=1 seek=$((size / 2)) conv=notrunc 2>/dev/null
  png_complete scene06.png || fail "the damaged scene06.png does not end in IEND"
  printf 'more' >>scene04.png
  sh "$check" scene%02d.png 8 >check.out 2>check.err || status=$?
  [ "$status" -eq 1 ] || fail "the gap check exited with $status on a sequence with gaps"
  [ "$(cat check.out)" = "missing: scene03.png
damaged: scene04.png
truncated: scene05.png
damaged: scene06.png
truncated: scene07.png
missing: scene08.png" ] || fail "the gap check named
$(cat check.out)"
  grep -q '6 of 8 pictures' check.err || fail "the gap check did not sum up: $(cat check.err)"
  # The renders would skip scene06.png, which ends like a complete PNG, but
  # not scene04.png: only the first needs removing by hand.
  grep -q 'remove the damaged pictures' check.err || fail "the gap check did not say to remove scene06.png: $(cat check.err)"
  sh "$check" scene%02d.png 4 4 >check.out 2>check.err || true
  ! grep -q 'remove the damaged pictures' check.err || fail "the gap check said to remove scene04.png, which the renders replace"
  # With --frames, from frame 4, each line starts with its frame number.
  sh "$check" --frames scene%02d.png 4 8 >check.out 2>&1 || true
  [ "$(sed -n '/^[0-9]/p' check.out)" = "4 damaged: scene04.png
5 truncated: scene05.png
6 damaged: scene06.png
7 truncated: scene07.png
8 missing: scene08.png" ] || fail "the gap check with --frames printed
$(cat check.out)"
  # One picture, sound and bad.
  sh "$check" scene%02d.png 2 2 >check.out 2>&1 || fail "the gap check refused frame 2 alone:
$(cat check.out)"
  status=0
  sh "$check" scene%02d.png 5 5 >check.out 2>&1 || status=$?
  { [ "$status" -eq 1 ] && [ "$(head -n 1 check.out)" = "truncated: scene05.png" ]; } ||
    fail "the gap check of frame 5 alone exited with $status:
$(cat check.out)"
  # The ffmpeg recipe does not start.
  status=0
  sh "$check" scene%02d.png 8 >/dev/null 2>&1 && touch encoded || status=$?
  [ ! -e encoded ] || fail "the recipe encoded a sequence with gaps"

  for i in 3 4 5 6 7 8; do cp sample.png "scene0$i.png"; done
  status=0
  sh "$check" scene%02d.png 8 >check.out 2>&1 || status=$?
  { [ "$status" -eq 0 ] && [ ! -s check.out ]; } || fail "the gap check refused a complete sequence (exit $status):
$(cat check.out)"
  # A range that runs past the pictures, a range of its own, decimal numbers,
  # and %2d zero-padded as ffmpeg pads it.
  status=0
  sh "$check" scene%02d.png 9 >check.out 2>&1 || status=$?
  { [ "$status" -eq 1 ] && grep -qx 'missing: scene09.png' check.out; } || fail "the gap check let frame 9 pass (exit $status)"
  sh "$check" scene%02d.png 8 4 >/dev/null 2>&1 || fail "the gap check refused frames 4 to 8"
  sh "$check" scene%2d.png 08 07 >/dev/null 2>&1 || fail "the gap check refused scene%2d.png, frames 07 to 08"
  # Patterns ffmpeg would not read as one frame number.
  local pattern
  for pattern in scene%02d%d.png 'scene%02d.png%s' 'scene%%02d.png' scene.png; do
    status=0
    sh "$check" "$pattern" 8 >check.out 2>&1 || status=$?
    { [ "$status" -eq 2 ] && grep -q "the pattern $pattern" check.out; } ||
      fail "the gap check took the pattern $pattern (exit $status):
$(cat check.out)"
  done
  # FIRST LAST, the order of render-frames.sh, as well as the older LAST FIRST.
  sh "$check" scene%02d.png 4 8 >/dev/null 2>&1 || fail "the gap check refused frames 4 to 8 given as FIRST LAST"
  [ -z "$(ls -A tmp)" ] || fail "the gap check left scratch files: $(ls -A tmp)"
  gap_check_signals
}

# gap_check_signals: a TERM, INT or HUP to the gap check and its pngcheck (a
# pngcheck that hangs), as Ctrl-C sends one to the processes of a terminal's
# job, ends the gap check by that signal, without its scratch files.
gap_check_signals() {
  local signal pid status tries
  mkdir -p bin
  cat >bin/pngcheck <<SHIM
#!/bin/sh
echo \$\$ >"$work/pngcheck.pid"
exec sleep 600
SHIM
  chmod +x bin/pngcheck
  for signal in TERM INT HUP; do
    rm -f pngcheck.pid
    set -m
    PATH=$work/bin:$PATH sh "$examples/check-frames.sh" scene%02d.png 8 >/dev/null 2>&1 &
    pid=$!
    set +m
    tries=0
    until [ -s pngcheck.pid ]; do
      tries=$((tries + 1))
      [ "$tries" -le 100 ] || { kill "$pid"; fail "the gap check started no pngcheck"; }
      sleep 0.1
    done
    kill -s "$signal" -- "-$pid"
    status=0
    wait "$pid" || status=$?
    kill "$(cat pngcheck.pid)" 2>/dev/null || true
    [ "$status" -eq $((128 + $(kill -l "$signal"))) ] ||
      fail "the gap check ended by SIG$signal exited with $status, not $((128 + $(kill -l "$signal")))"
    [ -z "$(ls -A tmp)" ] || fail "the gap check ended by SIG$signal left scratch files: $(ls -A tmp)"
  done
}

# render_png SCENE PICTURE: renders SCENE into the PNG file PICTURE, 32x24.
render_png() {
  povray_or_fail "$2.log" +I"$1" +O"$2" +FN +W32 +H24
  png_complete "$2" || fail "POV-Ray exited with 0 but did not render $1 into a complete $2"
}

run_case povray
