/*
 * Drives the info bar on a headless display and checks its labels, image pixels, saved settings
 * and calls to its hooks. The fixture builds a temporary configuration, installs a recorder as the
 * hooks and adds an idle callback that plays the user inside popup menus. Presses go through the
 * input queue and then to the toolkit's press handler; where one opens a menu, the idle callback
 * picks a row while the menu waits. The popup script is global, so a test sets its row and clears
 * its list of seen windows before a press that opens a menu.
 */
#include "mainwindow/status_bar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "config/config_access.h"
#include "config/config_manager.h"
#include "config/localisation.h"
#include "foundation/file_path.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/user_interaction.h"
#include "gui/button.h"
#include "gui/gadget_press.h"
#include "gui/interface_text.h"
#include "gui/internal/screen_test_support.h"
#include "gui/modal_loop.h"
#include "image/rgba_block.h"
#include "mainwindow/action_table.h"
#include "platform/display_headless.h"
#include "platform/testing/scoped_env.h"
#include "platform/testing/temp_folder.h"
#include "shell/input_queue.h"
#include "shell/main_window.h"

namespace {

// Gives a text id a fixed text, so that expected strings do not depend on language files.
void SetText(uint32_t id, const char* text) {
    const cWString wide = Wide(text);
    SetLocalizedText(nullptr, id, text, 0, wide);
}

// Four rooms kept here, and what the info bar asked of the rooms and the file chooser.
class cRoomRecorder : public nStatusBar::cStatusBarHooks {
public:
    cWString GetCurrentRoomName() override { return current; }
    cWString GetRoomDisplayName(const cWString& name) override {
        // Section names count from 1 and the array from 0, so "Room-2" finds names[1], which
        // starts as "Ink".
        for (int32_t i = 0; i < 4; ++i) {
            if (name == cWString::Format(u"Room-%d", i + 1))
                return names[i];
        }
        // An unknown name gives an empty display name. The empty current name before the first
        // switch ends here too, which leaves the room field blank.
        return cWString();
    }
    void SetRoomDisplayName(const cWString& name, const cWString& displayName) override {
        calls.push_back("rename " + Narrow(name) + " " + Narrow(displayName));
        // The new name is kept as well as logged, so the bar shows it when it next asks for the
        // display name.
        for (int32_t i = 0; i < 4; ++i) {
            if (name == cWString::Format(u"Room-%d", i + 1))
                names[i] = displayName;
        }
    }
    void SwitchRoom(const cWString& name, bool keepLayout) override {
        // The layout flag becomes a suffix: "switch Room-4 keep" against "switch Room-4".
        calls.push_back("switch " + Narrow(name) + (keepLayout ? " keep" : ""));
        current = name;
    }
    int32_t ImportRoomFile(const cFilePath& path) override {
        // Only the file name is logged, because the folder is a temporary one that no expected
        // string could name.
        calls.push_back("import " + Narrow(path.GetFileName()));
        return 0;
    }
    int32_t ExportRoomFile(const cFilePath& path) override {
        calls.push_back("export " + Narrow(path.GetFileName()));
        return 0;
    }
    bool ChooseFile(bool save, const cWString& title, cFilePath& chosen) override {
        calls.push_back(std::string(save ? "save " : "open ") + Narrow(title));
        // An empty path plays the user cancelling. The call is logged before this, so a cancelled
        // chooser still shows up in the list.
        if (chosenPath.empty())
            return false;
        chosen = cFilePath(Wide(chosenPath.c_str()));
        return true;
    }
    bool ConfirmOverwrite(const cFilePath& path) override {
        // The question is logged whatever the answer, so a declined overwrite differs from one
        // that was never asked.
        calls.push_back("overwrite? " + Narrow(path.GetFileName()));
        return allowOverwrite;
    }
    bool IsTimingWarningOn() override { return timingWarning; }
    uint32_t ColorUnderPointer(int32_t, int32_t) override { return pointerColor; }

