// The colour mixers: names and files, the size rule, painting and picking on the canvas through the colour panel's
// content area, the files in the configuration set's "mixers" folder and the settings.
#include "panels/colour/color_mixer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "config/config_access.h"
#include "config/config_manager.h"
#include "config/localisation.h"
#include "document/internal/clip_test_support.h"
#include "document/multi_project.h"
#include "formats/deep_file.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "gui/internal/screen_test_support.h"
#include "gui/menu.h"
#include "gui/requester.h"
#include "image/rgba_block.h"
#include "panels/colour/color_panel.h"
#include "panels/colour/current_color.h"
#include "panels/colour/internal/pixel_test_support.h"
#include "panels/colour/mixer_brush.h"
#include "shell/main_window.h"

namespace {

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool SamePixels(const cRGBABlock* a, const cRGBABlock* b, int32_t width, int32_t height) {
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            if (!(a->At(x, y) == b->At(x, y)))
                return false;
    return true;
}

TEST(ColorMixerNames, FromTheirFilesAndToThem) {
    struct cCase {
        const char16_t* file;
        const char16_t* folder;
        const char16_t* name;
    };
    const cCase cases[] = {
        {u"/set/mixers/wet.dip", u"/set/mixers", u"wet"},
        {u"/set/mixers/studio/wet.dip", u"/set/mixers", u"studio/wet"},
        {u"C:\\set\\mixers\\studio\\wet.dip", u"C:\\set\\mixers", u"studio/wet"},
        // Outside the folder only the file name is left, whatever the separator.
        {u"/elsewhere/a/b.dip", u"/set/mixers", u"b"},
        {u"D:\\pics\\c.dip", u"/set/mixers", u"c"},
        {u"E:d.dip", u"/set/mixers", u"d"},
        // The extension is the last dot within the last five characters, never the first character.
        {u"/x/name.long.dip", u"/set", u"name.long"},
        {u"/x/a.bcdef", u"/set", u"a.bcdef"},
        {u"/x/a.bcde", u"/set", u"a"},
        {u"/x/.dip", u"/set", u".dip"},
        {u"/x/plain", u"/set", u"plain"},
    };
    for (const cCase& c : cases)
        EXPECT_EQ(Narrow(MixerNameFromPath(cWString(c.file), cWString(c.folder))), Narrow(cWString(c.name)))
            << Narrow(cWString(c.file));
}

TEST(ColorMixerSize, GrowsToAtLeastTheGrowthSizeAndNeverShrinks) {
    cColorMixer mixer;
    ASSERT_EQ(mixer.mImage->Width(), 170);
    ASSERT_EQ(mixer.mImage->Height(), 97);
    EXPECT_TRUE(mixer.mImage->IsEmpty());
    mixer.mImage->At(169, 96) = Color(1, 2, 3, 4);
    // Wide enough and high enough: kept as it is.
    mixer.EnsureSize(100, 50);
    EXPECT_EQ(mixer.mImage->Width(), 170);
    // One pixel wider: at least 190 wide, the old pixels in the top-left corner.
    mixer.EnsureSize(171, 10);
    EXPECT_EQ(mixer.mImage->Width(), 190);
    EXPECT_EQ(mixer.mImage->Height(), 97);
    EXPECT_EQ(Show(mixer.mImage->At(169, 96)), Show(Color(1, 2, 3, 4)));
    EXPECT_EQ(Show(mixer.mImage->At(170, 96)), Show(cRGBAPixel{}));
    mixer.EnsureSize(10, 300);
    EXPECT_EQ(mixer.mImage->Width(), 190);
    EXPECT_EQ(mixer.mImage->Height(), 300);
    mixer.EnsureSize(400, 120);
    EXPECT_EQ(mixer.mImage->Width(), 400);
    EXPECT_EQ(mixer.mImage->Height(), 300);
    EXPECT_EQ(Show(mixer.mImage->At(169, 96)), Show(Color(1, 2, 3, 4)));
}

TEST(ColorMixerBrush, PaintsWipesAndSmudges) {
    cRGBABlock image(60, 40);
    FreeMixerBrush();
    // Painting an opaque colour covers the middle of the dab and leaves the outside alone.
    MixerStroke(&image, 10, 20, 30, 20, true, Color(200, 0, 0), 0);
    const cRGBAPixel painted = image.At(20, 20);
    EXPECT_GT(painted.a, 0);
    EXPECT_EQ(painted.g, 0);
    EXPECT_GT(painted.r, 0);
    EXPECT_EQ(Show(image.At(20, 5)), Show(cRGBAPixel{}));
    EXPECT_EQ(Show(image.At(50, 20)), Show(cRGBAPixel{}));
    // A stroke of another colour through the red picks some of it up.
    MixerStroke(&image, 20, 20, 20, 20, true, Color(0, 0, 200), 0);
    EXPECT_GT(GetMixerBrushColor().r, 0);
    EXPECT_LT(GetMixerBrushColor().b, 200);

    // Shift alone wipes towards transparent.
    const cRGBAPixel before = image.At(15, 20);
    MixerStroke(&image, 15, 20, 15, 20, true, Color(0, 255, 0), kMixerStrokeWipe);
    EXPECT_LT(image.At(15, 20).a, before.a);
    EXPECT_EQ(image.At(15, 20).g, 0);

    // Alt alone smudges: paint is carried into a clean place, the loaded colour is not laid down.
    cRGBABlock smudge(60, 40);
    MixerStroke(&smudge, 10, 20, 10, 20, true, Color(0, 0, 255), 0);
    EXPECT_EQ(Show(smudge.At(30, 20)), Show(cRGBAPixel{}));
    MixerStroke(&smudge, 10, 20, 30, 20, true, Color(0, 255, 0), kMixerStrokeSmudge);
    EXPECT_GT(smudge.At(30, 20).b, 0);
    EXPECT_EQ(smudge.At(30, 20).g, 0);
    FreeMixerBrush();
}

// The brush takes up the colour under its dabs at a fifth per dab, but only where there is paint: over a transparent
// mixing image its colour stays; painting red from a red area into a blue one lays down a colour that turns towards
// blue along the stroke.
TEST(ColorMixerBrush, PaintTakesUpTheColourUnderItsDabs) {
    FreeMixerBrush();
    cRGBABlock empty(60, 40);
    MixerStroke(&empty, 10, 20, 40, 20, true, Color(200, 0, 0), 0);
    EXPECT_EQ(Show(GetMixerBrushColor()), Show(Color(200, 0, 0)));

    cRGBABlock halves(120, 40);
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 0; x < 120; ++x)
            halves.At(x, y) = x < 60 ? Color(255, 0, 0) : Color(0, 0, 255);
    MixerStroke(&halves, 20, 20, 100, 20, true, Color(255, 0, 0), 0);
    EXPECT_GT(GetMixerBrushColor().b, 200);
    EXPECT_LT(GetMixerBrushColor().r, 60);
    // Along the stroke in the blue half the laid-down red fades.
    EXPECT_GT(halves.At(70, 20).r, halves.At(95, 20).r);
    FreeMixerBrush();
}

