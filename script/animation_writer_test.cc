/*
 * Checks the text and files that make up a POV-Ray animation: one scene, include files holding the
 * camera vectors in chunks of at most 250 frames, and an ini file. The text tests cut a small
 * template into pieces, pass them to the text functions and compare the result with literals, or
 * with a frame script written from the same pieces. The file tests then use those same text
 * functions as the expected contents of what write_animation leaves in a scratch directory. A
 * wrong literal and a wrong write therefore show up in different tests. The pieces are views, so
 * each test declares the string they may point into first and keeps it until the pieces are done
 * with.
 */
#include "script/animation_writer.h"

#include "common/limits.h"
#include "script/frame_name.h"
#include "script/frame_writer.h"
#include "tests/test_support.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The result consists of string_views, so both the text and the caller's storage must outlive it.
// A template that cannot be cut is recorded with ADD_FAILURE, because gtest's ASSERT macros need a
// function returning void; the test then goes on with empty pieces.
template_pieces pieces_of(std::string_view text, std::string& storage) {
  template_cut cut = cut_template(text, storage);
  if (!cut.pieces) {
    ADD_FAILURE() << message_text(cut.pieces.error());
    return {};
  }
  return *cut.pieces;
}

// Replaces the first `from` in `text` by `to`.
std::string replaced(std::string text, std::string_view from, std::string_view to) {
  // A missing `from` counts as a failure, so an expected substitution cannot silently do nothing
  // and leave the comparison to pass or fail for another reason.
  std::size_t at = text.find(from);
  if (at == std::string::npos) {
    ADD_FAILURE() << "no " << from << " in " << text;
    return text;
  }
  return text.replace(at, from.size(), to);
}

// Cameras along the x axis, each looking at the next one's location.
std::vector<frame_camera> walk(int frames) {
  // Index i is frame i + 1: walk(3) stands at x = 0, 1, 2 and looks at x = 1, 2, 3. Since each
  // look_at equals the next location, n frames need only n + 1 distinct points.
  std::vector<frame_camera> cameras;
  for (int i = 0; i < frames; ++i) {
    cameras.push_back({{static_cast<double>(i), 0, 0}, {static_cast<double>(i + 1), 0, 0}});
  }
  return cameras;
}

// What the scene named "fly" with 3 frames must contain, so the name, the frame count and the
// digit width here belong to the calls that pass those values. The chunk number comes from whole
// division: frame 250 gives div(249, 250) + 1 = 1 and frame 251 gives 2. The negative width makes
// POV-Ray's str pad with zeros, here to one digit.
constexpr std::string_view include_lines_of_three =
    "#declare Travoy_Frame = frame_number;\n"
    "#if (Travoy_Frame < 1 | Travoy_Frame > 3) #error \"Render frames 1 to 3 through povray "
    "fly.ini\" #end\n"
    "#include concat(\"fly_\", str(div(Travoy_Frame - 1, 250) + 1, -1, 0), \".inc\")\n";

}  // namespace

