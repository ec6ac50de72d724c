/*
 * Feeds small template texts to scan_template and split_template and compares the results with
 * values worked out by hand. Each test walks a table of rows and puts a row's name or text into
 * the failure trace. A scan returns its failure, if it has one, next to the spans, the camera
 * angle and the lens places. The tests of the vectors therefore require the failure to be empty
 * first, while those of the angle and the lens read their values either way.
 */
#include "script/camera_scan.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Wanted places in the order the rows' braces fill them: line and column of the location keyword's
// first letter, then of its closing '>', then the same four numbers for look_at. Swapping two
// fields would still compile, because all are ints, but would change what the rows mean.
struct positions {
  int begin_location, begin_location_pos, end_location, end_location_pos;
  int begin_look_at, begin_look_at_pos, end_look_at, end_look_at_pos;
};

// The line and column of an offset, counted from 1.
std::pair<int, int> line_and_column(const std::string& text, std::size_t offset) {
  // Offset 3 in "a\nbc" passes the line break at 1, so line is 2 and line_start is 2, and the
  // column is 3 - 2 + 1 = 2. The offset may be at most the text's length. A tab, form feed or
  // vertical tab counts as one column, and only a line feed starts a line.
  int line = 1;
  std::size_t line_start = 0;
  for (std::size_t k = 0; k < offset; ++k) {
    if (text[k] == '\n') {
      ++line;
      line_start = k + 1;
    }
  }
  return {line, static_cast<int>(offset - line_start) + 1};
}

}  // namespace

