#pragma once

// Catching a signal the way every part of the program does: never over a
// signal the caller ignored (as under nohup), which stays ignored.

#include <signal.h>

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
