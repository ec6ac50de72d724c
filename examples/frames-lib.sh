# shellcheck shell=sh
# shellcheck disable=SC2154  # script and usage_text are set by the script that sources this file
# What render-frames.sh, check-frames.sh and slurm-render.sh share, sourced by
# each from beside it (POSIX sh: dash, Debian's sh, runs it). Before sourcing
# it a script sets
#
#   script        its name, which begins every message (render-frames.sh)
#   usage_text    its usage lines
#
# and then has
#
#   answer_help ARG...  with --help as the first ARG, prints the usage lines on
#                       standard output and exits with 0
#   usage [WHY]         prints WHY (when given) and the usage lines on standard
#                       error and exits with 2
#   refuse MESSAGE      prints MESSAGE on standard error, after the script's
#                       name, and exits with 2
#   frame_number WORD   sets `number` to WORD read as a decimal frame number:
#                       digits, leading zeros dropped (010 is 10, 000 is 0);
#                       fails, setting nothing, for any other WORD and for one
#                       of more than max_digits digits after its zeros
#   ini_settings FILE   reads FILE as POV-Ray reads an ini file (keys in any
#                       case, ';' beginning a comment, a quoted value taken up
#                       to its closing quote, the last value of a key
#                       counting) and sets ini_initial, ini_final, ini_output
#                       and ini_input, empty where FILE gives none
#   on_signals CLEANUP  makes TERM, INT and HUP run the command CLEANUP and then
#                       end the script by that same signal, so that what runs
#                       the script (a shell loop, xargs, parallel) sees it
#                       killed (status 128 + the signal's number) and stops too

# Nine digits are more frames than any animation has (travoy writes at most
# 32767), and keep every sum of frame numbers within any shell's arithmetic.
max_digits=9

answer_help() {
  if [ "${1:-}" = --help ]; then
    printf '%s\n' "$usage_text"
    exit 0
  fi
}

usage() {
  [ $# -eq 0 ] || printf '%s: %s\n' "$script" "$1" >&2
  printf '%s\n' "$usage_text" >&2
  exit 2
}

refuse() {
  printf '%s: %s\n' "$script" "$1" >&2
  exit 2
}

frame_number() {
  case $1 in
    '' | *[!0-9]*) return 1 ;;
  esac
  set -- "${1#"${1%%[!0]*}"}"
  [ "${#1}" -le "$max_digits" ] || return 1
  # shellcheck disable=SC2034  # read by the scripts that source this file
  number=${1:-0}
}

on_signals() {
  signal_cleanup=$1
  trap 'end_by_signal TERM' TERM
  trap 'end_by_signal INT' INT
  trap 'end_by_signal HUP' HUP
}

# end_by_signal SIGNAL: what on_signals sets up. The EXIT trap is cleared
# first, so that the cleanup runs once in every shell (some run that trap when
# a signal ends them, some do not).
# shellcheck disable=SC2317  # called by the traps of on_signals
end_by_signal() {
  trap - EXIT "$1"
  eval "$signal_cleanup"
  kill -s "$1" "$$"
}

# trimmed TEXT: sets `text` to TEXT without the blanks around it.
trimmed() {
  text=${1#"${1%%[![:space:]]*}"}
  text=${text%"${text##*[![:space:]]}"}
}

# shellcheck disable=SC2034  # the settings are read by the scripts that source this file
ini_settings() {
  ini_initial='' ini_final='' ini_output='' ini_input=''
  while IFS= read -r line || [ -n "$line" ]; do
    case $line in
      *=*) ;;
      *) continue ;;
    esac
    trimmed "${line%%=*}"
    key=$text
    trimmed "${line#*=}"
    case $text in
      \"*) text=${text#\"} text=${text%%\"*} ;;
      *) trimmed "${text%%;*}" ;;
    esac
    case $key in
      [Ii][Nn][Ii][Tt][Ii][Aa][Ll]_[Ff][Rr][Aa][Mm][Ee]) ini_initial=$text ;;
      [Ff][Ii][Nn][Aa][Ll]_[Ff][Rr][Aa][Mm][Ee]) ini_final=$text ;;
      [Oo][Uu][Tt][Pp][Uu][Tt]_[Ff][Ii][Ll][Ee]_[Nn][Aa][Mm][Ee]) ini_output=$text ;;
      [Ii][Nn][Pp][Uu][Tt]_[Ff][Ii][Ll][Ee]_[Nn][Aa][Mm][Ee]) ini_input=$text ;;
    esac
  done <"$1"
}
