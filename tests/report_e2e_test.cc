// --report=NAME: the motion report of the cameras a run computed, with every
// output mode, and its refusals.

#include "tests/e2e_support.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <numbers>
#include <string>
#include <vector>

namespace {

// A template whose camera sets its angle.
const std::string angle_template =
    "camera {\n  location <0, 2, -10>\n  look_at <0, 1, 0>\n  angle 70\n}\n";

const std::string closed_points = "0 0 0\n4 0 0\n4 4 0\n0 4 1\n0 0 0\n";

// The columns of a report without skies.
const std::vector<std::string> report_header{
    "frame",     "location_x", "location_y", "location_z",   "look_at_x",
    "look_at_y", "look_at_z",  "step",       "speed_change", "pan",
    "roll",      "elevation",  "distance",   "pan_limit",    "deviation"};

// The report file of `dir` read strictly as CSV; fails the test unless it is
// one row of numbers per frame under the header.
numeric_table read_report(const std::filesystem::path& file, int frames) {
  std::optional<numeric_table> table = read_numeric_csv(read_file(file));
  if (!table) return {};
  EXPECT_EQ(table->header, report_header);
  EXPECT_EQ(table->rows.size(), static_cast<std::size_t>(frames));
  for (std::size_t i = 0; i < table->rows.size(); ++i) {
    EXPECT_EQ(table->rows[i][0], static_cast<double>(i + 1));
  }
  return *table;
}

// The text between `keyword <` and the next '>' in a frame script.
std::string vector_after(const std::string& script, const std::string& keyword) {
  const std::size_t start = script.find(keyword + " <");
  if (start == std::string::npos) return "";
  const std::size_t open = start + keyword.size() + 2;
  return script.substr(open, script.find('>', open) - open);
}

// Three fields of a report row as a frame script writes a vector ("x, y, z"),
// the fields being the frame scripts' coordinate texts.
std::string vector_fields(const std::string& csv_line, std::size_t first) {
  const std::vector<std::string> fields = csv_fields(csv_line);
  return fields.at(first) + ", " + fields.at(first + 1) + ", " + fields.at(first + 2);
}

// The lines of `text` after the first.
std::vector<std::string> data_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = text.find('\n') + 1;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

}  // namespace

TEST(Report, HoldsTheCamerasTheFrameScriptsWriteAndSumsThemUpLast) {
  scratch_dir dir;
  write_inputs(dir.path, four_points, angle_template, "echo ~\n");
  run_result run = run_travoy(dir.path, {"path", "scene.pov", "-f12", "--report=motion", "-b"});
  ASSERT_EQ(run.exit_status, 0) << run.out;
  read_report(dir / "motion.csv", 12);
  const std::vector<std::string> rows = data_lines(read_file(dir / "motion.csv"));
  ASSERT_EQ(rows.size(), 12u);
  for (int i = 1; i <= 12; ++i) {
    SCOPED_TRACE(i);
    const std::string script = read_file(dir / (numbered_name("scene", 2, i) + ".POV"));
    EXPECT_EQ(vector_fields(rows[i - 1], 1), vector_after(script, "location"));
    EXPECT_EQ(vector_fields(rows[i - 1], 4), vector_after(script, "look_at"));
  }
  // The summary comes after the run's own messages, the template's angle of
  // 70 degrees swept in 7 seconds at 25 frames a second: 0.4 a frame.
  const std::string progress = "Generating frame #";
  const std::size_t summary = run.out.find("Motion report written to motion.csv:\n");
  ASSERT_NE(summary, std::string::npos) << run.out;
  EXPECT_LT(run.out.find(progress), summary);
  EXPECT_NE(run.out.find("(0.4 degrees a frame: angle 70 at 25 fps)\n", summary), std::string::npos)
      << run.out;
  EXPECT_TRUE(run.out.ends_with("  0 frames look within 5 degrees of straight up or down\n"))
      << run.out;
  EXPECT_TRUE(std::filesystem::exists(dir / "scene.BAT"));
}