// Pens that announce their changes to the colour panel and log the A colours set.
class cMixerPens : public nCurrentColor::cPenColorHooks {
public:
    cRGBAPixel* PenColorAddress(int32_t pen) override { return &mPens[pen == 1 ? 1 : 0]; }
    void SetAPenColor(cRGBAPixel color) override {
        color.a = 255;
        mPens[0] = color;
        mSetA.push_back(Show(color));
        OnPenColorChanged();
    }
    cRGBAPixel mPens[2] = {};
    std::vector<std::string> mSetA;
};

class cDialogs : public nColorMixer::cMixerHooks {
public:
    int32_t PopupMenu(cAIMenu* menu) override {
        mOffered.clear();
        for (int32_t i = 0; i < menu->mCount; ++i)
            mOffered.push_back(menu->mItems[i].id);
        return mChoice;
    }
    bool RequestName(const cWString&, cWString& name) override {
        mAskedWith.push_back(Narrow(name));
        if (!mName)
            return false;
        name = cWString(mName);
        return true;
    }
    bool AskYesNo(const cWString&) override { return mYes; }
    bool ChooseFile(const cWString&, bool save, cWString& path) override {
        mSaveModes.push_back(save);
        if (mFile.empty())
            return false;
        path = Wide(mFile);
        return true;
    }
    std::string mFile;
    std::vector<bool> mSaveModes;
    int32_t mChoice = -1;
    std::vector<int32_t> mOffered;
    const char16_t* mName = nullptr;
    std::vector<std::string> mAskedWith;
    bool mYes = true;
};

