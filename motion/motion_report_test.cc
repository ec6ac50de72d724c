// The motion report by its properties: even motion along a line and round a
// circle, turning in place against the seven-second rule, rolls of the sky,
// elevations against the up direction, speed changes, and the report's CSV
// and summary texts.

#include "motion/motion_report.h"

#include "common/text.h"
#include "tests/test_support.h"

#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <numbers>
#include <string>
#include <vector>

namespace {

// The fixtures build their cameras with sin and cos, each good to an ulp; the
// angles between their views come out within a few ulps of a radian, far
// inside this many degrees.
constexpr double angle_tolerance = 1e-9;

// Steps and distances of points a few tens of units from the origin, made
// with sin and cos: within some ulps of 100.
constexpr double step_tolerance = 1e-12;

const point y_up{0.0, 1.0, 0.0};

// The unit vector at `heading` degrees round the y axis from +x towards +z
// and `elevation` degrees above the xz plane.
point direction(double heading, double elevation) {
  const double across = std::cos(radians(elevation));
  return {across * std::cos(radians(heading)), std::sin(radians(elevation)),
          across * std::sin(radians(heading))};
}

// A camera standing at the origin that turns, frame by frame, by each of
// `turns` degrees round the y axis, looking level.
std::vector<frame_camera> turning_in_place(const std::vector<double>& turns) {
  std::vector<frame_camera> cameras{{{0, 0, 0}, direction(0, 0)}};
  double heading = 0.0;
  for (double turn : turns) {
    heading += turn;
    cameras.push_back({{0, 0, 0}, direction(heading, 0)});
  }
  return cameras;
}

// `p` as a frame script holds it: each coordinate with 15 significant digits.
point as_written(const point& p) {
  std::string text;
  append_point_text(text, p);
  point read;
  EXPECT_EQ(std::sscanf(text.c_str(), "%lf, %lf, %lf", &read.x, &read.y, &read.z), 3);
  return read;
}

}  // namespace

TEST(MeasureMotion, StraightPathAtEvenSpeedHasEqualStepsAndNoPan) {
  struct row {
    const char* name;
    point start;
    point step;
    double ahead;  // how many steps ahead the camera looks
  };
  const std::vector<row> rows{
      {"along x", {0, 2, 0}, {0.5, 0, 0}, 1},
      {"climbing diagonally", {-20, 1, 7}, {0.3, 0.2, -0.4}, 5},
      {"diving, looking far ahead", {3, 40, -3}, {0, -1.5, 0.01}, 40},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    std::vector<frame_camera> cameras;
    for (int i = 0; i < 50; ++i) {
      const point location = r.start + static_cast<double>(i) * r.step;
      cameras.push_back({location, location + r.ahead * r.step});
    }
    const std::vector<motion_row> motion = measure_motion(cameras, y_up);
    ASSERT_EQ(motion.size(), cameras.size());
    const double step = length(r.step);
    // The slope of the line, by the sine of its angle above the xz plane.
    const double elevation = std::asin(r.step.y / step) * 180.0 / std::numbers::pi;
    EXPECT_EQ(motion[0].step, 0.0);
    for (std::size_t i = 0; i < motion.size(); ++i) {
      SCOPED_TRACE(i);
      if (i > 0) {
        EXPECT_NEAR(motion[i].step, step, step_tolerance * step);
      }
      EXPECT_NEAR(motion[i].pan, 0.0, angle_tolerance);
      EXPECT_NEAR(motion[i].speed_change, 0.0, 1e-9);
      EXPECT_NEAR(motion[i].elevation, elevation, angle_tolerance);
      EXPECT_NEAR(motion[i].distance, r.ahead * step, step_tolerance * r.ahead * step);
      EXPECT_EQ(motion[i].roll, 0.0);
    }
  }
}

