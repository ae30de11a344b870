// A stack holding a Blender filter whose seed is keyed at two frames, loaded by a script into the headless program's
// effect-stack panel and applied to every frame of a drawn layer; the project saved with the stack is opened by a
// second run, which applies the stack the clip brought back: both runs give the same frames, byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/internal/program_run_test_support.h"
#include "effects/filters/blender_filter.h"
#include "effects/filters/filter_stack.h"
#include "effects/keys/key_list.h"
#include "effects/params/parameter_integer.h"
#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "foundation/internal/file_test_support.h"

namespace {

using namespace nProgramRunTest;
namespace fs = std::filesystem;

class EffectStackProgram : public cProgramRunTest {
protected:
    // The stack file: one Blender filter, its seed keyed at frames 0 and 2.
    void WriteStackFile(const std::string& path) {
        cFilterStack stack(cWString(u"stack"));
        auto* filter = new nFilterStack::cFSFBlender(&stack);
        stack.AddFilter(filter);
        filter->KeyList()->SetTime(0, false);
        filter->Seed()->SetValue(11);
        filter->Seed()->ToggleKey();
        filter->KeyList()->SetTime(2, false);
        filter->Seed()->SetValue(20011);
        ASSERT_EQ(filter->Seed()->KeyCount(), 2);
        const cFilePath file{cWString(std::u16string(path.begin(), path.end()).c_str())};
        cConfigFile settings(file);
        ASSERT_TRUE(stack.Save(settings, cWString(u"Stack"), file));
        ASSERT_EQ(settings.Save(), 0);
    }

    // Saves the images of frames 0 to 2 of the current layer as <prefix><frame>.
    std::string SaveFrames(const std::string& prefix) const {
        std::string text;
        for (int frame = 0; frame < 3; ++frame) {
            text += "cv_layerimage " + std::to_string(frame) + "\n";
            text += "cv_saveimage \"" + mBase + "/" + prefix + std::to_string(frame) + ".png\"\n";
            text += "print \"saved " + prefix + std::to_string(frame) + ":\" result\n";
        }
        return text;
    }

    std::string Frame(const std::string& name) const { return ReadTestFile(mBase + "/" + name + ".png"); }
};

TEST_F(EffectStackProgram, AKeyedBlenderStackSavedWithTheProjectRendersTheSameFramesAfterReopening) {
    const std::string project = mBase + "/shuffled.crvp";
    const std::string stackFile = mBase + "/blender.stack";
    ASSERT_NO_FATAL_FAILURE(WriteStackFile(stackFile));

    // Three drawn frames of an animation layer; the stack is loaded and the project saved before the stack changes the
    // frames.
    const std::string first = "cv_projectnew \"" + project +
                              "\" 64 48 1 24 none 0\n"
                              "cv_layercreate Ink\n"
                              "cv_layeranim\n"
                              "cv_line 4 4 60 4 0 0\n"
                              "cv_ellipse 32 24 20 10 0 0\n"
                              "cv_layerinsertimage\n"
                              "cv_line 0 0 63 47 0 0\n"
                              "cv_layerinsertimage\n"
                              "cv_ellipse 16 16 8 6 0 0\n"
                              "cv_line 4 40 60 40 0 0\n"
                              // Leaving frame 2 stores its drawing into the layer before the save.
                              "cv_layerimage 0\n"
                              "cv_stackopen\n"
                              "cv_stackload \"" +
                              stackFile +
                              "\"\n"
                              "cv_saveproject \"" +
                              project +
                              "\"\n"
                              "print \"project saved:\" result\n" +
                              SaveFrames("drawn") + "cv_stackapply AllFrames CurrentLayer\n" + SaveFrames("first") +
                              "cv_quit\n";
    const std::string firstScript = mBase + "/first.tlx";
    ASSERT_TRUE(WriteTestFile(firstScript, first));
    auto run = Start({mProgram, "script=" + firstScript}, Environment());
    ASSERT_EQ(run->WaitForExit(kPatience), 0) << run->Err();
    ASSERT_TRUE(fs::is_regular_file(project)) << run->Err();

    // The second run only opens the panel: its stack is the one the clip kept.
    const std::string second = "cv_stackopen\n" + SaveFrames("reopened") + "cv_stackapply CurrentLayer AllFrames\n" +
                               SaveFrames("second") + "cv_quit\n";
    const std::string secondScript = mBase + "/second.tlx";
    ASSERT_TRUE(WriteTestFile(secondScript, second));
    auto again = Start({mProgram, project, "script=" + secondScript}, Environment());
    ASSERT_EQ(again->WaitForExit(kPatience), 0) << again->Err();

    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        const std::string n = std::to_string(frame);
        ASSERT_FALSE(Frame("drawn" + n).empty()) << run->Err();
        ASSERT_FALSE(Frame("second" + n).empty()) << again->Err();
        // The project kept the drawing as it was before the stack ran, and the stack changed every frame.
        EXPECT_TRUE(Frame("reopened" + n) == Frame("drawn" + n));
        EXPECT_FALSE(Frame("first" + n) == Frame("drawn" + n));
        // The same stack renders the same frame.
        EXPECT_TRUE(Frame("second" + n) == Frame("first" + n)) << again->Err();
    }
    // The keyed seed shuffles each frame its own way: frames drawn alike would still differ, and the three results
    // are not copies of one another.
    EXPECT_FALSE(Frame("first0") == Frame("first1"));
    EXPECT_FALSE(Frame("first1") == Frame("first2"));
}

} // namespace
