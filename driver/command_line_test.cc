/*
 * Feeds whole command lines to the reader of the driver's arguments and compares the settings, the
 * refusal message and the opening text that come out. `parse` builds an argument vector, calls
 * `read_command_line` and gathers the outcome in `parsed`; `expect_refused` builds on it for rows
 * that must fail. Most tests are tables of rows run through one loop, with a trace that names the
 * failing row. Expected messages are compared byte for byte, line breaks included, so a change of
 * wording or spacing in the driver has to be made here too.
 */
#include "driver/command_line.h"

#include <cmath>
#include <gtest/gtest.h>
#include <sstream>
#include <vector>

namespace {

// Outcome of one command line. When it is refused, `refusal` holds the failure and the other two
// members keep their initial values, so a test checks `refusal` before it relies on `settings`.
struct parsed {
  status refusal;
  run_settings settings;
  std::string printed;
};

// Runs the reader as the program would. `args` holds just the user's arguments; it is taken by
// value because the program name is put in front of it.
parsed parse(std::vector<std::string> args) {
  args.insert(args.begin(), "travoy");
  std::vector<const char*> argv;
  // The pointers borrow from the strings in `args`, so `args` must not grow or change after this
  // loop. No null entry closes the array; its length travels as the argument count.
  for (const std::string& a : args) argv.push_back(a.c_str());
  parsed p;
  const result<run_settings> read = read_command_line(static_cast<int>(argv.size()), argv.data());
  if (read) p.settings = *read;
  if (!read) p.refusal = read.error();
  // What the driver prints once the command line is read.
  if (read) p.printed = opening_text(*read);
  return p;
}

// A command line and the message it is refused with.
struct refusal {
  // Without the program name, which `parse` adds.
  std::vector<std::string> args;
  // The text before the help screen, with its own line breaks; empty when the help screen alone is
  // shown.
  std::string message;
};

// The command line `r.args` is refused with `r.message` and the help screen,
// and nothing is printed before.
void expect_refused(const refusal& r) {
  std::string trace;
  for (const std::string& a : r.args) trace += a + " ";
  SCOPED_TRACE(trace);
  parsed p = parse(r.args);
  // The dereference below needs a refusal. A failed ASSERT returns from this helper alone, so the
  // caller's loop still goes on to its next row.
  ASSERT_TRUE(p.refusal);
  // Equality of the whole text also fixes what joins the two parts: after an invalid option the
  // help screen follows the argument directly, while the other messages end in a blank line of
  // their own.
  EXPECT_EQ(failure_text(*p.refusal), r.message + help_text());
  EXPECT_EQ(p.printed, "");  // no banner on a refusal
}

}  // namespace

// The first two arguments are names whatever they look like: "-t" and "/f50" become "-t.3D" and
// "/f50.POV" and switch nothing on. An extension is added when the file part has no dot; dots in a
// directory, before either '/' or '\\', do not count.
TEST(CommandLine, PositionalNamesAreUsedWholeWithDefaultExtensions) {
  struct row {
    std::string point_arg, script_arg, point_file, template_file;
  };
  // A name fills the system's path limit with its extension, directory part
  // included.
  const std::string point_fill = "d.d/" + std::string(max_name_length - 7, 'p');
  // The sum is 4 for "d.d/", max_name_length - 8 letters and 4 for ".POV", which is exactly
  // max_name_length. The point name above has one letter more because ".3D" is one byte shorter.
  const std::string script_fill = "d.d/" + std::string(max_name_length - 8, 's');
  // Already at the limit with its own extension, so it passes only if nothing is appended.
  const std::string full = std::string(max_name_length - 4, 'f') + ".dat";
  // Holds UTF-8 sequences of two, three and four bytes, which must come through unchanged. A hex
  // escape swallows every hex digit after it, so the letter that follows one inside a literal must
  // not be 0-9 or a-f; here it is 'n'.
  const std::string utf8 = "sc\xc3\xa9nes/\xe2\x82\xac" + std::string(40, 'a') + "\xf0\x9f\x98\x80";
  const row rows[] = {
      {"path", "scene", "path.3D", "scene.POV"},
      {"path.dat", "scene.inc", "path.dat", "scene.inc"},
      {"..\\data\\path", "x", "..\\data\\path.3D", "x.POV"},
      {"../data/path", "v1.2/scene", "../data/path.3D", "v1.2/scene.POV"},
      {"../data/path.txt", "v1.2\\scene.inc", "../data/path.txt", "v1.2\\scene.inc"},
      {"/srv/animations/a_long_directory_name/scenes/flight.3d",
       "/srv/animations/a_long_directory_name/scenes/flight",
       "/srv/animations/a_long_directory_name/scenes/flight.3d",
       "/srv/animations/a_long_directory_name/scenes/flight.POV"},
      {point_fill, script_fill, point_fill + ".3D", script_fill + ".POV"},
      {full, full, full, full},
      {utf8, utf8, utf8 + ".3D", utf8 + ".POV"},
      {"-t", "/f50", "-t.3D", "/f50.POV"},
  };
  for (const row& r : rows) {
    // Some names are as long as the path limit, so the trace shows their first 60 bytes.
    SCOPED_TRACE(r.point_arg.substr(0, 60) + " " + r.script_arg.substr(0, 60));
    parsed p = parse({r.point_arg, r.script_arg});
    // The streamed text is evaluated only when the assertion fails, which is when `refusal` has a
    // value to dereference.
    ASSERT_FALSE(p.refusal) << failure_text(*p.refusal);
    EXPECT_EQ(p.settings.point_file, r.point_file);
    EXPECT_EQ(p.settings.template_file, r.template_file);
    EXPECT_FALSE(p.settings.test_scene);
  }
}