TEST(MeasureMotion, CircleAtEvenSpeedLookingAheadPansByTheAnglePerFrame) {
  struct row {
    double degrees_per_frame;
    double lead;  // degrees round the circle from the camera to its look_at
    double radius;
  };
  const std::vector<row> rows{{0.5, 30, 10}, {3, 3, 40}, {20, 90, 2.5}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.degrees_per_frame);
    auto on_circle = [&r](double degrees) {
      return point{r.radius * std::cos(radians(degrees)), 2.0,
                   r.radius * std::sin(radians(degrees))};
    };
    std::vector<frame_camera> cameras;
    for (int i = 0; i < 30; ++i) {
      const double at = i * r.degrees_per_frame;
      cameras.push_back({on_circle(at), on_circle(at + r.lead)});
    }
    const std::vector<motion_row> motion = measure_motion(cameras, y_up);
    // A chord of the circle spans twice the radius times the sine of half its angle.
    const double chord = 2.0 * r.radius * std::sin(radians(r.degrees_per_frame) / 2.0);
    const double sight = 2.0 * r.radius * std::sin(radians(r.lead) / 2.0);
    EXPECT_EQ(motion[0].pan, 0.0);
    for (std::size_t i = 1; i < motion.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_NEAR(motion[i].pan, r.degrees_per_frame, angle_tolerance);
      EXPECT_NEAR(motion[i].step, chord, step_tolerance * r.radius);
      EXPECT_NEAR(motion[i].distance, sight, step_tolerance * r.radius);
      EXPECT_NEAR(motion[i].elevation, 0.0, angle_tolerance);
    }
    const motion_summary summary = summarize_motion(motion, pan_limit({60, 25}));
    EXPECT_NEAR(summary.largest_pan, r.degrees_per_frame, angle_tolerance);
    EXPECT_NEAR(summary.largest_step - summary.smallest_step, 0.0, step_tolerance * r.radius);
  }
}

TEST(SummarizeMotion, CountsThePansFasterThanASevenSecondPan) {
  // 10 frames turning 0.2 degrees, 5 turning 0.6, one 0.7, then 3 turning 0.45.
  std::vector<double> turns(10, 0.2);
  turns.insert(turns.end(), 5, 0.6);
  turns.push_back(0.7);
  turns.insert(turns.end(), 3, 0.45);
  const std::vector<motion_row> motion = measure_motion(turning_in_place(turns), y_up);
  struct row {
    pan_rule rule;
    double limit;  // the field of view over 7 seconds of frames
    int fast;
  };
  const std::vector<row> rows{
      {{70, 25}, 70.0 / 175.0, 9},   // 0.4 a frame: the 0.6, 0.7 and 0.45 turns
      {{70, 10}, 1.0, 0},            // 1 a frame: none
      {{70, 30}, 70.0 / 210.0, 9},   // 0.333: the same
      {{70, 60}, 70.0 / 420.0, 19},  // 0.167: every turn
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.rule.fps);
    EXPECT_NEAR(pan_limit(r.rule), r.limit, 1e-12);
    const motion_summary summary = summarize_motion(motion, pan_limit(r.rule));
    EXPECT_EQ(summary.fast_pans, r.fast);
    EXPECT_NEAR(summary.largest_pan, 0.7, angle_tolerance);
    EXPECT_EQ(summary.largest_pan_frame, 17);
    EXPECT_EQ(summary.frames, 20);
  }
}

