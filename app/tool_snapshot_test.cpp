/*
 * Checks that a tool snapshot takes, compares, restores, saves and reloads the drawing state as
 * one unit. The usual flow is to capture the state, change the tool, a pen colour, the paper or
 * the matrix, and then ask IsCurrent or call Apply. Differences and refusals are brought about by
 * writing straight to the fields of the fake framework and its tools. The pen colours are set
 * through SetAPenColor and SetBPenColor instead, so a test that depends on them sets them itself.
 */
#include "app/tool_snapshot.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/internal/tool_seams_test_support.h"
#include "app/pen_colors.h"
#include "foundation/result_code.h"

// These tests run the snapshots against the fake tool framework of the test support: they are also the test of the
// framework's seam as the snapshots use it.
namespace {

using cToolSnapshotFakeTool = cFakeToolFramework::cFakeTool;

// Kind 2 is current when a test begins, and kind 13 is there to switch to. A test that needs the
// second kind calls MakeCurrent(13) or stores 13 as the ToolType.
class ToolSnapshotTest : public cToolSeamsTest {
protected:
    void SetUp() override {
        cToolSeamsTest::SetUp();
        mBrush = mFramework.AddKind(2);
        mEraser = mFramework.AddKind(13);
        // The setting, the paper text and the 0.5 in matrix entry 3 differ from what an empty
        // snapshot holds, so a part that was not taken shows up in the comparisons.
        mBrush->setting = 7;
        mFramework.mPaper = u"Active 1";
        mFramework.mMatrix[3] = 0.5f;
    }

    // The caller owns what CaptureCurrentTool returns, so it goes straight into a unique_ptr. A
    // refused capture gives an empty pointer, which compares equal to nullptr.
    std::unique_ptr<cToolSnapshot> Capture() { return std::unique_ptr<cToolSnapshot>(CaptureCurrentTool(nullptr)); }

    cToolSnapshotFakeTool* mBrush = nullptr;
    cToolSnapshotFakeTool* mEraser = nullptr;
};

TEST_F(ToolSnapshotTest, CaptureTakesTheCurrentState) {
    SetAPenColor({1, 2, 3, 255});
    SetBPenColor({4, 5, 6, 255});
    auto snapshot = Capture();
    ASSERT_NE(snapshot, nullptr);
    auto* tool = cFakeToolFramework::Fake(snapshot->GetTool());
    ASSERT_NE(tool, nullptr);
    EXPECT_NE(tool, mBrush); // a clone, of the same kind
    EXPECT_EQ(tool->kind, mBrush->kind);
    EXPECT_EQ(tool->setting, 7);
    EXPECT_EQ(snapshot->GetAColor(), (cRGBAPixel{1, 2, 3, 255}));
    EXPECT_EQ(snapshot->GetBColor(), (cRGBAPixel{4, 5, 6, 255}));
    EXPECT_EQ(Narrow(snapshot->GetPaperText()), "Active 1");
    EXPECT_EQ(snapshot->GetBlendMatrix()[3], 0.5f);
    // GetImage falls back to the tool's image and then to its kind's default, so null here also
    // means that the fake tool offers neither.
    EXPECT_EQ(snapshot->GetImage(), nullptr);
    EXPECT_TRUE(snapshot->IsCurrent());

    // Ids grow by one per snapshot, a failed capture's id included.
    mFramework.mFailClones = true;
    EXPECT_EQ(Capture(), nullptr);
    mFramework.mFailClones = false;
    auto next = Capture();
    ASSERT_NE(next, nullptr);
    // With a first id of n, the failed capture uses up n + 1 and the next one gets n + 2.
    EXPECT_EQ(next->GetId(), snapshot->GetId() + 2);
}

// Each case takes away one condition for a capture and leaves the others in place, so the refusal
// can only come from that one.
TEST_F(ToolSnapshotTest, CaptureRefusals) {
    struct cCase {
        const char* name;
        bool noCurrent;
        bool canClone;
        bool canCompare;
    };
    const std::vector<cCase> cases = {
        {"no current tool", true, true, true},
        {"no clone operation", false, false, true},
        {"no compare operation", false, true, false},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        mBrush->canClone = c.canClone;
        mBrush->canCompare = c.canCompare;
        mFramework.mCurrent = c.noCurrent ? nullptr : mBrush;
        mFramework.mClones = 0;
        EXPECT_EQ(Capture(), nullptr);
        // The refusal has to come before any clone is made, not after a clone that is then thrown
        // away.
        EXPECT_EQ(mFramework.mClones, 0);
    }
}

TEST_F(ToolSnapshotTest, CaptureCopiesTheImage) {
    const uint32_t red = 0xffff0000u;
    cRGBABlock image = cRGBABlock::ConstructFilled(3, 2, &red);
    std::unique_ptr<cToolSnapshot> snapshot(CaptureCurrentTool(&image));
    ASSERT_NE(snapshot, nullptr);
    cRGBABlock* copy = snapshot->GetImage();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, &image);
    EXPECT_EQ(copy->Width(), 3);
    // Row 1, column 2 is the last pixel of the 3 x 2 image, so a copy that stopped short would be
    // noticed.
    EXPECT_EQ(copy->Row(1)[2], ArgbPixel(red));
    // SetImage keeps its own copy too; null clears.
    const uint32_t blue = 0xff0000ffu;
    cRGBABlock other = cRGBABlock::ConstructFilled(1, 1, &blue);
    cRGBABlock* stored = snapshot->SetImage(&other);
    ASSERT_NE(stored, nullptr);
    EXPECT_NE(stored, &other);
    EXPECT_EQ(snapshot->GetImage(), stored);
    EXPECT_EQ(stored->Row(0)[0], ArgbPixel(blue));
    EXPECT_EQ(snapshot->SetImage(nullptr), nullptr);
}

