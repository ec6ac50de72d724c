/*
 * Pins the printed messages to their exact text, line feeds included, so a change of wording in
 * the table has to be made here too. Failures are checked through message_text and
 * file_error_text, and warnings and status lines through row_text and the role of their row.
 */
#include "common/failure.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <string>

TEST(Messages, ArgumentsGoInOrderAndAreNeverReadAsMarks) {
  EXPECT_EQ(message_text({message_kind::options_cannot_be_combined, "--ahead", "-l"}),
            "\nERROR: Options cannot be combined: --ahead and -l\n\n");
  // A name that holds the mark itself is printed as it is.
  EXPECT_EQ(message_text({message_kind::cannot_write_file, "a{}b.POV"}),
            "\nERROR: Cannot write file: a{}b.POV\n");
  // This row's text is empty, so nothing is printed ahead of the help screen.
  EXPECT_EQ(message_text({message_kind::help_screen}), "");
  EXPECT_EQ(message_text({message_kind::no_look_at_vector}),
            "\nERROR: No vector after look_at.\n\n");
}

TEST(Messages, OnlyAFileLayerFailureHasAReasonForStandardError) {
  // Set by hand in place of a failing system call, just before the failure that picks it up is
  // built.
  errno = ENOENT;
  failure missing = cannot_open_template("scene.pov");
  EXPECT_EQ(message_text(missing), "\nERROR: Cannot open script file: scene.pov\n");
  EXPECT_EQ(file_error_text(missing), "travoy: scene.pov: No such file or directory\n");
  errno = EACCES;
  EXPECT_EQ(file_error_text(cannot_write_file("out/a.POV")),
            "travoy: out/a.POV: Permission denied\n");
  // Nothing in the test resets errno after EACCES, so the empty text shows that this failure
  // doesn't pick up a leftover value.
  EXPECT_EQ(file_error_text(number_out_of_range("path.3D")), "");
}

TEST(Messages, WarningsAndStatusLinesFillTheirArgumentsAsErrorsDo) {
  EXPECT_EQ(row_text(message_kind::creating_test_scene, {"a{}_3D.POV"}),
            "Creating test script file: a{}_3D.POV\n");
  EXPECT_EQ(row_text(message_kind::example_runs_on, {"x.BAT"}),
            "\nWARNING: Example file does not end in a line break, so each frame runs on into the "
            "next: x.BAT\n");
  // The angle is an argument, so the text follows the constant it reads.
  EXPECT_EQ(row_text(message_kind::near_vertical_view, {"3", "2.5 degrees"}),
            "\nWARNING: Frame 3 looks within 2.5 degrees of straight up or down, where the "
            "picture's orientation is left to chance: --level keeps it level.\n");
  EXPECT_EQ(message_of(message_kind::near_vertical_view).role, message_role::warning);
  EXPECT_EQ(message_of(message_kind::closed_path).role, message_role::status);
  // This row names no role in the table and gets error from the default in message_row.
  EXPECT_EQ(message_of(message_kind::invalid_number).role, message_role::error);
}