TEST(ScanTemplate, FindsBothSectionsAndTheirClosingBrackets) {
  struct row {
    const char* name;
    // An owning string here, where the other tables hold literals, because the last row builds its
    // text at run time from 600 repeated characters.
    std::string text;
    positions want;
  };
  // To work out a row, count columns from 1 to the '>' itself, not past it. In the first row "
  // location <0, 2, -10>" has its 'l' in column 3 and its '<' in column 12; nine characters
  // follow, so the '>' is in column 22. Rows whose literals are split over source lines are still
  // one text, and only the written \n counts as a line break.
  const row rows[] = {
      {"the worked example",
       "// camera path test\ncamera {\n  location <0, 2, -10>\n  look_at <0, 1, 0>\n}\n",
       {3, 3, 3, 22, 4, 3, 4, 19}},
      {"one-line camera block",
       "camera { location <0,2,-10> look_at <0,1,0> }\n",
       {1, 10, 1, 27, 1, 29, 1, 43}},
      {"vectors over several lines",
       "camera {\n  location <0,\n    2, -10>\n  look_at\n  <0,\n1,\n0> }\n",
       {2, 3, 3, 11, 4, 3, 7, 2}},
      {"keywords in other cases",
       "CaMeRa {\n  Location <1,2,3>\n  LOOK_AT <4,5,6>\n}\n",
       {2, 3, 2, 18, 3, 3, 3, 17}},
      {"tabs between the keywords and their vectors",
       "camera\t{\n\tlocation\t<1,2,3>\n\tlook_at\t\t<4,5,6>\n}\n",
       {2, 2, 2, 17, 3, 2, 3, 17}},
      {"a form feed and a vertical tab as blanks",
       "camera {\flocation\v<1,2,3>\flook_at\v<4,5,6> }",
       {1, 10, 1, 25, 1, 27, 1, 41}},
      {"keywords in comments and strings before the camera are not read",
       "// Camera: location and look_at are replaced per frame\n"
       "#declare Note = \"camera { location <1,1,1> look_at <2,2,2> }\";\n"
       "/* /* camera location <3,3,3> */ look_at <4,4,4> */\n"
       "camera {\n  location <0, 2, -10>\n  look_at <0, 1, 0>\n}\n",
       {5, 3, 5, 22, 6, 3, 6, 19}},
      {"keywords only as whole words",
       "camera_x mycamera camera2 _camera\ncamera {\n locations <0,0,0> location_ <1,1,1> "
       "_location <2,2,2> location<1,2,3>\n look_at2 <0,0,0> LookAt <0,0,0> look_at<4,5,6> }",
       {3, 56, 3, 70, 4, 34, 4, 47}},
      {"comments before and inside the vectors, a string inside one",
       "camera { location /* < */ // <\n <1, /* > */ 2, \"> \" 3> look_at\n// x > y\n<4,5,6> }",
       {1, 10, 2, 23, 2, 25, 4, 7}},
      {"a '>' inside parentheses belongs to the vector",
       "camera { location <((1 > 0) + (2 > 1)), 0, 0> look_at <0, (1 > (0)), -1> }",
       {1, 10, 1, 45, 1, 47, 1, 72}},
      {"a string spans lines and a backslash escapes its quote",
       "#declare S = \"a\\\" camera\nlocation <9,9,9>\";\ncamera { location <1,2,3> look_at "
       "<4,5,6> }",
       {3, 10, 3, 25, 3, 27, 3, 41}},
      {"a location in front of the camera keyword on its line is not seen",
       "location <9,9,9> camera { location <1,2,3> look_at <4,5,6> }",
       {1, 27, 1, 42, 1, 44, 1, 58}},
      {"no block comment in a line comment, no line comment or string in a block comment",
       "// /* camera location <9,9,9>\n/* camera \" location <9,9,9> // */ camera { location "
       "<1,2,3> look_at <4,5,6> } // \"\n",
       {2, 45, 2, 60, 2, 62, 2, 76}},
      {"a '>' in front of the keyword is not its closing bracket",
       "camera { /* > */ location <1,2,3> /* > */ look_at <4,5,6> }",
       {1, 18, 1, 33, 1, 43, 1, 57}},
      {"look_at on the location's closing line",
       "camera {\n location <1,\n2,3> look_at <4,5,6>\n}",
       {2, 2, 3, 4, 3, 6, 3, 20}},
      {"a look_at in front of the location's '>' is not seen",
       "camera { look_at <9,9,9> location <1,2,3>\n look_at <4,5,6> }",
       {1, 26, 1, 41, 2, 2, 2, 16}},
      {"ccamera and llocation are not keywords, camera later is",
       "ccamera llocation <0,0,0>\ncamera\n location <1,2,3> look_look_at <7,7,7>\n look_at "
       "<4,5,6>",
       {3, 2, 3, 17, 4, 2, 4, 16}},
      {"no line break after the look_at's '>'",
       "camera {\n location <1,2,3>\n look_at <4,5,6>",
       {2, 2, 2, 17, 3, 2, 3, 16}},
      {"a long line is one line",
       std::string(600, 'x') + "\ncamera { location <1,2,3>\n look_at <4,5,6> }",
       {2, 10, 2, 25, 3, 2, 3, 16}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    const template_scan scan = scan_template(r.text);
    // An assertion rather than an expectation, so the spans of a failed scan are not used as
    // offsets below. It leaves the whole test, so the rows after a failing one do not run.
    ASSERT_EQ(scan.camera, std::nullopt);
    const camera_section& section = scan.section;
    EXPECT_EQ(line_and_column(r.text, section.location.begin_offset),
              std::make_pair(r.want.begin_location, r.want.begin_location_pos));
    EXPECT_EQ(line_and_column(r.text, section.location.end_offset),
              std::make_pair(r.want.end_location, r.want.end_location_pos));
    EXPECT_EQ(line_and_column(r.text, section.look_at.begin_offset),
              std::make_pair(r.want.begin_look_at, r.want.begin_look_at_pos));
    EXPECT_EQ(line_and_column(r.text, section.look_at.end_offset),
              std::make_pair(r.want.end_look_at, r.want.end_look_at_pos));
    // The end offset is inclusive: it is the index of the bracket, so a span's length is end -
    // begin + 1. Code that cuts or replaces a span must go on at end_offset + 1.
    EXPECT_EQ(r.text[section.location.end_offset], '>');
    EXPECT_EQ(r.text[section.look_at.end_offset], '>');
  }
}

// The scan looks for its items in a fixed order, and the message names the first one it cannot
// find: camera, location, the vector after it, its closing '>', then the same for look_at from
// there on. This is why a look_at written in front of the location counts as missing.
TEST(ScanTemplate, NamesTheFirstItemThatIsMissing) {
  struct row {
    const char* text;
    const char* message;
  };
  const row rows[] = {
      {"", "\nERROR: No camera section.\n\n"},
      {"location <1,2,3>\nlook_at <4,5,6>\n", "\nERROR: No camera section.\n\n"},
      {"ccamera { location <1,2,3> look_at <4,5,6> }\n", "\nERROR: No camera section.\n\n"},
      {"mycamera { location <1,2,3> look_at <4,5,6> }", "\nERROR: No camera section.\n\n"},
      {"// camera { location <1,2,3> look_at <4,5,6> }\n", "\nERROR: No camera section.\n\n"},
      {"\"camera\" { location <1,2,3> look_at <4,5,6> }\n", "\nERROR: No camera section.\n\n"},
      {"/* /* */ camera { location <1,2,3> look_at <4,5,6> } */",
       "\nERROR: No camera section.\n\n"},

      {"location <1,2,3>\ncamera {\n look_at <4,5,6>\n}\n", "\nERROR: No location section.\n\n"},
      {"camera { /* location <1,2,3> */ look_at <4,5,6> }", "\nERROR: No location section.\n\n"},
      {"camera { locations <1,2,3> look_at <4,5,6> }", "\nERROR: No location section.\n\n"},

      {"camera { location vrotate(<1,2,3>,<0,90,0>) look_at <4,5,6> }",
       "\nERROR: No vector after location.\n\n"},
      {"camera { location /* < */ // <\n x <1,2,3> look_at <4,5,6> }",
       "\nERROR: No vector after location.\n\n"},
      {"camera { location", "\nERROR: No vector after location.\n\n"},

      {"camera {\n location <1,2,3\n look_at (4,5,6)\n}\n",
       "\nERROR: No closing '>' in location section.\n\n"},
      {"camera { location <(1,2,3> look_at <4,5,6> }",
       "\nERROR: No closing '>' in location section.\n\n"},

      {"camera {\n look_at <4,5,6>\n location <1,2,3>\n}\n", "\nERROR: No look_at section.\n\n"},
      {"camera { look_at <4,5,6> location <1,2,3> }", "\nERROR: No look_at section.\n\n"},
      {"camera { location <1,2,3> mylook_at <4,5,6> look_at_ <7,8,9> }",
       "\nERROR: No look_at section.\n\n"},
      {"camera { location <1,2,3> /* look_at <4,5,6> }", "\nERROR: No look_at section.\n\n"},

      {"camera { location <1,2,3> look_at", "\nERROR: No vector after look_at.\n\n"},
      {"camera { location <1,2,3> look_at \"<4,5,6>\" }", "\nERROR: No vector after look_at.\n\n"},

      {"camera {\n location <1,2,3>\n look_at <4,5,6\n}\n",
       "\nERROR: No closing '>' in look_at section.\n\n"},
      {"camera { location <1,2,3> look_at <4,5,6 // >\n}",
       "\nERROR: No closing '>' in look_at section.\n\n"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.text);
    status result = scan_template(r.text).camera;
    // An empty status must not be dereferenced, so a scan that finds everything yields "(found)".
    // That matches no row and shows plainly in the failure output.
    EXPECT_EQ(result ? message_text(*result) : "(found)", r.message);
  }
}

// Puts the pieces back together with one letter for each vector, so a single comparison shows both
// where the cuts fall and whether a character around them was lost or doubled.
TEST(SplitTemplate, LeavesOnlyTheTwoVectorsOutAndEndsLikeTheLineCopy) {
  struct row {
    const char* name;
    const char* text;
    const char* frame;  // the pieces around "L" for the location and "K" for the look_at text
  };
  // The extra line break at the end depends on what follows the look_at's '>'. Where that rest
  // holds a line break, one more is added, even if the text already ends with one: "\n" becomes
  // "\n\n". Where the rest is empty or just " }", nothing is added.
  const row rows[] = {
      {"the worked example",
       "// camera path test\ncamera {\n  location <0, 2, -10>  // start\n  look_at <0, 1, 0>\n}\n"
       "sphere { <0, 1, 0>, 1 }\n",
       "// camera path test\ncamera {\n  L  // start\n  K\n}\nsphere { <0, 1, 0>, 1 }\n\n"},
      {"no line break at the end", "camera {\n location <1,2,3>\n look_at <4,5,6>\n}",
       "camera {\n L\n K\n}\n"},
      {"ends right after the look_at's '>'", "camera { location <1,2,3> look_at <4,5,6>",
       "camera { L K"},
      {"ends with text after the look_at's '>'", "camera { location <1,2,3> look_at <4,5,6> }",
       "camera { L K }"},
      {"ends with a line break after the look_at's '>'",
       "camera { location <1,2,3> look_at <4,5,6>\n", "camera { L K\n\n"},
      {"vectors over several lines",
       "camera {\n  location <0,\n    2, -10> // here\n  look_at\n  <0,\n1,\n0> }\n",
       "camera {\n  L // here\n  K }\n\n"},
      {"both vectors on one line with text between and after",
       "camera { location <0,2,-10> angle 40 look_at <0,1,0> }\nlight_source { <1,1,1> }\n",
       "camera { L angle 40 K }\nlight_source { <1,1,1> }\n\n"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    const template_scan scan = scan_template(r.text);
    ASSERT_EQ(scan.camera, std::nullopt);
    const camera_section& section = scan.section;
    template_pieces pieces = split_template(r.text, section);
    // The pieces are views into the row's text, so they are copied into strings before they can be
    // joined. The final line break is a flag and not part of after_look_at, so it has to be added
    // here as the writers do.
    std::string frame = std::string(pieces.before_location) + "L" + std::string(pieces.between) +
                        "K" + std::string(pieces.after_look_at) +
                        (pieces.final_line_break ? "\n" : "");
    EXPECT_EQ(frame, r.frame);
  }
}

// An angle counts when it is a number standing alone, above 0 and below 180, directly in the first
// camera's block. Otherwise the scan gives the default and no error, so a template with an angle
// it cannot read still works.
TEST(ScanTemplate, TheCameraAngleIsAPlainNumberAfterAngleInTheFirstCameraBlock) {
  struct row {
    const char* name;
    const char* text;
    double angle;
  };
  const double pov_default = default_camera_angle;
  // "angle 120, 60" gives 120, as the comma ends the number, while "30\n + 10" gives the default,
  // as the expression goes on over the line break. In "angle - { angle 20 } angle 30" the lone
  // sign is no number and the inner block is passed over, which leaves 30.
  const std::vector<row> rows{
      {"plain", "camera { location <0,1,-5> look_at <0,0,0> angle 65 }", 65},
      {"before the vectors, any case", "camera {\n  ANGLE 40.5\n  location <0,1,-5>\n}", 40.5},
      {"forms of a number", "camera { angle +1.5e1 }", 15},
      {"a point without digits after it", "camera { angle 50. }", 50},
      {"a comment after it", "camera { angle 30 // narrow\n}", 30},
      {"two angles: the last counts", "camera { angle 30 angle 45 }", 45},
      {"a second, vertical angle", "camera { spherical angle 120, 60 }", 120},
      {"none", "camera { location <0,1,-5> look_at <0,0,0> }", pov_default},
      {"no camera", "sphere { 0, 1 }", pov_default},
      {"an expression", "camera { angle 2 * 30 }", pov_default},
      {"an expression on the next line", "camera { angle 30\n + 10 }", pov_default},
      {"a name", "camera { angle Wide }", pov_default},
      {"a negative angle", "camera { angle -5 }", pov_default},
      {"too large for a double", "camera { angle 1e999 }", pov_default},
      {"too small for a double", "camera { angle 1e-999 }", pov_default},
      {"a sign without digits, then a block", "camera { angle - { angle 20 } angle 30 }", 30},
      {"a half turn or more", "camera { angle 180 }", pov_default},
      {"in a comment", "camera { // angle 20\n /* angle 25 */ }", pov_default},
      {"in a string", "camera { #debug \"angle 20\" }", pov_default},
      {"in a block inside the camera", "camera { normal { bumps angle 20 } }", pov_default},
      {"after the block", "camera { location <0,0,0> } #declare Angle = 0; angle 20", pov_default},
      {"part of a longer word", "camera { my_angle 20 }", pov_default},
      {"the first camera only", "camera { angle 50 } camera { angle 20 }", 50},
      {"a camera commented out", "// camera { angle 20 }\ncamera { angle 35 }", 35},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    // Exact comparison works because the wanted numbers, such as 40.5 and 15, are exact as
    // doubles. The scan's failure is not looked at: several rows lack a vector, and their angle
    // must be reported all the same.
    EXPECT_EQ(scan_template(r.text).camera_angle, r.angle);
  }
}

// An angle's span covers just its number, whereas a focal_point's span runs from the keyword to
// the closing '>'. Code that writes over them must supply the same extent. For aperture and
// blur_samples the scan tells only whether they are present.
TEST(ScanTemplate, TheLensPlacesAreTheCameraBlocksOwn) {
  struct row {
    const char* name;
    const char* text;
    const char* angle;        // the text of the angle's span; "" none
    const char* focal_point;  // the text of the focal_point's span; "" none
    bool aperture;
    bool blur_samples;
  };
  // The last setting of a kind wins, also when it cannot be replaced: in "angle 30 angle 2*30" the
  // expression takes away the place found for 30, so the span is empty and not that of the first
  // angle.
  const std::vector<row> rows{
      {"all",
       "camera { angle 35 location <0,0,0> focal_point <1, (2>1), 3> aperture 0.4 "
       "blur_samples 8 look_at <0,0,1> }",
       "35", "focal_point <1, (2>1), 3>", true, true},
      {"the last of each",
       "camera { angle 20 focal_point <0,0,0> angle +4.5e1 FOCAL_POINT<1,1,1> }", "+4.5e1",
       "FOCAL_POINT<1,1,1>", false, false},
      {"an expression angle has no place", "camera { angle 30 angle 2*30 }", "", "", false, false},
      {"not in a nested block, a comment or a string",
       "camera { normal { angle 20 aperture 1 } // focal_point <0,0,0>\n #debug \"blur_samples\" "
       "}",
       "", "", false, false},
      {"not after the block", "camera { location <0,0,0> } sphere { 0, 1 aperture }", "", "", false,
       false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    const std::string_view text = r.text;
    const camera_lens_places lens = scan_template(text).section.lens;
    // In the first row "35" stands at offsets 15 and 16, so the length is 16 - 15 + 1 = 2. An
    // absent span becomes "", which is how the rows write "none".
    auto spanned = [text](const std::optional<section_span>& s) {
      return s ? std::string(text.substr(s->begin_offset, s->end_offset - s->begin_offset + 1))
               : std::string();
    };
    EXPECT_EQ(spanned(lens.angle), r.angle);
    EXPECT_EQ(spanned(lens.focal_point), r.focal_point);
    EXPECT_EQ(lens.aperture, r.aperture);
    EXPECT_EQ(lens.blur_samples, r.blur_samples);
  }
}
