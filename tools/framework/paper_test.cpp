// Paper textures on a real clip with a real configuration set: the library read from the two "papers" folders, the
// masks built from DEEP paper files (hardness, invert, size, angle, flips, offset, pixel aspect, tiling), the
// settings text and the "Paper" section, and a dab painted through the paint context against paper x dab.
#include "tools/framework/paper.h"
#include "tools/framework/tool_presets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "config/config_access.h"
#include "config/config_manager.h"
#include "config/localisation.h"
#include "document/custom_brush.h"
#include "document/layer.h"
#include "formats/deep_file.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/wide_string_list.h"
#include "image/dab_coverage.h"
#include "image/mask_block.h"
#include "image/rgba_block.h"
#include "image/tool_span.h"
#include "platform/testing/scoped_env.h"
#include "platform/testing/temp_folder.h"
#include "tools/brushes/internal/panel_rows.h"
#include "tools/framework/document_hooks.h"
#include "tools/framework/internal/paint_context_test_support.h"

namespace {

// The recording neighbours that also hand the paint context the paper mask, as the program's do.
class cPaperNeighbours : public cRecordingNeighbours {
public:
    cMask8Block* GetPaperMask() override { return ::GetPaperMask(); }
};

// A paper image of the size whose grey at (x, y) is grey(x, y).
void WritePaper(const std::string& path, int32_t width, int32_t height,
                const std::function<uint8_t(int32_t, int32_t)>& grey) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    cRGBABlock image(width, height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const uint8_t g = grey(x, y);
            image.At(x, y) = cRGBAPixel{g, g, g, 255};
        }
    ASSERT_EQ(SaveDeepImage(path.c_str(), &image), 0) << path;
}

class cPaperTest : public cPaintContextTest {
protected:
    void SetUp() override {
        cPaintContextTest::SetUp();
        nToolNeighbours::InstallHooks(&mPaperNeighbours);
        mPaperNeighbours.shapeContext = &Context();
        ASSERT_TRUE(WriteTestFile(mBase + "/install/Default Config/config.ini", "[Main]\nOrigin=template\n"));
        std::filesystem::create_directories(mBase + "/root");
        cConfigManager::Get()->Initialise(PathOf(mBase + "/install"), Wide(mBase + "/root"));
        mUser = std::string(GetUserPapersFolder().GetNarrowText());
        mInstalled = mBase + "/install/papers";
        SetLocalizedText(nullptr, kTextPaperRootUser, "Mine", 0, cWString(u"Mine"));
        SetLocalizedText(nullptr, kTextPaperRootInstalled, "Papers", 0, cWString(u"Papers"));
        ResetPapers();
    }
    void TearDown() override {
        ResetPapers();
        cConfigManager::Destroy();
        nToolNeighbours::InstallHooks(nullptr);
        cPaintContextTest::TearDown();
    }

    // Two installed papers (one in a sub-folder) and two of the user's (one in a sub-folder), and a text file.
    void WriteLibrary() {
        WritePaper(mInstalled + "/Rough.dip", 4, 4, [](int32_t, int32_t) { return 200; });
        WritePaper(mInstalled + "/Fine/grain.dip", 6, 5, [](int32_t, int32_t) { return 100; });
        WritePaper(mUser + "/canvas.dip", 8, 8, [](int32_t, int32_t) { return 50; });
        WritePaper(mUser + "/Wood/oak.dip", 3, 7, [](int32_t, int32_t) { return 0; });
        ASSERT_TRUE(WriteTestFile(mInstalled + "/readme.txt", "not a paper"));
    }

    std::vector<std::string> VisibleNames() {
        std::vector<std::string> names;
        for (const cPaperEntry* entry : GetVisiblePapers())
            names.push_back(Narrow(entry->collection) + "/" + Narrow(GetPaperDisplayName(*entry)));
        return names;
    }