// The scene is the frame script with its two vectors looked up: with the
// include lines taken out and the lookups replaced by a frame's vector texts,
// it is that frame's script byte for byte, whatever the template's layout.
TEST(AnimationScene, IsTheFrameScriptWithItsVectorsLookedUp) {
  struct row {
    const char* name;
    std::string_view text;
  };
  const row rows[] = {
      {"one line, no final line break", "camera { location <0,0,0> look_at <0,0,0> }"},
      {"lines in front, text after",
       "// t\n#version 3.7;\ncamera {\n  location <0, 2, -10> // s\n"
       "  LOOK_AT <0, 1, 0>\n  angle 65\n}\nsphere { 0, 1 }\n"},
      {"vectors over several lines",
       "camera {\n  location <0,\n 2, -10>\n  look_at <0,\n"
       "1,\n 0> }\n"},
      {"DOS line ends", "camera {\r\n  location <1, 2, 3>\r\n  look_at <0, 0, 0>\r\n}\r\n"},
  };
  // The values mix whole numbers, fractions, negatives and an exponent, so the comparison also
  // covers how numbers are written.
  const std::vector<point> position{{1.5, 2, -9.25}, {3, 2.25, -8.5}, {1e-05, -0.5, 0.1}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    scratch_dir dir;
    std::string storage;
    template_pieces pieces = pieces_of(r.text, storage);
    const file_names names(plan_frames(3, false, (dir.path / "T.POV").string(), ""));
    const frame_job job{names, ""};
    // Frame 2 stands at position[1] and looks at position[2]; those are the two vectors put into
    // the scene as text below.
    const std::vector<frame_camera> cameras{
        {position[0], position[1]}, {position[1], position[2]}, {position[2], position[0]}};
    std::ostringstream ignored;
    console out{ignored};
    // Stops the test on failure, since the comparison below reads a script that this call writes.
    ASSERT_EQ(write_frame_scripts(job, pieces, cameras, {}, out), std::nullopt);
    std::string scene = animation_scene_text("fly", pieces, 3, "", false);

    // Taking the block out in one piece also proves that it is there, unbroken and with nothing
    // added around it: a stray line break would remain and spoil the byte comparison.
    std::string frame2 = replaced(scene, include_lines_of_three, "");
    frame2 = replaced(frame2, "Travoy_Location", "<3, 2.25, -8.5>");
    frame2 = replaced(frame2, "Travoy_Look_At", "<1e-05, -0.5, 0.1>");
    EXPECT_EQ(frame2, read_file(dir.path / "T2.POV"));
  }
}