class ColorMixerPanelTest : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        SetMainClientSize(mRecord, 1000, 700);
        mRecord->width = 1000;
        mRecord->height = 700;
        ResetCurrentColor();
        ResetColorPickerPanel();
        UnregisterAllColorSubPanels();
        nCurrentColor::InstallHooks(&mPens);
        nColorMixer::InstallHooks(&mDialogs);
        mPens.mPens[0] = Color(200, 30, 10);
        mPens.mPens[1] = Color(0, 0, 255);
        RegisterColorSubPanel(kColorModeMixer, &mMixer);
        WriteTestFile(mBase + "/install/Default Config/config.ini", "[Main]\n");
        std::filesystem::create_directories(mBase + "/root");
        Start();
    }
    void TearDown() override {
        ResetColorPickerPanel();
        UnregisterAllColorSubPanels();
        nColorMixer::InstallHooks(nullptr);
        nCurrentColor::InstallHooks(nullptr);
        ResetCurrentColor();
        mMixer.FreeAllMixers();
        FreeMixerBrush();
        cConfigManager::Destroy();
        cRequesterScreenTest::TearDown();
    }
    void Start() {
        cConfigManager* manager = cConfigManager::Get();
        manager->Initialise(PathOf(mBase + "/install"), Wide(mBase + "/root"));
        ASSERT_NE(manager->ConfigFile(), nullptr);
    }
    void Reload() {
        ASSERT_TRUE(SaveConfiguration());
        cConfigManager::Destroy();
        Start();
    }
    std::string MixersFolder() const { return Narrow(GetMixersFolder().GetText()); }
    cAIRequester* Open() {
        OpenColorPickerPanel(kColorModeMixer);
        // Room for a canvas of about 200 x 100.
        FitColorPickerPanel(200, 120);
        return GetColorPickerContentArea();
    }
    static void Send(uint32_t code, int32_t gadget, double x, double y, int32_t buttons = 1, int32_t modifiers = 0) {
        cAIPointerEvent pointer;
        pointer.gadget = gadget;
        pointer.x = x;
        pointer.y = y;
        pointer.buttons = buttons;
        pointer.modifiers = modifiers;
        GetColorPickerContentArea()->SendEvent(code, &pointer);
    }
    // A stroke on the canvas from (x0, y) to (x1, y).
    static void Stroke(int32_t x0, int32_t x1, int32_t y, int32_t modifiers = 0) {
        Send(200, kMixerCanvas, x0, y, 1, modifiers);
        Send(209, kMixerCanvas, (x0 + x1) / 2, y, 1, modifiers);
        Send(201, kMixerCanvas, x1, y, 1, modifiers);
    }
    void WriteMixerFile(const std::string& relative, cRGBAPixel color, int32_t width = 170, int32_t height = 97) {
        std::filesystem::create_directories(std::filesystem::path(MixersFolder() + "/" + relative).parent_path());
        cRGBABlock image(width, height);
        image.At(5, 5) = color;
        ASSERT_EQ(SaveDeepImage((MixersFolder() + "/" + relative).c_str(), &image), 0);
    }

    cTempFolder mFolder;
    const std::string mBase = mFolder.Path();
    cScopedEnv mConfigHome{"XDG_CONFIG_HOME", mBase + "/xdg"};
    cMixerPens mPens;
    cDialogs mDialogs;
    cColorPanelMixer mMixer;
};

