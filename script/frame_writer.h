#pragma once

// The frame scripts: one copy of the scene template per frame, with the
// camera's location and look_at vectors replaced.

#include "cameras/cameras.h"
#include "common/console.h"
#include "common/failure.h"
#include "script/camera_scan.h"

#include <array>
#include <span>
#include <string>
#include <string_view>

struct frame_job {
  std::span<const std::string> names;  // the frame scripts' file names, in frame order
  std::string fixed_look_at_text;      // text given with -l, or empty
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
// pieces around its vectors, under the job's names; prints the progress line. A frame
// that cannot be written ends the job; frames written before it stay.
status write_frame_scripts(const frame_job& job, const template_pieces& pieces,
                           std::span<const frame_camera> cameras, console& out);