    cWString current;
    cWString names[4] = {cWString(u"Paint"), cWString(u"Ink"), cWString(u"Room 3"), cWString(u"Room 4")};
    std::vector<std::string> calls;
    std::string chosenPath;
    bool allowOverwrite = false;
    bool timingWarning = false;
    uint32_t pointerColor = 0;
};

// Each popup window the idle callbacks meet gets the test's step once.
struct cPopupScript {
    // Windows are told apart by address alone. A later popup may get the address of a deleted one,
    // so the list must be cleared before the next menu opens.
    std::vector<cAIRequester*> seen;
    // The bar's own window, which can be the front one while no menu is open and must not be taken
    // for a popup.
    cAIRequester* bar = nullptr;
    int32_t row = -1; // the row to choose; -1 closes the menu
    uint32_t modifiers = 0;
    nPlatform::cHeadlessDisplay* display = nullptr;
};
cPopupScript gPopup;

// Runs among the idle callbacks while a menu waits for input. It answers through the display's
// input queue, so the menu's own event handling makes the choice.
void PopupIdle(void*) {
    cAIRequester* front = GetFrontRequester();
    if (front == nullptr || front == gPopup.bar ||
        std::find(gPopup.seen.begin(), gPopup.seen.end(), front) != gPopup.seen.end())
        return;
    // Noted before any input is pushed, since the menu may stay open for further idle passes and
    // would otherwise get the same input again.
    gPopup.seen.push_back(front);
    if (gPopup.row < 0) {
        // Escape, pressed and released, closes the menu without a choice.
        gPopup.display->PushKey(nPlatform::kKeyEscape, true, "\x1b");
        gPopup.display->PushKey(nPlatform::kKeyEscape, false);
        return;
    }
    // Rows are 17 high below a top margin of 4, and 8 more reaches the middle of a row: row 3
    // gives 4 + 51 + 8 = 63 below the window's top. A separator counts as a row.
    const int32_t x = front->mX + 30;
    const int32_t y = front->mY + 4 + gPopup.row * 17 + 8;
    // The menu takes a release only a few input passes after it opened.
    gPopup.display->PushMotion(x, y, gPopup.modifiers);
    // A key stroke that chooses nothing; it puts more input between the opening of the menu and
    // the release.
    gPopup.display->PushKey('x', true, "x");
    gPopup.display->PushKey('x', false);
    // Only a release is sent, because the button has been down since the press that opened the
    // menu.
    gPopup.display->PushButton(nPlatform::kButtonLeft, false, x, y, gPopup.modifiers);
}

class InfoBar : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        // At scale 1 interface units equal pixels, which the pixel positions in the tests rely on.
        SetUiScale(1);
        ResetInputQueue();
        mDisplay->UseManualClock(100000);
        // Written before the configuration manager is given this install folder. It starts the
        // colour notation at 0, from which the cycling tests count.
        WriteTestFile(mBase + "/install/Default Config/config.ini",
                      "[Main]\nOrigin=template\n[InfoBar]\nColorMode=0\n");
        std::filesystem::create_directories(mBase + "/root");
        cConfigManager::Get()->Initialise(PathOf(mBase + "/install"), Wide(mBase + "/root"));
        ASSERT_NE(cConfigManager::Get()->ConfigFile(), nullptr);
        // A failed assertion in a helper leaves only that helper; the wrapper makes it end the
        // set-up as well.
        ASSERT_NO_FATAL_FAILURE(SetScreen(1000, 600));
        // The readouts take their letters and the gauge its word from these ids, so "R:255" and
        // "Load 50%" are built from this list.
        for (const auto& [id, text] : std::vector<std::pair<uint32_t, const char*>>{{1010, "R"},
                                                                                    {1011, "G"},
                                                                                    {1012, "B"},
                                                                                    {1017, "A"},
                                                                                    {21433, "H"},
                                                                                    {21434, "S"},
                                                                                    {21435, "L"},
                                                                                    {11030501, "Load"}})
            SetText(id, text);
        nStatusBar::InstallHooks(&mRooms);
        gPopup = cPopupScript{};
        gPopup.display = mDisplay;
        AddIdleCallback(cCallbackFunctor{PopupIdle, nullptr, nullptr}, true);
    }
    void TearDown() override {
        // The functor has the same function and null pointers as the one added in SetUp, so that
        // it names the same callback.
        RemoveIdleCallback(cCallbackFunctor{PopupIdle, nullptr, nullptr});
        // The bar goes while the configuration and the display still exist; both are taken down
        // further on.
        DeleteStatusBar();
        // The recorder is a member of the fixture and dies with it, so the hooks must stop
        // pointing to it here.
        nStatusBar::InstallHooks(nullptr);
        gPopup = cPopupScript{};
        ResetInputQueue();
        cConfigManager::Destroy();
        cRequesterScreenTest::TearDown();
    }

    // The main window's client size, as its size event leaves it.
    void SetScreen(int32_t width, int32_t height) {
        // Changing the size only queues an event. Polling until nothing is left lets that event
        // reach the display record, which the assertions then confirm.
        SetMainClientSize(mRecord, width, height);
        while (PollInput(0) != kPollNothing) {
        }
        ASSERT_EQ(mRecord->width, width);
        ASSERT_EQ(mRecord->height, height);
    }
    cStatusBar* OpenBar() {
        cStatusBar::Open();
        cStatusBar* bar = GetStatusBar();
        // Tells the popup callback which window to leave alone; without this it would send its
        // input to the bar itself.
        gPopup.bar = bar->GetWindow();
        return bar;
    }
    cAIButton* Gadget(int32_t id) { return cAIRequester::FindGadget(GetStatusBar()->GetWindow(), id); }
    // A missing gadget gives a text of its own, since an empty label is a valid result that the
    // room list test expects.
    std::string Label(int32_t id) {
        const cAIButton* gadget = Gadget(id);
        return gadget != nullptr ? Narrow(gadget->mLabel) : "<no gadget>";
    }
    // A click on the gadget as the pointer routing hands it to the toolkit. A gadget that opens a menu does so while
    // the button is held; the release is then the menu's.
    void Press(int32_t id, int32_t button = nPlatform::kButtonLeft, uint32_t modifiers = 0, bool opensMenu = false) {
        cAIRequester* window = GetStatusBar()->GetWindow();
        const cAIButton* gadget = Gadget(id);
        ASSERT_NE(gadget, nullptr);
        // The gadget the routing finds under the pointer: nothing of the window's frame may lie over it.
        const cAIButton* hit = cAIRequester::GadgetAt(window, gadget->mX1 + 3, gadget->mY1 + 3);
        ASSERT_EQ(hit, gadget) << "gadget " << (hit != nullptr ? hit->mId : 0) << " lies over gadget " << id;
        // Gadget edges are relative to the window while the pointer is in main-window pixels, so
        // the window's position is added.
        const int32_t x = window->mX + gadget->mX1 + 3;
        const int32_t y = window->mY + gadget->mY1 + 3;
        mDisplay->PushMotion(x, y, modifiers);
        mDisplay->PushButton(button, true, x, y, modifiers);
        // Polling goes on until the press itself comes out, so the motion and the press are both
        // taken in before the handler runs.
        const int32_t pressed = button == nPlatform::kButtonLeft ? kPollLeftPressed : kPollRightPressed;
        while (PollInput(0) != pressed) {
        }
        // An ordinary gadget finds its release already waiting in the queue. For a menu it is held
        // back, as an early release would reach the menu before the popup callback has chosen a
        // row.
        if (!opensMenu)
            mDisplay->PushButton(button, false, x, y, modifiers);
        HandleGadgetPress(window, Gadget(id), button == nPlatform::kButtonLeft ? kGadgetPressLeft : kGadgetPressRight);
        // A menu closed with Escape leaves the button down. Releasing it here lets the next press
        // start with no button held.
        if (opensMenu && GetHeldButtons() != 0)
            mDisplay->PushButton(button, false, x, y, modifiers);
        // Leftover input is drained so that it cannot reach the next press.
        while (PollInput(0) != kPollNothing) {
        }
    }
    // The colour of a gadget image's pixel, 0 without an image.
    uint32_t ImagePixel(int32_t id, int32_t x, int32_t y) {
        const cRGBABlock* image = cAIRequester::GetGadgetImage(GetStatusBar()->GetWindow(), id, false);
        if (image == nullptr)
            return 0;
        // Pixels lie row by row, so row y starts at y times the image's width.
        const cRGBAPixel p = image->mPixels[y * image->Width() + x];
        // Packed as 0xAARRGGBB. The mark cRGBAPixel{1, 2, 3, 4} used in the gauge tests reads back
        // as 0x04030201, so its members run blue, green, red, alpha.
        return uint32_t(p.a) << 24 | uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | p.b;
    }

    // The order of these members matters: the base path is taken from the folder, and the
    // environment setting from the base path. Pointing the configuration home there keeps the
    // tests away from the user's own settings.
    cTempFolder mFolder;
    const std::string mBase = mFolder.Path();
    cScopedEnv mConfigHome{"XDG_CONFIG_HOME", mBase + "/xdg"};
    cRoomRecorder mRooms;
};

