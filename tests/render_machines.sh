#!/usr/bin/env bash
# The README's several-machines recipe (GNU parallel over ssh) against an
# sshd of the test's own on 127.0.0.1, playing two machines. Run as
#
#   bash tests/render_machines.sh CASE TRAVOY SOURCE_DIR [BUILD_DIR]
#
# with the arguments tests/render_lib.sh describes.

# shellcheck source=tests/render_lib.sh
. "$(dirname -- "${BASH_SOURCE[0]}")/render_lib.sh"

# An sshd of the test's own on 127.0.0.1, with throwaway keys, that plays two
# machines: it listens on two ports, and a login on each starts in a home
# directory of its own (host-a/ or host-b/ under the work directory), so what
# one "machine" leaves is not seen by the other. ssh.config names the two
# logins render-a and render-b; sshd_pid is set while it runs.
sshd_pid=

stop_sshd() {
  if [ -n "$sshd_pid" ]; then
    kill "$sshd_pid" 2>/dev/null || true
    wait "$sshd_pid" 2>/dev/null || true
    sshd_pid=
  fi
}

# write_sshd_config PORT_A PORT_B: the server's and the client's configuration
# and the known_hosts entries for the two ports.
write_sshd_config() {
  local port_a=$1 port_b=$2 dir=$work/ssh user host_key
  user=$(id -un)
  cat >"$dir/sshd_config" <<CONFIG
ListenAddress 127.0.0.1:$port_a
ListenAddress 127.0.0.1:$port_b
HostKey $dir/host_key
PidFile $dir/sshd.pid
AuthorizedKeysFile $dir/authorized_keys
AllowUsers $user
PermitRootLogin prohibit-password
PasswordAuthentication no
KbdInteractiveAuthentication no
UsePAM no
# The work directory lies under the world-writable temporary directory.
StrictModes no
Match LocalPort $port_a
  ForceCommand cd $work/host-a && HOME=$work/host-a exec "\$SHELL" -c "\$SSH_ORIGINAL_COMMAND"
Match LocalPort $port_b
  ForceCommand cd $work/host-b && HOME=$work/host-b exec "\$SHELL" -c "\$SSH_ORIGINAL_COMMAND"
CONFIG
  # With BatchMode ssh asks nothing: the host key must be known under the
  # name ssh looks it up by, [address]:port for a port other than 22.
  host_key=$(cut -d ' ' -f 1,2 "$dir/host_key.pub")
  printf '[127.0.0.1]:%s %s\n' "$port_a" "$host_key" "$port_b" "$host_key" >"$dir/known_hosts"
  cat >"$dir/ssh.config" <<CONFIG
Host render-a
  HostName 127.0.0.1
  Port $port_a
Host render-b
  HostName 127.0.0.1
  Port $port_b
Host *
  User $user
  IdentityFile $dir/client_key
  IdentitiesOnly yes
  BatchMode yes
  StrictHostKeyChecking yes
  UserKnownHostsFile $dir/known_hosts
  GlobalKnownHostsFile /dev/null
  ConnectTimeout 10
CONFIG
}

# start_sshd: starts the server on a free pair of high ports and waits until
# both logins work; skips the case (exit 77) when sshd cannot start here.
start_sshd() {
  local sshd dir=$work/ssh port tries
  sshd=$(command -v sshd || echo /usr/sbin/sshd)
  [ -x "$sshd" ] || skip "sshd not found (Debian's openssh-server; scripts/install-deps.sh test installs it)"
  if ! command -v ssh >/dev/null || ! command -v ssh-keygen >/dev/null; then
    skip "ssh or ssh-keygen not found (Debian's openssh-client)"
  fi
  command -v rsync >/dev/null || skip "rsync not found: install Debian's rsync (scripts/install-deps.sh test does)"
  # sshd refuses to start without its privilege separation directory.
  [ -d /run/sshd ] || mkdir -m 0755 /run/sshd 2>/dev/null ||
    skip "sshd needs the directory /run/sshd, which cannot be made here"
  mkdir -p "$dir" "$work/host-a" "$work/host-b"
  ssh-keygen -q -t ed25519 -N '' -C test-host -f "$dir/host_key"
  ssh-keygen -q -t ed25519 -N '' -C test-client -f "$dir/client_key"
  cp "$dir/client_key.pub" "$dir/authorized_keys"
  for _ in 1 2 3 4 5; do
    port=$((20000 + RANDOM % 40000))
    write_sshd_config "$port" "$((port + 1))"
    "$sshd" -D -f "$dir/sshd_config" -E "$dir/sshd.log" &
    sshd_pid=$!
    tries=0
    until ssh -F "$dir/ssh.config" render-a true 2>"$dir/ssh.err" &&
      ssh -F "$dir/ssh.config" render-b true 2>>"$dir/ssh.err"; do
      if ! kill -0 "$sshd_pid" 2>/dev/null; then
        wait "$sshd_pid" 2>/dev/null || true
        sshd_pid=
        break
      fi
      tries=$((tries + 1))
      [ "$tries" -le 50 ] || fail "sshd runs but ssh cannot log in:
$(cat "$dir/ssh.err") $(tail -n 5 "$dir/sshd.log")"
      sleep 0.2
    done
    [ -z "$sshd_pid" ] || return 0
    grep -q 'Address already in use' "$dir/sshd.log" 2>/dev/null || break
  done
  skip "sshd does not start here: $(tail -n 3 "$dir/sshd.log" 2>/dev/null | tr '\n' ' ')"
}

