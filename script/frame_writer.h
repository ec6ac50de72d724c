#pragma once

// The frame scripts: one copy of the scene template per frame, with the
// camera's location and look_at vectors replaced.

#include "cameras/cameras.h"
#include "common/console.h"
#include "common/failure.h"
#include "script/camera_scan.h"
#include "script/frame_name.h"

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct frame_job {
  const file_names& names;         // the frame scripts' file names, in frame order
  std::string fixed_look_at_text;  // text given with -l, or empty
};

// What the writers take of a template, from its one scan: the pieces around
// its camera's two vectors, or the failure naming what its camera section
// lacks, and its camera's field of view.
struct template_cut {
  result<template_pieces> pieces;
  double camera_angle = default_camera_angle;
};

// The template scanned once (scan_template) and cut around its camera's two
// vectors, DOS and old Mac line ends read as plain ones; `storage` holds the
// text the pieces point into when it had to change.
template_cut cut_template(std::string_view template_text, std::string& storage);

// The parts of a script made from the template, in order: the pieces with
// `location`, then `sky` directly in front of `look_at` (POV-Ray applies a
// sky when it meets the look_at, so one after it would change nothing), in
// place of the camera's two vectors, and the final line break.
std::array<std::string_view, 7> script_parts(const template_pieces& pieces,
                                             std::string_view location, std::string_view sky,
                                             std::string_view look_at);

// What a frame writes of its lens: the texts in place of the template's own
// angle number and focal_point section (empty: the template's kept), and the
// settings written in front of the sky and look_at.
struct lens_parts {
  std::string_view angle;
  std::string_view focal_point;
  std::string_view before_look_at;
};

// The lens parts of a frame whose angle is written `angle` and focal point
// `focal_point` (a number's or vector's text, or an identifier; empty: not
// set): each in place of the template's own where the camera block has one
// (`places`), else as "angle A " and "focal_point <F> " in front of the
// look_at. `focal_section` and `inserted` hold the texts the parts point into.
lens_parts place_lens(const camera_lens_places& places, std::string_view angle,
                      std::string_view focal_point, std::string& focal_section,
                      std::string& inserted);

// script_parts, with the lens: the template's angle number and focal_point
// section replaced as `lens` says, and lens.before_look_at in front of the
// sky. With empty lens parts, the same text as script_parts.
void lens_script_parts(const template_pieces& pieces, std::string_view location,
                       std::string_view sky, std::string_view look_at, const lens_parts& lens,
                       std::vector<std::string_view>& parts);

// The progress line of frames being written: "Generating frame #" once, then
// each frame's number written over the one before (rewrite_progress), and a
// line break after the last.
class frame_progress {
 public:
  explicit frame_progress(console& out);
  // Shows `frame` in place of the number before; false when standard output
  // has failed.
  bool show(int frame);
  // Ends the line.
  void finish();

 private:
  console& out_;
  progress_text shown_{};  // the digits standing after the '#'
};

// Writes one frame script per camera (as many as the job names): the template
// pieces around its vectors (and its lens, where the frame's of `lenses`, one
// per camera or none, sets its angle or focal point: lens_script_parts), under
// the job's names; prints the progress line. A frame that cannot be written
// ends the job; frames written before it stay.
status write_frame_scripts(const frame_job& job, const template_pieces& pieces,
                           std::span<const frame_camera> cameras,
                           std::span<const frame_lens> lenses, console& out);
