// End-to-end tests of the batch file (-b, -d).

#include "tests/e2e_support.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

const char* const scene_template = "camera {\n  location <0, 0, -10>\n  look_at <0, 0, 0>\n}\n";
const char* const open_path = "0 0 0\n1 0 0\n1 1 0\n0 1 1\n";
// Ends on its first point, which makes the path closed.
const char* const closed_path = "0 0 0\n1 0 0\n1 1 0\n0 0 0\n";

// "BASE" followed by the numbers first..last, zero-padded to `width`.
std::vector<std::string> numbered(const std::string& base, int width, int first, int last) {
  // numbered("SCENE", 3, 1, 100) gives SCENE001 to SCENE100; a range whose last number is below
  // its first gives no names.
  std::vector<std::string> names;
  for (int i = first; i <= last; ++i) names.push_back(numbered_name(base, width, i));
  return names;
}

// Each name followed by `suffix`, concatenated.
std::string joined(const std::vector<std::string>& names, const std::string& prefix,
                   const std::string& suffix) {
  std::string text;
  // The names SCENE1 and SCENE2 with prefix "render " and a line break as suffix give a batch text
  // of two lines.
  for (const std::string& name : names) text += prefix + name + suffix;
  return text;
}

// The entries of `dir` whose names end with ".POV", sorted.
std::vector<std::string> pov_files(const std::filesystem::path& dir) {
  std::vector<std::string> names = list_dir(dir);
  // The match is by case: a template named scene.pov is dropped from the list, while SCENE.POV
  // stays in it beside the frame scripts.
  std::erase_if(names, [](const std::string& n) { return !n.ends_with(".POV"); });
  return names;
}

// Takes its own copy, so the caller's names stay without the extension, as the batch text needs
// them.
std::vector<std::string> with_pov(std::vector<std::string> names) {
  for (std::string& n : names) n += ".POV";
  return names;
}

TEST(BatchRun, NamesEveryFrameScriptOfTheRun) {
  struct row {
    const char* name;
    const char* path;
    std::vector<std::string> switches;
    std::vector<std::string> frames;
  };
  // The width comes from the number of positions: 100 frames need three digits, and 12 need two.
  // An override name is cut at its first dot, so FLY.v2.pov numbers its frames FLY01 to FLY12.
  const row rows[] = {
      {"default 100 frames", open_path, {"-b"}, numbered("SCENE", 3, 1, 100)},
      // 11 positions on a closed path: width 2, frames 01 to 10.
      {"closed path", closed_path, {"-f10", "-b"}, numbered("SCENE", 2, 1, 10)},
      // -f9 on a closed path: 10 positions, width 2, frames 01 to 09.
      {"closed path at a digit boundary", closed_path, {"-f9", "-b"}, numbered("SCENE", 2, 1, 9)},
      {"override base", open_path, {"-f12", "-oFLY", "-b"}, numbered("FLY", 2, 1, 12)},
      {"override base with several dots",
       open_path,
       {"-f12", "-oFLY.v2.pov", "-b"},
       numbered("FLY", 2, 1, 12)},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    scratch_dir dir;
    write_file(dir / "PATH.3D", r.path);
    write_file(dir / "SCENE.POV", scene_template);
    // Read when no -d names another example; each tilde is replaced by the name of a frame.
    write_file(dir / "3dsample.bat", "render ~\n");
    std::vector<std::string> args{"PATH.3D", "SCENE.POV"};
    args.insert(args.end(), r.switches.begin(), r.switches.end());

    run_result run = run_travoy(dir.path, args);

    EXPECT_EQ(run.exit_status, 0) << run.out;
    // The batch file is named after the template in each row, even where -o gives the frames
    // another name.
    EXPECT_EQ(read_file(dir / "SCENE.BAT"), joined(r.frames, "render ", "\n"));
    std::vector<std::string> expected_scripts = with_pov(r.frames);
    // The template ends in .POV as well and so appears in the listing. Sorting is needed after
    // adding it: a dot sorts before a digit, which puts SCENE.POV ahead of SCENE001.POV.
    expected_scripts.push_back("SCENE.POV");
    std::sort(expected_scripts.begin(), expected_scripts.end());
    EXPECT_EQ(pov_files(dir.path), expected_scripts);
  }
}

