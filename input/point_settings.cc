#include "input/point_settings.h"

#include "common/numbers.h"
#include "common/text.h"

#include <array>
#include <cctype>
#include <string>

namespace {

constexpr std::array<std::string_view, setting_name_count> setting_words{"angle", "roll"};

bool is_blank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// The setting `name` names, or nothing.
std::optional<setting_name> named_setting(std::string_view name) {
  for (std::size_t k = 0; k < setting_words.size(); ++k) {
    if (equal_ignoring_case(name, setting_words[k])) return static_cast<setting_name>(k);
  }
  return std::nullopt;
}

// POV-Ray's perspective camera takes fields of view wider than 0 and
// narrower than a half turn, as the frames write them (coordinate text: an
// angle just below 180 may be written "180"); any roll is a roll.
bool in_range(setting_name name, double value) {
  if (name != setting_name::angle) return true;
  std::string written;
  return camera_angle_text(value, written);
}

// The refusal of the word NAME=VALUE, or nothing with the setting added.
std::optional<message_kind> read_setting(std::string_view word, std::size_t point, int line,
                                         std::vector<point_setting>& settings,
                                         std::size_t first_of_line) {
  using enum message_kind;
  const std::size_t mark = word.find('=');
  const std::optional<setting_name> name = named_setting(word.substr(0, mark));
  if (!name) return unknown_setting;
  const std::string_view value = word.substr(mark + 1);
  const number_read number = read_number(value, 0, decimal_number);
  if (number.kind == number_kind::none || is_blank(value[0]) || number.end != value.size()) {
    return invalid_setting;
  }
  if (number.kind == number_kind::out_of_range || !in_range(*name, number.value)) {
    return setting_out_of_range;
  }
  for (std::size_t k = first_of_line; k < settings.size(); ++k) {
    if (settings[k].name == *name) return setting_given_twice;
  }
  settings.push_back({point, *name, number.value, line});
  return std::nullopt;
}

// True when `word` starts with a setting's name and '=' (in any case).
bool looks_like_setting(std::string_view word) {
  const std::size_t mark = word.find('=');
  return mark != std::string_view::npos && named_setting(word.substr(0, mark)).has_value();
}

}  // namespace

std::string_view setting_word(setting_name name) {
  return setting_words[static_cast<std::size_t>(name)];
}

std::optional<message_kind> read_point_settings(std::string_view tail, std::size_t point, int line,
                                                bool with_keys,
                                                std::vector<point_setting>& settings) {
  const std::size_t first_of_line = settings.size();
  std::size_t at = 0;
  while (at < tail.size()) {
    if (is_blank(tail[at])) {
      ++at;
      continue;
    }
    std::size_t end = at;
    while (end < tail.size() && !is_blank(tail[end])) ++end;
    const std::string_view word = tail.substr(at, end - at);
    at = end;
    if (!with_keys) {
      if (looks_like_setting(word)) return message_kind::setting_without_keys;
      continue;
    }
    if (word.find('=') == std::string_view::npos) continue;
    if (std::optional<message_kind> refused =
            read_setting(word, point, line, settings, first_of_line)) {
      return refused;
    }
  }
  return std::nullopt;
}