TEST(SummarizeMotion, EachFramesPanIsJudgedAtItsOwnAngle) {
  // Every frame turns 0.5 degrees; at 25 fps a seven-second pan is angle / 175
  // a frame, so an angle below 87.5 makes the turn fast.
  std::vector<frame_camera> cameras = turning_in_place(std::vector<double>(5, 0.5));
  ASSERT_EQ(cameras.size(), 6u);
  const double angles[] = {100, 100, 80, 60, 90, 87};
  std::vector<frame_lens> lenses(cameras.size());
  for (std::size_t i = 0; i < cameras.size(); ++i) lenses[i].angle = angles[i];
  lenses.back().angle.reset();  // the template's angle where a frame has none
  const std::vector<double> limits = frame_pan_limits(cameras.size(), lenses, {87.0, 25});
  ASSERT_EQ(limits.size(), cameras.size());
  for (std::size_t i = 0; i < cameras.size(); ++i) {
    EXPECT_NEAR(limits[i], angles[i] / 175.0, 1e-15) << i;
  }
  const std::vector<motion_row> motion = measure_motion(cameras, y_up);
  // Frame 1 has no pan; frames 3, 4 and 6 pan faster than their limits.
  EXPECT_EQ(summarize_motion(motion, limits).fast_pans, 3);
  const std::string csv = motion_csv_text(cameras, lenses, motion, limits, 87.0);
  EXPECT_EQ(csv.substr(0, csv.find('\n')),
            "frame,location_x,location_y,location_z,look_at_x,look_at_y,look_at_z,step,"
            "speed_change,pan,roll,elevation,distance,pan_limit,deviation,angle");
  // The last row: the template's angle, in the angle column and its limit.
  const std::string last = csv.substr(csv.rfind('\n', csv.size() - 2) + 1);
  EXPECT_TRUE(last.ends_with(",87\n")) << last;
  EXPECT_NE(last.find(",0.497142857142857"), std::string::npos) << last;
}

TEST(MeasureMotion, RollIsTheTurnOfThePictureAboutItsView) {
  struct row {
    const char* name;
    std::vector<frame_camera> cameras;
    double roll;  // of every frame after the first
  };
  std::vector<frame_camera> spinning;  // looking along +z, the sky turned 3 degrees a frame
  std::vector<frame_camera> level;     // round a circle, sky straight up
  std::vector<frame_camera> banked;    // round a circle, sky leant 20 degrees into the turn
  std::vector<frame_camera> panning;   // turning in place looking 45 degrees down, sky straight up
  std::vector<frame_camera> down;      // looking straight down, the sky turned 3 degrees a frame
  for (int i = 0; i < 12; ++i) {
    panning.push_back({{0, 5, 0}, point{0, 5, 0} + direction(15.0 * i, -45), y_up});
    down.push_back({{0, 5, 0}, {0, 0, 0}, direction(3.0 * i, 0)});
    const double turn = radians(3.0 * i);
    spinning.push_back({{0, 1, 0}, {0, 1, 5}, point{-std::sin(turn), std::cos(turn), 0}});
    const double heading = 10.0 * i;
    const point location = 8.0 * direction(heading, 0);
    const point ahead = direction(heading + 90.0, 0);
    const point inward = -1.0 * direction(heading, 0);
    level.push_back({location, location + ahead, y_up});
    banked.push_back({location, location + ahead,
                      std::cos(radians(20)) * y_up + std::sin(radians(20)) * inward});
  }
  // Over the top: the view turning 12 degrees a frame on a great circle that
  // passes 3 degrees from straight up, so that the frames on either side of
  // the top stand more than 5 degrees from it; the sky keeps its angle to the
  // circle (as carrying it over does), and the picture never turns.
  std::vector<frame_camera> over_the_top;
  // Flying level upside down round a circle, the sky leaning 0.5 degrees one
  // way and the other in turn: a lean of 179.5 then -179.5 degrees, a roll of
  // 1 degree a frame.
  std::vector<frame_camera> upside_down;
  const point tilted_normal{std::sin(radians(3)), 0, std::cos(radians(3))};
  const point across{0, 1, 0};
  const point along = cross(tilted_normal, across);  // level, in the circle's plane
  for (int i = 0; i < 12; ++i) {
    const double angle = radians(30.0 + 12.0 * i);
    const point view = std::cos(angle) * along + std::sin(angle) * cross(tilted_normal, along);
    const point tangent = -std::sin(angle) * along + std::cos(angle) * cross(tilted_normal, along);
    over_the_top.push_back(
        {{1, 2, 3},
         point{1, 2, 3} + view,
         std::cos(radians(30)) * tangent + std::sin(radians(30)) * tilted_normal});
    const double heading = 10.0 * i;
    const point location = 8.0 * direction(heading, 0);
    const point ahead = direction(heading + 90.0, 0);
    const double lean = radians(i % 2 == 0 ? 0.5 : -0.5);
    upside_down.push_back(
        {location, location + ahead, -std::cos(lean) * y_up + std::sin(lean) * cross(ahead, y_up)});
  }
  const std::vector<row> rows{{"spinning", spinning, 3.0},
                              {"level", level, 0.0},
                              {"banked", banked, 0.0},
                              {"panning while looking down, level", panning, 0.0},
                              {"spinning while looking straight down", down, 3.0},
                              {"carried over the top", over_the_top, 0.0},
                              {"upside down, leaning back and forth", upside_down, 1.0}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    const std::vector<motion_row> motion = measure_motion(r.cameras, y_up);
    EXPECT_EQ(motion[0].roll, 0.0);
    for (std::size_t i = 1; i < motion.size(); ++i) {
      SCOPED_TRACE(i);
      // A picture that does not turn shows no roll at all, not rounding.
      if (r.roll == 0.0) {
        EXPECT_EQ(motion[i].roll, 0.0);
      } else {
        EXPECT_NEAR(motion[i].roll, r.roll, angle_tolerance);
      }
    }
  }
  // The same sweep over the top under the fixed sky y: the picture turns
  // over while the view passes the top (frames 6 to 8, from 78 to 102 degrees
  // round the circle, by way of 3 degrees from straight up), and nowhere else.
  for (frame_camera& camera : over_the_top) camera.sky = y_up;
  const std::vector<motion_row> flipping = measure_motion(over_the_top, y_up);
  double over_the_top_roll = 0.0;
  for (std::size_t i = 1; i < flipping.size(); ++i) {
    SCOPED_TRACE(i);
    if (i >= 5 && i <= 7) {
      over_the_top_roll += flipping[i].roll;
    } else {
      EXPECT_EQ(flipping[i].roll, 0.0);
    }
  }
  EXPECT_NEAR(over_the_top_roll, 180.0, angle_tolerance);
  // Without skies the picture stays level: no roll, even while it spins.
  for (frame_camera& camera : spinning) camera.sky.reset();
  for (const motion_row& m : measure_motion(spinning, y_up)) EXPECT_EQ(m.roll, 0.0);
}