TEST(BatchRun, NamesItsFilesByTheirFileParts) {
  struct row {
    const char* name;
    std::string template_name;
    std::vector<std::string> switches;
    std::string batch_file;  // relative to the run's directory, "work"
    std::string batch_text;
  };
  // In ../v1.2/scene.pov the dot of the directory must not end the name. The directory stays in
  // front of both the batch file and the frame names. In the last row -b and -d each carry a
  // directory of their own, and .BAT is added to both.
  const row rows[] = {
      {"default from ./", "./scene.pov", {"-b"}, "scene.BAT", "render ./scene1\nrender ./scene2\n"},
      {"default with a dot in a directory",
       "../v1.2/scene.pov",
       {"-b"},
       "../v1.2/scene.BAT",
       "render ../v1.2/scene1\nrender ../v1.2/scene2\n"},
      {"named in a directory",
       "scene.pov",
       {"-b../out/job", "-d../v1.2/ex"},
       "../out/job.BAT",
       "ex scene1\nex scene2\n"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    scratch_dir dir;
    // Made before any file is written, since templates and batch files go into these directories,
    // which lie beside each other so that ../ leads from work to the others.
    for (const char* sub : {"work", "out", "v1.2"}) std::filesystem::create_directory(dir / sub);
    std::filesystem::path work = dir / "work";
    write_file(work / "PATH.3D", open_path);
    write_file(work / r.template_name, scene_template);
    write_file(work / "3dsample.bat", "render ~\n");
    // Its text differs from that of the default example, so the expected batch text tells which of
    // the two was read.
    write_file(dir / "v1.2/ex.BAT", "ex ~\n");
    std::vector<std::string> args{"PATH.3D", r.template_name, "-f2"};
    args.insert(args.end(), r.switches.begin(), r.switches.end());

    // The run starts inside work; the relative names in the switches and in the batch file count
    // from there.
    run_result run = run_travoy(work, args);

    EXPECT_EQ(run.exit_status, 0) << run.out;
    EXPECT_EQ(read_file(work / r.batch_file), r.batch_text);
  }
}

TEST(BatchRun, RefusesFrameNamesAShellOrPovRayWouldMisreadBeforeWritingAnything) {
  struct row {
    std::string template_name;
    std::vector<std::string> switches;
    std::string first_frame;
    std::string reason = "";  // after the name
  };
  // Added to the message just for names with such bytes; the rows try UTF-8 pairs and a single
  // byte 0xe8.
  const std::string povray_refuses = " (POV-Ray refuses bytes 0x80 and above on its command line)";
  // The message names the first frame, not the template. Long names are shortened to make room for
  // the number: "my scene" becomes "my scen1", eight characters in all. One expected name is split
  // into two literals because a hex escape takes in every hex digit that follows, so \xa9 and 1
  // would be read as one number.
  const row rows[] = {
      {"a;touch X.pov", {}, "a;touch1"},
      {"$(id).pov", {}, "$(id)1"},
      {"my scene.pov", {}, "my scen1"},
      {"a\tb.pov", {}, "a\tb1"},
      {"..\\s.pov", {}, "..\\s1"},
      {"x`y`.pov", {"-t"}, "x`y`1"},
      {"scene.pov", {"-oa|b"}, "a|b1"},
      {"scene.pov", {"-o*"}, "*1"},
      {"\xc3\xa9t\xc3\xa9.pov",
       {},
       "\xc3\xa9t\xc3\xa9"
       "1",
       povray_refuses},
      {"scene.pov", {"-osc\xe8ne"}, "sc\xe8ne1", povray_refuses},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.template_name);
    scratch_dir dir;
    write_file(dir / "PATH.3D", open_path);
    write_file(dir / r.template_name, scene_template);
    write_file(dir / "3dsample.bat", "render ~\n");
    std::vector<std::string> before = list_dir(dir.path);
    std::vector<std::string> args{"PATH.3D", r.template_name, "-f3", "-bJOB"};
    args.insert(args.end(), r.switches.begin(), r.switches.end());

    run_result run = run_travoy(dir.path, args);

    EXPECT_EQ(run.exit_status, 255);
    // Just the end is compared, as the banner and other output come before the error.
    EXPECT_TRUE(run.out.ends_with("\nERROR: Name not safe in a batch file: " + r.first_frame +
                                  r.reason + "\n"))
        << run.out;
    // An unchanged listing shows that neither a frame script nor JOB.BAT was begun.
    EXPECT_EQ(list_dir(dir.path), before);
  }

  // Without -b such a name is only a file name.
  scratch_dir dir;
  write_file(dir / "PATH.3D", open_path);
  write_file(dir / "a;b.pov", scene_template);
  // The same kind of name passes here because no command line is made from it; the script keeps
  // the semicolon in its file name.
  EXPECT_EQ(run_travoy(dir.path, {"PATH.3D", "a;b.pov", "-f1"}).exit_status, 0);
  EXPECT_TRUE(std::filesystem::exists(dir / "a;b1.POV"));
}

