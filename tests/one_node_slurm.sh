# shellcheck shell=bash
# A Slurm cluster of one node, this machine, for the tests and the benchmarks
# (bash; sourced). As root it starts munged with a key of its own, slurmctld
# and slurmd from a slurm.conf it writes: the node's real CPUs and memory,
# one partition, high ports on 127.0.0.1, every state, spool, socket, log and
# pid file under its directory, processes tracked without cgroups, no
# accounting, each task given its cores so that tasks run side by side.
#
#   slurm_start DIR   starts the daemons under DIR (made if missing; munged
#                     wants DIR and its parent searchable by every user, and
#                     they are made so), exports
#                     SLURM_CONF for the Slurm commands and waits until the
#                     node is idle; returns 1 with slurm_reason set when a
#                     daemon cannot start here (what it started is stopped)
#   slurm_wait_queue_empty SECONDS
#                     waits until no job is queued or running; fails after
#                     SECONDS
#   slurm_stop        cancels every job, stops the daemons by their process
#                     ids and waits for them; does nothing when none runs

# shellcheck disable=SC2034  # read by the scripts that source this file
slurm_reason=
slurm_pids=()
slurm_dir=

# slurm_wait_for SECONDS COMMAND...: runs COMMAND every tenth of a second
# until it succeeds; fails after SECONDS.
slurm_wait_for() {
  local tries=$(($1 * 10))
  shift
  until "$@"; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || return 1
    sleep 0.1
  done
}

# slurm_running: every daemon started is still alive.
slurm_running() {
  local pid
  for pid in "${slurm_pids[@]}"; do
    kill -0 "$pid" 2>/dev/null || return 1
  done
}

slurm_node_idle() {
  slurm_running && [ "$(sinfo --noheader --Node --format=%T 2>/dev/null)" = idle ]
}

slurm_queue_empty() {
  local queue
  queue=$(squeue --noheader --format=%i 2>/dev/null) && [ -z "$queue" ]
}

slurm_wait_queue_empty() {
  slurm_wait_for "$1" slurm_queue_empty
}

# slurm_write_conf CTLD_PORT SLURMD_PORT: slurm.conf for this machine as the
# only node.
slurm_write_conf() {
  local node host
  # The node line as slurmd sees the hardware (NodeName=host CPUs=... RealMemory=...).
  node=$(slurmd -C | head -n 1)
  host=${node%% *}
  host=${host#NodeName=}
  cat >"$slurm_dir/slurm.conf" <<CONF
ClusterName=travoy
SlurmctldHost=$host(127.0.0.1)
SlurmctldPort=$1
SlurmdPort=$2
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$slurm_dir/munge/socket
StateSaveLocation=$slurm_dir/state
SlurmdSpoolDir=$slurm_dir/spool
SlurmctldPidFile=$slurm_dir/slurmctld.pid
SlurmdPidFile=$slurm_dir/slurmd.pid
SlurmctldLogFile=$slurm_dir/slurmctld.log
SlurmdLogFile=$slurm_dir/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/none
MpiDefault=none
SwitchType=switch/none
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
ReturnToService=2
KillWait=5
$node NodeAddr=127.0.0.1 State=UNKNOWN
PartitionName=render Nodes=$host Default=YES MaxTime=INFINITE State=UP
CONF
}

# slurm_start_munged: munged with a key of its own; its socket's directory
# must be open to every user.
slurm_start_munged() {
  local dir=$slurm_dir/munge
  mkdir -p "$dir"
  chmod go+x "$slurm_dir/.." "$slurm_dir" "$dir"
  mungekey --create --keyfile="$dir/key" >/dev/null 2>&1 || {
    slurm_reason="mungekey cannot make a key"
    return 1
  }
  munged --foreground --key-file="$dir/key" --socket="$dir/socket" --pid-file="$dir/munged.pid" \
    --log-file="$dir/munged.log" --seed-file="$dir/seed" >"$dir/munged.out" 2>&1 &
  slurm_pids+=("$!")
  # shellcheck disable=SC2016  # eval expands it
  slurm_wait_for 10 eval 'slurm_running && munge --socket="$dir/socket" --no-input >/dev/null 2>&1' || {
    slurm_reason="munged does not start: $(tail -n 2 "$dir/munged.out" | tr '\n' ' ')"
    return 1
  }
}

slurm_start() {
  slurm_dir=$1
  local tool port
  [ "$(id -u)" -eq 0 ] || { slurm_reason="starting munged, slurmctld and slurmd needs root"; return 1; }
  for tool in munged mungekey munge slurmctld slurmd sbatch squeue sinfo scancel; do
    command -v "$tool" >/dev/null || {
      slurm_reason="$tool not found (Debian's slurm-wlm and munge; scripts/install-deps.sh test installs them)"
      return 1
    }
  done
  mkdir -p "$slurm_dir/state" "$slurm_dir/spool"
  slurm_start_munged || { slurm_stop; return 1; }
  export SLURM_CONF=$slurm_dir/slurm.conf
  for _ in 1 2 3 4 5; do
    port=$((20000 + RANDOM % 40000))
    slurm_write_conf "$port" "$((port + 1))"
    rm -f "$slurm_dir"/slurm*.log
    slurmctld -D -i -f "$SLURM_CONF" >"$slurm_dir/slurmctld.out" 2>&1 &
    slurm_pids+=("$!")
    slurmd -D -f "$SLURM_CONF" >"$slurm_dir/slurmd.out" 2>&1 &
    slurm_pids+=("$!")
    slurm_wait_for 30 slurm_node_idle && return 0
    if slurm_running || ! grep -qs 'Address already in use' "$slurm_dir"/slurm*.log "$slurm_dir"/slurm*.out; then
      slurm_reason="the node does not become idle: $(tail -n 3 "$slurm_dir"/slurm*.log 2>/dev/null | tr '\n' ' ')"
      slurm_stop
      return 1
    fi
    # A port was taken: stop the Slurm daemons and try others.
    slurm_stop_pids 1
  done
  slurm_reason="no free pair of ports for slurmctld and slurmd"
  slurm_stop
  return 1
}

# slurm_stop_pids KEEP: stops the daemons after the first KEEP, the last
# started first.
slurm_stop_pids() {
  local keep=$1 i
  for ((i = ${#slurm_pids[@]} - 1; i >= keep; i--)); do
    kill "${slurm_pids[i]}" 2>/dev/null || true
    wait "${slurm_pids[i]}" 2>/dev/null || true
    unset 'slurm_pids[i]'
  done
}

slurm_stop() {
  [ "${#slurm_pids[@]}" -gt 0 ] || return 0
  # Tasks run in slurmstepd processes of their own, which outlive slurmd:
  # cancel them and let them end first.
  if slurm_running; then
    scancel --quiet --user="$(id -un)" 2>/dev/null || true
    slurm_wait_queue_empty 30 || echo "jobs still queued while Slurm stops: $(squeue 2>&1)" >&2
  fi
  slurm_stop_pids 0
}
