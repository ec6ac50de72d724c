/*
 * Plans a run's frame names: plan_frames fixes the base and digit count once, and the other
 * functions build names from that plan, so all names of a run have the same width.
 */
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
  // The cut length counts from file_start, so the directory part does not use up room. With a
  // width of 3, 5 bytes are left: "SCENERY" becomes "SCENE".
  base.prefix = base_name.substr(0, file_start + utf8_cut_length(file_part, room));
  return base;
}

}  // namespace

frame_plan plan_frames(int num_frames, bool closed, std::string_view template_file,
                       std::string_view base_name_override) {
  frame_plan plan;
  plan.frames = num_frames;
  // The closing position counts for the width: 9 frames on a closed path make 10 positions, so the
  // names run from 01 to 09.
  plan.num_positions = closed ? num_frames + 1 : num_frames;
  plan.base = frame_base_name(template_file, base_name_override, plan.num_positions);
  return plan;
}

std::string frame_name(const frame_base& base, int i) {
  return base.prefix + zero_padded(i, base.width);
}

std::vector<std::string> frame_script_names(const frame_plan& plan) {
  std::vector<std::string> names;
  names.reserve(static_cast<std::size_t>(plan.frames));
  for (int i = 1; i <= plan.frames; ++i) {
    names.push_back(frame_name(plan.base, i) + std::string(script_extension));
  }
  return names;
}