// Each case captures, makes one change and states whether the snapshot still counts as current.
// The last two change the matrix and its flag while the brush does not paint through them, so the
// answer stays true.
TEST_F(ToolSnapshotTest, IsCurrentComparesEveryPart) {
    struct cCase {
        const char* name;
        void (*change)(cFakeToolFramework& framework);
        bool current;
    };
    const std::vector<cCase> cases = {
        {"nothing changed", [](cFakeToolFramework&) {}, true},
        {"A colour",
         [](cFakeToolFramework&) {
             SetAPenColor({9, 9, 9, 255});
         },
         false},
        {"B colour",
         [](cFakeToolFramework&) {
             SetBPenColor({9, 9, 9, 255});
         },
         false},
        {"paper text", [](cFakeToolFramework& f) { f.mPaper = u"Active 0"; }, false},
        {"tool setting", [](cFakeToolFramework& f) { f.mCurrent->setting = 8; }, false},
        {"tool kind", [](cFakeToolFramework& f) { f.MakeCurrent(13); }, false},
        // The matrix only counts when both tools paint through it.
        {"matrix, regular mode", [](cFakeToolFramework& f) { f.mMatrix[0] = 2; }, true},
        {"premultiply flag, regular mode", [](cFakeToolFramework& f) { f.mPremultiply = false; }, true},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The changes of a case outlast it, so everything that a case may touch is put back before
        // the next capture. Without this the matrix case, for example, would leave a 2 in entry 0.
        SetAPenColor({0, 0, 0, 255});
        SetBPenColor({255, 255, 255, 255});
        mFramework.mPaper = u"Active 1";
        mFramework.MakeCurrent(2);
        mBrush->setting = 7;
        mFramework.mMatrix[0] = 0;
        mFramework.mPremultiply = true;
        auto snapshot = Capture();
        ASSERT_NE(snapshot, nullptr);
        c.change(mFramework);
        EXPECT_EQ(snapshot->IsCurrent(), c.current);
    }
}

TEST_F(ToolSnapshotTest, MatrixCountsInCustomMode) {
    // The mode is set before the capture so that the clone carries it as well; the matrix counts
    // only when both tools use it.
    mBrush->paintMode = nToolFramework::kPaintModeCustomMatrix;
    auto snapshot = Capture();
    ASSERT_NE(snapshot, nullptr);
    // Entry 19 is the last of the 20, so a comparison that ends too early fails here.
    mFramework.mMatrix[19] = 1;
    EXPECT_FALSE(snapshot->IsCurrent());
    mFramework.mMatrix[19] = 0;
    mFramework.mPremultiply = false;
    EXPECT_FALSE(snapshot->IsCurrent());
    mFramework.mPremultiply = true;
    // With both values back as they were the snapshot is current again, which shows that the two
    // earlier answers came from these changes alone.
    EXPECT_TRUE(snapshot->IsCurrent());
}

