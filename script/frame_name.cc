#include "script/frame_name.h"

#include "common/limits.h"
#include "common/text.h"

namespace {

frame_base frame_base_name(std::string_view template_file, std::string_view base_name_override,
                           int num_positions) {
  std::string_view source = base_name_override.empty() ? template_file : base_name_override;
  std::string_view base_name = name_before_dot(source);
  std::size_t file_start = file_part_start(base_name);
  std::string_view file_part = base_name.substr(file_start);

  frame_base base;
  base.width = static_cast<int>(positive_digits(num_positions).size());
  std::size_t room = frame_file_part_length - static_cast<std::size_t>(base.width);
  base.prefix = base_name.substr(0, file_start + utf8_cut_length(file_part, room));
  return base;
}

}  // namespace

frame_plan plan_frames(int num_frames, bool closed, std::string_view template_file,
                       std::string_view base_name_override) {
  frame_plan plan;
  plan.frames = num_frames;
  plan.num_positions = closed ? num_frames + 1 : num_frames;
  plan.base = frame_base_name(template_file, base_name_override, plan.num_positions);
  return plan;
}

std::string frame_name(const frame_base& base, int i) {
  return base.prefix + zero_padded(i, base.width);
}

std::string frame_script_name(const frame_base& base, int i) {
  return frame_name(base, i) + std::string(script_extension);
}

std::size_t file_names::size() const {
  return frames_ > 0 ? static_cast<std::size_t>(frames_) : names_.size();
}

std::string file_names::operator[](std::size_t k) const {
  if (frames_ > 0) return frame_script_name(base_, static_cast<int>(k) + 1);
  return names_[k];
}