class ColorMixerPictureTest : public cClipTest {
protected:
    void TearDown() override {
        nColorMixer::InstallHooks(nullptr);
        cClipTest::TearDown();
    }
};

TEST_F(ColorMixerPictureTest, ANewMixerTakesTheCurrentClipsPicture) {
    OpenDocument(220, 60, u"Clip");
    cRGBABlock* display = mClip->GetDisplayBuffer();
    ASSERT_NE(display, nullptr);
    display->At(219, 59) = Color(10, 20, 30);
    cDialogs dialogs;
    nColorMixer::InstallHooks(&dialogs);
    cColorPanelMixer mixers;
    mixers.LoadAllMixers();
    ASSERT_EQ(mixers.GetMixerCount(), 1);
    // Cancelled, nothing is made.
    mixers.RunMenuItem(kMixerMenuNewFromPicture, 0, 0);
    EXPECT_EQ(mixers.GetMixerCount(), 1);
    dialogs.mName = u"From the clip";
    mixers.RunMenuItem(kMixerMenuNewFromPicture, 0, 0);
    ASSERT_EQ(mixers.GetMixerCount(), 2);
    const cColorMixer* made = mixers.GetCurrentMixer();
    EXPECT_EQ(made, mixers.GetMixer(1));
    EXPECT_EQ(Narrow(made->mName), "From the clip");
    EXPECT_TRUE(made->mModified);
    // The picture's width, the previous mixer's height.
    EXPECT_EQ(made->mImage->Width(), 220);
    EXPECT_EQ(made->mImage->Height(), 97);
    EXPECT_EQ(Show(made->mImage->At(219, 59)), Show(Color(10, 20, 30)));
    mixers.FreeAllMixers();
}

TEST_F(ColorMixerPanelTest, AnEmptyFolderGivesOneEmptyMixerThatIsNotWritten) {
    mMixer.LoadSettings();
    ASSERT_EQ(mMixer.GetMixerCount(), 1);
    EXPECT_EQ(mMixer.GetCurrentMixer(), mMixer.GetMixer(0));
    EXPECT_EQ(Narrow(mMixer.GetCurrentMixer()->mName), Narrow(GetLocalizedText(21512)));
    EXPECT_FALSE(mMixer.GetCurrentMixer()->mModified);
    mMixer.SaveSettings();
    EXPECT_EQ(mMixer.GetMixerCount(), 0);
    EXPECT_EQ(mMixer.GetCurrentMixer(), nullptr);
    EXPECT_FALSE(std::filesystem::exists(MixersFolder()));
}