// The include lines stand where POV-Ray reads a statement, in front of the
// camera keyword (never inside a comment or a statement that goes on over
// lines), and no word that follows a lookup runs into it.
TEST(AnimationScene, LookupsStandWherePovRayReadsThem) {
  // A std::string because the expected scenes are joined with +, which has no overload for a
  // string literal and a string_view.
  const std::string lines(include_lines_of_three);
  // An empty fixed_look_at_text makes the scene look up Travoy_Look_At; otherwise the text is
  // placed between '<' and '>' as it is.
  struct row {
    const char* name;
    std::string_view text;
    std::string_view fixed_look_at_text;
    std::string scene;
  };
  // If only white space precedes the insertion point on its line, the include lines go in front of
  // that indentation; otherwise a line break comes first, as after "Show(". In the array row the
  // '{' opens at depth 0 while the last '#' is that of #declare, so the lines go there and not at
  // the earlier #if. A line break anywhere after the look_at vector adds one at the end: "}\n"
  // becomes "}\n\n", while a template without one gains nothing.
  const row rows[] = {
      {"the camera on a line of its own, a fixed look_at as typed",
       "#version 3.7;\n  camera { location <0,0,0>\n look_at <1,1,1> }\n", "100,50,25",
       "#version 3.7;\n" + lines +
           "  camera { location Travoy_Location\n look_at <100,50,25> }\n\n"},
      {"the camera first", "camera{location<0,0,0>look_at<1,1,1>}", "",
       lines + "camera{location Travoy_Location look_at Travoy_Look_At}"},
      {"a block comment ending on the camera's line",
       "/* old camera:\n camera { location <1,1,1> } */ camera {\n location <0,0,0> "
       "look_at <1,1,1>angle 60 }\n",
       "",
       "/* old camera:\n camera { location <1,1,1> } */\n" + lines +
           " camera {\n location Travoy_Location look_at Travoy_Look_At angle 60 }\n\n"},
      {"a statement going on over lines before the camera",
       "#declare Arr = array[2] {1,\n 2}; camera { location <0,0,0>_x look_at <1,1,1>.5 }", "",
       "#declare Arr = array[2] {1,\n 2};\n" + lines +
           " camera { location Travoy_Location _x look_at Travoy_Look_At .5 }"},
      {"a declared camera, tab-indented",
       "#declare Cam =\n\tcamera { location <0,0,0> look_at <1,1,1> }\ncamera { Cam }\n", "",
       "#declare Cam =\n" + lines +
           "\tcamera { location Travoy_Location look_at Travoy_Look_At }\ncamera { Cam }\n\n"},
      {"a camera in an array's initializers: in front of the directive holding them",
       "#if (1) #end\n  #declare Cams = array[2] {\n camera { location <0,0,0> look_at <1,1,1> },\n"
       " camera { Cams[0] } }",
       "",
       "#if (1) #end\n" + lines +
           "  #declare Cams = array[2] {\n camera { location Travoy_Location look_at "
           "Travoy_Look_At "
           "},\n camera { Cams[0] } }\n"},
      {"a camera in brackets with no directive before them",
       "Show(camera { location <0,0,0> "
       "look_at <1,1,1> })",
       "", "Show(\n" + lines + "camera { location Travoy_Location look_at Travoy_Look_At })"},
      {"what does not join a word stays as it is", "camera{location<0,0,0>/* c */look_at<1,1,1>}",
       "", lines + "camera{location Travoy_Location/* c */look_at Travoy_Look_At}"},
      {"a fixed look_at ends in '>'", "camera{location<0,0,0>look_at<1,1,1>angle 60}", "4,5,6",
       lines + "camera{location Travoy_Location look_at <4,5,6>angle 60}"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    std::string storage;
    template_pieces pieces = pieces_of(r.text, storage);
    EXPECT_EQ(animation_scene_text("fly", pieces, 3, r.fixed_look_at_text, false), r.scene);
  }
}

TEST(AnimationName, RefusesWhatPovRayCannotTakeOnItsCommandLineOrInItsFiles) {
  // Exactly at the limit. The "shots/" entry below drops six letters for its six-character
  // directory, so it has the same length and shows that the limit covers the whole path.
  const std::string longest(max_animation_name_bytes, 'n');
  // A sign is refused only as the first character of the whole name, where POV-Ray would take it
  // for a switch: "./-fly" passes and "-fly" does not. Dots are fine unless the last path
  // component is just "." or "..".
  const std::string accepted[] = {
      "fly",
      "shots/fly",
      "/tmp/out/fly-2.take",
      "a!$%&()*+-.:<>?@^_`{|}~z",
      "./-fly",
      "shots/+fly",
      longest,
      "shots/" + longest.substr(6),
      "fly.",
      "shots/fly.png",
  };
  for (const std::string& name : accepted) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(renderable_animation_name(name));
  }
  // The literals with a hex escape are split in two because the escape takes in every hex digit
  // that follows: "\x7fb" would read the b as part of the number.
  const std::string refused[] = {
      longest + "n",
      "-fly",
      "+fly",
      ".",
      "shots/.",
      "shots/..",
      "a b",
      "a\tb",
      "a\nb",
      "a\x7f"
      "b",
      "a\x01"
      "b",
      "fl\xc3\xbf",
      "a\"b",
      "a#b",
      "a'b",
      "a,b",
      "a;b",
      "a=b",
      "a[b",
      "a\\b",
      "a]b",
      "fly\\",
      "",
  };
  for (const std::string& name : refused) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(renderable_animation_name(name));
  }
}

// POV-Ray stops at a string literal longer than it reads: the scene of the
// longest name and the most frames keeps every one within the limit.
TEST(AnimationName, TheLongestNameKeepsEveryStringWithinPovRaysLimit) {
  std::string storage;
  template_pieces pieces = pieces_of("camera { location <0,0,0> look_at <1,1,1> }", storage);
  const std::string longest(max_animation_name_bytes, 'n');
  std::string scene = animation_scene_text(longest, pieces, max_count, "", false);
  int named = 0;
  // Quotes are taken in pairs: `open` is set to the closing quote at the end of each pass, and the
  // search resumes one past it. This works because neither the template nor the name holds a
  // quote.
  for (std::size_t open = scene.find('"'); open != std::string::npos;
       open = scene.find('"', open + 1)) {
    std::size_t close = scene.find('"', open + 1);
    // Has to end the test: with `close` at npos, open + 1 would wrap to 0 and the loop would start
    // over from the first quote.
    ASSERT_NE(close, std::string::npos) << scene;
    // The text between the quotes, without either of them.
    std::string_view literal = std::string_view(scene).substr(open + 1, close - open - 1);
    EXPECT_LE(literal.size(), max_pov_string_bytes) << literal;
    if (literal.find(longest) != std::string_view::npos) ++named;
    open = close;
  }
  EXPECT_EQ(named, 2);  // the message and the include's name
}

