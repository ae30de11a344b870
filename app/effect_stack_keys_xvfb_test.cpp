// The built program on a real X server, driven with XTest input: in the effect-stack panel a Blender filter's Seed is
// keyed at frame 1 and at frame 10 with the editor's key button and typed values. At frame 5 the editor shows a seed
// between the two, the canvas preview shows the Blender render of that seed and Apply puts it into the layer; the
// seed is found by matching the layer's pixels against the filter's own renders. The panel's undo and redo, and a
// stack loaded by a script, keep the editor at the current frame. The pictures are kept as test artefacts
// ("test-artefacts/effect_stack_keys_xvfb_*.png" in the build tree).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "app/internal/effect_stack_xvfb_test_support.h"

namespace {

namespace nStack = nEffectStackXvfbTest;
using nProgramRunTest::cProgramRun;

class EffectStackKeysXvfb : public nStack::cEffectStackXvfbTest {
protected:
    // The program on a clip of 11 frames with the panel's Blender filter; at frame 1 the key button keys the seed and
    // the typed 10 is the key's value, at frame 10 the same with 100. The field's pixels at each key in mKeyFields.
    // Check Going() after it.
    void KeySeedAtOneAndTen(std::unique_ptr<cProgramRun>* run) {
        const std::string project = nStack::WriteMarkedFramesProject(mBase + "/keyed.crvp", 11);
        Start(run, project);
        if (!Going())
            return;
        OpenPanelWithBlender(**run);
        if (!Going())
            return;
        const struct {
            int32_t frame;
            const char* seed;
        } keys[] = {{1, "10"}, {10, "100"}};
        for (const auto& key : keys) {
            ASSERT_TRUE(StepToFrame(**run, key.frame)) << "frame " << key.frame << (*run)->Err();
            PressSeedKey();
            TypeSeed(key.seed);
            MoveTo(1200, 1000);
            mKeyFields.push_back(SeedFieldPixels(Settled(8)));
        }
    }

    std::vector<std::vector<uint32_t>> mKeyFields;
};

TEST_F(EffectStackKeysXvfb, KeysAtFramesOneAndTenGiveTheInterpolatedSeedAtFrameFiveInTheEditorPreviewAndApply) {
    std::unique_ptr<cProgramRun> run;
    ASSERT_NO_FATAL_FAILURE(KeySeedAtOneAndTen(&run));
    if (!Going())
        return;
    const std::vector<std::vector<uint32_t>>& keyFields = mKeyFields;
    EXPECT_NE(keyFields[0], keyFields[1]) << "the field shows each key's value";

    // Frame 5: the editor shows neither key's value.
    ASSERT_TRUE(StepToFrame(*run, 5)) << run->Err();
    MoveTo(1200, 1000);
    nStack::cWindowPicture atFive;
    std::vector<uint32_t> fiveField;
    ASSERT_TRUE(nStack::WaitFor(
        [&] {
            atFive = Settled(8);
            fiveField = SeedFieldPixels(atFive);
            return fiveField != keyFields[0] && fiveField != keyFields[1];
        },
        std::chrono::seconds(30)))
        << "the editor follows the frame" << run->Err();
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("effect_stack_keys_xvfb_five.png"), atFive));

    // Apply renders frame 5 into the layer: the seed is the one whose render the layer holds.
    const std::vector<cPoint> points = FreePoints();
    const std::vector<std::string> before = LayerPixels(*run, points);
    ASSERT_EQ(before.size(), points.size()) << "the layer is read" << run->Err();
    const nStack::cBox apply =
        nStack::BoxWhere(atFive.width, mPanel.bottom - 40, mPanel.bottom + 1, [&](int32_t x, int32_t y) {
            return x >= mPanel.left && x <= mPanel.right && atFive.At(x, y) == nStack::kButtonFace;
        });
    ASSERT_GT(apply.count, 500) << "the apply button";

    std::vector<int32_t> seeds;
    std::vector<std::string> applied;
    Click(apply.CentreX(), apply.CentreY());
    MoveTo(1200, 1000);
    ASSERT_TRUE(nStack::WaitFor(
        [&] {
            applied = LayerPixels(*run, points);
            return applied.size() == points.size() && applied != before;
        },
        std::chrono::seconds(60)))
        << "Apply changes the layer" << run->Err();
    for (int32_t seed = 0; seed <= 110; ++seed)
        if (ImagePixels(*nStack::BlenderRender(5, seed), points) == applied)
            seeds.push_back(seed);
    ASSERT_EQ(seeds.size(), 1u) << "one seed renders what the layer holds";
    const int32_t seed = seeds.front();
    EXPECT_GT(seed, 10);
    EXPECT_LT(seed, 100);
    const std::unique_ptr<cRGBABlock> expected = nStack::BlenderRender(5, seed);
    int32_t shown = 0;
    const int32_t wanted = int32_t(points.size()) - int32_t(points.size()) / 20;
    // The preview (on since the filter came) showed the same render before Apply.
    EXPECT_GE(Matching(atFive, *expected, points), wanted)
        << "the preview at frame 5 shows the render of seed " << seed;
    nStack::cWindowPicture after;
    ASSERT_TRUE(nStack::WaitFor(
        [&] {
            after = Settled(8);
            shown = Matching(after, *expected, points);
            return shown >= wanted;
        },
        std::chrono::seconds(30)))
        << "the canvas shows the applied seed " << seed << ": " << shown << " of " << points.size();
    EXPECT_TRUE(
        nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("effect_stack_keys_xvfb_applied.png"), after));

    // The field at frame 5 showed that seed: typed there, it reads the same.
    TypeSeed(std::to_string(seed));
    MoveTo(1200, 1000);
    EXPECT_EQ(SeedFieldPixels(Settled(8)), fiveField) << "the editor showed seed " << seed << " at frame 5";
    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

