#include "script/frame_name.h"

#include "script/text.h"

frame_base frame_base_name(std::string_view script_file, std::string_view override_file,
                           int num_positions) {
  std::string_view source = override_file.empty() ? script_file : override_file;
  frame_base base;
  base.our_name = std::string(source.substr(0, source.find('.')));
  base.width = static_cast<int>(int_to_str(num_positions).size());

  std::size_t separator = base.our_name.find_last_of("\\/");
  std::size_t file_start = separator == std::string::npos ? 0 : separator + 1;
  std::size_t room = static_cast<std::size_t>(8 - base.width);
  if (base.our_name.size() - file_start > room) base.our_name.resize(file_start + room);
  return base;
}

std::string frame_name(const frame_base& base, int i) {
  std::string digits = int_to_str(i);
  std::string name = base.our_name;
  if (static_cast<int>(digits.size()) < base.width) {
    name.append(static_cast<std::size_t>(base.width) - digits.size(), '0');
  }
  name += digits;
  return name;
}