    // Applies the only paper of the user's folder with the settings.
    const cMask8Block* ApplyOnly(const cPaperSettings& settings) {
        PaperSettings() = settings;
        EnsurePapersLoaded(true);
        if (GetCurrentPaper() == nullptr || ApplyPaper(GetCurrentPaper()) != 1)
            return nullptr;
        return GetPaperMask();
    }

    cPaperNeighbours mPaperNeighbours;
    cTempFolder mFolder;
    const std::string mBase = mFolder.Path();
    cScopedEnv mConfigHome{"XDG_CONFIG_HOME", mBase + "/xdg"};
    std::string mUser;
    std::string mInstalled;
};

TEST_F(cPaperTest, TheLibraryListsPicturesOfBothFoldersByCollection) {
    ASSERT_NO_FATAL_FAILURE(WriteLibrary());
    EXPECT_EQ(EnsurePapersLoaded(false), 4);
    EXPECT_EQ(VisibleNames(),
              (std::vector<std::string>{"Mine/canvas", "Mine/Wood/oak", "Papers/Rough", "Papers/Fine/grain"}));
    struct cRow {
        int32_t index;
        int32_t width;
        int32_t height;
        uint8_t installed;
    };
    for (const cRow& row : {cRow{0, 8, 8, 0}, cRow{1, 3, 7, 0}, cRow{2, 4, 4, 1}, cRow{3, 6, 5, 1}}) {
        const cPaperEntry& entry = GetPaperList().At(row.index);
        EXPECT_EQ(entry.width, row.width) << row.index;
        EXPECT_EQ(entry.height, row.height) << row.index;
        EXPECT_EQ(entry.installed, row.installed) << row.index;
    }
    EXPECT_EQ(GetCurrentPaper(), &GetPaperList().At(0));

    // A collection is chosen without regard to case; the empty one shows all.
    struct cCollection {
        const char16_t* name;
        std::vector<std::string> shown;
    };
    const cCollection collections[] = {
        {u"papers/FINE", {"Papers/Fine/grain"}},
        {u"Mine", {"Mine/canvas"}},
        {u"Nothing", {}},
        {u"", {"Mine/canvas", "Mine/Wood/oak", "Papers/Rough", "Papers/Fine/grain"}},
    };
    for (const cCollection& c : collections) {
        SelectPaperCollection(cWString(c.name));
        EXPECT_EQ(VisibleNames(), c.shown) << Narrow(cWString(c.name));
    }

    // Names by index of the whole list, empty outside it.
    struct cIndex {
        int32_t index;
        const char* name;
    };
    for (const cIndex& c : {cIndex{-1, ""}, cIndex{0, "canvas"}, cIndex{3, "grain"}, cIndex{4, ""}})
        EXPECT_EQ(Narrow(GetPaperNameByIndex(c.index)), c.name) << c.index;

    // A rescan finds a paper added since.
    WritePaper(mUser + "/added.dip", 2, 2, [](int32_t, int32_t) { return 9; });
    EXPECT_EQ(EnsurePapersLoaded(false), 4);
    EXPECT_EQ(EnsurePapersLoaded(true), 5);
}

TEST_F(cPaperTest, DisplayNamesDropOnlyThreeLetterExtensions) {
    struct cCase {
        const char16_t* file;
        const char* name;
    };
    const cCase cases[] = {
        {u"/p/grain.png", "grain"}, {u"/p/grain.jpeg", "grain.jpeg"}, {u"/p/grain", "grain"},
        {u"/p/.dip", ""},           {u"/p/a.b.dip", "a.b"},           {u"/p/x.tx", "x.tx"},
    };
    for (const cCase& c : cases) {
        cPaperEntry entry;
        entry.path = cFilePath(c.file);
        EXPECT_EQ(Narrow(GetPaperDisplayName(entry)), c.name) << Narrow(cWString(c.file));
    }
}