TEST_F(InfoBar, ItLiesAlongTheBottomOfTheMainWindowAndKeepsThereWhenTheWindowResizes) {
    SetScreen(1000, 600);
    cStatusBar* bar = OpenBar();
    cAIRequester* window = bar->GetWindow();
    ASSERT_NE(window, nullptr);
    const cDisplayRecord* display = GetMainDisplay();
    EXPECT_EQ(window->mX, 0);
    // The outer height, frame included, reaches the bottom edge; the 26 units checked below are
    // the inner height alone.
    EXPECT_EQ(window->mY + window->mHeight, display->height);
    EXPECT_EQ(window->mWidth, display->width);
    EXPECT_EQ(window->mInnerHeight, 26);
    EXPECT_EQ(GetInfoBarBandHeight(), window->mHeight);
    // One row 17 high: the pointer, the colour, the tool, the gauge, the text; the rooms button and the room's name
    // at the right edge.
    const int32_t left = window->mInnerLeft + 6;
    // Right edges are inclusive: the pointer field from left to left + 99 is 100 wide, and the
    // colour field starts at left + 103, three pixels further on. The fields from the pointer to
    // the gauge have fixed widths, and the status text takes what remains before the two at the
    // right.
    const int32_t right = window->mInnerLeft + window->mInnerWidth - 6;
    const struct {
        int32_t id;
        int32_t x1;
        int32_t x2;
    } cases[] = {
        {nStatusBar::kGadgetCursor, left, left + 99},
        {nStatusBar::kGadgetColor, left + 103, left + 252},
        {nStatusBar::kGadgetTool, left + 256, left + 335},
        {nStatusBar::kGadgetGauge, left + 339, left + 518},
        {nStatusBar::kGadgetStatusLine, left + 522, right - 102},
        {nStatusBar::kGadgetRooms, right - 98, right - 82},
        {nStatusBar::kGadgetRoomName, right - 78, right - 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const cAIButton* gadget = Gadget(c.id);
        ASSERT_NE(gadget, nullptr);
        EXPECT_EQ(gadget->mX1, c.x1);
        EXPECT_EQ(gadget->mX2, c.x2);
        EXPECT_EQ(gadget->mY2 - gadget->mY1 + 1, 17);
    }

    SetScreen(900, 500);
    // The size event alone is not relied on to move the bar; following the pointer does it, called
    // directly here in place of an idle pass.
    cStatusBar::FollowPointer(bar);
    EXPECT_EQ(window->mY + window->mHeight, 500);
    EXPECT_EQ(window->mWidth, 900);
    // The field ends at right - 2, and right is itself 6 inside the inner edge, which makes 8.
    EXPECT_EQ(Gadget(nStatusBar::kGadgetRoomName)->mX2, window->mInnerLeft + window->mInnerWidth - 8);
}

TEST_F(InfoBar, TheStatusTextIsOneLineInRedWhenHighlighted) {
    cStatusBar* bar = GetStatusBar();
    bar->SetText(cWString(u"before"), cWString(u"open"), false); // stored only
    bar = OpenBar();
    // The texts stored before there was a window appear once it opens, joined by one blank.
    EXPECT_EQ(Label(nStatusBar::kGadgetStatusLine), "before open");
    bar->SetText(cWString(u"Two\nlines"), cWString(u"12"), true);
    EXPECT_EQ(Label(nStatusBar::kGadgetStatusLine), "Two lines 12");
    const cAIButton* text = Gadget(nStatusBar::kGadgetStatusLine);
    EXPECT_NE(text->mLabelFlags & cAIButton::kLabelTextColor, 0u);
    EXPECT_EQ(text->mTextColor, 0xFFFF0000u);
    bar->SetText(cWString(u"Plain"), cWString(), false);
    // The joining blank stays even when the right-hand text is empty.
    EXPECT_EQ(Label(nStatusBar::kGadgetStatusLine), "Plain ");
    // The highlight belongs to a single call; the next text without it drops the red.
    EXPECT_EQ(Gadget(nStatusBar::kGadgetStatusLine)->mLabelFlags & cAIButton::kLabelTextColor, 0u);
}

TEST_F(InfoBar, PointerPositionAndColourReadouts) {
    cStatusBar* bar = GetStatusBar();
    bar->SetCursorPosition(-0.5, 3.7);
    // Rounding down takes -0.5 to -1, where cutting off the fraction would give 0, and 3.7 to 3.
    // The text is kept without a window.
    EXPECT_EQ(Narrow(bar->GetCursorText()), "X:-1  Y:3");
    const struct {
        int32_t mode;
        uint32_t color;
        const char* text;
    } cases[] = {
        {0, 0x80FF0080, "R:255 G:000 B:128 A:128 "},
        {0, 0x00010203, "R:001 G:002 B:003 A:000 "},
        {1, 0xFFFF0000, "H:000 S:255 L:128 A:255 "},
        {1, 0xFF00FF00, "H:120 S:255 L:128 A:255 "}, // a third of 359, rounded
        {1, 0x40808080, "H:000 S:000 L:128 A:064 "},
        {2, 0xFFFF0080, "#FF0080"},
        {2, 0x00FF0080, "#FF0080"}, // alpha is not shown
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        SetConfigString(u"InfoBar", u"ColorMode", cWString::Format(u"%d", c.mode));
        // The notation is read when the bar is made, so a changed setting needs a new bar.
        DeleteStatusBar();
        bar = GetStatusBar();
        EXPECT_EQ(bar->GetColorMode(), c.mode);
        bar->SetColor(c.color);
        EXPECT_EQ(Narrow(bar->GetColorText()), c.text);
    }
}

TEST_F(InfoBar, PressingTheColourReadoutCyclesTheNotationsAndSavesTheMode) {
    // The presses move the pointer, and an idle pass may then read the colour under it. Giving the
    // same colour here keeps the readout as set.
    mRooms.pointerColor = 0xFFFF0080;
    cStatusBar* bar = OpenBar();
    bar->SetColor(0xFFFF0080);
    // The hue of this colour is about 0.9163 of the circle, and 0.9163 times 359 rounds to 329.
    // Lightness is half of 255 + 0, rounded up to 128.
    const char* const expected[] = {"H:329 S:255 L:128 A:255 ", "#FF0080", "R:255 G:000 B:128 A:255 "};
    for (int32_t press = 0; press < 3; ++press) {
        Press(nStatusBar::kGadgetColor);
        EXPECT_EQ(Narrow(bar->GetColorText()), expected[press]);
        // Each press saves at once: the stored mode goes 1, 2 and back to 0.
        EXPECT_EQ(Narrow(GetConfigString(u"InfoBar", u"ColorMode", u"?")), std::to_string((press + 1) % 3));
    }
    EXPECT_EQ(bar->GetColorMode(), 0);
}

TEST_F(InfoBar, TheColourReadoutFitsItsFieldInEveryNotation) {
    SetScreen(1280, 600);
    cStatusBar* bar = OpenBar();
    const cAIButton* field = Gadget(nStatusBar::kGadgetColor);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->mX2 - field->mX1 + 1, UiScale(150)) << "the field keeps its width";
    // The label is drawn inside the field's one-pixel edge.
    const int32_t room = field->mX2 - field->mX1 - 1;
    // Leaves only the characters that carry meaning, so that a label with narrower spacing still
    // compares equal to the full readout.
    auto withoutBlanks = [](const cWString& text) {
        std::string kept;
        for (char ch : Narrow(text))
            if (ch != ' ')
                kept += ch;
        return kept;
    };
    for (int32_t mode = 0; mode < 3; ++mode) {
        // The press at the end of the loop moves on to the next notation, so the loop's counter
        // and the bar's mode advance together from 0.
        ASSERT_EQ(bar->GetColorMode(), mode);
        for (uint32_t color : {0xFF484848u, 0xFFFFFFFFu, 0x80FF0080u}) {
            bar->SetColor(color);
            SCOPED_TRACE(Narrow(bar->GetColorText()));
            // The gadget's label may have fewer blanks than the colour text, which keeps the full
            // readout; the width limit applies to the label.
            const cWString label = Gadget(nStatusBar::kGadgetColor)->mLabel;
            EXPECT_LE(MeasureText(label.Text(), label.Length()), room) << Narrow(label);
            // Only blanks go while that is enough: every label and digit of the readout stays.
            EXPECT_EQ(withoutBlanks(label), withoutBlanks(bar->GetColorText()));
        }
        Press(nStatusBar::kGadgetColor);
    }
}

