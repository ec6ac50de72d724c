#!/usr/bin/env bash
# Writes the hand-made seed inputs of the fuzz corpora (fuzz/corpus/HARNESS/)
# from the bundled examples and small cases. Inputs that the fuzzers found and
# that once broke a property are kept beside them as regression-* files.
# The input layouts are described at the top of each harness.
set -euo pipefail
cd "$(dirname "$0")"
examples=../examples

# seed HARNESS NAME: the seed's bytes from standard input.
seed() {
  mkdir -p "corpus/$1"
  cat >"corpus/$1/$2"
}

# byte N: one byte of value N.
# The format is the escape itself, built from the value.
# shellcheck disable=SC2059
byte() { printf "\\x$(printf %02x "$1")"; }

# length16 TEXT_FILE: the file's size as two little-endian bytes.
length16() {
  local size
  size=$(wc -c <"$1")
  byte $((size & 255))
  byte $((size >> 8 & 255))
}

# --- command line: arguments separated by NUL
h=fuzz_command_line
args() { local IFS=$'\x01'; printf '%s' "$*" | tr '\001' '\000'; }
args flight.3d scene.pov | seed $h example
args flight scene -f250 -b -t -p5 | seed $h four-switches
args a b -oFLY.X -l0,1,0 -dJOB -xy | seed $h texts
args a b -f-5 /yz -xz -bOUT | seed $h slashes-and-views
args a b -f99999 | seed $h frames-too-many
args a b -p-1 | seed $h negative-degree
args a b -p0 -f0 | seed $h zero-counts
args a b -q | seed $h unknown-switch
args a b -t -t -t -t -t | seed $h five-switches
args a | seed $h help
# letters N: N letters a.
letters() { head -c "$1" /dev/zero | tr '\0' a; }
# Names that fill the path limit (4095 bytes) with their extensions; then a
# default batch name and one given with -b that are a byte too long.
args "$(letters 4092)" "$(letters 4091)" -b | seed $h long-names
args a b -o | seed $h empty-override
args a b -d | seed $h empty-example
args a b -l0123456789012345678901234567890123456789 | seed $h long-look-at
args a "$(letters 4092).p" -b | seed $h long-default-batch
args a b "-b$(letters 4092)" | seed $h batch-extension-too-long
args ../data/path v1.2/scene -b -o./out/fly.v2.pov -d../ex/anim | seed $h file-parts
# Characters of two, three and four bytes in names used whole.
args "$(printf 'sc\xc3\xa9nes/\xe2\x82\xac')zz" "$(printf 'b\xf0\x9f\x98\x80')" | seed $h utf8-names

# --- point file and spline: degree byte, frame byte (frames - 1), point file
h=fuzz_point_spline
{ byte 3; byte 63; cat $examples/flight.3d; } | seed $h flight
{ byte 3; byte 63; cat $examples/loop.3d; } | seed $h loop
{ byte 0; byte 9; printf '1 2 3\n4 5 6\n'; } | seed $h degree-zero
{ byte 12; byte 40; for i in $(seq 0 15); do echo "$i $((i * i % 7)) -$i.5"; done; } | seed $h degree-twelve
{ byte 1; byte 0; printf '# c\n\n1\n 1 2 3\r\n   \n4 5\n.5 5. 2E3\n1e 2 3\n-0 +7 9\n'; } | seed $h line-kinds
{ byte 1; byte 9; printf '# old Mac file\r1 2 3\r4 5\r\r\n7 8 9\r'; } | seed $h mac-line-ends
{ byte 2; byte 16; printf '1e999 0 0\n1 1 1\n2 2 2\n'; } | seed $h overflow
{ byte 2; byte 16; printf '1e-400 0 0\n4.9e-324 1 1\n2 2 2\n'; } | seed $h underflow
{ byte 5; byte 63; for i in 1 2 3 4 5 6 7 8; do echo '0 0 0'; done; } | seed $h one-point
{ byte 2; byte 5; printf '0x10 inf nan\n1 2 3\n4 5 6\n'; } | seed $h no-hex-inf-nan
{ byte 0; byte 3; printf '1 1 1\n'; } | seed $h closed-single
{ byte 3; byte 20; printf '1.7e308 -1.7e308 0\n-1.7e308 1.7e308 0\n1.7e308 1.7e308 1\n1.7e308 -1.7e308 0\n'; } | seed $h huge-closed
# Found by the fuzzer: a turn 1e155 times smaller than the path (its span's
# speed squared into subnormal numbers and was halved without end), a path far
# shorter than its coordinates, and steps of the smallest subnormal number.
{ byte 2; byte 3; printf '0 0 0\n-1.7 0 0\n1.4 0 0\n-3.7e155 -1.7e16 0\n'; } | seed $h regression-detail-far-below-scale
{ byte 3; byte 20; printf '1.7e308 0 0\n1.7e308 0 0\n1.7e308 1.7 0\n1.7e308 1.7 0\n'; } | seed $h regression-short-path-at-huge-coordinates
{ byte 2; byte 61; printf '0 0 0\n4.9e-324 0 0\n9.9e-324 0 0\n0 0 0\n'; } | seed $h regression-subnormal-steps