// POV-Ray renders a one-frame animation as a still, with frame_number 0.
TEST(AnimationScene, OneFrameIsFrameOneWhateverFrameNumberSays) {
  std::string storage;
  template_pieces pieces = pieces_of("camera { location <0,0,0> look_at <1,1,1> }", storage);
  std::string scene = animation_scene_text("one", pieces, 1, "", false);
  // rfind with position 0 can match only at the very start, so this asks whether the scene begins
  // with the line. It does because the camera is the template's first word.
  EXPECT_EQ(scene.rfind("#declare Travoy_Frame = 1;\n", 0), 0u) << scene;
}

TEST(AnimationInclude, HoldsTheChunksVectorsInTheSmallestForm) {
  // Each of the three lists spoils one look_at of a walk, which must force the two-array form.
  std::vector<frame_camera> held_still = walk(3);
  held_still[1].look_at = {3, 0, 0};  // frame 2 looks past frame 3
  std::vector<frame_camera> signed_zero = walk(2);
  // -0.0 == 0.0 is true for doubles, so comparing values would share the point and lose the sign
  // that is written for this vector.
  signed_zero[0].look_at = {1, -0.0, 0};  // equal to frame 2's location, but written "-0"
  std::vector<frame_camera> above_next = walk(2);
  above_next[0].look_at = {1, 0, 0.5};  // frame 2's location but for z
  // `first` and `last` are frame numbers from 1, both included, while `cameras` holds the whole
  // animation from index 0.
  struct row {
    const char* name;
    std::vector<frame_camera> cameras;
    int first;
    int last;
    bool fixed_look_at;
    std::string text;
  };
  // The shared array has one entry more than the chunk has frames, for the last look_at. In the
  // chunk from 501, frame 503 takes its location from index 503 - 501 = 2 and its look_at from
  // index 503 - 500 = 3.
  const row rows[] = {
      {"each frame looks at the next: the locations and one more", walk(3), 1, 3, false,
       "// The camera of frames 1 to 3, looked up by Travoy_Frame.\n"
       "#declare Travoy_Path = array[4] {\n  <0, 0, 0>,\n  <1, 0, 0>,\n  <2, 0, 0>,\n"
       "  <3, 0, 0>\n}\n"
       "#declare Travoy_Location = Travoy_Path[Travoy_Frame - 1];\n"
       "#declare Travoy_Look_At = Travoy_Path[Travoy_Frame];\n"},
      {"a later chunk counts from its first frame", walk(503), 501, 503, false,
       "// The camera of frames 501 to 503, looked up by Travoy_Frame.\n"
       "#declare Travoy_Path = array[4] {\n  <500, 0, 0>,\n  <501, 0, 0>,\n  <502, 0, 0>,\n"
       "  <503, 0, 0>\n}\n"
       "#declare Travoy_Location = Travoy_Path[Travoy_Frame - 501];\n"
       "#declare Travoy_Look_At = Travoy_Path[Travoy_Frame - 500];\n"},
      {"a look_at elsewhere: two arrays", held_still, 1, 3, false,
       "// The camera of frames 1 to 3, looked up by Travoy_Frame.\n"
       "#declare Travoy_Locations = array[3] {\n  <0, 0, 0>,\n  <1, 0, 0>,\n  <2, 0, 0>\n}\n"
       "#declare Travoy_Look_Ats = array[3] {\n  <1, 0, 0>,\n  <3, 0, 0>,\n  <3, 0, 0>\n}\n"
       "#declare Travoy_Location = Travoy_Locations[Travoy_Frame - 1];\n"
       "#declare Travoy_Look_At = Travoy_Look_Ats[Travoy_Frame - 1];\n"},
      {"-0 is not the 0 of the next location", signed_zero, 1, 2, false,
       "// The camera of frames 1 to 2, looked up by Travoy_Frame.\n"
       "#declare Travoy_Locations = array[2] {\n  <0, 0, 0>,\n  <1, 0, 0>\n}\n"
       "#declare Travoy_Look_Ats = array[2] {\n  <1, -0, 0>,\n  <2, 0, 0>\n}\n"
       "#declare Travoy_Location = Travoy_Locations[Travoy_Frame - 1];\n"
       "#declare Travoy_Look_At = Travoy_Look_Ats[Travoy_Frame - 1];\n"},
      {"a look_at that differs from the next location in z alone", above_next, 1, 2, false,
       "// The camera of frames 1 to 2, looked up by Travoy_Frame.\n"
       "#declare Travoy_Locations = array[2] {\n  <0, 0, 0>,\n  <1, 0, 0>\n}\n"
       "#declare Travoy_Look_Ats = array[2] {\n  <1, 0, 0.5>,\n  <2, 0, 0>\n}\n"
       "#declare Travoy_Location = Travoy_Locations[Travoy_Frame - 1];\n"
       "#declare Travoy_Look_At = Travoy_Look_Ats[Travoy_Frame - 1];\n"},
      {"a fixed look_at: the locations only", walk(2), 2, 2, true,
       "// The camera of frames 2 to 2, looked up by Travoy_Frame.\n"
       "#declare Travoy_Locations = array[1] {\n  <1, 0, 0>\n}\n"
       "#declare Travoy_Location = Travoy_Locations[Travoy_Frame - 2];\n"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(animation_include_text(r.cameras, {}, r.first, r.last, r.fixed_look_at), r.text);
  }
}

TEST(AnimationFiles, IncludesOfAtMost250FramesNumberedToTheSameWidth) {
  struct row {
    int frames;
    std::vector<std::string> names;
  };
  // The number of includes is (frames - 1) / 250 + 1 in whole division: 250 gives 1, 251 gives 2
  // and 2250 gives 9. The includes come first, then the scene, then the ini.
  const row rows[] = {
      {1, {"a_1.inc", "a.pov", "a.ini"}},
      {250, {"a_1.inc", "a.pov", "a.ini"}},
      {251, {"a_1.inc", "a_2.inc", "a.pov", "a.ini"}},
      {2250,
       {"a_1.inc", "a_2.inc", "a_3.inc", "a_4.inc", "a_5.inc", "a_6.inc", "a_7.inc", "a_8.inc",
        "a_9.inc", "a.pov", "a.ini"}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.frames);
    EXPECT_EQ(animation_file_names("a", r.frames), r.names);
  }
  // Ten files and more: every number as wide as the last one.
  std::vector<std::string> ten = animation_file_names("a", 2251);
  ASSERT_EQ(ten.size(), 10u + 2u);
  EXPECT_EQ(ten.front(), "a_01.inc");
  EXPECT_EQ(ten[9], "a_10.inc");
  // 32766 / 250 + 1 = 132 includes, so index 131 is the last of them and the scene and ini follow
  // it.
  std::vector<std::string> most = animation_file_names("d/a", 32767);
  ASSERT_EQ(most.size(), 132u + 2u);
  EXPECT_EQ(most.front(), "d/a_001.inc");
  EXPECT_EQ(most[131], "d/a_132.inc");
  // The width follows from the total frame count, not from the frame asked for: frame 250 is in
  // chunk 1 but its include is numbered 001.
  EXPECT_EQ(animation_include_name("d/a", 32767, 250), "d/a_001.inc");
  EXPECT_EQ(animation_include_name("d/a", 32767, 251), "d/a_002.inc");
  EXPECT_EQ(animation_include_name("d/a", 32767, 32767), "d/a_132.inc");
}

TEST(AnimationIni, RendersEveryFrameFromTheDirectoryTravoyRanIn) {
  // The name goes into the input and output settings with its directory, which is why the paths
  // hold only from the directory the comment names.
  EXPECT_EQ(animation_ini_text("out/fly", 48),
            "; Renders out/fly.pov, all frames in one POV-Ray process, from the directory\n"
            "; travoy ran in: povray out/fly.ini, with +W, +H and quality options as you like,\n"
            "; and +SFa +EFb for frames a to b only.\n"
            "Input_File_Name=out/fly.pov\n"
            "Initial_Frame=1\n"
            "Final_Frame=48\n"
            "Output_File_Name=out/fly\n");
}

TEST(WriteAnimation, WritesTheIncludesTheSceneAndTheIniWithProgress) {
  scratch_dir dir;
  std::string storage;
  template_pieces pieces = pieces_of("camera { location <0,0,0> look_at <1,1,1> }\n", storage);
  // 501 frames make two full chunks and a last one of a single frame.
  std::vector<frame_camera> cameras = walk(501);
  const std::string name = (dir.path / "fly").string();
  const file_names files(animation_file_names(name, 501));
  animation_job job{name, "", files};
  std::ostringstream captured;
  console out{captured};
  ASSERT_EQ(write_animation(job, pieces, cameras, {}, out), std::nullopt);
  // Progress appears at every 250th frame and at the last; three backspaces take the cursor back
  // over the three digits of the number before.
  EXPECT_EQ(captured.str(), "Generating frame #250\b\b\b500\b\b\b501\n");
  // Sorted by name, where '.' comes before '_', and not in the order of writing.
  EXPECT_EQ(list_dir(dir.path), (std::vector<std::string>{"fly.ini", "fly.pov", "fly_1.inc",
                                                          "fly_2.inc", "fly_3.inc"}));
  // Gets all the cameras with the chunk's bounds, so a chunk written from the wrong offset would
  // differ here.
  EXPECT_EQ(read_file(dir.path / "fly_2.inc"),
            animation_include_text(cameras, {}, 251, 500, false));
  EXPECT_EQ(read_file(dir.path / "fly_3.inc"),
            animation_include_text(cameras, {}, 501, 501, false));
  EXPECT_EQ(read_file(dir.path / "fly.pov"),
            animation_scene_text(job.name, pieces, 501, "", false));
  EXPECT_EQ(read_file(dir.path / "fly.ini"), animation_ini_text(job.name, 501));
}

TEST(WriteAnimation, AFileThatCannotBeWrittenEndsTheJob) {
  scratch_dir dir;
  std::string storage;
  template_pieces pieces = pieces_of("camera { location <0,0,0> look_at <1,1,1> }", storage);
  std::vector<frame_camera> cameras = walk(3);
  // A directory of that name makes opening the scene for writing fail, whatever rights the user
  // running the test has.
  fs::create_directory(dir.path / "fly.pov");  // in the way of the scene
  const std::string name = (dir.path / "fly").string();
  const file_names files(animation_file_names(name, 3));
  animation_job job{name, "", files};
  std::ostringstream captured;
  console out{captured};
  status result = write_animation(job, pieces, cameras, {}, out);
  // Must come before the dereference below, which needs a failure to be present.
  ASSERT_NE(result, std::nullopt);
  EXPECT_EQ(message_text(*result), "\nERROR: Cannot write file: " + job.name + ".pov\n");
  // Shows the order of writing: the include is already there and stays after the failure, while
  // the ini, due after the scene, was not written. The fly.pov listed is the directory made above.
  EXPECT_EQ(list_dir(dir.path), (std::vector<std::string>{"fly.pov", "fly_1.inc"}));
}
