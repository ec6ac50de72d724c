#include "testscene/test_scene.h"

#include "common/file_io.h"
#include "common/limits.h"
#include "common/scale.h"
#include "common/text.h"

#include <cmath>

namespace {

// A sphere's radius relative to the mean distance between neighbouring
// positions: small enough that neighbouring spheres do not touch.
constexpr double sphere_size = 0.9;

// Where a key puts the camera: a larger sphere, in another colour, around
// the red one there.
constexpr double key_sphere_size = 1.5;
constexpr std::string_view key_sphere_colour = "Green";

// The mean distance used when the positions give none (a single position, or
// all at one point), so that the spheres stay visible.
constexpr double fallback_mean_distance = 1.0;

}  // namespace

std::string test_scene_name(std::string_view template_file, std::string_view base_name_override) {
  std::string_view source = base_name_override.empty() ? template_file : base_name_override;
  // The kept characters are counted from the last directory separator, which
  // itself counts, or from the start.
  const std::size_t file_part = file_part_start(source);
  std::size_t i = file_part > 0 ? file_part - 1 : 0;
  for (std::size_t steps = 0;
       i < source.size() && source[i] != '.' && steps < test_scene_base_length; ++steps) {
    ++i;
  }
  return std::string(source.substr(0, utf8_cut_length(source, i))) + std::string(test_scene_suffix);
}

std::string template_copy(std::string_view template_text) {
  // Every line is written with a line break, and the read after a final line
  // break yields one more empty line: together, the text plus one line break.
  return with_line_feeds(template_text) + "\n";
}

std::optional<double> sphere_radius(std::span<const point> position) {
  // Positions whose squares would overflow are measured at a power-of-two scale.
  const int exponent = even_measuring_exponent(position);
  double sum = 0.0;
  for (std::size_t i = 0; i < position.size(); ++i) {
    if (!is_finite(position[i])) return std::nullopt;
    if (position.size() < 2) break;
    const point p = scaled_by_power_of_two(position[i], -exponent);
    const point q = scaled_by_power_of_two(
        i + 1 < position.size() ? position[i + 1] : position[i - 1], -exponent);
    sum += distance(q, p);
  }
  double mean = position.empty() ? 0.0 : sum / static_cast<double>(position.size());
  mean = std::ldexp(mean, exponent);
  if (!std::isfinite(mean)) return std::nullopt;
  if (mean == 0.0) mean = fallback_mean_distance;
  return sphere_size * mean;
}

void append_sphere_line(std::string& out, const point& p, double radius, std::string_view colour) {
  out += "sphere { <";
  append_point_text(out, p);
  out += ">, ";
  append_coordinate_text(out, radius);
  out += "  pigment {color ";
  out += colour;
  out += "} }\n";
}

status write_test_scene(std::string_view template_text, const std::string& scene_name,
                        std::span<const point> position, const std::string& point_file,
                        console& out, std::span<const point> keyed) {
  std::optional<double> radius = sphere_radius(position);
  if (!radius) return number_out_of_range(point_file);

  out.out << row_text(message_kind::creating_test_scene, {scene_name});
  if (!flush_console(out)) return standard_output_failed();

  std::string copy = template_copy(template_text);
  std::string spheres;
  for (const point& p : position) append_sphere_line(spheres, p, *radius);
  for (const point& p : keyed) {
    append_sphere_line(spheres, p, key_sphere_size * *radius, key_sphere_colour);
  }
  const std::string_view pieces[] = {copy, spheres};
  if (!write_file_atomically(scene_name, pieces)) return cannot_write_file(scene_name);
  return std::nullopt;
}
