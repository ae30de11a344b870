// The built program on a real X server, driven with XTest input: Shift+D opens the preferences panel; the undo cap
// typed as 300 MB on the memory page and the save reminder's delay typed as 7 minutes on the backup page are kept by
// OK, written when the program ends, and shown again by the panel of the next run, which reads the values the
// program uses. There, changes ended by Cancel are dropped. The pictures of the pages are kept as test artefacts
// ("test-artefacts/preferences_*.png" in the build tree). On the web page the proxy switched on with its host and
// port survives a restart.
#include <gtest/gtest.h>
// Xlib after the test framework: its macros (None, Bool) would clash with the framework's names.
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/internal/xvfb_program_test_support.h"

namespace {

using namespace nProgramRunTest;
using namespace nXvfbProgramTest;

// The panel's layout in pixels at interface scale 1, from its frame: its layout area starts 7 pixels right of the
// frame's left edge and 30 below its top (the title bar above); the tab bar is the area's first row, 17 high, and
// the pages' rows start 25 below it, 19 apart, their second column 210 right of the area's left edge. OK and Cancel
// are 75 wide, their middles 13 above the frame's bottom.
constexpr int32_t kPrefsAreaX = 7;
constexpr int32_t kPrefsAreaY = 30;
constexpr int32_t kPrefsFirstRow = 25;
constexpr int32_t kPrefsRowPitch = 19;
constexpr int32_t kPrefsColumn = 210;
constexpr int32_t kPrefsFieldWidth = 80;

// The panel's frame: the columns and rows of the window where many pixels changed when it opened (other small
// changes, such as the pointer's readout in the info bar, are left out).
struct cPrefsFrame {
    int32_t left = -1;
    int32_t top = -1;
    int32_t right = -1;
    int32_t bottom = -1;
    bool Found() const { return left >= 0 && top >= 0 && right - left > 500 && bottom - top > 300; }
    int32_t AreaX() const { return left + kPrefsAreaX; }
    int32_t AreaY() const { return top + kPrefsAreaY; }
    // The middle of the field in the second column of a page row.
    int32_t FieldX() const { return AreaX() + kPrefsColumn + 20; }
    int32_t RowY(int32_t row) const { return AreaY() + kPrefsFirstRow + row + 8; }
};

cPrefsFrame FindPrefsFrame(const cWindowPicture& before, const cWindowPicture& after) {
    std::vector<int32_t> columns(size_t(after.width), 0);
    std::vector<int32_t> rows(size_t(after.height), 0);
    for (int32_t y = 0; y < after.height && y < before.height; ++y)
        for (int32_t x = 0; x < after.width && x < before.width; ++x)
            if (after.At(x, y) != before.At(x, y)) {
                ++columns[size_t(x)];
                ++rows[size_t(y)];
            }
    cPrefsFrame frame;
    // The first run of such columns and of such rows: the info bar along the bottom may change whole rows too.
    for (int32_t x = 0; x < after.width && (frame.left < 0 || columns[size_t(x)] > 300); ++x)
        if (columns[size_t(x)] > 300) {
            frame.left = frame.left < 0 ? x : frame.left;
            frame.right = x;
        }
    for (int32_t y = 0; y < after.height && (frame.top < 0 || rows[size_t(y)] > 450); ++y)
        if (rows[size_t(y)] > 450) {
            frame.top = frame.top < 0 ? y : frame.top;
            frame.bottom = y;
        }
    return frame;
}

// The tab labels along the tab bar: runs of columns with text, a wider gap between two tabs than within one; the
// middles of the runs.
std::vector<int32_t> FindPrefsTabs(const cWindowPicture& picture, const cPrefsFrame& frame) {
    std::vector<int32_t> middles;
    const int32_t top = frame.AreaY() + 3;
    const uint32_t quiet = picture.At(frame.right - 20, top);
    int32_t first = -1, last = -100;
    for (int32_t x = frame.AreaX(); x < frame.right - 10; ++x) {
        bool ink = false;
        for (int32_t y = top; y < top + 11 && !ink; ++y) {
            const uint32_t colour = picture.At(x, y);
            // Tab faces are flat greys (the current one tinted); text is much lighter.
            ink = (colour & 0xFF) > (quiet & 0xFF) + 0x40;
        }
        if (!ink)
            continue;
        if (x - last > 6) {
            if (first >= 0)
                middles.push_back((first + last) / 2);
            first = x;
        }
        last = x;
    }
    if (first >= 0)
        middles.push_back((first + last) / 2);
    return middles;
}

class PreferencesPanelXvfb : public cXvfbProgramTest {
protected:
    void SetUp() override {
        cXvfbProgramTest::SetUp();
        // One pixel a unit, and nothing drawn over the windows behind the panel, so that the panel alone changes
        // when it opens.
        WriteSettings({{u"ResolutionScaling", u"1"}}, u"AITools");
        WriteSettings({{u"type", u"16"}}, u"RequestFX");
    }

