#!/usr/bin/env bash
# What `cmake --install` puts in place, and the man page's coverage of the
# help screen and its examples. Run as
#
#   bash tests/install_test.sh CASE TRAVOY SOURCE_DIR [BUILD_DIR]
#
# with the arguments tests/render_lib.sh describes.

# shellcheck source=tests/render_lib.sh
. "$(dirname -- "${BASH_SOURCE[0]}")/render_lib.sh"

# `cmake --install` puts the binary, the man page and every example file in
# their places under the prefix.
case_installed_files() {
  [ -n "$build_dir" ] || fail "no build directory given"
  local prefix=$work/prefix status=0 file
  run_logged install.log "cmake --install" cmake --install "$build_dir" --prefix "$prefix"
  [ -x "$prefix/bin/travoy" ] || fail "no executable bin/travoy under the prefix"
  "$prefix/bin/travoy" >help.out 2>&1 || status=$?
  if [ "$status" -ne 255 ] || ! grep -q '^Optional switches:' help.out; then
    fail "the installed travoy does not print its help screen (exit $status):
$(cat help.out)"
  fi
  cmp -s "$source_dir/docs/travoy.1" "$prefix/share/man/man1/travoy.1" ||
    fail "share/man/man1/travoy.1 is missing or differs from docs/travoy.1"
  for file in "$examples"/*; do
    cmp -s "$file" "$prefix/share/doc/travoy/examples/${file##*/}" ||
      fail "share/doc/travoy/examples/${file##*/} is missing or differs from examples/${file##*/}"
  done
}

# Every switch and long option of the help screen (a long option by its
# name and "=") has its own entry among the man page's
# OPTIONS.
case_man_page_switches() {
  local switches tags switch status=0
  "$travoy" >help.out 2>&1 || status=$?
  [ "$status" -eq 255 ] || fail "travoy without arguments exited with $status, not 255"
  switches=$(awk '/^  -/ { for (i = 1; i <= NF && $i ~ /^-/; i++) { w = $i; sub(/\(.*/, "", w); sub(/=.*/, "=", w); print w } }' help.out)
  [ "$(echo "$switches" | wc -w)" -ge 8 ] || fail "found only these switches in the help screen: $switches"
  # The tag line after each .TP of the OPTIONS section, without font escapes.
  tags=$(awk '/^\.SH/ { in_options = ($2 == "OPTIONS") } in_options && after_tp { print } { after_tp = ($0 == ".TP") }' \
    "$source_dir/docs/travoy.1" | sed -e 's/\\f[BIRP]//g' -e 's/\\-/-/g')
  # --help is no option of the table: the OPTIONS section opens with it.
  grep -q '^\.B travoy \\-\\-help$' "$source_dir/docs/travoy.1" ||
    fail "the man page's OPTIONS do not open with travoy --help"
  for switch in $switches; do
    [ "$switch" != --help ] || continue
    grep -Eq -- "(^|[ ,])$switch([ ,[]|$)" <<<"$tags" ||
      fail "the man page's OPTIONS have no entry for $switch (entries: $tags)"
  done
}

# The man page formats without a warning.
case_man_page_format() {
  command -v groff >/dev/null || skip "groff not found (Debian's groff-base)"
  groff -man -Tutf8 -ww -P-cbou "$source_dir/docs/travoy.1" >page.txt 2>warnings.txt
  [ ! -s warnings.txt ] || fail "groff warns about docs/travoy.1:
$(cat warnings.txt)"
  grep -q 'EXIT STATUS' page.txt || fail "the formatted man page has no EXIT STATUS section"
}

# The man page and the README show the bundled example batch file's line as
# it is, and every POV-Ray command among the man page's examples renders
# without a display (-D; without it POV-Ray draws into the terminal).
case_man_page_examples() {
  command -v groff >/dev/null || skip "groff not found (Debian's groff-base)"
  local line commands
  line=$(cat "$examples/3dsample.bat")
  groff -man -Tutf8 -P-cbou "$source_dir/docs/travoy.1" >page.txt 2>/dev/null
  grep -qF -- "$line" page.txt || fail "the man page does not show the line of examples/3dsample.bat:
$line"
  grep -qF -- "$line" "$source_dir/README.md" || fail "README.md does not show the line of examples/3dsample.bat:
$line"
  commands=$(awk '/^EXAMPLES/ { on = 1 } /^SEE ALSO/ { on = 0 } on' page.txt |
    grep -E '(^|[ |])povray |render-frames\.sh' || true)
  [ -n "$commands" ] || fail "the man page's EXAMPLES hold no povray command"
  ! grep -v -- ' -D ' <<<"$commands" ||
    fail "these examples of the man page run POV-Ray without -D"
}

run_case nothing
