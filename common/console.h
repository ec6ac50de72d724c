#pragma once

#include <ostream>

// Where stages print their messages. `interactive` asks for progress to be
// flushed as it happens (a terminal is watching); otherwise output may be
// buffered until the run ends.
struct console {
  std::ostream& out;
  bool interactive = false;
};