TEST(Report, NAMEGetsCsvOnlyWhenItsFilePartHasNoDot) {
  const std::pair<const char*, const char*> rows[] = {
      {"motion", "motion.csv"},
      {"motion.csv", "motion.csv"},
      {"motion.txt", "motion.txt"},
      {"out.v2/motion", "out.v2/motion.csv"},
  };
  for (const auto& [name, file] : rows) {
    SCOPED_TRACE(name);
    scratch_dir dir;
    write_inputs(dir.path, four_points, camera_template);
    std::filesystem::create_directory(dir / "out.v2");
    run_result run =
        run_travoy(dir.path, {"path", "scene.pov", "-t", "--report=" + std::string(name)});
    ASSERT_EQ(run.exit_status, 0) << run.out;
    EXPECT_NE(run.out.find("Motion report written to " + std::string(file) + ":\n"),
              std::string::npos)
        << run.out;
    read_report(dir / file, 100);
  }
}

TEST(Report, EveryOutputModeReportsTheSameCameras) {
  std::optional<std::string> first;
  for (const mode_run& r : nine_frame_output_modes()) {
    SCOPED_TRACE(r.name);
    scratch_dir dir;
    write_inputs(dir.path, four_points, camera_template);
    std::vector<std::string> args{"path", "scene.pov", "-f9", "--even", "--report=r", "--fps=30"};
    args.insert(args.end(), r.args.begin(), r.args.end());
    run_result run = run_travoy(dir.path, args);
    ASSERT_EQ(run.exit_status, 0) << run.out;
    std::vector<std::string> expected = r.files;
    for (const char* name : {"path.3D", "r.csv", "scene.pov"}) expected.push_back(name);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(list_dir(dir.path), expected);
    read_report(dir / "r.csv", 9);
    const std::string report = read_file(dir / "r.csv");
    if (!first) first = report;
    EXPECT_EQ(report, *first);
    // No angle in the template: POV-Ray's default, over 7 seconds at 30 fps.
    EXPECT_NE(run.out.find("(0.321 degrees a frame: angle 67.4 at 30 fps)"), std::string::npos)
        << run.out;
  }
}

TEST(Report, CountsTheFramesOfAClosedPathAndAFixedLookAt) {
  scratch_dir dir;
  write_inputs(dir.path, closed_points, camera_template);
  run_result run = run_travoy(dir.path, {"path", "scene.pov", "-f10", "--report=loop"});
  ASSERT_EQ(run.exit_status, 0) << run.out;
  read_report(dir / "loop.csv", 10);

  run = run_travoy(dir.path, {"path", "scene.pov", "-f5", "-l1,-2.5,3e1", "--report=fixed"});
  ASSERT_EQ(run.exit_status, 0) << run.out;
  const numeric_table table = read_report(dir / "fixed.csv", 5);
  for (const std::vector<double>& r : table.rows) {
    EXPECT_EQ((std::vector<double>{r[4], r[5], r[6]}), (std::vector<double>{1, -2.5, 30}));
  }
}

TEST(Report, RefusalsAndClashesWriteNothing) {
  const std::string overwrite = "\nERROR: Output would overwrite input file: ";
  const std::string same = "\nERROR: Two outputs would have the same name: ";
  const clashing_run rows[]{
      {"the point file",
       {{"path.csv", four_points}},
       {"path.csv", "scene.pov", "--report=path"},
       overwrite + "path.csv\n"},
      {"the template",
       {{"look.csv", camera_template}},
       {"path", "look.csv", "--report=look"},
       overwrite + "look.csv\n"},
      {"the target path",
       {{"aim.csv", "0 1 0\n"}},
       {"path", "scene.pov", "--target=aim.csv", "--report=aim"},
       overwrite + "aim.csv\n"},
      {"the example batch file",
       {{"ex.csv", "echo ~\n"}},
       {"path", "scene.pov", "-b", "-dex.csv", "--report=ex"},
       overwrite + "ex.csv\n"},
      {"the batch file",
       {},
       {"path", "scene.pov", "-bjob.csv", "--report=job"},
       same + "job.csv\n"},
      {"a camera that cannot be computed, with -t",
       {{"still.3d", "1 1 1\n1 1 1\n1 1 1\n1 1 1\n"}},
       {"still.3d", "scene.pov", "-t", "--report=r"},
       "\nERROR: Camera path has no length: use -l to set a look_at vector.\n\n"},
      {"a fixed look_at that is no point",
       {},
       {"path", "scene.pov", "-lFocus", "--report=r"},
       "\nERROR: Options cannot be combined: --report and -l\n\n" + help_screen()},
      {"a report name in a missing directory",
       {},
       {"path", "scene.pov", "-b", "--report=gone/r"},
       "\nERROR: Cannot write file: gone/r.csv\n"},
      {"a report name that is a directory",
       {},
       {"path", "scene.pov", "--report=r"},
       "\nERROR: Cannot write file: r.csv\n",
       "r.csv"},
  };
  for (const clashing_run& r : rows) expect_nothing_written(r);
}