TEST_F(InfoBar, TheGaugeDrawsItsBarOnlyWhenTheValueChanges) {
    cStatusBar* bar = OpenBar();
    const uint32_t scheme = GetSchemeColor(34);
    int32_t width = 0;
    int32_t height = 0;
    cAIRequester::GetGadgetSize(bar->GetWindow(), nStatusBar::kGadgetGauge, &width, &height);
    ASSERT_EQ(width, 180);

    bar->SetGauge(0.5);
    EXPECT_EQ(Narrow(bar->GetGaugeText()), "Load 50%");
    // Half of 180 is 90 columns, numbers 0 to 89, so column 90 is the first one left clear.
    EXPECT_EQ(ImagePixel(nStatusBar::kGadgetGauge, 89, 5), scheme);
    EXPECT_EQ(ImagePixel(nStatusBar::kGadgetGauge, 90, 5), 0u);
    // The same value again draws nothing: a mark in the image stays.
    cRGBABlock* image = cAIRequester::GetGadgetImage(bar->GetWindow(), nStatusBar::kGadgetGauge, false);
    // Written straight into the image behind the bar's back; a redraw would paint over it.
    image->mPixels[0] = cRGBAPixel{1, 2, 3, 4};
    bar->SetGauge(0.5);
    EXPECT_EQ(ImagePixel(nStatusBar::kGadgetGauge, 0, 0), 0x04030201u);
    // A smaller value clears the bar before drawing the shorter one.
    bar->SetGauge(0.3);
    // 0.3 of 180 is 54 columns, so the bar now ends at column 53.
    EXPECT_EQ(ImagePixel(nStatusBar::kGadgetGauge, 53, 5), scheme);
    EXPECT_EQ(ImagePixel(nStatusBar::kGadgetGauge, 54, 5), 0u);
    EXPECT_EQ(ImagePixel(nStatusBar::kGadgetGauge, 89, 5), 0u);
    // The mark is gone, which shows that the changed value did redraw the image.
    EXPECT_EQ(ImagePixel(nStatusBar::kGadgetGauge, 0, 0), scheme);

    // Full: a half-transparent green over the whole gadget, premultiplied.
    bar->SetGauge(1);
    EXPECT_EQ(Narrow(bar->GetGaugeText()), "Load 100%");
    const uint8_t r = uint8_t(scheme >> 16);
    const uint8_t g = uint8_t(scheme >> 8);
    const uint8_t b = uint8_t(scheme);
    // Multiplies by 128/255 with rounding and without a division: 255 gives t = 32768, then (32768
    // + 128) >> 8 = 128.
    auto half = [](uint32_t c) {
        const uint32_t t = c * 128 + 128;
        return (t + (t >> 8)) >> 8;
    };
    // Green takes the largest channel of the scheme colour, red and blue the smallest, so the full
    // bar is green whatever the scheme.
    const uint32_t lo = half(std::min({r, g, b}));
    const uint32_t hi = half(std::max({r, g, b}));
    // The last column and the bottom row are checked, to show that the bar covers the whole
    // gadget.
    EXPECT_EQ(ImagePixel(nStatusBar::kGadgetGauge, 179, height - 1), 0x80000000u | lo << 16 | hi << 8 | lo);

    // Zero removes the bar.
    bar->SetGauge(0);
    EXPECT_EQ(cAIRequester::GetGadgetImage(bar->GetWindow(), nStatusBar::kGadgetGauge, false), nullptr);
    EXPECT_EQ(Narrow(bar->GetGaugeText()), "Load 0%");
}

