#include "timeline/timeline_notes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "config/config_access.h"
#include "config/config_manager.h"
#include "document/internal/clip_test_support.h"
#include "document/multi_project.h"
#include "document/notes_tile_table.h"
#include "foundation/disk_block_store.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "gui/color_scheme.h"
#include "image/rgba_block.h"
#include "image/rle_block.h"

namespace {

namespace fs = std::filesystem;

// A configuration set under a private folder (the settings of one run) and a fresh notes object.
class TimelineNotes : public cClipTest {
protected:
    void SetUp() override {
        ASSERT_FALSE(mBase.empty());
        WriteTestFile(mBase + "/install/Default Config/config.ini", "[Main]\nOrigin=template\n");
        fs::create_directories(mBase + "/root");
        Start();
        OpenDocument(8, 8, u"notes");
    }
    void TearDown() override {
        cConfigManager::Destroy();
        cClipTest::TearDown();
    }
    void Start() {
        cConfigManager::Get()->Initialise(PathOf(mBase + "/install"), Wide(mBase + "/root"));
        ASSERT_NE(GetConfigFile(nullptr), nullptr);
    }
    void Restart() {
        ASSERT_TRUE(SaveConfiguration());
        cConfigManager::Destroy();
        Start();
    }
    static std::string Setting(const char16_t* key) {
        return Narrow(GetConfigString(u"TimelineNotes", key, u"(none)"));
    }

