#pragma once

// The file layer: every read of an input and every write of an output goes
// through these few functions. When one of them fails, errno tells why.

#include <optional>
#include <span>
#include <string>
#include <string_view>

// Writes all of `pieces` to `fd` in as few system calls as the kernel allows,
// writing again after a signal interrupts a write; false when a write fails
// or makes no progress, with errno telling why. It allocates nothing, and a
// single piece is written with write(2) alone, so a signal handler may call
// the overload below.
bool write_all(int fd, std::span<const std::string_view> pieces);

// As above, for a single piece.
bool write_all(int fd, std::string_view bytes);

// The most bytes of one input that a run reads into memory: an eighth of the
// machine's physical memory. A run may hold an input twice over (a copy
// with plain line feeds, a test scene built from it), so a file that never
// ends (/dev/zero) or that does not fit ends the run while the system still
// has memory to spare.
std::size_t input_size_limit();

// The whole contents of the named file, or nothing when it cannot be opened or
// read (missing, unreadable, a directory). Throws std::bad_alloc when the file
// holds more than `limit` bytes.
std::optional<std::string> read_whole_file(const std::string& name,
                                           std::size_t limit = input_size_limit());

// At most the first `limit` bytes of the named file, or nothing when it cannot
// be opened or read.
std::optional<std::string> read_file_prefix(const std::string& name, std::size_t limit);

// Writes the concatenation of `pieces` as the file `name`, so that the file is
// either complete or absent (an existing file of that name is replaced, at
// once). The contents go into an unnamed temporary file in the same directory,
// which is then linked in under `name` (through a hidden name renamed over an
// existing file). Where the file system has no unnamed temporary files, the
// same is done with a named one (write_file_through_named_temporary). Returns
// false, leaving no temporary file behind, when any step fails.
bool write_file_atomically(const std::string& name, std::span<const std::string_view> pieces);

// As above, for a single piece.
bool write_file_atomically(const std::string& name, std::string_view content);

// The fallback of write_file_atomically: a new hidden file in the same
// directory, written, then renamed over `name`. While it exists, a signal that
// remove_temporaries_on_signals() catches removes it before the process ends.
bool write_file_through_named_temporary(const std::string& name,
                                        std::span<const std::string_view> pieces);

// The signals that end a run (run_ending_signals: SIGINT, SIGTERM, SIGHUP,
// SIGQUIT, SIGPIPE) first remove a named temporary file that is being
// written, then end the process by the same signal as before. A signal ignored when the program
// started stays ignored. Called once, by main.
void remove_temporaries_on_signals();

// What a name denotes now: an existing file (device and inode), or nothing yet.
struct file_location {
  std::string name;  // as given
  bool exists = false;
  unsigned long long device = 0;
  unsigned long long inode = 0;
  bool directory = false;  // an existing directory
};

// Looks the name up (one stat).
file_location locate_file(const std::string& name);

// True when a file can be written at `where` (as locate_file found it) as far
// as the names tell: it is not a directory and its directory is one; false
// otherwise, with errno telling why (EISDIR, ENOENT, ENOTDIR), as a write
// would fail.
bool writable_name(const file_location& where);

// True when the two locations are the same file: the same device and inode
// when both exist; when neither exists, the same final name in the same
// directory (the one a new file would be created in).
bool same_file(const file_location& a, const file_location& b);