TEST_F(InfoBar, TheTimingWarningTurnsTheGaugeRedAtTheNextIdlePass) {
    cStatusBar* bar = OpenBar();
    // A fixed scheme colour, so that the blended result can be written as a plain number.
    GetColorScheme().SetColor(34, 0xFF4080C0);
    mRooms.timingWarning = true;
    // A quarter of 180 is 45 columns, so column 100 stays clear until the warning fills the gauge.
    bar->SetGauge(0.25);
    // Setting the level only leaves a request to repaint, since the call may come from another
    // thread; the idle pass does the painting.
    bar->SetTimingLevel(0.5);
    EXPECT_EQ(ImagePixel(nStatusBar::kGadgetGauge, 100, 5), 0u) << "not before the idle pass";
    RunIdleCallbacks();
    // l = 128: alpha and red half way to 255, green and blue half way to 0 (rounded up); the bar is full.
    EXPECT_EQ(ImagePixel(nStatusBar::kGadgetGauge, 179, 5), 0xFF9F4060u);
    EXPECT_EQ(Narrow(bar->GetGaugeText()), "Load 100%");
    // Without a change of level nothing is repainted.
    cRGBABlock* image = cAIRequester::GetGadgetImage(bar->GetWindow(), nStatusBar::kGadgetGauge, false);
    image->mPixels[0] = cRGBAPixel{1, 2, 3, 4};
    bar->SetTimingLevel(0.5);
    RunIdleCallbacks();
    EXPECT_EQ(ImagePixel(nStatusBar::kGadgetGauge, 0, 0), 0x04030201u);
}

