#pragma once

// Support shared by every test, unit and end-to-end: a scratch directory,
// whole files written and read, and the wait for a forked child.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

// A fresh, empty temporary directory, removed with everything in it when the
// object goes (permissions a test took away are given back first).
struct scratch_dir {
  scratch_dir();
  ~scratch_dir();
  scratch_dir(const scratch_dir&) = delete;
  scratch_dir& operator=(const scratch_dir&) = delete;

  std::filesystem::path path;

  // The path of `name` inside the directory.
  std::filesystem::path operator/(const std::string& name) const { return path / name; }
};

// Waits for the child `pid` to end and returns its wait status. Only an
// interrupted wait is retried: nothing, with errno ECHILD, when there is no
// such child (it was waited for already, or `pid` names no single process).
std::optional<int> wait_for_child(pid_t pid);

// Writes `content` to `file` byte for byte, creating or truncating it.
void write_file(const std::filesystem::path& file, const std::string& content);

// The bytes of `file`, or nothing when it cannot be opened (no test fails).
std::optional<std::string> read_file_if_any(const std::filesystem::path& file);

// The bytes of `file`; fails the current test when it cannot be read.
std::string read_file(const std::filesystem::path& file);

// The names of the entries of `dir`, sorted.
std::vector<std::string> list_dir(const std::filesystem::path& dir);

// The regular files of `dir` by name, with their contents.
std::map<std::string, std::string> files_in(const std::filesystem::path& dir);

// The fields of one CSV line without quoting: the texts between its commas.
std::vector<std::string> csv_fields(std::string_view line);

// A table of numbers as a strict CSV reader takes it: a header line of names,
// then lines of exactly as many fields, each field a whole decimal number
// (no quotes, no blanks, no empty fields), every line ended by "\n".
struct numeric_table {
  std::vector<std::string> header;
  std::vector<std::vector<double>> rows;
};

// `text` read as a numeric_table; nothing, with a failure of the current test
// naming the first line that breaks the rules, for any other text.
std::optional<numeric_table> read_numeric_csv(const std::string& text);