    cTempFolder mFolder;
    const std::string mBase = mFolder.Path();
};

TEST_F(TimelineNotes, FirstStartWithAnEmptyConfiguration) {
    cTimelineNotes notes;
    notes.LoadSettings();
    EXPECT_EQ(notes.mTool, cTimelineNotes::kToolPencil);
    EXPECT_EQ(notes.mColorIndex, 0);
    EXPECT_DOUBLE_EQ(notes.GetRadius(), 1.5);
    EXPECT_DOUBLE_EQ(notes.mEraserRadius, 20.0);
    EXPECT_DOUBLE_EQ(notes.mTintRadius, 20.0);
    EXPECT_EQ(notes.mGrid, 0u);
    EXPECT_FALSE(notes.mLock);
    EXPECT_FALSE(notes.mDisplayProject);
    EXPECT_FALSE(notes.mDisplayPreview);
    EXPECT_EQ(notes.mPlayerDisplayMode, 1);
    EXPECT_EQ(notes.mPlayerDisplayOffset, 1);
    EXPECT_DOUBLE_EQ(notes.mPlayerDisplaySize, 0.5);
    EXPECT_DOUBLE_EQ(notes.mScale, 8.0);
}

TEST_F(TimelineNotes, ProgramSettingsRoundTripThroughTheConfiguration) {
    {
        cTimelineNotes notes;
        notes.mPencilRadius = 2.25;
        notes.mEraserRadius = 31.5;
        notes.mTintRadius = 7.0;
        notes.mGrid = 12;
        notes.mPlayerDisplayMode = 4;
        notes.mPlayerDisplayOffset = 2;
        notes.mPlayerDisplaySize = 0.25;
        notes.mDisplayProject = true;
        notes.mDisplayPreview = true;
        notes.mLock = true;
        notes.SaveSettings();
    }
    EXPECT_EQ(Setting(u"PencilRadius"), "2.250000");
    EXPECT_EQ(Setting(u"Grid"), "12");
    EXPECT_EQ(Setting(u"PlayerDisplaySize"), "0.250000");
    EXPECT_EQ(Setting(u"Lock"), "1");
    Restart();
    cTimelineNotes notes;
    notes.LoadSettings();
    EXPECT_DOUBLE_EQ(notes.mPencilRadius, 2.25);
    EXPECT_DOUBLE_EQ(notes.mEraserRadius, 31.5);
    EXPECT_DOUBLE_EQ(notes.mTintRadius, 7.0);
    EXPECT_EQ(notes.mGrid, 12u);
    EXPECT_EQ(notes.mPlayerDisplayMode, 4);
    EXPECT_EQ(notes.mPlayerDisplayOffset, 2);
    EXPECT_DOUBLE_EQ(notes.mPlayerDisplaySize, 0.25);
    EXPECT_TRUE(notes.mDisplayProject);
    EXPECT_TRUE(notes.mDisplayPreview);
    EXPECT_TRUE(notes.mLock);
}

TEST_F(TimelineNotes, UnreadableTextsGiveZeroAndValuesAreTakenUnbounded) {
    SetConfigString(u"TimelineNotes", u"PencilRadius", u"wide");
    SetConfigString(u"TimelineNotes", u"PlayerDisplayMode", u"99");
    SetConfigString(u"TimelineNotes", u"Lock", u"yes");
    cTimelineNotes notes;
    notes.mLock = true;
    notes.LoadSettings();
    EXPECT_DOUBLE_EQ(notes.mPencilRadius, 0.0);
    EXPECT_EQ(notes.mPlayerDisplayMode, 99);
    EXPECT_FALSE(notes.mLock);
}

TEST_F(TimelineNotes, AClipWithoutSettingsTakesOverTheDisplayButStartsUnlocked) {
    cMultiProject* other = new cMultiProject(8, 8, cWString(u"other"), 24.0, 1.0, 0, 0, mDocument.get());
    cTimelineNotes notes;
    notes.SetClip(mClip);
    notes.mPlayerDisplayMode = 3;
    notes.mPlayerDisplayOffset = 0;
    notes.mPlayerDisplaySize = 0.33;
    notes.mDisplayPreview = true;
    notes.mLock = true;
    notes.SetDisplayProject(true);
    EXPECT_EQ(mClip->mRedrawPending, 1);
    notes.SetClip(other);
    EXPECT_EQ(notes.mPlayerDisplayMode, 3);
    EXPECT_EQ(notes.mPlayerDisplayOffset, 0);
    EXPECT_DOUBLE_EQ(notes.mPlayerDisplaySize, 0.33);
    EXPECT_TRUE(notes.mDisplayProject);
    EXPECT_TRUE(notes.mDisplayPreview);
    EXPECT_FALSE(notes.mLock);
    notes.mPlayerDisplayMode = 6;
    notes.mDisplayProject = false;
    // Back to the first clip: its own stored settings, its lock included.
    notes.SetClip(mClip);
    EXPECT_EQ(notes.mPlayerDisplayMode, 3);
    EXPECT_TRUE(notes.mDisplayProject);
    EXPECT_TRUE(notes.mLock);
    EXPECT_EQ(Narrow(mClip->mInformation.GetString(u"TimelineNotes", u"PlayerDisplaySize", u"")), "0.33");
    EXPECT_EQ(other->mInformation.GetInt(u"TimelineNotes", u"PlayerDisplayMode", 0), 6);
    notes.SetClip(nullptr);
    cMultiProject::Close(other);
}

TEST_F(TimelineNotes, ViewSettersAskARedrawOnlyForAChange) {
    cTimelineNotes notes;
    EXPECT_DOUBLE_EQ(notes.SetFrameWidth(20.0), 2.0);
    EXPECT_EQ(notes.mFullRedraw, 1);
    notes.mFullRedraw = 0;
    EXPECT_DOUBLE_EQ(notes.SetFrameWidth(20.0), 2.0);
    EXPECT_EQ(notes.mFullRedraw, 0);
    notes.SetScroll(0.0);
    EXPECT_EQ(notes.mFullRedraw, 0);
    notes.SetScroll(12.0);
    EXPECT_EQ(notes.mFullRedraw, 1);
    // Toggling the overlay twice leaves it as it was and stores it in the clip each time.
    notes.SetClip(mClip);
    notes.SetDisplayProject(!notes.GetDisplayProject());
    EXPECT_TRUE(mClip->mInformation.GetBool(u"TimelineNotes", u"DisplayProject", false));
    notes.SetDisplayProject(!notes.GetDisplayProject());
    EXPECT_FALSE(notes.GetDisplayProject());
    EXPECT_FALSE(mClip->mInformation.GetBool(u"TimelineNotes", u"DisplayProject", true));
    notes.SetClip(nullptr);
}

TEST_F(TimelineNotes, TheToolChoosesWhichRadiusIsUsed) {
    cTimelineNotes notes;
    const struct {
        int32_t tool;
        double* field;
    } cases[] = {
        {cTimelineNotes::kToolPencil, &notes.mPencilRadius}, {cTimelineNotes::kToolColorEraser, &notes.mEraserRadius},
        {cTimelineNotes::kToolTint, &notes.mTintRadius},     {cTimelineNotes::kToolPenEraser, &notes.mEraserRadius},
        {cTimelineNotes::kToolHand, &notes.mPencilRadius},   {cTimelineNotes::kToolCut, &notes.mPencilRadius},
    };
    double radius = 3.0;
    for (const auto& c : cases) {
        notes.SelectTool(c.tool);
        notes.SetRadius(radius);
        EXPECT_DOUBLE_EQ(*c.field, radius) << c.tool;
        EXPECT_DOUBLE_EQ(notes.GetRadius(), radius) << c.tool;
        radius += 1.0;
    }
}

} // namespace