# --- frame writer: frame byte (frames - 1, modulo 160), flags, [-l line], [raw positions], template
h=fuzz_frame_writer
{ byte 9; byte 0; cat $examples/scene.pov; } | seed $h example
{ byte 9; byte 2; printf '0,1,0\n'; cat $examples/scene.pov; } | seed $h static-look-at
{ byte 0; byte 0; printf 'camera { location <0,2,-10> look_at <0,1,0> }'; } | seed $h one-line-one-frame
{ byte 10; byte 1; printf 'camera {\r\n  LOCATION <1,\r\n 2, 3>\r\n  Look_At\r\n <0,\r\n0,0> // x\r\n}\r\n'; } | seed $h multi-line-crlf
{ byte 3; byte 0; printf '// old Mac scene\rcamera {\r\tlocation\t<1,2,3> // >\r\tlook_at <0,0,0>\r}\r'; } | seed $h mac-line-ends
{ byte 16; byte 4; cat $examples/scene.pov; } | seed $h holding-still
{ byte 4; byte 8; for i in 1 2 3 4 5; do printf '\x00\x00\x00\x00\x00\x00\xe0\x7f'; printf '\x01\x00\x00\x00\x00\x00\xf0\x3f'; printf '\x00\x00\x00\x00\x00\x00\x00\x80'; done
  printf 'camera {\n location <1,2,3>\n look_at <0,0,0>\n}\n'; } | seed $h huge-positions
{ byte 2; byte 0; printf 'sphere {}\n'; } | seed $h no-camera
{ byte 2; byte 0; printf 'camera {\n}\n'; } | seed $h no-location
{ byte 2; byte 0; printf 'camera { location <1,2,3\n'; } | seed $h no-location-close
{ byte 2; byte 0; printf 'camera { location <1,2,3> }\n'; } | seed $h no-look-at
{ byte 2; byte 0; printf 'camera { location <1,2,3> look_at <1\n'; } | seed $h no-look-at-close
{ byte 2; byte 0; printf 'ccamera {\n location <1,2,3> look_at <0,0,0>}\n'; } | seed $h restart-after-mismatch
{ byte 3; byte 0; printf '\ncamera\n{\nlocation\n<\n1\n>\nlook_at\n<\n2\n>\n}'; } | seed $h one-token-per-line
{ byte 149; byte $((4 | 7 << 4)); cat $examples/scene.pov; } | seed $h long-still-runs
{ byte 99; byte $((128 | 4 | 3 << 4)); cat $examples/scene.pov; } | seed $h tiny-steps
{ byte 0; byte 128; printf 'camera { location <0,2,-10> look_at <0,1,0> }\n'; } | seed $h one-tiny-frame
{ byte 99; byte $((4 | 7 << 4)); cat $examples/scene.pov; } | seed $h no-length
{ byte 5; byte 0; printf '// Camera: location and look_at\n#declare S = "camera \\" location <1,2,3>";\n/* /* camera */ location <0,0,0> */\nCamera{Location/*<*/<(1 > 0), 2, 3> LOOK_AT // >\n<0, (2 > 1) /* > */, 0>}\n'; } | seed $h comments-and-strings
{ byte 2; byte 0; printf 'camera_x mycamera camera { locations <0,0,0> location <1,2,3> look_at2 <0,0,0> look_at<4,5,6> }'; } | seed $h whole-words
{ byte 2; byte 0; printf 'camera { location vrotate(<1,2,3>,<0,90,0>) look_at <0,0,0> }\n'; } | seed $h no-location-vector
{ byte 2; byte 0; printf 'camera { location <1,2,3> look_at "<0,0,0>" }\n'; } | seed $h no-look-at-vector
{ byte 2; byte 0; printf 'camera { location <1,2,3> /* look_at <0,0,0> }\n'; } | seed $h unclosed-comment

