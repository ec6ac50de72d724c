/*
 * Checks the way from an example batch file to the finished one, from single functions on strings
 * up to whole runs on real files. The helpers build jobs whose frame names come from plan_frames,
 * so the expected texts follow the numbering the frame scripts use. The table tests feed
 * example_text, append_frame_text, batch_text and batch_name_refusal directly. The last group goes
 * through write_batch, which reads the example before it writes and hands on the first failure.
 */
#include "batch/batch_file.h"

#include "tests/test_support.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <sstream>

namespace {

// True when `name` can stand for a '~' of a batch file.
bool safe_in_batch_file(std::string_view name) { return !batch_name_refusal(name); }

// A job for `num_frames` frames of `template_file` (or `base_name_override`), writing nowhere.
batch_job frames_of(std::string_view template_file, int num_frames, bool closed = false,
                    std::string_view base_name_override = "") {
  // Both file names stay empty, so such a job suits batch_text, which reads only the plan.
  batch_job job;
  job.plan = plan_frames(num_frames, closed, template_file, base_name_override);
  return job;
}

// A job that reads `example_batch_file` and writes `batch_file`.
batch_job writing(std::string example_batch_file, std::string batch_file, int num_frames) {
  batch_job job = frames_of("SCENE.POV", num_frames);
  job.example_batch_file = std::move(example_batch_file);
  job.batch_file = std::move(batch_file);
  return job;
}

// The run's batch steps: read_example, then write_batch_file with a console
// that shows no warnings.
status write_batch(const batch_job& job) {
  result<std::string> example = read_example(job.example_batch_file);
  // Returning here leaves the batch file unwritten when the example is missing or too long, which
  // the tests below check by looking for the file.
  if (!example) return example.error();
  std::ostringstream printed;
  console out{printed};
  return write_batch_file(job, *example, out);
}

// `count` times `line`.
std::string repeated(std::string_view line, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += line;
  return text;
}

// The order of the steps decides the rows: line ends first, then the cut at the NUL, then the
// count. So 3000 characters behind a NUL do not count, and 500 times "x\r\n", 1500 bytes, becomes
// 1000 characters and is refused.
TEST(ExampleText, NormalisesCutsAtNulAndRefusesMoreThan999Characters) {
  struct row {
    const char* name;
    std::string bytes;
    std::optional<std::string> expected;  // nothing: too long
  };
  // The NUL row gives its length, 9, because a string built from the bare literal would end at the
  // NUL and lose the tail that is to be cut.
  const row rows[] = {
      {"plain", "render ~\n", "render ~\n"},
      {"CRLF", "a ~\r\nb ~\r\n", "a ~\nb ~\n"},
      {"lone carriage returns", "a ~\rb ~\r", "a ~\nb ~\n"},
      {"NUL ends the text", std::string("a ~\n\0b ~\n", 9), "a ~\n"},
      {"a long tail after a NUL", "a ~\n" + std::string(1, '\0') + std::string(3000, 'x'), "a ~\n"},
      {"empty", "", ""},
      {"999 characters", std::string(999, 'x'), std::string(999, 'x')},
      {"1000 characters", std::string(1000, 'x'), std::nullopt},
      {"1200 characters", std::string(1200, 'x'), std::nullopt},
      // The limit counts characters after the carriage returns are dropped.
      {"999 after CRLF", repeated("x\r\n", 499) + "x", repeated("x\n", 499) + "x"},
      {"1000 after CRLF", repeated("x\r\n", 500), std::nullopt},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    // Comparing optionals tells a refusal, which is nothing, from an empty text, which is a valid
    // example.
    EXPECT_EQ(example_text(r.bytes), r.expected);
  }
}

// The rows with neighbouring or final tildes make the pieces between replacements empty; after a
// final '~' the rest starts at the very end of the example, where substr still gives an empty
// piece.
TEST(FrameText, ReplacesEveryTilde) {
  struct row {
    const char* example;
    const char* expected;
  };
  const row rows[] = {
      {"no tilde\n", "no tilde\n"},
      {"pov +I~.POV +O~.png\n", "pov +ISCENE007.POV +OSCENE007.png\n"},
      {"render ~", "render SCENE007"},
      {"~~", "SCENE007SCENE007"},
      {"~", "SCENE007"},
      {"", ""},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.example);
    // A fresh string for each row, since append_frame_text adds to what is already there.
    std::string out;
    append_frame_text(out, r.example, "SCENE007");
    EXPECT_EQ(out, r.expected);
  }
}