// Each row states all the settings, not just the one its switch is about, so a switch that also
// disturbs another setting fails here. The first row gives the defaults the others start from.
TEST(CommandLine, SwitchesSetTheirSettings) {
  struct row {
    std::vector<std::string> switches;
    // `view` is 0 for no preview, otherwise the number of the plane: 1 for xy, 2 for xz, 3 for yz.
    int num_frames, degree, view;
    bool test_scene, batch;
    // `base_name_override` is cut at the first dot of its file part: "anim.v2.pov" gives "anim",
    // "./out/fly.pov" keeps its directory, and ".pov" leaves it empty.
    std::string batch_file, base_name_override, example_batch_file, fixed_look_at_text;
  };
  // Short switches are lenient with numbers: "-f12x" reads the leading 12, while "-f0", "-f-5",
  // "-fabc" and "-p0" leave the default. A repeated switch replaces the earlier value, but one
  // that brings nothing usable keeps it: "-l" alone leaves "4,5,6", and "-x", "-xq", "-y" and
  // "-yx" leave the plane already chosen.
  const row rows[] = {
      {{}, 100, 3, 0, false, false, "", "", "3dsample.bat", ""},
      {{"-f1"}, 1, 3, 0, false, false, "", "", "3dsample.bat", ""},
      {{"-f-5"}, 100, 3, 0, false, false, "", "", "3dsample.bat", ""},
      {{"-f0", "-fabc"}, 100, 3, 0, false, false, "", "", "3dsample.bat", ""},
      {{"/f50", "/t"}, 50, 3, 0, true, false, "", "", "3dsample.bat", ""},
      {{"-f32767", "-p32767"}, 32767, 32767, 0, false, false, "", "", "3dsample.bat", ""},
      {{"-f12x", "-p+2"}, 12, 2, 0, false, false, "", "", "3dsample.bat", ""},
      {{"-p", "-p0"}, 100, 3, 0, false, false, "", "", "3dsample.bat", ""},
      {{"-pabc", "-p1"}, 100, 1, 0, false, false, "", "", "3dsample.bat", ""},
      {{"-xy", "-yz"}, 100, 3, 3, false, false, "", "", "3dsample.bat", ""},
      {{"-xz", "-x", "-xq", "-y"}, 100, 3, 2, false, false, "", "", "3dsample.bat", ""},
      {{"-xy", "-yx"}, 100, 3, 1, false, false, "", "", "3dsample.bat", ""},
      {{"-tanything"}, 100, 3, 0, true, false, "", "", "3dsample.bat", ""},
      {{"-b"}, 100, 3, 0, false, true, "scenes\\intro.BAT", "", "3dsample.bat", ""},
      {{"-bjob"}, 100, 3, 0, false, true, "job.BAT", "", "3dsample.bat", ""},
      {{"-bjob.cmd"}, 100, 3, 0, false, true, "job.cmd", "", "3dsample.bat", ""},
      {{"-danim"}, 100, 3, 0, false, false, "", "", "anim.BAT", ""},
      {{"-danim.sh"}, 100, 3, 0, false, false, "", "", "anim.sh", ""},
      {{"-b../out/job"}, 100, 3, 0, false, true, "../out/job.BAT", "", "3dsample.bat", ""},
      {{"-bv1.2/job"}, 100, 3, 0, false, true, "v1.2/job.BAT", "", "3dsample.bat", ""},
      {{"-b..\\out\\job.sh"}, 100, 3, 0, false, true, "..\\out\\job.sh", "", "3dsample.bat", ""},
      {{"-d../ex/anim"}, 100, 3, 0, false, false, "", "", "../ex/anim.BAT", ""},
      {{"-oanim.pov"}, 100, 3, 0, false, false, "", "anim", "3dsample.bat", ""},
      {{"-oanim.v2.pov"}, 100, 3, 0, false, false, "", "anim", "3dsample.bat", ""},
      {{"-o./out/fly.pov"}, 100, 3, 0, false, false, "", "./out/fly", "3dsample.bat", ""},
      {{"-o../v1.2/fly"}, 100, 3, 0, false, false, "", "../v1.2/fly", "3dsample.bat", ""},
      {{"-o.pov"}, 100, 3, 0, false, false, "", "", "3dsample.bat", ""},
      {{"-olonger", "-oab"}, 100, 3, 0, false, false, "", "ab", "3dsample.bat", ""},
      {{"-l100,50,25"}, 100, 3, 0, false, false, "", "", "3dsample.bat", "100,50,25"},
      {{"-l1,2,3000", "-l4,5,6", "-l"}, 100, 3, 0, false, false, "", "", "3dsample.bat", "4,5,6"},
  };
  for (const row& r : rows) {
    // The template name matters to the row with a bare "-b", whose batch file is derived from it:
    // "scenes\\intro.pov" gives "scenes\\intro.BAT".
    std::vector<std::string> args{"path", "scenes\\intro.pov"};
    args.insert(args.end(), r.switches.begin(), r.switches.end());
    std::string trace;
    for (const std::string& a : r.switches) trace += a + " ";
    SCOPED_TRACE(trace);
    parsed p = parse(args);
    ASSERT_FALSE(p.refusal) << failure_text(*p.refusal);
    EXPECT_EQ(p.settings.num_frames, r.num_frames);
    EXPECT_EQ(p.settings.degree, r.degree);
    // An unset plane is mapped to 0, so the enumerator values must stay 1 to 3 for the table to
    // hold.
    EXPECT_EQ(p.settings.preview_plane ? static_cast<int>(*p.settings.preview_plane) : 0, r.view);
    EXPECT_EQ(p.settings.test_scene, r.test_scene);
    EXPECT_EQ(p.settings.batch, r.batch);
    EXPECT_EQ(p.settings.batch_file, r.batch_file);
    EXPECT_EQ(p.settings.base_name_override, r.base_name_override);
    EXPECT_EQ(p.settings.example_batch_file, r.example_batch_file);
    EXPECT_EQ(p.settings.fixed_look_at_text, r.fixed_look_at_text);
  }
}