TEST_F(cPaperTest, HardnessAndInvertSetTheMaskValues) {
    struct cCase {
        uint8_t grey;
        int32_t hardness;
        bool invert;
        int32_t mask;
    };
    const cCase cases[] = {
        {255, 100, false, 255}, {0, 100, false, 0},  {0, 0, false, 255},    {128, 0, false, 255},
        {255, 100, true, 0},    {0, 100, true, 255}, {100, 50, false, 177}, {100, 50, true, 204},
    };
    for (const cCase& c : cases) {
        WritePaper(mUser + "/flat.dip", 8, 8, [&](int32_t, int32_t) { return c.grey; });
        cPaperSettings settings;
        settings.hardness = c.hardness;
        settings.invert = c.invert;
        const cMask8Block* mask = ApplyOnly(settings);
        ASSERT_NE(mask, nullptr);
        ASSERT_EQ(mask->mWidth, 320);
        ASSERT_EQ(mask->mHeight, 256);
        EXPECT_EQ(mask->Row(100)[100], c.mask) << int(c.grey) << " " << c.hardness << " " << c.invert;
        EXPECT_EQ(mask->Row(0)[319], c.mask);
        EXPECT_TRUE(IsPaperActive());
        EXPECT_EQ(Context().paperMask, mask) << "the paint context carries the mask";
    }
}

// The paper of 16 x 16 texels in blocks of 4 x 4, each block its own grey, placed by the settings: every canvas
// pixel whose centre maps well inside a block of the paper shows that block's grey. The map back from the canvas to
// the paper is worked out here from the placement: the paper's centre at the canvas centre plus the offset, turned
// by the angle, scaled by the size, mirrored by the flips, squeezed by the pixel aspect and repeated both ways.
TEST_F(cPaperTest, TheSettingsPlaceTheTiledPaperOnTheCanvas) {
    constexpr int32_t kSide = 16;
    auto block = [](int32_t x, int32_t y) { return uint8_t(20 + (y / 4) * 60 + (x / 4) * 13); };
    WritePaper(mUser + "/blocks.dip", kSide, kSide, block);
    struct cCase {
        const char* name;
        double size;
        double angle;
        bool flipX;
        bool flipY;
        double offsetX;
        double offsetY;
        double aspect;
    };
    const cCase cases[] = {
        {"as it is", 1, 0, false, false, 0, 0, 1},    {"doubled", 2, 0, false, false, 0, 0, 1},
        {"halved", 0.5, 0, false, false, 0, 0, 1},    {"mirrored, moved", 1, 0, true, false, 10, 0, 1},
        {"upside down", 1, 0, false, true, 0, -6, 1}, {"turned", 2, 90, false, false, 0, 0, 1},
        {"turned 30", 3, 30, true, false, 5, 7, 1},   {"aspect 2", 2, 0, false, false, 0, 0, 2},
    };
    for (const cCase& c : cases) {
        mClip->mPixelAspect = c.aspect;
        cPaperSettings settings;
        settings.size = c.size;
        settings.angle = c.angle;
        settings.flipX = c.flipX;
        settings.flipY = c.flipY;
        settings.offsetX = c.offsetX;
        settings.offsetY = c.offsetY;
        const cMask8Block* mask = ApplyOnly(settings);
        ASSERT_NE(mask, nullptr) << c.name;
        const double a = c.angle * std::numbers::pi / 180;
        const double cx = 160 + c.offsetX;
        const double cy = 128 + c.offsetY;
        int32_t compared = 0;
        int32_t wrong = 0;
        for (int32_t y = 0; y < 256; ++y) {
            for (int32_t x = 0; x < 320; ++x) {
                const double dx = x + 0.5 - cx;
                const double dy = (y + 0.5 - cy) * c.aspect;
                const double u = std::cos(a) * dx - std::sin(a) * dy;
                const double v = std::sin(a) * dx + std::cos(a) * dy;
                double px = u / (c.size * (c.flipX ? -1 : 1)) + kSide / 2.0;
                double py = v / (c.size * (c.flipY ? -1 : 1)) + kSide / 2.0;
                px -= std::floor(px / kSide) * kSide;
                py -= std::floor(py / kSide) * kSide;
                // Only centres a texel away from every block edge: there the sampling cannot mix blocks.
                const double ex = px - std::floor(px / 4) * 4;
                const double ey = py - std::floor(py / 4) * 4;
                if (ex < 1 || ex > 3 || ey < 1 || ey > 3)
                    continue;
                ++compared;
                if (mask->Row(y)[x] != block(int32_t(px), int32_t(py)))
                    ++wrong;
            }
        }
        EXPECT_GT(compared, 320 * 256 / 8) << c.name;
        EXPECT_EQ(wrong, 0) << c.name;
    }
    mClip->mPixelAspect = 1;
}