TEST(BatchText, RepeatsTheExampleOncePerFrame) {
  batch_job job = frames_of("SCENE.POV", 100);
  std::string text = batch_text("render ~\n", job);
  std::string expected;
  for (int i = 1; i <= 100; ++i) {
    std::string digits = std::to_string(i);
    // Pads to the three digits of the highest frame, 100: 7 becomes "007". The subtraction is
    // unsigned, so it would wrap for numbers above 999.
    expected += "render SCENE" + std::string(3 - digits.size(), '0') + digits + "\n";
  }
  EXPECT_EQ(text, expected);
}

TEST(BatchText, NumbersLikeTheFrameScripts) {
  struct row {
    const char* name;
    batch_job job;
    const char* expected;
  };
  const row rows[] = {
      // -f10 on a closed path: 11 positions, names of width 2, frames 01 to 10.
      {"closed", frames_of("SCENE.POV", 10, true),
       "SCENE01 SCENE02 SCENE03 SCENE04 SCENE05 SCENE06 SCENE07 SCENE08 SCENE09 SCENE10 "},
      // -f9 on a closed path: 10 positions, width 2, frames 01 to 09.
      {"closed at a digit boundary", frames_of("SCENE.POV", 9, true),
       "SCENE01 SCENE02 SCENE03 SCENE04 SCENE05 SCENE06 SCENE07 SCENE08 SCENE09 "},
      {"override", frames_of("SCENE.POV", 12, false, "FLY"),
       "FLY01 FLY02 FLY03 FLY04 FLY05 FLY06 FLY07 FLY08 FLY09 FLY10 FLY11 FLY12 "},
      {"directory part kept", frames_of("dir/FLIGHT.POV", 3),
       "dir/FLIGHT1 dir/FLIGHT2 dir/FLIGHT3 "},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    // The space after the '~' keeps the names apart, so a wrong width, first number or frame count
    // shows in the text.
    EXPECT_EQ(batch_text("~ ", r.job), r.expected);
  }
}

TEST(BatchText, RunsRepetitionsTogetherWithoutAFinalLineBreak) {
  batch_job job = frames_of("SCENE.POV", 3);
  EXPECT_EQ(batch_text("go ~", job), "go SCENE1go SCENE2go SCENE3");
  EXPECT_EQ(batch_text("", job), "");
}

// The kind of message batch_name_refusal gives `name`, or nothing.
std::optional<message_kind> refusal_kind(std::string_view name) {
  status refused = batch_name_refusal(name);
  if (!refused) return std::nullopt;
  // Checked here so that each refusal asked for through this helper must also carry the whole
  // name.
  EXPECT_EQ(refused->argument, name);
  return refused->kind;
}

TEST(BatchNameRefusal, RefusesWhatAShellReadsAsSyntax) {
  for (char c : std::string_view("!\"#$&'()*;<>?[\\]`{|}~ \t\n\r\v\f\x01\x1f\x7f")) {
    std::string name = std::string("scene") + c + "001";
    SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(c)));
    EXPECT_EQ(refusal_kind(name), message_kind::unsafe_batch_name);
    EXPECT_EQ(refusal_kind(std::string(1, c)), message_kind::unsafe_batch_name);
    EXPECT_FALSE(safe_in_batch_file(name));
  }
  // Tested apart from the loop, whose string_view is made from a literal and would end at a NUL;
  // the length 6 keeps it in the name.
  EXPECT_EQ(refusal_kind(std::string("scene\0", 6)), message_kind::unsafe_batch_name);
  // Shell syntax is named first, also beside a byte POV-Ray refuses.
  EXPECT_EQ(refusal_kind("\xc3\xa9 1"), message_kind::unsafe_batch_name);
  // The empty name passes because any_of finds nothing in an empty range.
  const char* const safe[] = {
      "scene001", "./out/fly01", "../v1.2/a-b_c+d,e=f@g%h^i:j01", "-x1", "", "z",
  };
  for (const char* name : safe) {
    SCOPED_TRACE(name);
    EXPECT_EQ(refusal_kind(name), std::nullopt);
    EXPECT_TRUE(safe_in_batch_file(name));
  }
}