TEST(CommandLine, DefaultBatchNameIsTheTemplateArgumentUpToTheFirstDotOfItsFilePart) {
  struct row {
    const char* template_arg;
    const char* batch_file;
  };
  // In "v1.2/scene.x.pov" the dot of the directory is passed over and the cut falls at the first
  // dot after the slash, leaving "v1.2/scene". A file part that starts with its dot has an empty
  // stem, so ".pov" gives ".BAT".
  const row rows[] = {
      {"scene", "scene.BAT"},
      {"dir/scene.pov", "dir/scene.BAT"},
      {"./scene.pov", "./scene.BAT"},
      {"..\\intro.pov", "..\\intro.BAT"},
      {"v1.2/scene.x.pov", "v1.2/scene.BAT"},
      {".pov", ".BAT"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.template_arg);
    EXPECT_EQ(parse({"p", r.template_arg, "-b"}).settings.batch_file, r.batch_file);
  }
}

// The count in "-f-5" is ignored rather than refused, so the line prints the same message as one
// without "-f".
TEST(CommandLine, PrintsBannerAndDefaultFramesMessageOnlyWithoutAPositiveCount) {
  const std::string banner = banner_text();
  EXPECT_EQ(parse({"p", "s"}).printed, banner + "No frame number specified, defaulting to 100.\n");
  EXPECT_EQ(parse({"p", "s", "-f-5"}).printed,
            banner + "No frame number specified, defaulting to 100.\n");
  EXPECT_EQ(parse({"p", "s", "-f7"}).printed, banner);
  // A search from the back limited to position 0 tests whether the banner starts with this text.
  EXPECT_EQ(banner.rfind("\n/// Travoy v1.00 /// \n", 0), 0u);
  EXPECT_EQ(banner.substr(banner.size() - 2), "\n\n");
}

// The message depends on the first argument that cannot be used: with "-o" followed by "-q" the
// missing name is reported and the unknown option is not. Letter case counts, so "-T" and "-XY"
// are unknown.
TEST(CommandLine, RefusesWhatItCannotUseWithMessageAndHelp) {
  // One character over the limit; the longest text that fits is covered by
  // LongTextsThatFitAreKept.
  const std::string long_look_at(max_look_at_length + 1, 'x');
  const std::string long_name(max_name_length + 1, 'x');
  // Three bytes short of the limit: with an extension of three letters and its
  // '.' it is one byte too long.
  const std::string fits_dot(max_name_length - 3, 'y');
  // Four short switches are accepted and a fifth is an invalid option even if known, hence the row
  // of five "-t". The row with `fits_dot` + ".p" and a bare "-b" has a template name that fits, at
  // max_name_length - 1, but its batch name is max_name_length - 3 + 4, one byte over, and the
  // message quotes the template argument it was derived from. "-p-1" is refused although "-f-5" is
  // ignored.
  const refusal rows[] = {
      {{}, ""},
      {{"only"}, ""},
      {{"p", "s", "-q"}, "\nERROR: Invalid option.\n\n-q"},
      {{"p", "s", "-T"}, "\nERROR: Invalid option.\n\n-T"},
      {{"p", "s", "-XY"}, "\nERROR: Invalid option.\n\n-XY"},
      {{"p", "s", "t"}, "\nERROR: Invalid option.\n\nt"},
      {{"p", "s", "-"}, "\nERROR: Invalid option.\n\n-"},
      {{"p", "s", "-t", "-t", "-t", "-t", "-t"}, "\nERROR: Invalid option.\n\n-t"},
      {{"p", "s", "-o"}, "\nERROR: File name must be specified.\n\n"},
      {{"p", "s", "-d"}, "\nERROR: File name must be specified.\n\n"},
      {{"p", "s", "-o", "-q"}, "\nERROR: File name must be specified.\n\n"},
      {{"p", "s", "-f32768"}, "\nERROR: Invalid number: -f32768\n\n"},
      {{"p", "s", "-f-32769"}, "\nERROR: Invalid number: -f-32769\n\n"},
      {{"p", "s", "-f99999999999999999999"}, "\nERROR: Invalid number: -f99999999999999999999\n\n"},
      {{"p", "s", "-p32768"}, "\nERROR: Invalid number: -p32768\n\n"},
      {{"p", "s", "-p-1"}, "\nERROR: Invalid number: -p-1\n\n"},
      {{"p", "s", "-b" + fits_dot}, "\nERROR: Name too long: -b" + fits_dot + "\n\n"},
      {{"p", "s", "-d" + fits_dot}, "\nERROR: Name too long: -d" + fits_dot + "\n\n"},
      {{"p", "s", "-o" + long_name}, "\nERROR: Name too long: -o" + long_name + "\n\n"},
      {{"p", "s", "--target=" + long_name},
       "\nERROR: Name too long: --target=" + long_name + "\n\n"},
      {{"p", "s", "-l" + long_look_at}, "\nERROR: Name too long: -l" + long_look_at + "\n\n"},
      {{"p", fits_dot + ".p", "-b"}, "\nERROR: Name too long: " + fits_dot + ".p\n\n"},
      {{long_name, "s"}, "\nERROR: Name too long: " + long_name + "\n\n"},
      {{"p", long_name}, "\nERROR: Name too long: " + long_name + "\n\n"},
      {{fits_dot + "z", "s"}, "\nERROR: Name too long: " + fits_dot + "z\n\n"},
      {{"p", fits_dot}, "\nERROR: Name too long: " + fits_dot + "\n\n"},
  };
  for (const refusal& r : rows) expect_refused(r);
}

