#include "driver/output_check.h"

#include "batch/batch_file.h"
#include "common/file_io.h"
#include "script/animation_writer.h"
#include "script/frame_name.h"

#include <algorithm>
#include <vector>

namespace {

failure would_overwrite(const std::string& name) {
  return {message_kind::would_overwrite_input, name};
}

// With -b, the frame names stand in the batch file as typed, so one that a
// shell would read as syntax, or that POV-Ray cannot take, is refused. The
// names differ only in their digits, so the first frame's name speaks for all.
status check_batch_names(const run_settings& s, const frame_plan& plan) {
  if (!s.batch) return std::nullopt;
  return batch_name_refusal(frame_name(plan.base, 1));
}

// With --animation, POV-Ray reads the name in NAME.ini, in NAME.pov's strings
// and as the argument NAME.ini, so a name it cannot take there is refused.
status check_animation_name(const run_settings& s) {
  if (s.animation_name.empty() || renderable_animation_name(s.animation_name)) return std::nullopt;
  return failure{message_kind::unsafe_animation_name, s.animation_name};
}

// The inputs of the run that exist: point file, template, example batch file
// (with -b) and target path file. Only these can be lost; a missing one is
// reported by its reader.
std::vector<file_location> existing_inputs(const run_settings& s) {
  std::vector<std::string> names{s.point_file, s.template_file};
  if (s.batch) names.push_back(s.example_batch_file);
  if (!s.camera.target_file.empty()) names.push_back(s.camera.target_file);
  std::vector<file_location> inputs;
  for (const std::string& name : names) {
    file_location where = locate_file(name);
    if (where.exists) inputs.push_back(where);
  }
  return inputs;
}

bool is_among(const std::vector<file_location>& files, const file_location& where) {
  return std::any_of(files.begin(), files.end(),
                     [&where](const file_location& file) { return same_file(file, where); });
}

// The outputs written besides the mode's: the batch file (with -b), the
// motion report (when asked for) and the exported cameras (--export).
struct side_outputs {
  std::optional<file_location> batch;
  std::optional<file_location> report;
  std::vector<file_location> exports;
};

side_outputs locate_side_outputs(const run_outputs& outputs) {
  side_outputs side;
  if (!outputs.batch_file.empty()) side.batch = locate_file(outputs.batch_file);
  if (!outputs.report_file.empty()) side.report = locate_file(outputs.report_file);
  for (const std::string& name : outputs.export_files) side.exports.push_back(locate_file(name));
  return side;
}

failure same_name(const file_location& where) {
  return {message_kind::same_output_name, where.name};
}

bool is_same(const std::optional<file_location>& file, const file_location& where) {
  return file && same_file(*file, where);
}

// One output of the mode: not an input, nor the batch file, nor the report.
status check_mode_output(const std::string& name, const std::vector<file_location>& inputs,
                         const side_outputs& side) {
  file_location where = locate_file(name);
  if (is_among(inputs, where)) return would_overwrite(name);
  if (is_same(side.batch, where)) return same_name(*side.batch);
  if (is_same(side.report, where)) return same_name(*side.report);
  return std::nullopt;
}

// The batch file and the report: neither an input, nor the other.
status check_side_outputs(const std::vector<file_location>& inputs, const side_outputs& side) {
  if (side.batch && is_among(inputs, *side.batch)) return would_overwrite(side.batch->name);
  if (side.report && is_among(inputs, *side.report)) return would_overwrite(side.report->name);
  if (side.report && side.batch && same_file(*side.report, *side.batch)) {
    return same_name(*side.report);
  }
  return std::nullopt;
}

// Each export: not an input, nor the batch file, nor the report, nor an
// export named before it (no file of a mode ends as an export does).
status check_exports(const std::vector<file_location>& inputs, const side_outputs& side) {
  for (std::size_t i = 0; i < side.exports.size(); ++i) {
    const file_location& where = side.exports[i];
    if (is_among(inputs, where)) return would_overwrite(where.name);
    if (is_same(side.batch, where) || is_same(side.report, where)) return same_name(where);
    for (std::size_t j = 0; j < i; ++j) {
      if (same_file(side.exports[j], where)) return same_name(where);
    }
  }
  return std::nullopt;
}

// Every output besides the mode's, in the order they are written: a name that
// can be written. These come after the mode's files, so a name that cannot
// would fail only after the mode's files are written; the mode's own files
// fail on their first write, before anything else.
status check_writable_side_outputs(const side_outputs& side) {
  std::vector<const file_location*> names;
  if (side.batch) names.push_back(&*side.batch);
  if (side.report) names.push_back(&*side.report);
  for (const file_location& where : side.exports) names.push_back(&where);
  for (const file_location* where : names) {
    if (!writable_name(*where)) return cannot_write_file(where->name);
  }
  return std::nullopt;
}

}  // namespace

status check_outputs(const run_settings& s, const frame_plan& plan, const run_outputs& outputs) {
  if (status unsafe = check_batch_names(s, plan)) return unsafe;
  if (status unsafe = check_animation_name(s)) return unsafe;
  const std::vector<file_location> inputs = existing_inputs(s);
  const side_outputs side = locate_side_outputs(outputs);
  for (std::size_t k = 0; k < outputs.mode_files.size(); ++k) {
    if (status clash = check_mode_output(outputs.mode_files[k], inputs, side)) return clash;
  }
  if (status clash = check_side_outputs(inputs, side)) return clash;
  if (status clash = check_exports(inputs, side)) return clash;
  return check_writable_side_outputs(side);
}
