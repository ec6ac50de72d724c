// The plane preview without a terminal: the run draws nothing, waits for no
// key, writes no file and ends normally.

#include "tests/e2e_support.h"

#include <cstdlib>
#include <gtest/gtest.h>

TEST(PreviewWithoutTerminal, PrintsOnlyTheBannerWritesNothingAndExits0) {
  // TERM names a usable terminal type, so it is the missing /dev/tty (the run
  // has no controlling terminal) that turns the preview down.
  ::setenv("TERM", "xterm", 1);
  for (const char* view : {"-xy", "-xz", "-yz"}) {
    SCOPED_TRACE(view);
    scratch_dir dir;
    write_file(dir / "PATH.3D", "0 0 0\n10 5 2\n20 0 4\n30 5 6\n");
    write_file(dir / "SCENE.POV", camera_template);

    const run_result run = run_travoy(dir.path, {"PATH.3D", "SCENE.POV", "-f20", view});

    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.out, title_banner());
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(list_dir(dir.path), (std::vector<std::string>{"PATH.3D", "SCENE.POV"}));
  }
}