// The accepting side of the length limits: texts that reach a limit exactly must be kept whole.
TEST(CommandLine, LongTextsThatFitAreKept) {
  const std::string look_at(max_look_at_length, 'l');
  // Four bytes are left for an extension: with ".pov" or ".BAT" the name is exactly
  // max_name_length long, and with ".3D" one byte less.
  const std::string name(max_name_length - 4, 'n');
  parsed p = parse({"p", "s", "-l" + look_at});
  ASSERT_FALSE(p.refusal) << failure_text(*p.refusal);
  EXPECT_EQ(p.settings.fixed_look_at_text, look_at);
  // "-o" loses its extension again, so the override is the bare name, while "-b" and "-d" gain
  // ".BAT".
  p = parse({"p", "s", "-o" + name + ".pov", "-b" + name, "-d" + name, "--target=" + name + ".3D"});
  ASSERT_FALSE(p.refusal) << failure_text(*p.refusal);
  EXPECT_EQ(p.settings.base_name_override, name);
  EXPECT_EQ(p.settings.batch_file, name + ".BAT");
  EXPECT_EQ(p.settings.example_batch_file, name + ".BAT");
  EXPECT_EQ(p.settings.camera.target_file, name + ".3D");
}

// Long options may stand between the short switches without using up one of the four places those
// have.
TEST(CommandLine, LongOptionsSetTheCameraAndDoNotCountAsSwitches) {
  parsed p =
      parse({"p", "s", "--even", "-f10", "--ahead=2.5", "-t", "-p2", "-o", "--loop", "--ease=3"});
  ASSERT_TRUE(p.refusal);  // "-o" without a name is still refused, after three long options
  EXPECT_EQ(failure_text(*p.refusal), "\nERROR: File name must be specified.\n\n" + help_text());

  // Four short switches and five long options: were the long ones counted, the refusal would be
  // for an invalid option instead of for the combination.
  p = parse({"p", "s", "--even", "-f10", "--ahead=2.5", "-p2", "--loop", "-oout", "--ease=3",
             "-bjob", "--target=other.3d"});
  ASSERT_TRUE(p.refusal);
  // The message has a fixed order of names: --target comes first although --ahead was given first.
  EXPECT_EQ(failure_text(*p.refusal),
            "\nERROR: Options cannot be combined: --target and --ahead\n\n" + help_text());

  // The same mix without --target is accepted, so --ahead, --ease and --loop go together.
  p = parse({"p", "s", "--ahead=1e-3", "-f10", "-p2", "--loop", "-oout", "--ease=3", "-bjob"});
  ASSERT_FALSE(p.refusal) << failure_text(*p.refusal);
  EXPECT_TRUE(p.settings.camera.even);  // implied by --ease
  EXPECT_EQ(p.settings.camera.ease_frames, 3);
  EXPECT_DOUBLE_EQ(p.settings.camera.ahead, 1e-3);
  EXPECT_TRUE(p.settings.camera.loop);
  EXPECT_EQ(p.settings.num_frames, 10);
  EXPECT_EQ(p.settings.degree, 2);
  EXPECT_EQ(p.settings.base_name_override, "out");
  EXPECT_EQ(p.settings.batch_file, "job.BAT");
  // "-f10" is a positive count, so no line about default frames follows the banner.
  EXPECT_EQ(p.printed, banner_text());

  // A value runs to the end of its argument, spaces included, and a name that has an extension
  // keeps it.
  p = parse({"p", "s", "--target=../paths/look at.3d", "--animation=fly"});
  ASSERT_FALSE(p.refusal) << failure_text(*p.refusal);
  EXPECT_EQ(p.settings.camera.target_file, "../paths/look at.3d");
  EXPECT_EQ(p.settings.animation_name, "fly");
  EXPECT_FALSE(p.settings.camera.even);
  // 0.0 can stand for "not given" because --ahead=0 itself is refused.
  EXPECT_EQ(p.settings.camera.ahead, 0.0);
}