TEST_F(cPaperTest, OnAScribblesLayerThePaperStaysOff) {
    WritePaper(mUser + "/flat.dip", 8, 8, [](int32_t, int32_t) { return 90; });
    const int32_t type = mClip->mCurrentLayer->mType;
    mClip->mCurrentLayer->mType = cLayer::kTypeScribbles;
    EXPECT_EQ(ApplyOnly(cPaperSettings{}), nullptr);
    EXPECT_FALSE(IsPaperActive());
    EXPECT_EQ(GetPaperSourceMask(), nullptr);
    mClip->mCurrentLayer->mType = type;
    EXPECT_TRUE(TogglePaperActive());
}

TEST_F(cPaperTest, TogglingWithoutPapersLeavesThePaperOff) {
    EXPECT_FALSE(TogglePaperActive());
    EXPECT_FALSE(IsPaperActive());
    EXPECT_EQ(Context().paperMask, nullptr);
}

// A brush panel's reset button brings the tool's defaults back and turns the paper off.
TEST_F(cPaperTest, ABrushResetTurnsThePaperOff) {
    WritePaper(mUser + "/flat.dip", 8, 8, [](int32_t, int32_t) { return 90; });
    ASSERT_TRUE(TogglePaperActive());
    cTool tool;
    InitToolBase(&tool);
    static int32_t resets = 0;
    resets = 0;
    tool.ResetDefaults = [](cTool*) { return ++resets; };
    nPanelRows::ResetTool(&tool);
    EXPECT_EQ(resets, 1);
    EXPECT_FALSE(IsPaperActive());
    EXPECT_EQ(Context().paperMask, nullptr);
    nPanelRows::ResetTool(&tool);
    EXPECT_FALSE(IsPaperActive()) << "a paper that is off stays off";
}

TEST_F(cPaperTest, TogglingSwitchesTheMaskAndTellsThePaperButton) {
    WritePaper(mUser + "/flat.dip", 8, 8, [](int32_t, int32_t) { return 90; });
    CallLog().clear();
    EXPECT_TRUE(TogglePaperActive());
    EXPECT_NE(Context().paperMask, nullptr);
    EXPECT_NE(std::find(CallLog().begin(), CallLog().end(), "paper button"), CallLog().end());
    EXPECT_FALSE(TogglePaperActive());
    EXPECT_EQ(Context().paperMask, nullptr);
    EXPECT_NE(GetPaperSourceMask(), nullptr) << "the source mask stays";
}