# --- test scene and batch file: frame byte (frames - 1), flags, template length
# (two bytes), [two name lines], [raw positions], template, example batch file
h=fuzz_scene_batch
scene_seed() {  # scene_seed NAME FRAMES FLAGS TEMPLATE_FILE EXAMPLE_FILE [BETWEEN_FILE]
  { byte "$2"; byte "$3"; length16 "$4"; cat ${6:+"$6"} "$4" "$5"; } | seed $h "$1"
}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
printf 'camera { location <0,0,0> look_at <1,1,1> }\r\nsphere { 0, 1 }' >"$tmp/crlf.pov"
: >"$tmp/empty"
printf 'render ~.POV\n' >"$tmp/one"
printf 'pov ~ ~\n' >"$tmp/two"
printf 'no tilde\r\n' >"$tmp/none"
printf 'r ~\rs ~\r\nt ~\r' >"$tmp/mac"
printf 'final ~' >"$tmp/final"
printf 'before\0after ~\n' >"$tmp/nul"
head -c 1200 /dev/zero | tr '\0' '~' >"$tmp/long"
scene_seed example 9 0 $examples/scene.pov $examples/3dsample.bat
scene_seed closed 10 1 $examples/scene.pov "$tmp/two"
scene_seed one-point 5 2 "$tmp/crlf.pov" "$tmp/final"
scene_seed one-position 0 0 "$tmp/empty" "$tmp/none"
scene_seed nul 3 0 "$tmp/crlf.pov" "$tmp/nul"
scene_seed long-example 2 0 "$tmp/crlf.pov" "$tmp/long"
scene_seed empty-example 2 0 "$tmp/crlf.pov" "$tmp/empty"
printf '// old Mac scene\rcamera { location <0,0,0> look_at <1,1,1> }\r' >"$tmp/mac.pov"
scene_seed mac-line-ends 3 0 "$tmp/mac.pov" "$tmp/mac"
printf 'scenes/intro.pov\n\n' >"$tmp/dir-names"
printf 'a\\b.c\nLONGNAME1234\n' >"$tmp/override-names"
printf '\x00\x00\x00\x00\x00\x00\xe0\x7f\x01\x00\x00\x00\x00\x00\xf0\x3f\x00\x00\x00\x00\x00\x00\x00\x80' >"$tmp/raw"
scene_seed names 11 8 "$tmp/crlf.pov" "$tmp/one" "$tmp/dir-names"
scene_seed override 11 8 "$tmp/crlf.pov" "$tmp/one" "$tmp/override-names"
printf 'v1.2/a\xc3\xa9\xc3\xa9\xc3\xa9.pov\n\n' >"$tmp/utf8-names"
printf 'x\nd\xc3\xa9/\xf0\x9f\x98\x80x\n' >"$tmp/utf8-override"
scene_seed utf8-names 99 8 "$tmp/crlf.pov" "$tmp/one" "$tmp/utf8-names"
scene_seed utf8-override 11 8 "$tmp/crlf.pov" "$tmp/one" "$tmp/utf8-override"
scene_seed raw 3 4 "$tmp/crlf.pov" "$tmp/one" "$tmp/raw"

