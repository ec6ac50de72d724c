/*
 * Gives tests a temporary directory, whole-file reading and writing, a wait for one child process
 * and a strict reader of numeric CSV text. Set-up that fails throws, an absence the caller may
 * expect comes back as an empty optional, and content that breaks the rules is recorded as a
 * failure of the running test. The readers build on one another: files_in takes names from
 * list_dir and contents from read_file, which wraps read_file_if_any, while read_numeric_csv
 * splits each line with csv_fields before converting its fields.
 */
#include "tests/test_support.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

scratch_dir::scratch_dir() {
  // mkdtemp overwrites the six X's in place, so the pattern must be a writable string, and `path`
  // can be set only after the call.
  std::string pattern = (fs::temp_directory_path() / "travoy-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path = pattern;
}

scratch_dir::~scratch_dir() {
  std::error_code ignored;
  // The body runs before the increment that enters a directory, so a locked directory is opened up
  // before it is listed. The error_code overloads keep the destructor from throwing.
  for (auto it = fs::recursive_directory_iterator(path, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored)) {
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  }
  fs::remove_all(path, ignored);
}

std::optional<int> wait_for_child(pid_t pid) {
  // waitpid takes 0 and negative numbers for whole groups of children.
  if (pid <= 0) {
    errno = ECHILD;
    return std::nullopt;
  }
  int wait_status = 0;
  // A signal handler can end waitpid early with EINTR, and then the wait starts again. Any other
  // error leaves errno for the caller.
  while (::waitpid(pid, &wait_status, 0) != pid) {
    if (errno != EINTR) return std::nullopt;
  }
  return wait_status;
}

void write_file(const fs::path& file, const std::string& content) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << content;
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

std::optional<std::string> read_file_if_any(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in.good()) return std::nullopt;
  std::stringstream buffer;
  // An empty file sets failbit on `buffer`, but str() still gives "", so the result is an empty
  // string and not nothing.
  buffer << in.rdbuf();
  return buffer.str();
}

std::string read_file(const fs::path& file) {
  std::optional<std::string> content = read_file_if_any(file);
  EXPECT_TRUE(content.has_value()) << "cannot read " << file;
  return content.value_or("");
}

std::vector<std::string> list_dir(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
  // directory_iterator promises no order; sorting lets tests compare against a fixed list.
  std::sort(names.begin(), names.end());
  return names;
}

std::map<std::string, std::string> files_in(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const std::string& name : list_dir(dir)) {
    if (fs::is_regular_file(dir / name)) files[name] = read_file(dir / name);
  }
  return files;
}

namespace {

// A whole field as a number, or nothing: from_chars takes no blanks, quotes
// or leading '+', and must use every character.
std::optional<double> csv_number(const std::string& field) {
  double value = 0.0;
  const char* end = field.data() + field.size();
  auto [stop, error] = std::from_chars(field.data(), end, value);
  if (field.empty() || error != std::errc{} || stop != end) return std::nullopt;
  return value;
}

}  // namespace

std::vector<std::string> csv_fields(std::string_view line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  // "a,,b" gives "a", "" and "b": always one field more than there are commas, so an empty line
  // gives one empty field.
  for (std::size_t comma; (comma = line.find(',', start)) != std::string_view::npos;
       start = comma + 1) {
    fields.emplace_back(line.substr(start, comma - start));
  }
  fields.emplace_back(line.substr(start));
  return fields;
}

std::optional<numeric_table> read_numeric_csv(const std::string& text) {
  numeric_table table;
  std::size_t start = 0;
  for (int line_number = 1; start < text.size(); ++line_number) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      ADD_FAILURE() << "line " << line_number << " has no line break";
      return std::nullopt;
    }
    const std::vector<std::string> fields =
        csv_fields(std::string_view(text).substr(start, end - start));
    start = end + 1;
    if (line_number == 1) {
      table.header = fields;
      continue;
    }
    if (fields.size() != table.header.size()) {
      ADD_FAILURE() << "line " << line_number << " has " << fields.size() << " fields, the header "
                    << table.header.size();
      return std::nullopt;
    }
    std::vector<double>& row = table.rows.emplace_back();
    for (const std::string& field : fields) {
      std::optional<double> number = csv_number(field);
      if (!number) {
        ADD_FAILURE() << "line " << line_number << ": not a number: \"" << field << "\"";
        return std::nullopt;
      }
      row.push_back(*number);
    }
  }
  // Only an empty text gets here without a header, since even a blank first line yields one field.
  if (table.header.empty()) {
    ADD_FAILURE() << "no header line";
    return std::nullopt;
  }
  return table;
}