// A dab of the add mode painted through the paint context's span while a paper is active: each coverage value is
// the dab's value scaled by the paper mask at that pixel.
TEST_F(cPaperTest, ADabTakesThePaperGrain) {
    WritePaper(mUser + "/stripes.dip", 7, 5, [](int32_t x, int32_t y) { return uint8_t(x * 40 + y * 7); });
    cPaperSettings settings;
    settings.size = 1.5;
    settings.angle = 20;
    ASSERT_NE(ApplyOnly(settings), nullptr);
    const cMask8Block* paper = GetPaperMask();
    ASSERT_EQ(Context().paperMask, paper);
    cToolSpanContext span = Context().GetSpanContext();
    ASSERT_EQ(span.mDab.mPaper, paper);
    ASSERT_NE(span.mDab.mCoverage, nullptr);
    for (int32_t y = 0; y < span.mDab.mCoverage->mHeight; ++y)
        std::fill_n(span.mDab.mCoverage->Row(y), span.mDab.mCoverage->mWidth, uint16_t(0));

    constexpr int32_t kDab = 24;
    cMask16Block dab(kDab + 1, kDab + 1, 1);
    for (int32_t y = 0; y < kDab; ++y)
        for (int32_t x = 0; x < kDab; ++x)
            dab.Row(y)[x] = uint16_t(std::min(65535, 1000 + (x + y) * 1400));
    // The same dab without paper, elsewhere on the canvas: the plain dab the paper scales.
    cDabTarget plain = span.mDab;
    plain.mPaper = nullptr;
    RunDabCoverageKernel(dab, 0, 0, plain, 200, 150, kDab, kDab, 1.0, GetDabCoverageKernel(0));
    RunDabCoverageKernel(dab, 0, 0, span.mDab, 100, 60, kDab, kDab, 1.0, GetDabCoverageKernel(0));

    int32_t grained = 0;
    for (int32_t y = 0; y < kDab; ++y) {
        for (int32_t x = 0; x < kDab; ++x) {
            const double bare = span.mDab.mCoverage->Row(150 + y)[200 + x];
            if (bare == 0) {
                EXPECT_EQ(span.mDab.mCoverage->Row(60 + y)[100 + x], 0) << x << "," << y;
                continue;
            }
            const double want = bare * paper->Row(60 + y)[100 + x] / 255.0;
            EXPECT_NEAR(span.mDab.mCoverage->Row(60 + y)[100 + x], want, 2.0) << x << "," << y;
            grained += paper->Row(60 + y)[100 + x] < 255 ? 1 : 0;
        }
    }
    EXPECT_GT(grained, kDab * kDab / 2) << "the paper holds paint back under most of the dab";
    EXPECT_EQ(span.mDab.mCoverage->Row(59)[100], 0) << "nothing outside the dab";
}

// A clip made current while the paper is active gets a paper mask of its own size; the first clip again its own.
TEST_F(cPaperTest, TheMaskFollowsTheCurrentClip) {
    WritePaper(mUser + "/flat.dip", 8, 8, [](int32_t, int32_t) { return 70; });
    InstallDocumentToolHooks();
    ASSERT_TRUE(TogglePaperActive());
    auto* other = new cMultiProject(100, 60, cWString(u"small"), 24.0, 1.0, 0, 0, mDocument.get());
    ASSERT_NE(MakeProjectCurrent(other->mId), 0u);
    ASSERT_TRUE(IsPaperActive());
    EXPECT_EQ(GetPaperMask()->mWidth, 100);
    EXPECT_EQ(GetPaperMask()->mHeight, 60);
    EXPECT_EQ(GetPaperMask()->Row(59)[99], 70);
    ASSERT_NE(MakeProjectCurrent(mClip->mId), 0u);
    EXPECT_EQ(GetPaperMask()->mWidth, 320);
    EXPECT_EQ(GetPaperMask()->mHeight, 256);
    RemoveDocumentToolHooks();
    cMultiProject::Close(other);
}