# --- whole run: which inputs exist (bit 0 point file, 1 template, 2 example),
# point file and template lengths (two bytes each), arguments (NUL-separated,
# ended by a line feed), point file, template, example batch file
h=fuzz_run
run_seed() {  # run_seed NAME PRESENT POINTS TEMPLATE EXAMPLE ARG...
  local name=$1 present=$2 points=$3 template=$4 example=$5
  shift 5
  { byte "$present"; length16 "$points"; length16 "$template"; args "$@"; printf '\n'
    cat "$points" "$template" "$example"; } | seed $h "$name"
}
printf '0 0 0\n1 0 0\n2 1 0\n0 0 0\n' >"$tmp/closed.3d"
run_seed frames-and-batch 7 $examples/flight.3d $examples/scene.pov $examples/3dsample.bat \
  flight.3d scene.pov -f20 -b
run_seed test-scene 7 $examples/flight.3d $examples/scene.pov $examples/3dsample.bat \
  flight scene -t -bJOB -oFLY
run_seed closed-static 3 "$tmp/closed.3d" "$tmp/crlf.pov" "$tmp/empty" p s.pov -f9 -l1,2,3 -p2
run_seed missing-example 3 "$tmp/closed.3d" "$tmp/crlf.pov" "$tmp/empty" p s.pov -f3 -b -dNONE
run_seed overwrite-template 7 "$tmp/closed.3d" "$tmp/crlf.pov" "$tmp/two" p s1.POV -f5 -os
run_seed batch-is-template 7 "$tmp/closed.3d" "$tmp/crlf.pov" "$tmp/two" p s.pov -f5 -bs.pov
run_seed missing-points 6 "$tmp/closed.3d" "$tmp/crlf.pov" "$tmp/two" p s.pov
run_seed refused 7 "$tmp/closed.3d" "$tmp/crlf.pov" "$tmp/two" p s.pov -q
run_seed batch-is-a-frame 7 "$tmp/closed.3d" "$tmp/crlf.pov" "$tmp/two" p s.pov -f3 -bs2.POV
# The name is a literal: its $(c) must reach travoy unexpanded.
# shellcheck disable=SC2016
run_seed unsafe-batch-name 7 "$tmp/closed.3d" "$tmp/crlf.pov" "$tmp/two" p 'a;b $(c).pov' -f3 -b
# Paths through their points, timed by keys (a fourth number on a line).
printf '0 0 0\n4 0 0 8\n10 3 0 12.5\n12 8 1\n20 8 2 25\n30 0 0\n' >"$tmp/keys.3d"
printf '0 0 0\n10 0 0 5\n10 10 0\n0 10 0 15\n0 0 0\n' >"$tmp/keys-loop.3d"
run_seed through-keys 7 "$tmp/keys.3d" "$tmp/crlf.pov" "$tmp/two" p s.pov -f30 --through --keys --ease=3 -b
run_seed through-keys-loop 7 "$tmp/keys-loop.3d" "$tmp/crlf.pov" "$tmp/two" p s.pov -f20 -p2 --through --keys --loop --ahead=2

# --- the paths of --through and --keys: degree, frames, options, point file
h=fuzz_authored_path
{ byte 2; byte 40; byte 5; cat "$tmp/keys.3d"; } | seed $h through-keys
{ byte 1; byte 30; byte 29; cat "$tmp/keys.3d"; } | seed $h through-keys-eased
{ byte 2; byte 20; byte 7; cat "$tmp/keys-loop.3d"; } | seed $h through-keys-loop
{ byte 3; byte 25; byte 4; cat "$tmp/keys-loop.3d"; } | seed $h keys-closed
{ byte 4; byte 60; byte 1; cat $examples/flight.3d; } | seed $h through-flight