TEST_F(ColorMixerPanelTest, APaintedMixerIsWrittenAtShutDownAndReadBack) {
    mMixer.LoadSettings();
    cAIRequester* area = Open();
    ASSERT_NE(area, nullptr);
    ASSERT_EQ(mMixer.GetArea(), area);
    for (int32_t id : {kMixerCanvas, kMixerInfoLine, kMixerLockButton})
        EXPECT_TRUE(area->HasGadget(id)) << id;
    // The canvas shows a picture of its own size, and the mixer has grown to it.
    const cRGBABlock* display = mMixer.GetDisplayImage();
    ASSERT_NE(display, nullptr);
    int32_t width = 0;
    int32_t height = 0;
    cAIRequester::GetGadgetSize(area, kMixerCanvas, &width, &height);
    EXPECT_GE(height, 90);
    EXPECT_EQ(display->Width(), width);
    EXPECT_EQ(display->Height(), height);
    cColorMixer* mixer = mMixer.GetCurrentMixer();
    ASSERT_NE(mixer, nullptr);
    EXPECT_GE(mixer->mImage->Width(), std::max(width, 190));
    EXPECT_GE(mixer->mImage->Height(), height);

    // A stroke paints the A colour into the mixer and the canvas shows it.
    Stroke(20, 60, 30);
    EXPECT_TRUE(mixer->mModified);
    EXPECT_GT(mixer->mImage->At(40, 30).a, 0);
    EXPECT_GT(mixer->mImage->At(40, 30).r, mixer->mImage->At(40, 30).b);
    EXPECT_TRUE(SamePixels(mixer->mImage, display, display->Width(), display->Height()));

    // Renamed through the menu (a dot in the name becomes the extension), then written at shut-down.
    mDialogs.mChoice = kMixerMenuRename;
    mDialogs.mName = u"studio/wet.b";
    Send(200, kMixerCanvas, 5, 5, 2);
    EXPECT_EQ(Narrow(mixer->mName), "studio/wet.b");
    cRGBABlock painted = cRGBABlock::CopyConstruct(*mixer->mImage);
    mMixer.SaveSettings();
    const std::string file = MixersFolder() + "/studio/wet.dip";
    ASSERT_TRUE(std::filesystem::exists(file));

    // The next run reads it back, pixel for pixel, named after its file.
    Reload();
    cColorPanelMixer next;
    next.LoadSettings();
    ASSERT_EQ(next.GetMixerCount(), 1);
    const cColorMixer* read = next.GetCurrentMixer();
    EXPECT_EQ(Narrow(read->mName), "studio/wet");
    EXPECT_FALSE(read->mModified);
    ASSERT_EQ(read->mImage->Width(), painted.Width());
    ASSERT_EQ(read->mImage->Height(), painted.Height());
    EXPECT_TRUE(SamePixels(read->mImage, &painted, painted.Width(), painted.Height()));
    // Not painted, it is not written again.
    const auto written = std::filesystem::last_write_time(file);
    next.SaveSettings();
    EXPECT_EQ(std::filesystem::last_write_time(file), written);
}

TEST_F(ColorMixerPanelTest, PicksSetTheEditedPenAndAnnounceTheAColour) {
    WriteMixerFile("paint.dip", Color(0, 0, 0, 0));
    mMixer.LoadSettings();
    ASSERT_NE(Open(), nullptr);
    // Opaque paint at one place of the mixer, shown on the canvas.
    const cRGBAPixel paint = Color(20, 40, 220);
    mMixer.GetCurrentMixer()->mImage->At(40, 30) = paint;
    mMixer.RefreshCanvas();
    ASSERT_EQ(Show(mMixer.GetDisplayImage()->At(40, 30)), Show(paint));
    mPens.mPens[0] = Color(1, 1, 1);
    mPens.mSetA.clear();

    // Ctrl held: the press and the drag pick what the canvas shows, the release the mixer's own paint.
    Send(200, kMixerCanvas, 40, 30, 1, 2);
    EXPECT_EQ(Show(mPens.mPens[0]), Show(Color(paint.r, paint.g, paint.b)));
    Send(209, kMixerCanvas, 100, 80, 1, 0);
    EXPECT_EQ(mPens.mSetA.size(), 2u);
    EXPECT_EQ(mPens.mPens[0].a, 255);
    Send(201, kMixerCanvas, 40, 30, 1, 0);
    EXPECT_EQ(Show(mPens.mPens[0]), Show(Color(paint.r, paint.g, paint.b)));
    EXPECT_EQ(mPens.mSetA.size(), 3u);
    // Picking paints nothing.
    EXPECT_EQ(Show(mMixer.GetCurrentMixer()->mImage->At(100, 80)), Show(cRGBAPixel{}));

    // Locked, a plain press picks into the edited pen (B here); the A colour is announced as it is.
    Send(201, kMixerLockButton, 0, 0);
    EXPECT_TRUE(mMixer.IsLocked());
    EXPECT_TRUE(GetColorPickerContentArea()->IsGadgetSelected(kMixerLockButton));
    SetEditedPen(1);
    mPens.mPens[0] = Color(1, 1, 1);
    mPens.mSetA.clear();
    Send(200, kMixerCanvas, 40, 30);
    Send(201, kMixerCanvas, 40, 30);
    EXPECT_EQ(Show(mPens.mPens[1]), Show(Color(paint.r, paint.g, paint.b)));
    EXPECT_EQ(mPens.mSetA, (std::vector<std::string>{Show(Color(1, 1, 1)), Show(Color(1, 1, 1))}));
    // A release far outside is held within the canvas.
    Send(201, kMixerCanvas, -50, 5000);
    EXPECT_EQ(mPens.mSetA.size(), 3u);

    // The menu's pick takes the mixer's paint at the menu position.
    SetEditedPen(0);
    mDialogs.mChoice = kMixerMenuPick;
    Send(200, kMixerCanvas, 40, 30, 2);
    EXPECT_EQ(Show(mPens.mPens[0]), Show(Color(paint.r, paint.g, paint.b)));
}