TEST_F(cPaperTest, TheSettingsTextWritesAndReadsEveryKey) {
    ASSERT_NO_FATAL_FAILURE(WriteLibrary());
    EnsurePapersLoaded(false);
    EXPECT_EQ(Narrow(GetPaperSettingsText(true)), "Active 0");
    EXPECT_EQ(Narrow(GetPaperSettingsText(false)),
              "Hardness 100 Invert 0 Size 1.000000 Angle 0.000000 OffsetX 0.000000 OffsetY 0.000000 FlipX 0 FlipY 0 "
              "Active 0 Name \"/canvas\"");

    SetPaperSettingsFromText(cWString(u"hardness 40 INVERT 1 Size 2.5 Angle -30 OffsetX 12 OffsetY -4 FlipX 1 "
                                      u"FlipY 1 Name \"papers/fine/GRAIN\" Active 1 Colour"));
    EXPECT_TRUE(IsPaperActive());
    EXPECT_EQ(Narrow(GetPaperSettingsText(true)),
              "Hardness 40 Invert 1 Size 2.500000 Angle -30.000000 OffsetX 12.000000 OffsetY -4.000000 FlipX 1 "
              "FlipY 1 Active 1 Name \"Fine/grain\"");
    // The written name finds the paper again; other forms of the name too; an unknown one keeps the current paper.
    struct cName {
        const char16_t* value;
        const char* current;
    };
    const cName names[] = {
        {u"Name \"/oak\"", "oak"},           {u"Name \"Fine/grain\"", "grain"},
        {u"Name \"Mine/canvas\"", "canvas"}, {u"Name Rough", "Rough"},
        {u"Name \"x/y/oak\"", "oak"},        {u"Name \"gone\"", "oak"},
        {u"Name \"Wood/oak\"", "oak"},       {u"Name", "oak"},
    };
    for (const cName& c : names) {
        SetPaperSettingsFromText(cWString(c.value));
        ASSERT_NE(GetCurrentPaper(), nullptr);
        EXPECT_EQ(Narrow(GetPaperDisplayName(*GetCurrentPaper())), c.current) << Narrow(cWString(c.value));
    }

    // "Active 0" turns the paper off and keeps the settings; a text of the hardness alone rebuilds an active paper.
    SetPaperSettingsFromText(cWString(u"Active 0"));
    EXPECT_FALSE(IsPaperActive());
    EXPECT_EQ(PaperSettings().hardness, 40);
    EXPECT_EQ(PaperSettings().size, 2.5);
    SetPaperSettingsFromText(cWString(u"Active 1 Name canvas Invert 0 Hardness 100"));
    ASSERT_TRUE(IsPaperActive());
    EXPECT_EQ(GetPaperMask()->Row(10)[10], 50);
    SetPaperSettingsFromText(cWString(u"Hardness 0"));
    ASSERT_TRUE(IsPaperActive());
    EXPECT_EQ(GetPaperMask()->Row(10)[10], 255);
}

TEST_F(cPaperTest, TheConfigurationKeepsTheSettingsAndTheActiveState) {
    ASSERT_NO_FATAL_FAILURE(WriteLibrary());
    SetPaperSettingsFromText(cWString(u"Hardness 70 Invert 1 Size 0.5 Angle 15 OffsetX 3 OffsetY 4 FlipX 1 FlipY 0 "
                                      u"Name Rough Active 1"));
    SelectPaperCollection(cWString(u"papers"));
    ASSERT_TRUE(IsPaperActive());
    SavePaperSettings();
    struct cKey {
        const char16_t* key;
        const char* value;
    };
    const cKey keys[] = {
        {u"Hardness", "70"}, {u"Invert", "Yes"},        {u"Size", "0.500000"},    {u"Angle", "15.000000"},
        {u"FlipX", "1"},     {u"FlipY", "0"},           {u"OffsetX", "3.000000"}, {u"OffsetY", "4.000000"},
        {u"Active", "1"},    {u"Collection", "papers"},
    };
    for (const cKey& k : keys)
        EXPECT_EQ(Narrow(GetConfigString(cWString(u"Paper"), cWString(k.key), cWString(u"?"))), k.value)
            << Narrow(cWString(k.key));

    // After a restart the settings come back and the paper is on again, with the first paper of the collection;
    // the start-up window says "Papers" while the panel is made, then clears its line.
    ResetPapers();
    static std::vector<std::string> notices;
    notices.clear();
    SetToolFileNotice([](const cWString& text) { notices.push_back(Narrow(text)); });
    LoadPaperSettings();
    SetToolFileNotice(nullptr);
    EXPECT_EQ(notices, (std::vector<std::string>{"Papers", ""}));
    EXPECT_TRUE(IsPaperActive());
    EXPECT_EQ(PaperSettings().hardness, 70);
    EXPECT_TRUE(PaperSettings().invert);
    EXPECT_EQ(PaperSettings().size, 0.5);
    EXPECT_EQ(PaperSettings().angle, 15);
    EXPECT_TRUE(PaperSettings().flipX);
    EXPECT_FALSE(PaperSettings().flipY);
    EXPECT_EQ(PaperSettings().offsetX, 3);
    EXPECT_EQ(PaperSettings().offsetY, 4);
    EXPECT_EQ(Narrow(GetPaperCollection()), "papers");
    ASSERT_NE(GetCurrentPaper(), nullptr);
    EXPECT_EQ(Narrow(GetPaperDisplayName(*GetCurrentPaper())), "Rough");

    // Missing keys keep the start values.
    ResetPapers();
    RemoveConfigSection(cWString(u"Paper"));
    LoadPaperSettings();
    EXPECT_FALSE(IsPaperActive());
    EXPECT_EQ(PaperSettings().hardness, 100);
    EXPECT_EQ(PaperSettings().size, 1.0);
}