TEST_F(EffectStackKeysXvfb, UndoRedoAndAStackLoadedByAScriptKeepTheEditorAtTheCurrentFrame) {
    std::unique_ptr<cProgramRun> run;
    ASSERT_NO_FATAL_FAILURE(KeySeedAtOneAndTen(&run));
    if (!Going())
        return;
    const std::vector<std::vector<uint32_t>>& keyFields = mKeyFields;
    ASSERT_NE(keyFields[0], keyFields[1]);
    ASSERT_TRUE(StepToFrame(*run, 5)) << run->Err();
    MoveTo(1200, 1000);
    std::vector<uint32_t> fiveField;
    ASSERT_TRUE(nStack::WaitFor(
        [&] {
            fiveField = SeedFieldPixels(Settled(8));
            return fiveField != keyFields[0] && fiveField != keyFields[1];
        },
        std::chrono::seconds(30)))
        << run->Err();

    // The undo and redo buttons: the strip's last two 17-unit squares, under the 19-unit title bar.
    const int32_t stripY = mPanel.top + 19 + 9;
    const std::string saved = mBase + "/at_five.stk";
    const struct {
        const char* step;
        std::function<void()> run;
    } steps[] = {
        {"undo then redo",
         [&] {
             Click(mPanel.right - 25, stripY);
             TakeInput(std::chrono::milliseconds(300));
             Click(mPanel.right - 8, stripY);
         }},
        {"a stack loaded by a script",
         [&] {
             EXPECT_EQ(AskByHandOver(*run, "cv_stacksave \"" + saved + "\"\ncv_stackload \"" + saved +
                                               "\"\nanswer=\"loaded\"\n"),
                       "loaded");
         }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.step);
        step.run();
        MoveTo(1200, 1000);
        nStack::cWindowPicture after = Settled(8);
        EXPECT_TRUE(nWindowPicture::WritePicture(
            nWindowPicture::ArtefactPath(std::string("effect_stack_keys_xvfb_") +
                                         (step.step[0] == 'u' ? "redone" : "loaded") + ".png"),
            after));
        EXPECT_EQ(SeedFieldPixels(after), fiveField) << "the editor shows frame 5's seed";
    }

    // A value typed at frame 5 keys frame 5: the keys at frames 1 and 10 keep theirs.
    TypeSeed("20");
    MoveTo(1200, 1000);
    Settled(8);
    cFilterStack reread(cWString(u"reread"));
    ASSERT_TRUE(StackSavedByScript(*run, reread));
    ASSERT_EQ(reread.FilterCount(), 1);
    auto* blender = dynamic_cast<nFilterStack::cFSFBlender*>(reread.FilterAt(0));
    ASSERT_NE(blender, nullptr);
    EXPECT_EQ(blender->Seed()->ValueAt(1.0), 10);
    EXPECT_EQ(blender->Seed()->ValueAt(5.0), 20);
    EXPECT_EQ(blender->Seed()->ValueAt(10.0), 100);
    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

} // namespace
