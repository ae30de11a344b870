// Brush and text presets with values from outside the tools' ranges, as the running program meets them in its
// settings: the values are held where the preset is read, and the damaged presets are named and kept as they were.
#include <gtest/gtest.h>

#include <string>

#include "app/internal/program_run_test_support.h"
#include "foundation/internal/file_test_support.h"

namespace {

using namespace nProgramRunTest;

class BrushPresetProgram : public cProgramRunTest {};

// Before, a bin preset with a value outside its range was left out of the bin (named as one that could not be read).
// Now what is intact opens: the preset joins the bin with its values held and is named as such, while the settings keep
// its section as it was, in its place in the bin.
TEST_F(BrushPresetProgram, AValueOutsideItsRangeIsHeldAndThePresetNamed) {
    // The airbrush in use and one preset of its bin, both damaged; the pencil's preset too.
    const std::string damaged = "Radius=1e300\nPower=2147483647\nOpacity=-2147483648\nAspect=99999\n"
                                "Angle=2147483647\nStepOn=1\nStepVal=1e308\n";
    // The text tool's lean, which a former run may have stored from a script, is held as well.
    ASSERT_TRUE(WriteTestFile(ConfigSetFile(), "[tooltype 0]\nnum=1\n[tooltype 0-0]\n" + damaged +
                                                   "[tooltype 0-1]\nName=binned\n" + damaged + "[tooltype 6-0]\n" +
                                                   damaged + "[tooltype 9-0]\nItalicOn=1\nItalic=1000000000\n"));
    const std::string script = mBase + "/backup.tlx";
    ASSERT_TRUE(WriteTestFile(script, "cv_airbrush backup\nprint \"Q \" result \"|\"\ncv_pencil backup\n"
                                      "print \"Q \" result \"|\"\ncv_texttool backup\nprint \"Q \" result \"|\"\n"
                                      "cv_quit\n"));
    auto run = Start({mProgram, script}, Environment());
    ASSERT_EQ(run->WaitForExit(kPatience), 0) << run->Err();
    const std::string output = run->Out() + run->Err();
    const std::string unread = "Some tool presets could not be read and are kept in the settings as they were:";
    EXPECT_TRUE(InOrder(output, {unread, "tooltype 0-0", "tooltype 6-0", "tooltype 9-0"})) << output;
    const size_t unreadLine = output.find(unread);
    ASSERT_NE(unreadLine, std::string::npos);
    EXPECT_EQ(output.substr(unreadLine, output.find('\n', unreadLine) - unreadLine).find("tooltype 0-1"),
              std::string::npos)
        << output;
    EXPECT_TRUE(InOrder(output, {"Some tool presets held values outside their ranges: they open with the values "
                                 "brought within range, and the settings keep them as they were until the preset is "
                                 "saved:",
                                 "tooltype 0-1"}))
        << output;
    // The brushes in use paint with the held values.
    EXPECT_TRUE(InOrder(output, {"cv_airbrush ", "size 1000000.000000 power 100 opacity 1 aspect 100 angle 127 ",
                                 "step 1000000.000000 ", "|"}))
        << output;
    EXPECT_TRUE(InOrder(output, {"cv_pencil ", "size 1000000.000000 power 100 opacity 1 aspect 100 angle 127 ",
                                 "step 1000000.000000 ", "|"}))
        << output;
    EXPECT_TRUE(InOrder(output, {"cv_texttool ", "italic 1000.000000 ", "|"})) << output;
    // The damaged presets stay in the settings as they were: the bin's in its place, first in the bin (before, it
    // was written after the in-use settings kept behind the bin).
    const std::string settings = ReadTestFile(ConfigSetFile());
    EXPECT_TRUE(InOrder(settings, {"[tooltype 0-1]\nname=binned", "radius=1e300", "[tooltype 0-2]"}))
        << settings;
}

} // namespace