TEST_F(ColorMixerPanelTest, BadOrMissingFilesAreRefusedAndNothingIsLost) {
    WriteMixerFile("good.dip", Color(10, 20, 30));
    WriteMixerFile("sub/other.dip", Color(40, 50, 60));
    WriteTestFile(MixersFolder() + "/garbage.dip", "not a picture at all");
    const std::string good = ReadBytes(MixersFolder() + "/good.dip");
    WriteTestFile(MixersFolder() + "/cut.dip", good.substr(0, good.size() / 2));
    WriteTestFile(MixersFolder() + "/notes.txt", "text");
    // Another image file with another extension is not a mixer.
    std::filesystem::copy_file(MixersFolder() + "/good.dip", MixersFolder() + "/copy.png");

    mMixer.LoadSettings();
    std::vector<std::string> names;
    for (int32_t i = 0; i < mMixer.GetMixerCount(); ++i)
        names.push_back(Narrow(mMixer.GetMixer(i)->mName));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"good", "sub/other"}));

    // Each refusal says why and changes neither the list nor the current mixer.
    cColorMixer* current = mMixer.GetCurrentMixer();
    struct cRefusal {
        std::string file;
        int32_t reason;
    };
    const cRefusal refusals[] = {
        {"missing.dip", kMixerFileMissing}, {"garbage.dip", kMixerFileNotImage}, {"notes.txt", kMixerFileNotImage}};
    for (const cRefusal& r : refusals) {
        EXPECT_EQ(mMixer.AddMixerFromFile(PathOf(MixersFolder() + "/" + r.file)), r.reason) << r.file;
        EXPECT_EQ(mMixer.GetMixerCount(), 2) << r.file;
        EXPECT_EQ(mMixer.GetCurrentMixer(), current) << r.file;
    }
    EXPECT_NE(mMixer.AddMixerFromFile(PathOf(MixersFolder() + "/cut.dip")), 0);
    EXPECT_EQ(mMixer.GetMixerCount(), 2);

    // A name that would leave the folder is never written; the files that were not mixers stay as they were.
    mMixer.GetMixer(0)->mModified = true;
    mMixer.GetMixer(1)->mModified = true;
    cColorMixer* escaping = mMixer.GetMixer(1);
    escaping->mName = cWString(u"../../escaped");
    EXPECT_EQ(mMixer.WriteMixer(escaping), kMixerFileMissing);
    mMixer.SaveSettings();
    EXPECT_FALSE(std::filesystem::exists(mBase + "/escaped.dip"));
    EXPECT_FALSE(std::filesystem::exists(mBase + "/root/escaped.dip"));
    EXPECT_EQ(ReadBytes(MixersFolder() + "/garbage.dip"), "not a picture at all");
    EXPECT_EQ(ReadBytes(MixersFolder() + "/cut.dip"), good.substr(0, good.size() / 2));
    EXPECT_TRUE(std::filesystem::exists(MixersFolder() + "/sub/other.dip"));
}