TEST(MeasureMotion, ElevationIsMeasuredAgainstTheUpDirection) {
  const std::vector<double> elevations{0, 84, 86, -88, 45, -84.9, 90};
  const point z_up{0, 0, 1};
  for (const point& up : {y_up, z_up}) {
    SCOPED_TRACE(up.z);
    std::vector<frame_camera> cameras;
    for (double e : elevations) {
      const point view = direction(30, e);
      // The same views in a scene whose up is z: y and z swapped.
      const point turned = up == z_up ? point{view.x, view.z, view.y} : view;
      cameras.push_back({{1, 2, 3}, point{1, 2, 3} + 4.0 * turned});
    }
    const std::vector<motion_row> motion = measure_motion(cameras, up);
    for (std::size_t i = 0; i < elevations.size(); ++i) {
      SCOPED_TRACE(elevations[i]);
      EXPECT_NEAR(motion[i].elevation, elevations[i], 1e-9);
    }
    // 86, -88 and 90 lie within 5 degrees of straight up or down; 84 and -84.9 do not.
    EXPECT_EQ(summarize_motion(motion, 1.0).vertical_views, 3);
  }
}

TEST(MeasureMotion, SpeedChangeIsTheChangeOfStepOverTheMeanStep) {
  // Along x with steps 1, 1, 2, 2, 1, 0.5: a mean step of 7.5 / 6.
  const std::vector<double> steps{1, 1, 2, 2, 1, 0.5};
  std::vector<frame_camera> cameras{{{0, 0, 0}, {1, 0, 0}}};
  double x = 0.0;
  for (double step : steps) {
    x += step;
    cameras.push_back({{x, 0, 0}, {x + 1, 0, 0}});
  }
  const std::vector<motion_row> motion = measure_motion(cameras, y_up);
  const double mean = 7.5 / 6.0;
  const std::vector<double> expected{0, 0, 0, 1 / mean, 0, -1 / mean, -0.5 / mean};
  double total = 0.0;
  for (std::size_t i = 0; i < motion.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(motion[i].speed_change, expected[i], 1e-12);
    total += motion[i].speed_change;
  }
  // The changes add up to the last step less the first, over the mean.
  EXPECT_NEAR(total, (0.5 - 1.0) / mean, 1e-12);
  const motion_summary summary = summarize_motion(motion, 1.0);
  EXPECT_EQ(summary.smallest_step, 0.5);
  EXPECT_EQ(summary.largest_step, 2.0);
  EXPECT_NEAR(summary.mean_step, mean, 1e-15);
}