TEST(Report, TheSkiesOfTheOrientationOptionsGiveTheUpColumnsAndTheRoll) {
  std::vector<std::string> header = report_header;
  header.insert(header.begin() + 7, {"up_x", "up_y", "up_z"});

  // A U-turn seen from above, banked: the sky the frame scripts write and a
  // picture that rolls into the turn and out of it.
  scratch_dir dir;
  write_inputs(dir.path, "0 1 0\n10 1 0\n10 1 10\n0 1 10\n", camera_template);
  run_result run =
      run_travoy(dir.path, {"path", "scene.pov", "-f24", "--bank=30", "--report=bank"});
  ASSERT_EQ(run.exit_status, 0) << run.out;
  const std::string text = read_file(dir / "bank.csv");
  std::optional<numeric_table> table = read_numeric_csv(text);
  ASSERT_TRUE(table);
  EXPECT_EQ(table->header, header);
  const std::vector<std::string> rows = data_lines(text);
  ASSERT_EQ(rows.size(), 24u);
  double largest_roll = 0.0;
  for (int i = 1; i <= 24; ++i) {
    SCOPED_TRACE(i);
    const std::string script = read_file(dir / (numbered_name("scene", 2, i) + ".POV"));
    EXPECT_EQ(vector_fields(rows[i - 1], 7), vector_after(script, "sky"));
    largest_roll = std::max(largest_roll, table->rows[i - 1][13]);
  }
  EXPECT_GT(largest_roll, 1.0);
  EXPECT_NE(run.out.find("  largest roll "), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("  largest roll 0 degrees"), std::string::npos) << run.out;

  // A climb in a scene whose up is z: the elevation is the view's angle above
  // the xy plane, and a sky of the up direction never rolls the picture.
  write_inputs(dir.path, "0 0 1\n10 0 3\n10 10 5\n0 10 7\n", camera_template);
  run = run_travoy(dir.path, {"path", "scene.pov", "-f20", "--up=0,0,1", "--report=z"});
  ASSERT_EQ(run.exit_status, 0) << run.out;
  table = read_numeric_csv(read_file(dir / "z.csv"));
  ASSERT_TRUE(table);
  ASSERT_EQ(table->rows.size(), 20u);
  for (const std::vector<double>& r : table->rows) {
    SCOPED_TRACE(r[0]);
    const double x = r[4] - r[1], y = r[5] - r[2], z = r[6] - r[3];
    EXPECT_EQ((std::vector<double>{r[7], r[8], r[9]}), (std::vector<double>{0, 0, 1}));
    // The vectors stand in the file with 15 digits, the figures were
    // computed from the exact ones: within a few units of the 15th digit.
    EXPECT_NEAR(r[14], std::atan2(z, std::hypot(x, y)) * 180.0 / std::numbers::pi, 1e-9);
    EXPECT_NEAR(r[13], 0.0, 1e-9);
  }
}

TEST(Report, AViewSweepingThroughTheVerticalWithCarriedSkiesDoesNotRoll) {
  // Up, over the top and down: between two frames more than 5 degrees from
  // the vertical the view sweeps through straight up or down, and the
  // written skies turn with it; no frame rolls.
  scratch_dir dir;
  write_inputs(dir.path,
               "0 2 -20\n0 2 -10\n0 2 -4\n0 8 0\n0 14 -4\n0 8 -8\n0 4 -2\n0 3 6\n0 3 14\n",
               camera_template);
  for (const std::vector<std::string>& options : std::vector<std::vector<std::string>>{
           {"-f20", "--level"}, {"-f30", "--level"}, {"-f40", "--level"}, {"-f30", "--bank=45"}}) {
    SCOPED_TRACE(options[0] + " " + options[1]);
    std::vector<std::string> args{"path.3D", "scene.pov", "--report=c"};
    args.insert(args.end(), options.begin(), options.end());
    const run_result run = run_travoy(dir.path, args);
    ASSERT_EQ(run.exit_status, 0);
    EXPECT_NE(run.out.find("  largest roll 0 degrees\n"), std::string::npos) << run.out;
  }
}