    // Shift+D, and the panel's frame once it is drawn.
    cPrefsFrame OpenPanel(const cProgramRun& run) {
        MoveTo(600, 500);
        const cWindowPicture before = Settled();
        PressKeyWith(XK_Shift_L, XK_d);
        cPrefsFrame frame;
        EXPECT_TRUE(WaitFor([&] { return (frame = FindPrefsFrame(before, Shoot())).Found(); },
                            std::chrono::seconds(60)))
            << run.Err();
        TakeInput(std::chrono::milliseconds(300));
        frame = FindPrefsFrame(before, Settled());
        mTabs = FindPrefsTabs(Settled(), frame);
        EXPECT_EQ(mTabs.size(), 8u) << "the eight tabs";
        return frame;
    }

    void ShowPage(const cPrefsFrame& frame, size_t page) {
        ASSERT_LT(page, mTabs.size());
        Click(mTabs[page], frame.AreaY() + 8);
        Rest(frame);
    }

    // The pointer away from the gadgets, over the panel's empty lower part.
    void Rest(const cPrefsFrame& frame) const {
        MoveTo(frame.AreaX() + 300, frame.bottom - 60);
        TakeInput(std::chrono::milliseconds(300));
    }

    // The text of the field in the second column of a page row replaced by the digits typed, ended with Return.
    void TypeIntoField(const cPrefsFrame& frame, int32_t rowY, const std::string& digits) const {
        Click(frame.FieldX(), rowY);
        PressKey(XK_End);
        for (int i = 0; i < 8; ++i)
            PressKey(XK_BackSpace);
        TypeText(digits);
        PressKey(XK_Return);
        Rest(frame);
    }

    std::vector<uint32_t> Field(const cPrefsFrame& frame, int32_t rowY) const {
        return Settled().Pixels(frame.AreaX() + kPrefsColumn, rowY - 8, kPrefsFieldWidth, 17);
    }

    void Save(const char* name) const {
        EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath(name), Settled()));
    }

    std::vector<int32_t> mTabs;
};

// The backup page's delay field is in its second row; the memory page's undo field follows the installed memory row
// (3 units further down) and a separator (5).
constexpr int32_t kPrefsBackupPage = 1;
constexpr int32_t kPrefsMemoryPage = 4;
constexpr int32_t kPrefsDelayRow = kPrefsRowPitch;
constexpr int32_t kPrefsUndoRow = kPrefsRowPitch + 1 + 5;