TEST_F(ToolSnapshotTest, ApplyRestoresWhatWasTaken) {
    // In this mode IsCurrent also compares the matrix, so the check after Apply covers it too.
    mBrush->paintMode = nToolFramework::kPaintModeCustomMatrix;
    SetAPenColor({10, 20, 30, 255});
    SetBPenColor({40, 50, 60, 255});
    auto snapshot = Capture();
    ASSERT_NE(snapshot, nullptr);

    // Change everything: another tool, colours, paper, matrix and the brush's own setting.
    SetAPenColor({1, 1, 1, 255});
    SetBPenColor({2, 2, 2, 255});
    mFramework.mPaper = u"Active 0";
    mFramework.mMatrix[3] = 9;
    // The brush itself now holds 1, so the 7 expected after Apply can only come from the clone in
    // the snapshot.
    mBrush->setting = 1;
    mFramework.MakeCurrent(13);
    // The changes above may have left entries of their own; clearing here keeps the lists to what
    // Apply causes.
    mFramework.mReasons.clear();
    mFramework.mCalls.clear();

    snapshot->Apply();
    EXPECT_EQ(mFramework.CurrentKind(), 2);
    EXPECT_EQ(mFramework.Current()->setting, 7);
    // The snapshot keeps its own clone out of the framework. Later edits to the current tool
    // therefore do not reach it, and it can be applied again.
    EXPECT_NE(mFramework.Current(), cFakeToolFramework::Fake(snapshot->GetTool())); // a new clone is current
    EXPECT_EQ(GetAPenColor(), (cRGBAPixel{10, 20, 30, 255}));
    EXPECT_EQ(GetBPenColor(), (cRGBAPixel{40, 50, 60, 255}));
    EXPECT_EQ(Narrow(mFramework.mPaper), "Active 1");
    EXPECT_EQ(mFramework.mMatrix[3], 0.5f);
    // Both the notices and their order are compared, so moving a step within Apply breaks this
    // test even when the final state is the same.
    const std::vector<uint32_t> reasons = {0, 65537, 1, 65538, 2, 0};
    EXPECT_EQ(mFramework.mReasons, reasons);
    const std::vector<std::string> calls = {"settle", "select record 2"};
    EXPECT_EQ(mFramework.mCalls, calls);
    EXPECT_TRUE(snapshot->IsCurrent());

    // Applying again changes nothing: no notices, no clone.
    mFramework.mReasons.clear();
    mFramework.mClones = 0;
    snapshot->Apply();
    EXPECT_TRUE(mFramework.mReasons.empty());
    EXPECT_EQ(mFramework.mClones, 0);
}

// A refused Apply must be all or nothing: the tool, the colour and the list of notices stay as
// they were. That is also why both cases can share one snapshot and one setup.
TEST_F(ToolSnapshotTest, ApplyStopsWhenRefused) {
    auto snapshot = Capture();
    ASSERT_NE(snapshot, nullptr);
    mFramework.MakeCurrent(13);
    SetAPenColor({1, 1, 1, 255});
    mFramework.mReasons.clear();
    struct cCase {
        const char* name;
        int32_t refusedKind;
        bool failClones;
    };
    // The refused kind -1 matches neither kind in use, so in the second case only the failing
    // clone can stop Apply.
    for (const cCase& c : {cCase{"kind not usable on the layer", 2, false}, cCase{"clone fails", -1, true}}) {
        SCOPED_TRACE(c.name);
        mFramework.mRefusedKind = c.refusedKind;
        mFramework.mFailClones = c.failClones;
        snapshot->Apply();
        EXPECT_EQ(mFramework.CurrentKind(), 13);
        EXPECT_EQ(GetAPenColor(), (cRGBAPixel{1, 1, 1, 255}));
        EXPECT_TRUE(mFramework.mReasons.empty());
    }
}