TEST(MotionCsvText, OneRowOfNumbersPerFrameUnderItsHeader) {
  std::vector<frame_camera> cameras = turning_in_place({1, 2, 3});
  for (std::size_t i = 0; i < cameras.size(); ++i)
    cameras[i].location = {1.0 / 3.0, 2.5, -1e-5 * i};
  const std::string plain_header =
      "frame,location_x,location_y,location_z,look_at_x,look_at_y,look_at_z,"
      "step,speed_change,pan,roll,elevation,distance,pan_limit,deviation";
  const std::string sky_header =
      "frame,location_x,location_y,location_z,look_at_x,look_at_y,look_at_z,up_x,up_y,up_z,"
      "step,speed_change,pan,roll,elevation,distance,pan_limit,deviation";
  for (bool skies : {false, true}) {
    SCOPED_TRACE(skies);
    // One sky is enough for the columns; the frames without one show POV-Ray's default.
    if (skies) cameras[2].sky = point{0, 0.6, 0.8};
    const std::vector<motion_row> motion = measure_motion(cameras, y_up);
    const std::string text = motion_csv_text(cameras, motion, 0.4);
    std::optional<numeric_table> table = read_numeric_csv(text);
    ASSERT_TRUE(table);
    EXPECT_EQ(text.substr(0, text.find('\n')), skies ? sky_header : plain_header);
    ASSERT_EQ(table->rows.size(), cameras.size());
    const std::size_t up_columns = skies ? 3 : 0;
    for (std::size_t i = 0; i < cameras.size(); ++i) {
      SCOPED_TRACE(i);
      const std::vector<double>& r = table->rows[i];
      EXPECT_EQ(r[0], static_cast<double>(i + 1));
      // The vectors as the frame scripts write them.
      EXPECT_EQ((point{r[1], r[2], r[3]}), as_written(cameras[i].location));
      EXPECT_EQ((point{r[4], r[5], r[6]}), as_written(cameras[i].look_at));
      if (skies) {
        EXPECT_EQ((point{r[7], r[8], r[9]}), cameras[i].sky.value_or(y_up));
      }
      // The figures to the last bit.
      const std::size_t step = 7 + up_columns;
      EXPECT_EQ(r[step], motion[i].step);
      EXPECT_EQ(r[step + 1], motion[i].speed_change);
      EXPECT_EQ(r[step + 2], motion[i].pan);
      EXPECT_EQ(r[step + 3], motion[i].roll);
      EXPECT_EQ(r[step + 4], motion[i].elevation);
      EXPECT_EQ(r[step + 5], motion[i].distance);
      EXPECT_EQ(r[step + 6], 0.4);
    }
    EXPECT_EQ(table->rows[0][9 + up_columns], 0.0);  // no pan before the first frame
  }
}