TEST_F(ColorMixerPanelTest, SettingsRoundTrip) {
    WriteMixerFile("a.dip", Color(1, 1, 1));
    WriteMixerFile("b.dip", Color(2, 2, 2));
    SetConfigString(u"ColorPicker", u"PosMixer", u"1");
    SetConfigString(u"ColorPicker", u"LockMixer", u"1");
    SetConfigString(u"ColorPicker", u"Path", u"/pictures/paint");
    SetConfigString(u"ColorPanel_Mixer", u"LastImagePath", u"/pictures/last.dip");
    SetConfigString(u"ColorPanel_Mixer", u"LastImageAlphaMode", u"2");
    SetConfigString(u"ColorPanel_Mixer", u"LastImageObjectId", u"0123abcd-0000-1111-2222-333344445555");
    mMixer.LoadSettings();
    ASSERT_EQ(mMixer.GetMixerCount(), 2);
    EXPECT_EQ(mMixer.GetCurrentIndex(), 1);
    EXPECT_TRUE(mMixer.IsLocked());
    const std::string current = Narrow(mMixer.GetCurrentMixer()->mName);
    mMixer.SaveSettings();
    Reload();
    auto value = [](const char16_t* section, const char16_t* key) {
        return Narrow(GetConfigString(section, key, u"absent"));
    };
    EXPECT_EQ(value(u"ColorPicker", u"PosMixer"), "1");
    EXPECT_EQ(value(u"ColorPicker", u"LockMixer"), "1");
    EXPECT_EQ(value(u"ColorPicker", u"Path"), "/pictures/paint");
    EXPECT_EQ(value(u"ColorPanel_Mixer", u"LastImagePath"), "/pictures/last.dip");
    EXPECT_EQ(value(u"ColorPanel_Mixer", u"LastImageAlphaMode"), "2");
    EXPECT_EQ(value(u"ColorPanel_Mixer", u"LastImageObjectId"), "0123abcd-0000-1111-2222-333344445555");
    cColorPanelMixer next;
    next.LoadSettings();
    EXPECT_EQ(Narrow(next.GetCurrentMixer()->mName), current);

    // A position beyond the list selects the first mixer.
    SetConfigString(u"ColorPicker", u"PosMixer", u"7");
    SetConfigString(u"ColorPicker", u"LockMixer", u"0");
    next.FreeAllMixers();
    next.LoadSettings();
    EXPECT_EQ(next.GetCurrentIndex(), 0);
    EXPECT_FALSE(next.IsLocked());
}

TEST_F(ColorMixerPanelTest, MenuMakesDuplicatesAndDeletesMixers) {
    WriteMixerFile("base.dip", Color(9, 8, 7));
    mMixer.LoadSettings();
    ASSERT_NE(Open(), nullptr);
    // The menu lists the mixers, then its actions.
    mDialogs.mChoice = -1;
    Send(200, kMixerCanvas, 5, 5, 2);
    for (int32_t id : {kMixerMenuFirstMixer, kMixerMenuPick, kMixerMenuClear, kMixerMenuNewBlank, kMixerMenuDuplicate,
                       kMixerMenuRename, kMixerMenuDelete, kMixerMenuImport, kMixerMenuExport, kMixerMenuRestore})
        EXPECT_NE(std::find(mDialogs.mOffered.begin(), mDialogs.mOffered.end(), id), mDialogs.mOffered.end()) << id;

    // A duplicate carries the pixels and is marked to be written.
    cColorMixer* base = mMixer.GetCurrentMixer();
    mDialogs.mChoice = kMixerMenuDuplicate;
    Send(200, kMixerCanvas, 5, 5, 2);
    ASSERT_EQ(mMixer.GetMixerCount(), 2);
    cColorMixer* copy = mMixer.GetCurrentMixer();
    EXPECT_NE(copy, base);
    EXPECT_TRUE(copy->mModified);
    EXPECT_EQ(Show(copy->mImage->At(5, 5)), Show(base->mImage->At(5, 5)));

    // Deleting asks first; the file of the deleted mixer goes, the first mixer becomes current.
    mDialogs.mChoice = kMixerMenuDelete;
    mDialogs.mYes = false;
    mMixer.SetCurrentMixer(base);
    Send(200, kMixerCanvas, 5, 5, 2);
    EXPECT_EQ(mMixer.GetMixerCount(), 2);
    mDialogs.mYes = true;
    Send(200, kMixerCanvas, 5, 5, 2);
    EXPECT_EQ(mMixer.GetMixerCount(), 1);
    EXPECT_EQ(mMixer.GetCurrentMixer(), copy);
    EXPECT_FALSE(std::filesystem::exists(MixersFolder() + "/base.dip"));
    // The last one deleted leaves a new empty mixer.
    Send(200, kMixerCanvas, 5, 5, 2);
    ASSERT_EQ(mMixer.GetMixerCount(), 1);
    EXPECT_TRUE(mMixer.GetCurrentMixer()->mImage->IsEmpty());
}