TEST_F(ToolSnapshotTest, SectionRoundTrip) {
    SetAPenColor({11, 22, 33, 255});
    SetBPenColor({44, 55, 66, 255});
    mFramework.mPaper = u"Active 1 Size 3";
    mFramework.mMatrix[0] = 1.25f;
    mFramework.mMatrix[19] = 0.1234567f;
    mFramework.mPremultiply = false;
    auto snapshot = Capture();
    ASSERT_NE(snapshot, nullptr);
    snapshot->WriteSection(u"Snap");
    ReloadConfiguration();
    EXPECT_EQ(Narrow(GetConfigString(u"Snap", u"ToolType", u"")), "2");
    // Pixels are written blue, green, red, alpha, so the red component of {11, 22, 33, 255} is 33.
    EXPECT_EQ(Narrow(GetConfigString(u"Snap", u"APenR", u"")), "33");
    EXPECT_EQ(Narrow(GetConfigString(u"Snap", u"CustomBlendMatrix19", u"")), "0.123457");
    EXPECT_EQ(Narrow(GetConfigString(u"SnapTool", u"Setting", u"")), "7");

    // Built without a tool, so the tool found after reading must have been made from the section.
    cToolSnapshot read(nullptr);
    ASSERT_EQ(read.ReadSection(u"Snap"), 0);
    ASSERT_NE(read.GetTool(), nullptr);
    EXPECT_EQ(cFakeToolFramework::Fake(read.GetTool())->kind->number, 2);
    EXPECT_EQ(cFakeToolFramework::Fake(read.GetTool())->setting, 7);
    EXPECT_EQ(read.GetAColor(), (cRGBAPixel{11, 22, 33, 255}));
    EXPECT_EQ(read.GetBColor(), (cRGBAPixel{44, 55, 66, 255}));
    EXPECT_EQ(Narrow(read.GetPaperText()), "Active 1 Size 3");
    EXPECT_EQ(read.GetBlendMatrix()[0], 1.25f);
    // The matrix is stored as text with six decimals: 0.1234567 becomes "0.123457". Getting the
    // rounded number back shows that the entry was read from the section and not taken from the
    // framework at construction.
    EXPECT_EQ(read.GetBlendMatrix()[19], 0.123457f);
    EXPECT_FALSE(read.GetBlendPremultiply());
}

// Covers failed readings, which must leave the snapshot as constructed, and odd values in
// successful ones. The premultiply column is compared only when the reading succeeds.
TEST_F(ToolSnapshotTest, SectionReadingEdges) {
    struct cCase {
        const char* name;
        std::vector<std::pair<const char16_t*, const char16_t*>> keys;
        int32_t result;
        cRGBAPixel aColor;
        bool premultiply;
    };
    const cRGBAPixel unchanged = {3, 2, 1, 255};
    // Only the low byte of a component counts: 300 becomes 44, 256 becomes 0 and -1 becomes 255,
    // while a missing component reads as 0. A missing premultiply key reads as true, but the text
    // "true" reads as false.
    const std::vector<cCase> cases = {
        {"no tool type", {{u"APenR", u"5"}}, FourCC("type"), unchanged, true},
        {"tool type -1", {{u"ToolType", u"-1"}}, FourCC("type"), unchanged, true},
        {"unknown kind", {{u"ToolType", u"77"}}, FourCC("tool"), unchanged, true},
        {"components keep their low byte",
         {{u"ToolType", u"13"}, {u"APenR", u"300"}, {u"APenG", u"256"}, {u"APenB", u"-1"}},
         0,
         {255, 0, 44, 0},
         true},
        {"premultiply only for 1", {{u"ToolType", u"13"}, {u"CustomBlendUsePremultiply", u"true"}}, 0, {}, false},
        {"premultiply 1", {{u"ToolType", u"13"}, {u"CustomBlendUsePremultiply", u"1"}}, 0, {}, true},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one section name; a key left from the previous case would otherwise be
        // read as part of this one.
        RemoveConfigSection(u"Edge");
        for (const auto& [key, value] : c.keys) {
            SetConfigString(u"Edge", key, value);
        }
        // Has to come before the construction, which takes the current colour; a failed reading is
        // then expected to show this same colour.
        SetAPenColor(unchanged);
        cToolSnapshot snapshot(mFramework.GetCurrentTool());
        EXPECT_EQ(snapshot.ReadSection(u"Edge"), c.result);
        EXPECT_EQ(snapshot.GetAColor(), c.aColor);
        if (c.result == 0) {
            EXPECT_EQ(snapshot.GetBlendPremultiply(), c.premultiply);
            EXPECT_EQ(cFakeToolFramework::Fake(snapshot.GetTool())->kind->number, 13);
        } else {
            // The tool taken at construction is still there.
            EXPECT_EQ(cFakeToolFramework::Fake(snapshot.GetTool())->kind->number, 2);
        }
    }
}

} // namespace