// A long option that is unknown, lacks its value, has an empty one, or has one it does not take is
// an invalid option. A value that is present but unusable is an invalid number, quoted with the
// whole argument.
TEST(CommandLine, RefusesBadLongOptionsAndContradictions) {
  // A clash goes by the switch being given, not by what it sets: "-o.pov" yields an empty base
  // name and still cannot go with --animation. The message is the same in either order of the two.
  // In the last two rows --even stands among four "-t", and it is the fifth short switch that is
  // refused.
  const refusal rows[] = {
      {{"p", "s", "--fast"}, "\nERROR: Invalid option.\n\n--fast"},
      {{"p", "s", "--"}, "\nERROR: Invalid option.\n\n--"},
      {{"p", "s", "--Even"}, "\nERROR: Invalid option.\n\n--Even"},
      {{"p", "s", "--even=1"}, "\nERROR: Invalid option.\n\n--even=1"},
      {{"p", "s", "--ease"}, "\nERROR: Invalid option.\n\n--ease"},
      {{"p", "s", "--ease="}, "\nERROR: Invalid option.\n\n--ease="},
      {{"p", "s", "--target"}, "\nERROR: Invalid option.\n\n--target"},
      {{"p", "s", "--animation="}, "\nERROR: Invalid option.\n\n--animation="},
      {{"p", "s", "--ease=0"}, "\nERROR: Invalid number: --ease=0\n\n"},
      {{"p", "s", "--ease=-2"}, "\nERROR: Invalid number: --ease=-2\n\n"},
      {{"p", "s", "--ease=3x"}, "\nERROR: Invalid number: --ease=3x\n\n"},
      {{"p", "s", "--ease=32768"}, "\nERROR: Invalid number: --ease=32768\n\n"},
      {{"p", "s", "--ahead=0"}, "\nERROR: Invalid number: --ahead=0\n\n"},
      {{"p", "s", "--ahead=-1"}, "\nERROR: Invalid number: --ahead=-1\n\n"},
      {{"p", "s", "--ahead=inf"}, "\nERROR: Invalid number: --ahead=inf\n\n"},
      {{"p", "s", "--ahead=nan"}, "\nERROR: Invalid number: --ahead=nan\n\n"},
      {{"p", "s", "--ahead=1e999"}, "\nERROR: Invalid number: --ahead=1e999\n\n"},
      {{"p", "s", "--ahead=2,5"}, "\nERROR: Invalid number: --ahead=2,5\n\n"},
      {{"p", "s", "--ahead= 2"}, "\nERROR: Invalid number: --ahead= 2\n\n"},
      {{"p", "s", "--ahead=2", "-l0,0,0"},
       "\nERROR: Options cannot be combined: --ahead and -l\n\n"},
      {{"p", "s", "-l0,0,0", "--target=t"},
       "\nERROR: Options cannot be combined: --target and -l\n\n"},
      {{"p", "s", "--animation=a", "-t"},
       "\nERROR: Options cannot be combined: --animation and -t\n\n"},
      {{"p", "s", "-yz", "--animation=a"},
       "\nERROR: Options cannot be combined: --animation and -yz\n\n"},
      {{"p", "s", "--animation=a", "-b"},
       "\nERROR: Options cannot be combined: --animation and -b\n\n"},
      {{"p", "s", "-oout", "--animation=a"},
       "\nERROR: Options cannot be combined: --animation and -o\n\n"},
      {{"p", "s", "--animation=a", "-o.pov"},
       "\nERROR: Options cannot be combined: --animation and -o\n\n"},
      {{"p", "s", "-t", "-t", "--even", "-t", "-t", "-q"}, "\nERROR: Invalid option.\n\n-q"},
      {{"p", "s", "-t", "-t", "--even", "-t", "-t", "-t"}, "\nERROR: Invalid option.\n\n-t"},
  };
  for (const refusal& r : rows) expect_refused(r);
}