TEST_F(PreferencesPanelXvfb, UndoCapAndReminderDelaySurviveARestartAndCancelDropsAChange) {
    std::unique_ptr<cProgramRun> run;
    StartOnServer(&run);
    if (!Going())
        return;
    cPrefsFrame frame = OpenPanel(*run);
    ASSERT_TRUE(frame.Found());
    Save("preferences_general.png");

    // The defaults first: 60 minutes and 256 MB.
    ShowPage(frame, kPrefsBackupPage);
    const std::vector<uint32_t> delayBefore = Field(frame, frame.RowY(kPrefsDelayRow));
    TypeIntoField(frame, frame.RowY(kPrefsDelayRow), "7");
    const std::vector<uint32_t> delaySeven = Field(frame, frame.RowY(kPrefsDelayRow));
    Save("preferences_backup.png");
    EXPECT_NE(delaySeven, delayBefore) << "the field shows the new delay";
    ShowPage(frame, kPrefsMemoryPage);
    const std::vector<uint32_t> undoBefore = Field(frame, frame.RowY(kPrefsUndoRow));
    TypeIntoField(frame, frame.RowY(kPrefsUndoRow), "300");
    const std::vector<uint32_t> undo300 = Field(frame, frame.RowY(kPrefsUndoRow));
    Save("preferences_memory.png");
    EXPECT_NE(undo300, undoBefore) << "the field shows the new cap";
    // OK, at the left of the buttons' row.
    Click(frame.AreaX() + 37, frame.bottom - 13);
    TakeInput(std::chrono::milliseconds(500));
    EXPECT_EQ(run->Stop(), 0) << run->Err();
    EXPECT_EQ(ReadSetting(u"Undo", u"MaxSize"), "314572800");
    EXPECT_EQ(ReadSetting(u"SaveAlarm", u"Delay"), "7");

    // The next run's panel shows what the program read at its start.
    StartOnServer(&run);
    if (!Going())
        return;
    frame = OpenPanel(*run);
    ASSERT_TRUE(frame.Found());
    ShowPage(frame, kPrefsBackupPage);
    EXPECT_EQ(Field(frame, frame.RowY(kPrefsDelayRow)), delaySeven);
    ShowPage(frame, kPrefsMemoryPage);
    EXPECT_EQ(Field(frame, frame.RowY(kPrefsUndoRow)), undo300);

    // A cap typed and then dropped by Cancel: the panel opened again shows the cap kept before.
    TypeIntoField(frame, frame.RowY(kPrefsUndoRow), "500");
    EXPECT_NE(Field(frame, frame.RowY(kPrefsUndoRow)), undo300);
    Click(frame.right - 7 - 37, frame.bottom - 13);
    TakeInput(std::chrono::milliseconds(500));
    frame = OpenPanel(*run);
    ASSERT_TRUE(frame.Found());
    ShowPage(frame, kPrefsMemoryPage);
    EXPECT_EQ(Field(frame, frame.RowY(kPrefsUndoRow)), undo300);
    // The other pages, kept as pictures.
    const std::vector<std::pair<size_t, const char*>> pages = {{2, "preferences_display.png"},
                                                               {3, "preferences_interface.png"},
                                                               {5, "preferences_sound.png"},
                                                               {6, "preferences_start.png"}};
    for (const auto& [page, picture] : pages) {
        ShowPage(frame, page);
        Save(picture);
    }
    // Escape closes it as Cancel does.
    PressKey(XK_Escape);
    TakeInput(std::chrono::milliseconds(500));
    EXPECT_EQ(run->Stop(), 0) << run->Err();
    EXPECT_EQ(ReadSetting(u"Undo", u"MaxSize"), "314572800");
    EXPECT_EQ(ReadSetting(u"SaveAlarm", u"Delay"), "7");
}

// The web page: the proxy switched on and its host and port typed are kept by OK and written when the program ends;
// the next run reads them at its start and writes them back unchanged.
TEST_F(PreferencesPanelXvfb, TheProxyTypedOnTheWebPageSurvivesARestart) {
    constexpr size_t kWebPage = 7;
    std::unique_ptr<cProgramRun> run;
    StartOnServer(&run);
    if (!Going())
        return;
    const cPrefsFrame frame = OpenPanel(*run);
    ASSERT_TRUE(frame.Found());
    ShowPage(frame, kWebPage);
    const int32_t switchRow = frame.RowY(0);
    const std::vector<uint32_t> hostOff = Field(frame, frame.RowY(2 * kPrefsRowPitch));
    Click(frame.AreaX() + kPrefsColumn + 8, switchRow);
    Rest(frame);
    TypeIntoField(frame, frame.RowY(2 * kPrefsRowPitch), "proxy.example");
    TypeIntoField(frame, frame.RowY(3 * kPrefsRowPitch), "8080");
    Save("preferences_web.png");
    EXPECT_NE(Field(frame, frame.RowY(2 * kPrefsRowPitch)), hostOff) << "the host field shows the host, enabled";
    Click(frame.AreaX() + 37, frame.bottom - 13);
    TakeInput(std::chrono::milliseconds(500));
    EXPECT_EQ(run->Stop(), 0) << run->Err();
    EXPECT_EQ(ReadSetting(u"ProxyWeb", u"Active"), "1");
    EXPECT_EQ(ReadSetting(u"ProxyWeb", u"Host"), "proxy.example");
    EXPECT_EQ(ReadSetting(u"ProxyWeb", u"Port"), "8080");

    StartOnServer(&run);
    if (!Going())
        return;
    EXPECT_EQ(run->Stop(), 0) << run->Err();
    EXPECT_EQ(ReadSetting(u"ProxyWeb", u"Active"), "1");
    EXPECT_EQ(ReadSetting(u"ProxyWeb", u"Host"), "proxy.example");
    EXPECT_EQ(ReadSetting(u"ProxyWeb", u"Port"), "8080");
}

} // namespace