namespace {

// One notes tile under key 0 whose column x is opaque with blue x mod 256 and green x / 256 (so every column of
// the tile is told apart); no other tile.
void PutNumberedTile(cMultiProject* clip) {
    cRGBABlock tile(cNotesTileTable::kTileWidth, cNotesTileTable::kTileHeight);
    for (int32_t y = 0; y < tile.Height(); ++y) {
        for (int32_t x = 0; x < tile.Width(); ++x) {
            tile.Row(y)[x] = {uint8_t(x), uint8_t(x >> 8), 0, 255};
        }
    }
    std::vector<uint8_t> coded;
    EncodeRLEBlock32(tile.Pixels(), tile.Width() * tile.Height(), coded);
    clip->mNotesTiles.Set(0, cDiskMap::CreateEntry(coded.data(), int32_t(coded.size())));
}

uint32_t Word(const cRGBAPixel& p) {
    return uint32_t(p.b) | uint32_t(p.g) << 8 | uint32_t(p.r) << 16 | uint32_t(p.a) << 24;
}

} // namespace

// The band of the frame starts where the offset setting puts it: centred, a tenth in from the left or the right, or at
// the left edge for any other value; a strip one frame wide has no room to move it.
TEST(NotesBand, StartsWhereTheOffsetPutsIt) {
    const struct {
        int32_t offset, width, start;
    } cases[] = {{0, 1000, 480}, {1, 1000, 96}, {2, 1000, 864}, {3, 1000, 0}, {-1, 1000, 0}, {0, 40, 0}, {2, 40, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offset);
        EXPECT_EQ(NotesBandStart(c.offset, c.width), c.start) << c.width;
    }
}

// A strip around frame 0, centred in 1000 columns: the 480 columns before the frame lie before the drawing and show
// the background; from the frame on the tile's own columns, up to its end (the next tile is missing, so background
// again). Where the frame's 40 columns have no notes the red band shows over the background. Raw, the strip starts at
// the frame and is transparent where there are no notes.
TEST_F(TimelineNotes, TheStripAroundAFrameShowsTheNotesTheBandAndTheBackground) {
    PutNumberedTile(mClip);
    cTimelineNotes& notes = GetTimelineNotes();
    const int32_t offset = notes.mPlayerDisplayOffset;
    const uint32_t background = GetSchemeColor(2);
    // The band's colour: the tint with the background behind it.
    cRGBABlock band(1, 1);
    const cRGBAPixel back{uint8_t(background), uint8_t(background >> 8), uint8_t(background >> 16),
                          uint8_t(background >> 24)};
    band.Row(0)[0] = {64, 64, 128, 128};
    band.FillRectBehind(0, 0, 0, 0, &back);
    const uint32_t bandColour = Word(band.Row(0)[0]);
    ASSERT_NE(bandColour, background);
    const auto column = [](int32_t x) { return 0xff000000u | uint32_t(x >> 8) << 8 | uint32_t(x & 255); };

    notes.mPlayerDisplayOffset = 0;
    cRGBABlock strip(1000, cNotesTileTable::kTileHeight);
    RenderNotesStrip(strip, 0.0, false, mClip);
    for (int32_t y : {0, 199}) {
        EXPECT_EQ(Word(strip.Row(y)[0]), background);
        EXPECT_EQ(Word(strip.Row(y)[479]), background);
        EXPECT_EQ(Word(strip.Row(y)[480]), column(0));
        EXPECT_EQ(Word(strip.Row(y)[780]), column(300));
        EXPECT_EQ(Word(strip.Row(y)[991]), column(511));
        EXPECT_EQ(Word(strip.Row(y)[992]), background);
    }
    // Half a frame later the drawing starts 20 columns earlier.
    RenderNotesStrip(strip, 0.5, false, mClip);
    EXPECT_EQ(Word(strip.Row(0)[460]), column(0));
    EXPECT_EQ(Word(strip.Row(0)[459]), background);

    // The band at the left edge (an offset outside 0 to 2), frame 12: columns 480 to 519, the last eight past the tile.
    notes.mPlayerDisplayOffset = 3;
    RenderNotesStrip(strip, 12.0, false, mClip);
    EXPECT_EQ(Word(strip.Row(10)[0]), column(480));
    EXPECT_EQ(Word(strip.Row(10)[31]), column(511));
    EXPECT_EQ(Word(strip.Row(10)[32]), bandColour);
    EXPECT_EQ(Word(strip.Row(10)[39]), bandColour);
    EXPECT_EQ(Word(strip.Row(10)[40]), background);
    cRGBABlock early(100, cNotesTileTable::kTileHeight);
    RenderNotesStrip(early, -2.0, false, mClip);
    EXPECT_EQ(Word(early.Row(5)[0]), bandColour);
    EXPECT_EQ(Word(early.Row(5)[40]), background);

    RenderNotesStrip(strip, 12.0, true, mClip);
    EXPECT_EQ(Word(strip.Row(0)[0]), column(480));
    EXPECT_EQ(Word(strip.Row(0)[32]), 0u);
    EXPECT_EQ(Word(strip.Row(199)[999]), 0u);
    notes.mPlayerDisplayOffset = offset;
}
