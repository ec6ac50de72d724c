/*
 * Supports the fuzz harnesses with property checks, scratch files and an independent computation
 * of expected text. The directory functions all act on the working directory, so
 * enter_scratch_directory must run first: clearing before it would delete whatever the process was
 * started in. take_line and fuzzed_position both advance the caller's view, so the order of calls
 * decides which input bytes each one gets.
 */
#include "fuzz/fuzz_support.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Runs as an exit handler, where an escaping exception would terminate the process, hence the
// error codes. It steps out to the temporary directory before deleting the one it stood in.
void remove_working_directory() {
  std::error_code ignored;
  fs::path here = fs::current_path(ignored);
  if (here.empty()) return;
  fs::current_path(fs::temp_directory_path(ignored), ignored);
  fs::remove_all(here, ignored);
}

}  // namespace

void check(bool holds, std::string_view what) {
  if (holds) return;
  std::fprintf(stderr, "property violated: %.*s\n", static_cast<int>(what.size()), what.data());
  // abort runs no exit handlers, so the scratch directory and its files remain after a violation.
  std::abort();
}

void enter_scratch_directory() {
  std::string pattern = (fs::temp_directory_path() / "travoy-fuzz-XXXXXX").string();
  // mkdtemp replaces the X's in place, so `pattern` then holds the real path for chdir.
  check(::mkdtemp(pattern.data()) != nullptr, "mkdtemp makes the scratch directory");
  check(::chdir(pattern.c_str()) == 0, "chdir enters the scratch directory");
  std::atexit(remove_working_directory);
}

std::vector<std::string> scratch_entries() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(".")) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

void clear_scratch_directory() {
  for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
}

void write_bytes(const std::string& name, std::string_view bytes) {
  std::ofstream out(name, std::ios::binary);
  out << bytes;
}

std::string file_bytes(const std::string& name) {
  std::error_code error;
  if (!fs::is_regular_file(name, error)) return {};
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string_view take_line(std::string_view& bytes, std::size_t limit) {
  const std::size_t end = std::min(bytes.find('\n'), bytes.size());
  const std::string_view line = bytes.substr(0, std::min(end, limit));
  // Bytes beyond `limit` are dropped with the line: with limit 3, "abcde\nf" yields "abc" and
  // leaves "f".
  bytes.remove_prefix(std::min(end + 1, bytes.size()));
  return line;
}

std::string line_feeds_only(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The carriage return of a pair is skipped and its line feed copied next round, so "a\r\n\rb"
    // becomes "a\n\nb".
    bool pair = text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n';
    if (!pair) out += text[i] == '\r' ? '\n' : text[i];
  }
  return out;
}

point fuzzed_position(point generated, bool raw, std::string_view& bytes) {
  if (!raw) return generated;
  point p{};
  std::size_t take = std::min(sizeof p, bytes.size());
  std::memcpy(&p, bytes.data(), take);
  bytes.remove_prefix(take);
  return p;
}

std::string scene_number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.15g", value);
  return text;
}

std::string scene_point(const point& p) {
  return scene_number(p.x) + ", " + scene_number(p.y) + ", " + scene_number(p.z);
}

bool splits_utf8_sequence(std::string_view text, std::size_t at) {
  std::size_t i = 0;
  while (i < at && i < text.size()) {
    auto lead = static_cast<unsigned char>(text[i]);
    std::size_t announced = lead >= 0xF0 && lead <= 0xF7   ? 4
                            : lead >= 0xE0 && lead <= 0xEF ? 3
                            : lead >= 0xC0 && lead <= 0xDF ? 2
                                                           : 1;
    std::size_t end = i + 1;
    while (end < i + announced && end < text.size() &&
           (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
      ++end;
    }
    // For "a\xC3\xA9" the sequence spans 1 to 3: a cut at 2 splits it, cuts at 1 or 3 do not.
    if (at < end) return true;
    i = end;
  }
  return false;
}