TEST(BatchNameRefusal, RefusesBytesPovRayRefusesOnItsCommandLine) {
  // Some literals are split because a hex escape takes in every hex digit after it: "\xa9"
  // directly followed by "001" would be read as one escape. The row with 0x80 tests the lowest
  // refused byte.
  const char* const names[] = {
      ("\xc3\xa9t\xc3\xa9"
       "001"),
      "scene\x80",
      ("\xff"
       "1"),
      "dir\xa0/scene1",
  };
  for (const char* name : names) {
    SCOPED_TRACE(name);
    EXPECT_EQ(refusal_kind(name), message_kind::non_ascii_batch_name);
    EXPECT_FALSE(safe_in_batch_file(name));
  }
  EXPECT_EQ(message_text(*batch_name_refusal("\xc3\xa9t\xc3\xa9"
                                             "1")),
            "\nERROR: Name not safe in a batch file: \xc3\xa9t\xc3\xa9"
            "1 (POV-Ray refuses bytes 0x80 and above on its command line)\n");
}

TEST(WriteBatchFile, WritesTheBatchFileFromTheExample) {
  scratch_dir dir;
  write_file(dir / "ex.bat", "r ~\r\n");
  batch_job job = writing(dir / "ex.bat", dir / "OUT.BAT", 2);

  status result = write_batch(job);

  // The message is built only when the assertion fails, so *result is read only when there is a
  // failure in it.
  ASSERT_FALSE(result.has_value()) << message_text(*result);
  EXPECT_EQ(read_file(job.batch_file), "r SCENE1\nr SCENE2\n");
}

// The full example has 332 lines of 3 characters plus "x", a line feed and '~': 996 + 3 = 999,
// exactly the limit. Losing even one character would drop the last frame name.
TEST(WriteBatchFile, TakesAnExampleOf999CharactersWholeAndRefusesALongerOne) {
  scratch_dir dir;
  // 1332 bytes with DOS line ends give 999 characters, the last a '~'.
  write_file(dir / "full.bat", repeated("a~\r\n", 332) + "x\r\n~");
  // 1200 characters, which the limit would cut.
  write_file(dir / "long.bat", repeated("a~\r\n", 400));

  ASSERT_FALSE(write_batch(writing(dir / "full.bat", dir / "A.BAT", 1)).has_value());
  EXPECT_EQ(read_file(dir / "A.BAT"), repeated("aSCENE1\n", 332) + "x\nSCENE1");

  // Its 1600 bytes fit in the 2001 that read_example asks for, so the refusal rests on the counted
  // 1200 characters.
  const batch_job too_long = writing(dir / "long.bat", dir / "B.BAT", 1);
  status refused = write_batch(too_long);
  ASSERT_TRUE(refused.has_value());
  EXPECT_EQ(message_text(*refused),
            "\nERROR: Example file too long: " + too_long.example_batch_file +
                " (999 characters at most)\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "B.BAT"));
}

TEST(WriteBatchFile, ReportsFailures) {
  scratch_dir dir;
  write_file(dir / "ex.bat", "r ~\n");
  batch_job missing = writing(dir / "none.bat", dir / "OUT.BAT", 2);
  // The example is readable but the directory "no" was never made, so the failure comes from the
  // writing step.
  batch_job unwritable = writing(dir / "ex.bat", dir / "no/OUT.BAT", 2);

  status m = write_batch(missing);
  ASSERT_TRUE(m.has_value());
  EXPECT_EQ(message_text(*m),
            "\nERROR: Cannot open example file: " + missing.example_batch_file + "\n");
  EXPECT_FALSE(std::filesystem::exists(missing.batch_file));

  status u = write_batch(unwritable);
  ASSERT_TRUE(u.has_value());
  EXPECT_EQ(message_text(*u), "\nERROR: Cannot write file: " + unwritable.batch_file + "\n");
}

}  // namespace