TEST(BatchRun, RepeatsTheExampleTextOncePerFrame) {
  // 999 characters is the longest example accepted. The tildes at index 5 and 998 split it into 5
  // dashes, a name, 992 dashes and a name: 5 + 1 + 992 + 1 = 999.
  std::string full_example(999, '-');
  full_example[5] = '~';
  full_example[998] = '~';  // the last character: replaced like the others
  const std::vector<std::string> frames = numbered("SCENE", 1, 1, 3);
  struct row {
    const char* name;
    std::string example;
    std::string one_frame;  // the expected text for frame "@"
  };
  // The text ends at a NUL, and carriage returns are dropped. No line break is added after a
  // frame, so "go ~ ~" makes the frames run together on one line. The NUL row passes its length of
  // 9, since a string built from the literal alone would end at the NUL.
  const row rows[] = {
      {"no tilde", "echo rendering\n", "echo rendering\n"},
      {"two tildes", "pov +I~.POV +O~.png\n", "pov +I@.POV +O@.png\n"},
      {"final tilde", "go ~ ~", "go @ @"},
      {"NUL", std::string("a ~\n\0b ~\n", 9), "a @\n"},
      {"empty", "", ""},
      {"999 characters", full_example, "-----@" + std::string(992, '-') + "@"},
      {"CRLF", "a ~\r\nb\r\n", "a @\nb\n"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    scratch_dir dir;
    write_file(dir / "PATH.3D", open_path);
    write_file(dir / "SCENE.POV", scene_template);
    write_file(dir / "EX.BAT", r.example);

    run_result run = run_travoy(dir.path, {"PATH.3D", "SCENE.POV", "-f3", "-bJOB", "-dEX"});

    EXPECT_EQ(run.exit_status, 0) << run.out;
    std::string expected;
    for (const std::string& frame : frames) {
      std::string text = r.one_frame;
      // The search goes on behind the inserted name, so both marks of a row are replaced and the
      // inserted text is not searched again.
      for (std::size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at)) {
        text.replace(at, 1, frame);
        at += frame.size();
      }
      expected += text;
    }
    EXPECT_EQ(read_file(dir / "JOB.BAT"), expected);
  }
}