TEST_F(cPaperTest, DeletingAPaperKeepsTheCurrentOneOrForgetsIt) {
    ASSERT_NO_FATAL_FAILURE(WriteLibrary());
    EnsurePapersLoaded(false);
    cPaperList& list = GetPaperList();
    SetCurrentPaper(&list.At(1)); // oak
    // An installed paper is never deleted.
    EXPECT_FALSE(DeletePaper(&list.At(2)));
    EXPECT_TRUE(std::filesystem::exists(mInstalled + "/Rough.dip"));
    // The one before the current one: the same paper stays current.
    EXPECT_TRUE(DeletePaper(&list.At(0)));
    EXPECT_FALSE(std::filesystem::exists(mUser + "/canvas.dip"));
    ASSERT_NE(GetCurrentPaper(), nullptr);
    EXPECT_EQ(Narrow(GetPaperDisplayName(*GetCurrentPaper())), "oak");
    EXPECT_EQ(GetVisiblePapers().size(), 3u);
    // The current one itself: no current paper.
    EXPECT_TRUE(DeletePaper(GetCurrentPaper()));
    EXPECT_EQ(GetCurrentPaper(), nullptr);
    EXPECT_EQ(GetPaperList().Count(), 2);
}

TEST_F(cPaperTest, NewPapersFromTheBrushAndSafeNames) {
    struct cName {
        const char16_t* name;
        const char* file;
    };
    const cName names[] = {
        {u"grain", "grain"}, {u"a/b", "a_b"}, {u"..", ".."}, {u"Ünï code-1_2.x", "_n_ code-1_2.x"}, {u"a\\b", "a_b"},
    };
    for (const cName& c : names)
        EXPECT_EQ(Narrow(MakePaperFileName(cWString(c.name))), c.file) << Narrow(cWString(c.name));

    // Without a custom brush nothing is written.
    EXPECT_FALSE(CreatePaperFromBrush(cWString(u"brushy")));
    ASSERT_TRUE(SetCustomBrushFromImage(new cRGBABlock(5, 3)));
    EXPECT_FALSE(CreatePaperFromBrush(cWString(u"")));
    EXPECT_FALSE(CreatePaperFromBrush(cWString(u"..")));
    EXPECT_TRUE(CreatePaperFromBrush(cWString(u"\"from brush\" more")));
    EXPECT_TRUE(std::filesystem::exists(mUser + "/from brush.dip"));
    ASSERT_EQ(GetPaperList().Count(), 1);
    EXPECT_EQ(GetPaperList().At(0).width, 5);
    EXPECT_EQ(GetPaperList().At(0).height, 3);
    EXPECT_FALSE(IsPaperActive()) << "nothing is applied";
    ReleaseCustomBrush();
}

} // namespace
