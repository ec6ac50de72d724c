#pragma once

// Catching a signal the way every part of the program does: never over a
// signal the caller ignored (as under nohup), which stays ignored.

#include <array>
#include <signal.h>

// The signals by which a user, a shell or a reader ends a run: Ctrl-C, kill,
// a closed terminal, Ctrl-\, a closed pipe. The file layer removes a named
// temporary file being written before the process dies by one of them.
inline constexpr std::array<int, 5> run_ending_signals{SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};

// The other signals that end the process by default, which only another
// program sends (a timer, the user-defined signals). The preview puts the
// terminal back on these as well as on run_ending_signals, since a terminal
// left raw on the alternate screen outlives the process; the file layer
// leaves them their default action.
inline constexpr std::array<int, 3> program_sent_signals{SIGALRM, SIGUSR1, SIGUSR2};

// Installs `handler` for `signal_number` with `flags`, the signals of `mask`
// blocked while it runs, unless the signal is ignored. `saved`, when given,
// receives the action that was in place (so it can be put back).
inline void catch_unless_ignored(int signal_number, void (*handler)(int), int flags,
                                 const sigset_t& mask, struct sigaction* saved = nullptr) {
  struct sigaction current {};
  ::sigaction(signal_number, nullptr, &current);
  if (saved != nullptr) *saved = current;
  if (current.sa_handler == SIG_IGN) return;
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  action.sa_mask = mask;
  ::sigaction(signal_number, &action, nullptr);
}