TEST(BatchRun, AnExampleThatCannotBeUsedEndsTheRunBeforeAnythingIsWritten) {
  // One line of 1417 bytes ending in a '~' command: the limit would cut it.
  const std::string one_line = std::string(1400, '#') + " +O~.png END\n";
  struct row {
    const char* name;
    std::vector<std::string> modes;  // besides the frames
    std::string example;             // empty: none
    std::string message;
  };
  // 1000 characters is one more than the longest example accepted in the test above. The rows with
  // -t show that the check also holds when a test scene is asked for in place of frame scripts.
  const row rows[] = {
      {"missing", {}, "", "\nERROR: Cannot open example file: EX.BAT\n"},
      {"missing, with the test scene", {"-t"}, "", "\nERROR: Cannot open example file: EX.BAT\n"},
      {"longer than 999 characters",
       {},
       one_line,
       "\nERROR: Example file too long: EX.BAT (999 characters at most)\n"},
      {"1000 characters",
       {"-t"},
       std::string(1000, '~'),
       "\nERROR: Example file too long: EX.BAT (999 characters at most)\n"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    scratch_dir dir;
    write_file(dir / "PATH.3D", open_path);
    write_file(dir / "SCENE.POV", scene_template);
    // An empty text means that no file is made, not that the file is empty; an empty example is
    // valid and yields an empty batch file.
    if (!r.example.empty()) write_file(dir / "EX.BAT", r.example);
    // Listed after the inputs are written, so it includes EX.BAT where the row has one.
    const std::vector<std::string> before = list_dir(dir.path);
    std::vector<std::string> args{"PATH.3D", "SCENE.POV", "-f3", "-b", "-dEX"};
    args.insert(args.end(), r.modes.begin(), r.modes.end());

    run_result run = run_travoy(dir.path, args);

    EXPECT_EQ(run.exit_status, 255);
    EXPECT_EQ(error_part(run.out), r.message);
    EXPECT_EQ(list_dir(dir.path), before);
  }
}

TEST(BatchRun, FollowsTheTestSceneOrThePreview) {
  struct row {
    const char* mode;
    std::vector<std::string> also_written;
  };
  // Neither mode writes frame scripts, yet the batch file names the frames a full run would write.
  // With -t the test scene is the one further file.
  const row rows[] = {
      {"-t", {"SCENE_3D.POV"}},
      // Without a terminal the preview draws nothing and the run goes on.
      {"-xy", {}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.mode);
    scratch_dir dir;
    write_file(dir / "PATH.3D", open_path);
    write_file(dir / "SCENE.POV", scene_template);
    write_file(dir / "3dsample.bat", "render ~\n");

    run_result run = run_travoy(dir.path, {"PATH.3D", "SCENE.POV", "-f2", r.mode, "-b"});

    EXPECT_EQ(run.exit_status, 0) << run.out;
    EXPECT_EQ(read_file(dir / "SCENE.BAT"), "render SCENE1\nrender SCENE2\n");
    std::vector<std::string> expected{"3dsample.bat", "PATH.3D", "SCENE.BAT", "SCENE.POV"};
    expected.insert(expected.end(), r.also_written.begin(), r.also_written.end());
    // The extra name is added at the end, so the list is sorted again to match the listing.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(list_dir(dir.path), expected);
  }
}

// Stands in for povray: fails unless its +I file exists, creates its +O file.
const char* const fake_povray =
    "#!/bin/sh\n"
    "for a; do case $a in +I*) test -f \"${a#+I}\" || exit 1;; +O*) out=${a#+O};; esac; done\n"
    ": > \"$out\"\n";

TEST(BatchRun, TheShippedExampleRunsEveryFrameThroughTheRenderer) {
  struct row {
    const char* how;
    std::string command;
  };
  // The second command hands each line of the batch file to a shell of its own, two at a time. It
  // works as long as a line is a whole command that needs nothing from the lines before it.
  const row rows[] = {
      {"one after the other", "sh SCENE.BAT"},
      {"in parallel", "xargs -P 2 -I{} sh -c {} < SCENE.BAT"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.how);
    scratch_dir dir;
    write_file(dir / "PATH.3D", open_path);
    write_file(dir / "SCENE.POV", scene_template);
    // Copied from the source tree instead of written here, so a change to the shipped example is
    // put to the test.
    std::filesystem::copy_file(std::filesystem::path(TRAVOY_SOURCE_DIR) / "examples/3dsample.bat",
                               dir / "3dsample.bat");
    std::filesystem::create_directory(dir / "bin");
    write_file(dir / "bin/povray", fake_povray);
    // The shell finds povray through PATH and can start it just when the file is executable.
    std::filesystem::permissions(dir / "bin/povray", std::filesystem::perms::owner_all);
    ASSERT_EQ(run_travoy(dir.path, {"PATH.3D", "SCENE.POV", "-f3", "-b"}).exit_status, 0);

    run_result render = run_program(dir.path, "sh", {"-c", "PATH=\"$PWD/bin:$PATH\" " + r.command});

    EXPECT_EQ(render.exit_status, 0) << render.err;
    // Checked one by one because sh returns the status of its last command: a failure at frame 1
    // would not show in the exit status, but its picture would be missing.
    for (const char* png : {"SCENE1.png", "SCENE2.png", "SCENE3.png"}) {
      EXPECT_TRUE(std::filesystem::exists(dir / png)) << png;
    }
  }
}

}  // namespace