TEST_F(InfoBar, TheStatusProgressFillsBehindTheText) {
    cStatusBar* bar = OpenBar();
    int32_t width = 0;
    int32_t height = 0;
    // This field stretches with the main window, so its size is asked for.
    cAIRequester::GetGadgetSize(bar->GetWindow(), nStatusBar::kGadgetStatusLine, &width, &height);
    bar->SetStatusProgress(0.5);
    // The columns on both sides of the middle are checked and the middle one is left out, as with
    // an odd width it depends on rounding.
    EXPECT_EQ(ImagePixel(nStatusBar::kGadgetStatusLine, width / 2 - 1, 3), GetSchemeColor(34));
    EXPECT_EQ(ImagePixel(nStatusBar::kGadgetStatusLine, width / 2 + 1, 3), 0u);
    bar->SetStatusProgress(0);
    EXPECT_EQ(cAIRequester::GetGadgetImage(bar->GetWindow(), nStatusBar::kGadgetStatusLine, false), nullptr);
}

TEST_F(InfoBar, TheRoomListSwitchesRoomsAndShowsTheCurrentName) {
    cStatusBar* bar = OpenBar();
    EXPECT_EQ(Label(nStatusBar::kGadgetRoomName), "") << "no room before the first switch";
    struct {
        int32_t row;
        uint32_t modifiers;
        const char* call;
        const char* shown;
    } cases[] = {
        {1, 0, "switch Room-2", "Ink"},
        {0, 0, "switch Room-1", "Paint"},
        {3, nPlatform::kModifierShift | nPlatform::kModifierControl, "switch Room-4 keep", "Room 4"},
        {-1, 0, nullptr, "Room 4"}, // closed without a choice
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        // Both lists are emptied for each case, so the expected calls and the single popup belong
        // to this press alone.
        mRooms.calls.clear();
        gPopup.seen.clear();
        gPopup.row = c.row;
        gPopup.modifiers = c.modifiers;
        Press(nStatusBar::kGadgetRoomName, nPlatform::kButtonLeft, c.modifiers, true);
        ASSERT_EQ(gPopup.seen.size(), 1u);
        EXPECT_EQ(mRooms.calls, c.call != nullptr ? std::vector<std::string>{c.call} : std::vector<std::string>{});
        EXPECT_EQ(Label(nStatusBar::kGadgetRoomName), c.shown);
    }
    (void)bar;
    // A room switched elsewhere reaches the window with event 141.
    mRooms.current = cWString(u"Room-3");
    // The recorder's current room was set directly, without a switch through the bar, so the label
    // can change only by this event.
    bar->GetWindow()->SendEvent(141, nullptr);
    EXPECT_EQ(Label(nStatusBar::kGadgetRoomName), "Room 3");
}

