// Prints the man page's list of options as the option table gives it: the
// switch lines of the SYNOPSIS and the tag line of every entry of OPTIONS,
// in the table's order. With --check FILE it compares them with the lists in
// the man page FILE instead, and fails when they differ, so that the page's
// hand-written text keeps to the options the program has.

#include "driver/command_line.h"

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Text as roff shows it literally: a '-' is "\-".
std::string roff_text(std::string_view text) {
  std::string escaped;
  for (char c : text) {
    if (c == '-') escaped += '\\';
    escaped += c;
  }
  return escaped;
}

bool is_long(const option_row& row) { return row.kind == option_kind::long_name; }

// The spellings of a row with their dashes, in roff: "\-f", "\-\-ease".
std::vector<std::string> roff_names(const option_row& row) {
  std::vector<std::string> names;
  for (std::string_view name : names_of(row)) {
    names.push_back(roff_text(is_long(row) ? "--" : "-") + roff_text(name));
  }
  return names;
}

std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
  std::string text;
  for (const std::string& part : parts) {
    if (!text.empty()) text += separator;
    text += part;
  }
  return text;
}

// The tag line of a row's entry in OPTIONS: ".BI \-f number",
// ".BR \-b [\fIname\fP]", ".B \-xy\fR, \fB\-xz\fR, \fB\-yz", ".BI \-\-ease= N".
std::string option_tag(const option_row& row) {
  std::string placeholder = roff_text(row.placeholder);
  std::string name = roff_names(row).front();
  switch (row.value) {
    case option_value::none:
      return ".B " + joined(roff_names(row), "\\fR, \\fB");
    case option_value::required:
      return ".BI " + name + (is_long(row) ? "=" : "") + " " + placeholder;
    case option_value::optional:
      return ".BR " + name + " [" + (is_long(row) ? "=" : "") + "\\fI" + placeholder + "\\fP]";
  }
  return "";
}

// A switch's line in the SYNOPSIS: ".RB [ \-f \fInumber\fP]",
// ".RB [ \-b [ \fIname\fP]]", ".RB [ \-xy | \-xz | \-yz ]".
std::string synopsis_line(const option_row& row) {
  std::string placeholder = roff_text(row.placeholder);
  std::string name = roff_names(row).front();
  switch (row.value) {
    case option_value::none:
      return ".RB [ " + joined(roff_names(row), " | ") + " ]";
    case option_value::required:
      return ".RB [ " + name + " \\fI" + placeholder + "\\fP]";
    case option_value::optional:
      return ".RB [ " + name + " [ \\fI" + placeholder + "\\fP]]";
  }
  return "";
}

// The man page's two lists of options.
struct option_lists {
  std::vector<std::string> synopsis;  // the switches of the SYNOPSIS (not the long options)
  std::vector<std::string> tags;      // the tag of every entry of OPTIONS
};

option_lists lists_of_table() {
  option_lists lists;
  for (const option_row& row : option_table()) {
    if (!is_long(row)) lists.synopsis.push_back(synopsis_line(row));
    lists.tags.push_back(option_tag(row));
  }
  return lists;
}

// The lists as they stand in a man page: the ".RB [" lines of its SYNOPSIS,
// and the line after each ".TP" of its OPTIONS.
option_lists lists_of_page(std::istream& page) {
  option_lists lists;
  std::string section;
  bool after_tp = false;
  for (std::string line; std::getline(page, line);) {
    if (line.starts_with(".SH ")) section = line.substr(4);
    if (section == "SYNOPSIS" && line.starts_with(".RB [")) lists.synopsis.push_back(line);
    if (section == "OPTIONS" && after_tp) lists.tags.push_back(line);
    after_tp = line == ".TP";
  }
  return lists;
}

void print_list(std::ostream& out, std::string_view heading,
                const std::vector<std::string>& lines) {
  out << ".\\\" " << heading << "\n";
  for (const std::string& line : lines) out << line << "\n";
}

void print_lists(std::ostream& out, const option_lists& lists) {
  print_list(out, "SYNOPSIS", lists.synopsis);
  print_list(out, "OPTIONS", lists.tags);
}

int check_page(const char* file) {
  std::ifstream page(file);
  if (!page) {
    std::cerr << "man_options: cannot read " << file << "\n";
    return 2;
  }
  option_lists expected = lists_of_table();
  option_lists found = lists_of_page(page);
  if (found.synopsis == expected.synopsis && found.tags == expected.tags) return 0;
  std::cerr << file << ": the list of options differs from the option table.\nThe table gives:\n";
  print_lists(std::cerr, expected);
  std::cerr << "The page has:\n";
  print_lists(std::cerr, found);
  return 1;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc == 3 && std::string_view(argv[1]) == "--check") return check_page(argv[2]);
  if (argc != 1) {
    std::cerr << "usage: man_options [--check MANPAGE]\n";
    return 2;
  }
  print_lists(std::cout, lists_of_table());
  return 0;
}