TEST(MotionSummaryText, SumsUpTheMoveInAFewLines) {
  const std::vector<frame_camera> turning = turning_in_place({0.2, 0.6, 0.2});
  std::vector<motion_row> motion = measure_motion(turning, y_up);
  // Steps of 1, 2 and 3: a mean of 2, a spread of 100%.
  for (std::size_t i = 1; i < motion.size(); ++i) motion[i].step = static_cast<double>(i);
  motion[3].elevation = -87.0;
  motion[2].deviation = 12.5;
  const pan_rule rule{70, 25};
  EXPECT_EQ(
      motion_summary_text(summarize_motion(motion, pan_limit(rule)), "fly.csv", rule),
      "Motion report written to fly.csv:\n"
      "  step 1 to 3 units (spread 100% of the mean step)\n"
      "  largest pan 0.6 degrees, at frame 3\n"
      "  1 frame pans faster than a seven-second pan (0.4 degrees a frame: angle 70 at 25 fps)\n"
      "  largest roll 0 degrees\n"
      "  largest deviation from the travel 12.5 degrees, at frame 3\n"
      "  1 frame looks within 5 degrees of straight up or down\n");
  // Twenty steps of 1 and one of 300: a mean of 320 / 21, a spread of 1962%,
  // written whole with three significant digits.
  std::vector<motion_row> jolt(22);
  for (std::size_t i = 1; i < jolt.size(); ++i) jolt[i].step = i == 11 ? 300.0 : 1.0;
  EXPECT_NE(motion_summary_text(summarize_motion(jolt, 1.0), "j.csv", rule)
                .find("  step 1 to 300 units (spread 1960% of the mean step)\n"),
            std::string::npos);
  const std::vector<motion_row> still = measure_motion(turning_in_place({}), y_up);
  EXPECT_EQ(motion_summary_text(summarize_motion(still, 0.4), "one.csv", rule),
            "Motion report written to one.csv:\n"
            "  one frame: no steps, pans or rolls\n"
            "  0 frames look within 5 degrees of straight up or down\n");
}

TEST(MeasureMotion, TheFiguresHoldAtAnyScale) {
  // Steps of 1, 2 and 3 along x, each camera looking 45 degrees up, all
  // scaled: the steps and distances scale with it, the angles and speed
  // changes stay, nothing overflows or underflows, and the summary gives
  // three significant digits.
  struct row {
    double scale;
    const char* steps;  // the summary's line
  };
  const std::vector<row> rows{
      {1e-300, "  step 1e-300 to 3e-300 units (spread 100% of the mean step)\n"},
      {1.2345e-5, "  step 1.23e-05 to 3.7e-05 units (spread 100% of the mean step)\n"},
      {1, "  step 1 to 3 units (spread 100% of the mean step)\n"},
      {1234.5, "  step 1230 to 3700 units (spread 100% of the mean step)\n"},
      {1.2345e40, "  step 1.23e+40 to 3.7e+40 units (spread 100% of the mean step)\n"},
      {1e160, "  step 1e+160 to 3e+160 units (spread 100% of the mean step)\n"},
      {1e300, "  step 1e+300 to 3e+300 units (spread 100% of the mean step)\n"},
  };
  const std::vector<double> x{0, 1, 3, 6};
  const std::vector<double> speed_change{0, 0, 0.5, 0.5};  // over the mean step of 2
  for (const row& r : rows) {
    SCOPED_TRACE(r.scale);
    std::vector<frame_camera> cameras;
    for (double at : x) {
      const point location{r.scale * at, 0, 0};
      cameras.push_back({location, location + r.scale * point{1, 1, 0}, y_up});
    }
    const std::vector<motion_row> motion = measure_motion(cameras, y_up);
    for (std::size_t i = 0; i < motion.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_NEAR(motion[i].step / r.scale, i == 0 ? 0.0 : x[i] - x[i - 1], 1e-12);
      EXPECT_NEAR(motion[i].distance / r.scale, std::sqrt(2.0), 1e-12);
      EXPECT_NEAR(motion[i].elevation, 45.0, angle_tolerance);
      EXPECT_NEAR(motion[i].pan, 0.0, angle_tolerance);
      EXPECT_EQ(motion[i].roll, 0.0);
      EXPECT_NEAR(motion[i].speed_change, speed_change[i], 1e-12);
    }
    const std::string text = motion_summary_text(summarize_motion(motion, 1.0), "r.csv", {60, 25});
    EXPECT_NE(text.find(r.steps), std::string::npos) << text;
  }
  // Finite cameras whose view overflows a double's range as a difference
  // still have a direction: 2, 0, 1 across x and z.
  const std::vector<frame_camera> wide{{{-1e308, 0, 0}, {1e308, 0, 1e308}},
                                       {{-1e308, 0, 0}, {1e308, 1e308, 0}}};
  const std::vector<motion_row> motion = measure_motion(wide, y_up);
  EXPECT_NEAR(motion[0].elevation, 0.0, angle_tolerance);
  EXPECT_NEAR(motion[1].elevation, std::atan(0.5) * degrees_per_radian, angle_tolerance);
  EXPECT_NEAR(motion[1].pan, degrees_between({2, 0, 1}, {2, 1, 0}), angle_tolerance);
}