TEST_F(InfoBar, TheRoomsMenuRenamesLoadsAndSaves) {
    cStatusBar* bar = OpenBar();
    mRooms.current = cWString(u"Room-2");
    // Makes the bar show "Ink" first, the name from which the first rename must start.
    bar->GetWindow()->SendEvent(141, nullptr);
    SetText(11075020, "Rename");
    SetText(75000, "Save room");
    SetText(75001, "Load room");
    // The text hook below captures nothing, so it reaches the answer and the list through statics.
    // A static outlives one run of the test, hence the clearing.
    static cWString sAnswer;
    static std::vector<std::string> sStarts;
    sStarts.clear();
    nBase::nUserInteraction::SetTextHook([](const cWString& message, cWString& value) {
        // The value carries the suggested text in and the answer out; an empty answer returns
        // false, which stands for a cancelled question.
        sStarts.push_back(Narrow(value));
        value = sAnswer;
        return !sAnswer.IsEmpty();
    });
    const std::string existing = mBase + "/old.ini";
    // This file must exist: "old.txt" is turned into "old.ini" and so meets the overwrite
    // question, while "new.ini" does not exist and is exported without one.
    WriteTestFile(existing, "[Room]\n");
    const struct {
        int32_t row; // rename, (separator), load, save
        const char* answer;
        std::string chosen;
        bool allowOverwrite;
        std::vector<std::string> calls;
        const char* shown;
    } cases[] = {
        {0, "Colour", "", false, {"rename Room-2 Colour"}, "Colour"},
        {0, "", "", false, {}, "Colour"}, // cancelled
        {2, "", mBase + "/a.cfg", false, {"open Load room", "import a.ini"}, "Colour"},
        {2, "", "", false, {"open Load room"}, "Colour"},
        {3, "", mBase + "/new", false, {"save Save room", "export new.ini"}, "Colour"},
        {3, "", mBase + "/old.txt", false, {"save Save room", "overwrite? old.ini"}, "Colour"},
        {3, "", mBase + "/old.ini", true, {"save Save room", "overwrite? old.ini", "export old.ini"}, "Colour"},
    };
    // The cases run in order and share the recorder, so the name "Colour" from the first one
    // remains in those after it.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.row) + " " + c.chosen);
        mRooms.calls.clear();
        mRooms.chosenPath = c.chosen;
        mRooms.allowOverwrite = c.allowOverwrite;
        sAnswer = Wide(c.answer);
        gPopup.seen.clear();
        gPopup.row = c.row;
        Press(nStatusBar::kGadgetRooms, nPlatform::kButtonLeft, 0, true);
        ASSERT_EQ(gPopup.seen.size(), 1u);
        EXPECT_EQ(mRooms.calls, c.calls);
        EXPECT_EQ(Label(nStatusBar::kGadgetRoomName), c.shown);
    }
    // Two entries only: the load and save rows never ask for a text, and the cancelled rename
    // already starts from the new name.
    EXPECT_EQ(sStarts, (std::vector<std::string>{"Ink", "Colour"})) << "a rename starts from the room's name";
    // Takes the hook out again, as it is global and would answer later questions too.
    nBase::nUserInteraction::SetTextHook(nullptr);
}