TEST_F(ColorMixerPanelTest, MenuMakesBlankMixersImportsExportsAndRestoresTheInstalledOnes) {
    WriteMixerFile("first.dip", Color(9, 8, 7));
    mMixer.LoadSettings();
    ASSERT_NE(Open(), nullptr);
    auto choose = [this](int32_t id) {
        mDialogs.mChoice = id;
        Send(200, kMixerCanvas, 5, 5, 2);
    };

    // A blank mixer: named as typed, of the current height, marked, and the list sorted by name ignoring case.
    const int32_t height = mMixer.GetCurrentMixer()->mImage->Height();
    mDialogs.mName = u"Able";
    choose(kMixerMenuNewBlank);
    ASSERT_EQ(mMixer.GetMixerCount(), 2);
    EXPECT_EQ(Narrow(mMixer.GetCurrentMixer()->mName), "Able");
    EXPECT_EQ(mMixer.GetCurrentMixer()->mImage->Height(), height);
    EXPECT_TRUE(mMixer.GetCurrentMixer()->mModified);
    EXPECT_EQ(mMixer.GetCurrentIndex(), 0);
    // Cancelled, nothing changes.
    mDialogs.mName = nullptr;
    choose(kMixerMenuNewBlank);
    EXPECT_EQ(mMixer.GetMixerCount(), 2);

    // Export writes the current mixer as a DEEP file; import reads one back as a new, marked mixer.
    mMixer.GetCurrentMixer()->mImage->At(3, 4) = Color(50, 60, 70);
    mDialogs.mFile = mBase + "/exported.png";
    choose(kMixerMenuExport);
    ASSERT_TRUE(std::filesystem::exists(mBase + "/exported.dip"));
    mDialogs.mFile = mBase + "/exported.dip";
    choose(kMixerMenuImport);
    EXPECT_EQ(mDialogs.mSaveModes, (std::vector<bool>{true, false}));
    ASSERT_EQ(mMixer.GetMixerCount(), 3);
    EXPECT_EQ(Narrow(mMixer.GetCurrentMixer()->mName), "exported");
    EXPECT_TRUE(mMixer.GetCurrentMixer()->mModified);
    EXPECT_EQ(Show(mMixer.GetCurrentMixer()->mImage->At(3, 4)), Show(Color(50, 60, 70)));
    // An unreadable file adds nothing.
    WriteTestFile(mBase + "/bad.dip", "nothing");
    mDialogs.mFile = mBase + "/bad.dip";
    choose(kMixerMenuImport);
    EXPECT_EQ(mMixer.GetMixerCount(), 3);

    // Restoring replaces the set's mixers by the installed ones.
    const std::string installed = mBase + "/install/Default Config/mixers/Installed.dip";
    std::filesystem::create_directories(std::filesystem::path(installed).parent_path());
    cRGBABlock image(170, 97);
    ASSERT_EQ(SaveDeepImage(installed.c_str(), &image), 0);
    choose(kMixerMenuRestore);
    ASSERT_EQ(mMixer.GetMixerCount(), 1);
    EXPECT_EQ(Narrow(mMixer.GetCurrentMixer()->mName), "Installed");
    EXPECT_FALSE(std::filesystem::exists(MixersFolder() + "/first.dip"));
    EXPECT_TRUE(std::filesystem::exists(MixersFolder() + "/Installed.dip"));
}

} // namespace