# ssh_recipe: the README's recipe, with the test's ssh configuration and tiny
# pictures. The local jobs (the login ':') run with a home directory of their
# own, local-home/, where parallel makes their working directories.
ssh_recipe() {
  local includes
  includes=$(printf -- '--transferfile=%s ' flight_*.inc)
  # shellcheck disable=SC2016,SC2086  # {= =} is Perl for parallel; one option per word
  seq 1 2 12 | HOME=$work/local-home here=$PWD parallel --ssh "ssh -F $work/ssh/ssh.config" \
    --sshloginfile hosts.txt --workdir ... \
    --transferfile flight.pov --transferfile flight.ini $includes \
    --transferfile render-frames.sh --transferfile frames-lib.sh --return frames --cleanup \
    --joblog hosts.joblog --resume-failed \
    'if [ "$PARALLEL_SSHLOGIN" = : ]; then cd "$here" || exit; fi;
     sh render-frames.sh flight.ini {} {= $_ += 1 =} +Oframes/flight -D -V -GD -GR -GS -A +W32 +H24 2>&1'
}

# recipe_on_hosts LOG LOGIN...: the recipe from the start (no pictures, no job
# log) over the LOGINs: every picture comes back complete, frames/ holds
# nothing else, the job log shows six chunks and each LOGIN among them, and
# no machine (host-a/, host-b/, the local jobs' home) keeps a file of a job
# (parallel's cache of what it learnt about the logins, .parallel/tmp/sshlogin
# here, is no job's).
recipe_on_hosts() {
  local log=$1 login host leftovers
  shift
  rm -rf frames hosts.joblog
  printf '%s\n' "$@" >hosts.txt
  run_logged "$log" "parallel over the logins $*" ssh_recipe
  sh check-frames.sh frames/flight%02d.png 12 >check.out 2>&1 || fail "pictures did not come back complete from $*:
$(cat check.out)"
  [ "$(find frames -type f | wc -l)" -eq 12 ] || fail "frames/ holds other files than the 12 pictures: $(find frames)"
  for login; do
    host=${login#*/}
    [ "$(awk -v host="$host" '$2 == host && $7 == 0' hosts.joblog | wc -l)" -ge 1 ] ||
      fail "$host rendered no chunk:
$(cat hosts.joblog)"
  done
  [ "$(awk 'NR > 1' hosts.joblog | wc -l)" -eq 6 ] || fail "expected 6 jobs in the job log:
$(cat hosts.joblog)"
  leftovers=$(cd "$work" && find host-a host-b -type f &&
    find local-home -path local-home/.parallel/tmp/sshlogin -prune -o -type f -print)
  [ -z "$leftovers" ] || fail "the jobs left files on the machines: $leftovers"
}

# The README's several-machines recipe, run against the test's sshd as two
# machines and with this machine (':') among them and alone: 12 frames of the
# bundled example's animation in six jobs of two frames, at most two jobs at a
# time on each machine.
case_several_machines() {
  need_parallel
  need_pngcheck
  trap 'stop_sshd; rm -rf "$work"' EXIT
  start_sshd
  cp "$examples/flight.3d" "$examples/scene.pov" "$examples/render-frames.sh" "$examples/check-frames.sh" \
    "$examples/frames-lib.sh" .
  run_travoy flight.3d scene.pov -f12 --animation=flight
  mkdir local-home
  recipe_on_hosts two.log 2/render-a 2/render-b
  # Started again, the job log sends nothing.
  run_logged again.log "the recipe started again" ssh_recipe
  [ "$(awk 'NR > 1' hosts.joblog | wc -l)" -eq 6 ] || fail "the recipe started again ran chunks again:
$(cat hosts.joblog)"

  recipe_on_hosts mixed.log 2/: 2/render-b
  recipe_on_hosts local.log :
  [ -z "$(find . -maxdepth 1 -name '.*.part')" ] || fail "the local jobs left work directories: $(find . -maxdepth 1 -name '.*.part')"
  cleanup_line
  stop_sshd
}

# cleanup_line: the README's line that removes what killed jobs left, over
# this machine and two hosts given as whole ssh commands (as the README says
# a hosts line may be), removes the jobs' directories in every home folder
# and nothing in the folder it runs in.
cleanup_line() {
  local dir
  for dir in host-a host-b local-home .; do mkdir -p "$work/$dir/.parallel/tmp/killed-job"; done
  printf '%s\n' : "ssh -F $work/ssh/ssh.config render-a" "ssh -F $work/ssh/ssh.config render-b" >hosts.txt
  # shellcheck disable=SC2016  # the README's line, for the shell of each machine
  HOME=$work/local-home run_logged cleanup.log "the cleanup line" \
    parallel --nonall --sshloginfile hosts.txt 'rm -rf ~/.parallel/tmp'
  # (parallel keeps what it learns about the logins in .parallel/tmp/sshlogin.)
  for dir in host-a host-b local-home; do
    [ ! -e "$work/$dir/.parallel/tmp/killed-job" ] || fail "the cleanup line left $dir/.parallel/tmp/killed-job"
  done
  [ -d .parallel/tmp/killed-job ] || fail "the cleanup line removed .parallel/tmp in the folder it ran in"
}

run_case povray