TEST(MeasureMotion, ACameraAtItsLookAtLooksNowhere) {
  // Frame 2 stands at its look_at (a -l point on the path): it pans by 0,
  // looks level, and the frames around it pan by 0 from it and to it.
  const std::vector<frame_camera> cameras{
      {{0, 0, 0}, {1, 1, 0}, y_up}, {{1, 1, 0}, {1, 1, 0}, y_up}, {{2, 2, 0}, {1, 1, 0}, y_up}};
  const std::vector<motion_row> motion = measure_motion(cameras, y_up);
  for (std::size_t i = 0; i < motion.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(motion[i].pan, 0.0);
    EXPECT_EQ(motion[i].roll, 0.0);
  }
  EXPECT_EQ(motion[1].elevation, 0.0);
  EXPECT_EQ(motion[1].distance, 0.0);
  EXPECT_NEAR(motion[2].elevation, -45.0, angle_tolerance);
}

TEST(SummarizeMotion, AStraightPathsLargestPanIsAtFrameOne) {
  // Along x with every view exactly +x: no frame pans, and the summary names
  // the first frame.
  std::vector<frame_camera> cameras;
  for (int i = 0; i < 10; ++i) {
    cameras.push_back({{0.5 * i, 2, 0}, {0.5 * i + 3, 2, 0}});
  }
  const std::vector<motion_row> motion = measure_motion(cameras, y_up);
  const motion_summary summary = summarize_motion(motion, 0.4);
  EXPECT_EQ(summary.largest_pan, 0.0);
  EXPECT_EQ(summary.largest_pan_frame, 1);
  EXPECT_NE(
      motion_summary_text(summary, "s.csv", {70, 25}).find("  largest pan 0 degrees, at frame 1\n"),
      std::string::npos);
}

TEST(MeasureMotion, DeviationIsTheViewsAngleFromTheStepToTheNextLocation) {
  // Along x in steps that change length, looking 30 degrees to the side and
  // then straight ahead; the last frame's travel is the step before it; a
  // camera that does not move has no travel to deviate from.
  const double side = std::numbers::pi / 6.0;
  const point aside{std::cos(side), 0.0, std::sin(side)};
  const std::vector<frame_camera> cameras{{{0, 0, 0}, aside},
                                          {{1, 0, 0}, point{1, 0, 0} + 2.0 * aside},
                                          {{3, 0, 0}, {4, 0, 0}},
                                          {{3.5, 0, 0}, {3.5, 1, 0}}};
  const std::vector<motion_row> rows = measure_motion(cameras, y_up);
  const double expected[] = {30.0, 30.0, 0.0, 90.0};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(rows[i].deviation, expected[i], 1e-12);
  }
  const std::vector<frame_camera> still{{{1, 1, 1}, {2, 1, 1}}, {{1, 1, 1}, {1, 2, 1}}};
  for (const motion_row& row : measure_motion(still, y_up)) EXPECT_EQ(row.deviation, 0.0);
}