TEST_F(InfoBar, TheGaugeAndThePointerReadoutRunTheirActions) {
    OpenBar();
    std::vector<std::string> ran;
    static std::vector<std::string>* sRan = &ran;
    const char* const names[] = {"OpenCoordinates", "OpenPreviewSetPanel"};
    // The action table is global, so the real handlers are kept here and put back at the end.
    void (*saved[2])() = {};
    for (int32_t i = 0; i < kBuiltInActionCount; ++i) {
        for (int32_t n = 0; n < 2; ++n) {
            if (std::string(BuiltInActionTable[i].name) == names[n]) {
                saved[n] = BuiltInActionTable[i].handler;
                // The plus turns each lambda into a plain function pointer, which gives both
                // branches one type and fits the table's field.
                BuiltInActionTable[i].handler = n == 0 ? +[] { sRan->push_back("OpenCoordinates"); }
                                                       : +[] { sRan->push_back("OpenPreviewSetPanel"); };
            }
        }
    }
    Press(nStatusBar::kGadgetCursor);
    Press(nStatusBar::kGadgetGauge); // a plain left press does nothing
    Press(nStatusBar::kGadgetGauge, nPlatform::kButtonRight);
    EXPECT_EQ(ran, (std::vector<std::string>{"OpenCoordinates", "OpenPreviewSetPanel"}));
    for (int32_t i = 0; i < kBuiltInActionCount; ++i) {
        for (int32_t n = 0; n < 2; ++n) {
            if (std::string(BuiltInActionTable[i].name) == names[n])
                BuiltInActionTable[i].handler = saved[n];
        }
    }
}

TEST_F(InfoBar, ThePointerIsFollowedInMainWindowPixelsWithTheColourUnderIt) {
    nStatusBar::InstallHooks(nullptr); // the colour the toolkit shows under the pointer
    cStatusBar* bar = OpenBar();
    // The window covers the point 120, 110, and its colour 0x336699 is 51, 102, 153 in decimal.
    Window(100, 100, 50, 40, 0xff336699);
    mDisplay->PushMotion(120, 110);
    while (PollInput(0) != kPollNothing) {
    }
    // Opening the bar added the callback that follows the pointer, so one idle pass updates both
    // readouts.
    RunIdleCallbacks();
    EXPECT_EQ(Label(nStatusBar::kGadgetCursor), "X:120  Y:110");
    EXPECT_EQ(Narrow(bar->GetColorText()), "R:051 G:102 B:153 A:255 ");
    // Where the canvas maps the pointer, its clip position is shown.
    class cCanvas : public nStatusBar::cStatusBarHooks {
    public:
        bool PointerToClip(double x, double y, double* clipX, double* clipY) override {
            *clipX = x / 2;
            *clipY = y / 2 - 100;
            return true;
        }
    } canvas;
    nStatusBar::InstallHooks(&canvas);
    // A new position is needed, because the readout is refreshed only when the pointer has moved.
    mDisplay->PushMotion(131, 117);
    while (PollInput(0) != kPollNothing) {
    }
    RunIdleCallbacks();
    // 131 / 2 = 65.5 goes down to 65, and 117 / 2 - 100 = -41.5 goes down to -42.
    EXPECT_EQ(Label(nStatusBar::kGadgetCursor), "X:65  Y:-42");
    (void)bar;
}

TEST_F(InfoBar, WithoutAWindowTheSettersOnlyStoreAndTheWindowsEndIsNoticed) {
    cStatusBar* bar = GetStatusBar();
    bar->SetGauge(0.5);
    // Unlike the pointer position, a gauge value set without a window is not kept.
    EXPECT_EQ(bar->GetShownGauge(), 0) << "no window, no gauge";
    bar->SetCursorPosition(1, 2);
    bar = OpenBar();
    EXPECT_EQ(Label(nStatusBar::kGadgetCursor), "X:1  Y:2");
    // The window is deleted without the bar being asked; the bar object lives on and must drop its
    // pointer.
    cAIRequester::Delete(bar->GetWindow());
    EXPECT_EQ(bar->GetWindow(), nullptr);
    EXPECT_EQ(GetInfoBarBandHeight(), 0);
    // With the window gone, neither the setter nor the idle pass after it may touch it; the test
    // passes by getting through both.
    bar->SetText(cWString(u"after"), cWString(), false);
    RunIdleCallbacks();
}

} // namespace