// The positions of the first lines and of the last are fixed; the long options between them may be
// reordered or added to, as long as each takes one line starting with "  --".
TEST(CommandLine, HelpScreenKeepsItsFourteenLinesThenOneLinePerLongOptionThenTheManual) {
  const std::string help = help_text();
  std::vector<std::string> lines;
  std::size_t start = 0;
  // Only text closed by a line break is collected. When the loop ends, `start` is just past the
  // last break, which the final check compares with the size of the text.
  for (std::size_t end; (end = help.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(help.substr(start, end - start));
  }
  // Must stop the test when it fails: the fixed indices below and the subtraction from an unsigned
  // size depend on there being enough lines.
  ASSERT_GT(lines.size(), 17u);
  EXPECT_EQ(lines[4], "  Travoy  pointfile[.3d]  scriptfile[.pov]");
  EXPECT_EQ(lines[5], "");  // the command line's blank line is the fifth line's own
  EXPECT_EQ(lines[14], "  -t           create test script with path as spheres");
  const std::size_t long_end = lines.size() - 1;
  for (std::string_view name : {"--even", "--ease=N", "--ahead=D", "--target=FILE", "--loop",
                                "--up=X,Y,Z", "--level", "--bank=MAX", "--animation=NAME"}) {
    SCOPED_TRACE(name);
    bool listed = false;
    for (std::size_t i = 15; i < long_end; ++i) {
      EXPECT_EQ(lines[i].rfind("  --", 0), 0u) << lines[i];
      // The space after the name makes the match whole, so a longer option that begins with the
      // same letters does not count as this one.
      if (lines[i].rfind("  " + std::string(name) + " ", 0) == 0) listed = true;
    }
    EXPECT_TRUE(listed);
  }
  EXPECT_EQ(
      lines[long_end],
      "  --help           this screen (alone; --version alone the version); more: man travoy");
  EXPECT_EQ(start, help.size());  // the last line ends in a line break
}

// The driver asks `requested_text` before it reads the command line, so a text returned here is
// printed and the run ends without a failure. With no value the arguments go on to
// `read_command_line`, which refuses an empty line with the help screen.
TEST(CommandLine, HelpAndVersionAreAskedForOnlyAsTheOnlyArgument) {
  struct row {
    std::vector<std::string> args;
    std::optional<std::string> text;
  };
  const row rows[] = {
      {{"--help"}, help_text()},
      {{"--version"}, "Travoy v1.00\n"},
      {{}, std::nullopt},
      {{"--help", "scene"}, std::nullopt},
      {{"p", "--version"}, std::nullopt},
      {{"--Help"}, std::nullopt},
      {{"--versions"}, std::nullopt},
  };
  for (const row& r : rows) {
    std::vector<std::string> args = r.args;
    // Builds the argument vector itself, because `parse` goes straight to `read_command_line`.
    args.insert(args.begin(), "travoy");
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    // The row without arguments has just the program name, so there is no second element to show.
    SCOPED_TRACE(args.size() > 1 ? args[1] : "no argument");
    EXPECT_EQ(requested_text(static_cast<int>(argv.size()), argv.data()), r.text);
  }
}

// The up vector is stored with length 1, whatever length was typed: 0,0,-2.5 becomes 0,0,-1.
// --bank switches the level horizon on by itself, while --up does not.
TEST(CommandLine, OrientationOptionsTakeAUnitUpVectorAndABankBelowAQuarterTurn) {
  // The size of each component, about 0.7071, when two equal ones make up a unit vector.
  const double r = 1.0 / std::sqrt(2.0);
  struct row {
    std::vector<std::string> args;
    std::optional<point> up;
    bool level;
    double bank;
  };
  // The extreme lengths rule out a plain sum of squares: 1e300 squared overflows to infinity and
  // 1e-300 squared vanishes to zero. For 1e-320 even the reciprocal, 1e320, is beyond a double, so
  // scaling by one over the largest component would fail as well.
  const std::vector<row> rows{
      {{"p", "s"}, std::nullopt, false, 0.0},
      {{"p", "s", "--up=0,0,1"}, point{0, 0, 1}, false, 0.0},
      {{"p", "s", "--up=0, 0,-2.5"}, point{0, 0, -1}, false, 0.0},
      {{"p", "s", "--up=1e300,1e300,0"}, point{r, r, 0}, false, 0.0},
      {{"p", "s", "--up=1e-300,0,-1e-300"}, point{r, 0, -r}, false, 0.0},
      {{"p", "s", "--up=1e-320,0,0"}, point{1, 0, 0}, false, 0.0},
      {{"p", "s", "--up=5e-324,0,-5e-324"}, point{r, 0, -r}, false, 0.0},
      {{"p", "s", "--level", "-l0,1.5,0"}, std::nullopt, true, 0.0},
      {{"p", "s", "--bank=30", "--up=0,0,1"}, point{0, 0, 1}, true, 30.0},
      {{"p", "s", "--bank=89.5", "--level"}, std::nullopt, true, 89.5},
      // The test scene and the preview take them too (for the report's cameras).
      {{"p", "s", "--level", "-t"}, std::nullopt, true, 0.0},
      {{"p", "s", "-xz", "--up=0,0,1"}, point{0, 0, 1}, false, 0.0},
      {{"p", "s", "--level", "--bank=20", "-xy"}, std::nullopt, true, 20.0},
  };
  for (const row& c : rows) {
    SCOPED_TRACE(c.args.back());
    parsed p = parse(c.args);
    ASSERT_FALSE(p.refusal) << failure_text(*p.refusal);
    const up_rule& o = p.settings.orientation;
    // Stops the test on a mismatch, since the comparisons below dereference both values.
    ASSERT_EQ(o.up.has_value(), c.up.has_value());
    if (c.up) {
      // Normalising rounds, so a few units in the last place are allowed; the largest component is
      // at most 1.
      EXPECT_NEAR(o.up->x, c.up->x, 1e-15);
      EXPECT_NEAR(o.up->y, c.up->y, 1e-15);
      EXPECT_NEAR(o.up->z, c.up->z, 1e-15);
    }
    EXPECT_EQ(o.level, c.level);
    EXPECT_EQ(o.bank_degrees, c.bank);
  }
}

TEST(CommandLine, RefusesBadOrientationOptionsAndWhatTheyCannotGoWith) {
  // --up needs exactly three finite numbers that are not all zero, as a zero vector has no
  // direction. A bank lies strictly between 0 and 90. Since --bank implies a level horizon, it
  // clashes with a look_at that is not three numbers just as --level does, and the message names
  // the option that was typed.
  const refusal rows[] = {
      {{"p", "s", "--up"}, "\nERROR: Invalid option.\n\n--up"},
      {{"p", "s", "--level=1"}, "\nERROR: Invalid option.\n\n--level=1"},
      {{"p", "s", "--up=0,0,0"}, "\nERROR: Invalid number: --up=0,0,0\n\n"},
      {{"p", "s", "--up=0,1"}, "\nERROR: Invalid number: --up=0,1\n\n"},
      {{"p", "s", "--up=0,1,0,0"}, "\nERROR: Invalid number: --up=0,1,0,0\n\n"},
      {{"p", "s", "--up=x,y,z"}, "\nERROR: Invalid number: --up=x,y,z\n\n"},
      {{"p", "s", "--up=0,inf,0"}, "\nERROR: Invalid number: --up=0,inf,0\n\n"},
      {{"p", "s", "--up=0,1e999,0"}, "\nERROR: Invalid number: --up=0,1e999,0\n\n"},
      {{"p", "s", "--bank=0"}, "\nERROR: Invalid number: --bank=0\n\n"},
      {{"p", "s", "--bank=90"}, "\nERROR: Invalid number: --bank=90\n\n"},
      {{"p", "s", "--bank=-10"}, "\nERROR: Invalid number: --bank=-10\n\n"},
      {{"p", "s", "--bank=nan"}, "\nERROR: Invalid number: --bank=nan\n\n"},
      {{"p", "s", "--level", "-lCenter"},
       "\nERROR: Options cannot be combined: --level and -l\n\n"},
      {{"p", "s", "-l0,y,0", "--bank=10"},
       "\nERROR: Options cannot be combined: --bank and -l\n\n"},
  };
  for (const refusal& r : rows) expect_refused(r);
  // Only the sky of a level horizon needs the look_at point's value.
  EXPECT_FALSE(parse({"p", "s", "--up=0,0,1", "-lCenter"}).refusal);
}

// Every long option's number is read by the decimal grammar of the point
// file, the whole value and nothing else; a count must then be a whole number
// from 1 to 32767, a distance positive, a bank below 90 degrees. The rows
// marked "changed" were read otherwise by the command line's own readers
// before it shared the point file's grammar.
TEST(CommandLine, LongOptionNumbersFollowThePointFileGrammar) {
  // `arg` is one whole long option, given after the two names; `accepted` tells whether the line
  // is read or refused.
  struct number_case {
    const char* arg;
    bool accepted;
  };
  // clang-format off
  const number_case cases[] = {
      {"--ease=3", true},
      {"--ease=+3", true},  // changed: refused before
      {"--ease=3.0", true},  // changed: refused before
      {"--ease=3e0", true},  // changed: refused before
      {"--ease=000003", true},  // changed: refused before (more than five digits)
      {"--ease=32767", true},
      {"--ease=32768", false},
      {"--ease=0", false},
      {"--ease=2.5", false},
      {"--ease=3x", false},
      {"--ease=0x3", false},
      {"--ease= 3", false},
      {"--ahead=2.5", true},
      {"--ahead=.5", true},
      {"--ahead=5.", true},
      {"--ahead=+1e-3", true},
      {"--ahead=4e-320", true},  // changed: refused before (a subnormal)
      {"--ahead=0x10", false},  // changed: accepted as 16 before
      {"--ahead=0x1p3", false},  // changed: accepted as 8 before
      {"--ahead=\n2", false},  // changed: accepted as 2 before
      {"--ahead=inf", false},
      {"--ahead=nan", false},
      {"--ahead=1e999", false},
      {"--ahead=1e-400", false},
      {"--ahead=1e", false},
      {"--ahead=2 ", false},
      {"--ahead=0", false},
      {"--bank=30", true},
      {"--bank=89.999", true},
      {"--bank=3e1", true},
      {"--bank=0x10", false},  // changed: accepted as 16 before
      {"--bank=90", false},
      {"--bank=0", false},
      {"--bank=-5", false},
      {"--bank=infinity", false},
      {"--up=0,0,1", true},
      {"--up= 0 , 0 , 1 ", true},
      {"--up=0,0,1e0", true},
      {"--up=0,0,0x1", false},
      {"--up=0,0,inf", false},
      {"--up=0,0,0", false},
      {"--fps=30", true},
      {"--fps=3e1", true},  // changed: refused before
      {"--fps=+25", true},  // changed: refused before
      {"--fps=0x19", false},
      {"--fps=25.5", false},
      {"--fps=0", false},
  };
  // clang-format on
  for (const number_case& c : cases) {
    SCOPED_TRACE(c.arg);
    // The frame rate tunes the report, without which it is refused.
    const bool fps = std::string_view(c.arg).starts_with("--fps");
    parsed p = fps ? parse({"p", "s", c.arg, "--report=r"}) : parse({"p", "s", c.arg});
    EXPECT_EQ(!p.refusal, c.accepted);
    if (p.refusal) {
      // The wording is checked too, so a value refused for another reason, such as an unknown
      // option or a missing output, does not pass as a bad number.
      EXPECT_EQ(failure_text(*p.refusal),
                "\nERROR: Invalid number: " + std::string(c.arg) + "\n\n" + help_text());
    }
  }
  // Acceptance alone would not show that the value was read correctly, so three of the newly
  // accepted spellings are compared exactly.
  EXPECT_EQ(parse({"p", "s", "--ease=3.0"}).settings.camera.ease_frames, 3);
  EXPECT_EQ(parse({"p", "s", "--ahead=+1e-3"}).settings.camera.ahead, 1e-3);
  EXPECT_EQ(parse({"p", "s", "--bank=3e1"}).settings.orientation.bank_degrees, 30.0);
}

TEST(CommandLine, ReportOptionsNameTheReportAndItsFrameRate) {
  parsed p = parse({"p", "s", "--report=shots/motion", "-l1,2.5,-3", "--fps=30"});
  ASSERT_FALSE(p.refusal) << failure_text(*p.refusal);
  EXPECT_EQ(p.settings.report.name, "shots/motion");
  EXPECT_EQ(p.settings.report.fps, 30);
  // The parentheses keep the commas inside the braces from being taken as separators of the
  // macro's arguments.
  EXPECT_EQ(p.settings.fixed_look_at_point, (point{1, 2.5, -3}));

  p = parse({"p", "s", "-t"});
  ASSERT_FALSE(p.refusal);
  EXPECT_EQ(p.settings.report.name, "");
  // The rate has a default even without a report, so the number alone cannot tell whether --fps
  // was given.
  EXPECT_EQ(p.settings.report.fps, 25);

  // "--fps=25" equals the default and is still refused without an output, so the check goes by the
  // option's presence. Bad numbers and clashing options are reported ahead of a missing output:
  // "--fps=0" alone is an invalid number, and --fps with "-t" and --animation gives the clash.
  // "sub/" ends in a separator and so has no file part.
  const refusal rows[] = {
      {{"p", "s", "--report"}, "\nERROR: Invalid option.\n\n--report"},
      {{"p", "s", "--report="}, "\nERROR: Invalid option.\n\n--report="},
      {{"p", "s", "--fps=0"}, "\nERROR: Invalid number: --fps=0\n\n"},
      {{"p", "s", "--fps=2.5"}, "\nERROR: Invalid number: --fps=2.5\n\n"},
      {{"p", "s", "--fps=32768"}, "\nERROR: Invalid number: --fps=32768\n\n"},
      // The report measures every view: a fixed look_at must be three numbers.
      {{"p", "s", "-lFocus", "--report=r"},
       "\nERROR: Options cannot be combined: --report and -l\n\n"},
      {{"p", "s", "--report=r", "-l1,2"},
       "\nERROR: Options cannot be combined: --report and -l\n\n"},
      // A report name names a file.
      {{"p", "s", "--report=sub/"}, "\nERROR: File name must be specified.\n\n"},
      {{"p", "s", "--report=sub\\"}, "\nERROR: File name must be specified.\n\n"},
      // The frame rate and the aspect tune outputs they are refused without.
      {{"p", "s", "--fps=30"},
       "\nERROR: No output uses --fps: it goes with --report, --export or --steady\n\n"},
      {{"p", "s", "-t", "--fps=25"},
       "\nERROR: No output uses --fps: it goes with --report, --export or --steady\n\n"},
      {{"p", "s", "--fps=30", "-t", "--animation=a"},
       "\nERROR: Options cannot be combined: --animation and -t\n\n"},
      {{"p", "s", "--aspect=16:9", "--report=r"},
       "\nERROR: No output uses --aspect: it goes with --export\n\n"},
      {{"p", "s", "--aspect=16:9"}, "\nERROR: No output uses --aspect: it goes with --export\n\n"},
  };
  for (const refusal& r : rows) expect_refused(r);

  // With an output they tune, before or after it.
  p = parse({"p", "s", "--aspect=16:9", "--fps=30", "--export=a.chan"});
  // --export comes last here, so whether an output uses --fps and --aspect can be decided only
  // after the whole line is read.
  ASSERT_FALSE(p.refusal) << failure_text(*p.refusal);
  EXPECT_EQ(p.settings.exports.aspect.width, 16.0);
  // The exports have no rate of their own; the driver passes them the one kept with the report
  // settings.
  EXPECT_EQ(p.settings.report.fps, 30);

  const std::string help = help_text();
  for (std::string_view line : {"  --report=NAME ", "  --fps=N "}) {
    // The space after each option matches its line in the help screen and not a mere mention with
    // other text behind it.
    EXPECT_NE(help.find(line), std::string::npos) << line;
  }
}
