/*
 * Checks the desktop services by calling them against a headless window and then reading what its
 * display recorded: cursor changes, pointer warps, beeps, opened addresses and redraws. The
 * fixture opens a window with empty records before a test, and tests clear the records again
 * wherever they compare exact lists. The seams are state shared by the whole process, so tests
 * that install their own rely on the teardown to put the defaults back. Stubs in the seams are
 * plain function pointers and report through static vectors.
 */
#include "shell/desktop_services.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/system_info.h"
#include "platform/testing/temp_folder.h"
#include "shell/internal/shell_test_support.h"

namespace {

using nPlatform::cDisplayRect;
using nPlatform::cMonitorInfo;

// Keeps one headless window open around each test; a test that needs other monitors closes it and
// calls `Open` again.
class DesktopServicesTest : public cHeadlessWindowTest {
protected:
    void SetUp() override { Open({}); }
    void TearDown() override {
        CloseHeadlessWindow();
        // An empty set brings the defaults back; otherwise a stub installed by one test would
        // still answer in the next.
        SetDesktopSeams({});
    }
    // Returns void because the fatal assertion needs it. An empty monitor list leaves the choice
    // of monitors to the headless display.
    void Open(const std::vector<cMonitorInfo>& monitors) {
        nPlatform::cHeadlessOptions options;
        options.monitors = monitors;
        ASSERT_TRUE(OpenHeadlessWindow(options));
        // Drops whatever opening the window recorded, so that the counts in a test come from its
        // own calls.
        mDisplay->ClearRecords();
    }
};

TEST_F(DesktopServicesTest, CursorShapesMapToSystemCursorsOrTheProgramsPictures) {
    struct cCase {
        int32_t shape;
        int32_t cursor; // the back end's shape
    };
    // No cursor resources are installed yet, so the picture cases all end at the built-in
    // crosshair. 1 and 99 stand for numbers without a meaning of their own, 3 and 33 for the
    // program's pictures.
    const std::vector<cCase> cases = {
        {0, nPlatform::kCursorArrow},     {2, nPlatform::kCursorWait},   {5, nPlatform::kCursorHidden},
        {8, nPlatform::kCursorSizeWE},    {9, nPlatform::kCursorSizeNS}, {10, nPlatform::kCursorSizeNESW},
        {11, nPlatform::kCursorSizeNWSE}, {12, nPlatform::kCursorNo},    {1, nPlatform::kCursorImage},
        {3, nPlatform::kCursorImage},     {33, nPlatform::kCursorImage}, {99, nPlatform::kCursorImage},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.shape);
        mDisplay->ClearRecords();
        ShowCursorShape(c.shape);
        // Fatal, because the next line reads the first element.
        ASSERT_EQ(mDisplay->GetCursorChanges().size(), 1u);
        EXPECT_EQ(mDisplay->GetCursorChanges()[0].shape, c.cursor);
    }
    // The program's pictures come from its cursor resources when they are there; the crosshair (100) stands in.
    static std::vector<int32_t> asked;
    // The vector is static because a lambda that captures nothing is needed for the function
    // pointer; it therefore outlives a run of the test and must be emptied first.
    asked.clear();
    cDesktopSeams seams;
    seams.getCursorResource = [](int32_t resource, nPlatform::cCursorImage& image) {
        asked.push_back(resource);
        if (resource != 100 && resource != 107)
            return false;
        // The two sizes differ so that the recorded width tells which picture was shown: 9 for the
        // crosshair, 11 for resource 107.
        image.width = image.height = resource == 100 ? 9 : 11;
        image.hotX = image.hotY = 4;
        // Four bytes a pixel: 9 x 9 x 4 = 324 bytes for the crosshair.
        image.pixels.assign(size_t(image.width) * size_t(image.height) * 4, 255);
        return true;
    };
    SetDesktopSeams(seams);
    mDisplay->ClearRecords();
    ShowCursorShape(13); // resource 107
    ShowCursorShape(30); // resource 110, missing: the crosshair
    // Shape 13 is answered at the first request; shape 30 asks for 110, is refused and asks again
    // for 100, which makes three requests for two shapes.
    EXPECT_EQ(asked, (std::vector<int32_t>{107, 110, 100}));
    ASSERT_EQ(mDisplay->GetCursorChanges().size(), 2u);
    EXPECT_EQ(mDisplay->GetCursorChanges()[0].width, 11);
    EXPECT_EQ(mDisplay->GetCursorChanges()[1].width, 9);
}

TEST_F(DesktopServicesTest, MonitorAreaIsThePartOfTheMonitorUnderThePointInsideTheClientArea) {
    CloseHeadlessWindow();
    Open({TestMonitor(0, 0, 1920, 1080, true), TestMonitor(1920, 0, 1280, 1024, false)});
    // A client area from x 1800 to 2300 spans both monitors.
    mDisplay->SetClientRect({1800, 100, 500, 400});
    struct cCase {
        int32_t x, y;
        bool found;
        cDisplayRect area;
    };
    // The first monitor ends at screen x 1920, which is client x 1920 - 1800 = 120. Client points
    // 0 to 119 thus give a width of 120, and from 120 on the second monitor has the other 500 -
    // 120 = 380. The last point lies at screen y 100 - 150 = -50, and the answer is the virtual
    // screen, 1920 + 1280 = 3200 wide and 1080 high.
    const std::vector<cCase> cases = {
        {10, 10, true, {0, 0, 120, 400}},
        {119, 399, true, {0, 0, 120, 400}},
        {120, 10, true, {120, 0, 380, 400}},
        {300, -150, false, {0, 0, 3200, 1080}}, // above both monitors
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.x);
        // No expected area contains -1, so a result that was not written shows up, also in the
        // case that returns false.
        int32_t left = -1, top = -1, width = -1, height = -1;
        EXPECT_EQ(GetMonitorArea(c.x, c.y, left, top, width, height), c.found);
        EXPECT_EQ((cDisplayRect{left, top, width, height}), c.area);
    }
    CloseHeadlessWindow();
    int32_t left = 0, top = 0, width = 0, height = 0;
    EXPECT_FALSE(GetMonitorArea(0, 0, left, top, width, height)) << "no window";
    // Leaves a window open again for the teardown to close.
    Open({});
}

TEST_F(DesktopServicesTest, PointerUserBreakAndSounds) {
    SetPointerPosition(mRecord, 12, 34);
    ASSERT_EQ(mDisplay->GetWarps().size(), 1u);
    EXPECT_EQ(mDisplay->GetWarps()[0], (nPlatform::cHeadlessPoint{12, 34}));

    // Escape counts only with the focus and without Shift or Ctrl.
    mDisplay->PushKey(nPlatform::kKeyEscape, true);
    EXPECT_FALSE(IsUserBreak()) << "no focus";
    // Escape went down before the focus came and is not pressed again: the test asks for the held
    // state of the key, not for a new press.
    mDisplay->SetFocus(true);
    EXPECT_TRUE(IsUserBreak());
    mDisplay->SetModifierState(nPlatform::kModifierShift);
    EXPECT_FALSE(IsUserBreak());
    // Replaces the Shift state rather than adding to it; Alt alone does not block the break.
    mDisplay->SetModifierState(nPlatform::kModifierAlt);
    EXPECT_TRUE(IsUserBreak());
    mDisplay->PushKey(nPlatform::kKeyEscape, false);
    EXPECT_FALSE(IsUserBreak());

    for (const int32_t kind : {1, 0, 2, 3, 4, 7})
        PlayFeedbackSound(kind);
    // Without a sound seam 3 and 4 fall back to the default beep, while 0, 2 and 7 give the
    // warning beep.
    EXPECT_EQ(mDisplay->GetBeeps(),
              (std::vector<int32_t>{nPlatform::kBeepDefault, nPlatform::kBeepWarning, nPlatform::kBeepWarning,
                                    nPlatform::kBeepDefault, nPlatform::kBeepDefault, nPlatform::kBeepWarning}));
    static std::vector<int32_t> played;
    played.clear();
    cDesktopSeams seams;
    seams.playSystemSound = [](int32_t kind) { played.push_back(kind); };
    SetDesktopSeams(seams);
    PlayFeedbackSound(3);
    // The seam receives the kind itself, not the beep it would have fallen back to.
    EXPECT_EQ(played, std::vector<int32_t>{3});
}

TEST_F(DesktopServicesTest, OnlyWebAddressesAreOpenedAndNothingIsRunAsACommand) {
    struct cCase {
        const char* text;
        const char* opened; // null: refused
    };
    // Accepted texts lose only leading white space and the enclosing quotes; the upper-case
    // address shows that the scheme matches in any case and the text is passed on unchanged.
    const std::vector<cCase> cases = {
        {"https://example.org/a?b=c", "https://example.org/a?b=c"},
        {"  \thttp://example.org", "http://example.org"},
        {"\"https://example.org/x\"", "https://example.org/x"},
        {"HTTPS://EXAMPLE.ORG", "HTTPS://EXAMPLE.ORG"},
        {"", nullptr},
        {"   ", nullptr},
        {"file:///etc/passwd", nullptr},
        {"/usr/bin/xterm", nullptr},
        {"notepad.exe readme.txt", nullptr},
        {"http://example.org; rm -rf ~", nullptr},
        {"https://a.org/$(id)\n", nullptr},
        {"javascript:alert(1)", nullptr},
        {"http://", nullptr},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.text);
        mDisplay->ClearRecords();
        EXPECT_EQ(OpenWithShell(c.text), c.opened != nullptr);
        // The wide form must decide the same way, so an accepted text is recorded twice.
        EXPECT_EQ(OpenWithShell(MultiByteToWString(c.text, 1)), c.opened != nullptr);
        if (c.opened)
            EXPECT_EQ(mDisplay->GetOpenedAddresses(), (std::vector<std::string>{c.opened, c.opened}));
        else
            EXPECT_TRUE(mDisplay->GetOpenedAddresses().empty());
    }
    // The cast selects the narrow overload; null is refused like an empty text.
    EXPECT_FALSE(OpenWithShell(static_cast<const char*>(nullptr)));
}

// An existing local document is opened whole (blanks and all) with its associated program; other paths are not.
TEST_F(DesktopServicesTest, LocalDocumentsAreOpenedAsOneName) {
    cTempFolder folder;
    const std::string document = folder / "two words & more.txt";
    ASSERT_TRUE(WriteTestFile(document, "x"));
    const std::string program = folder / "run me";
    ASSERT_TRUE(WriteTestFile(program, "#!/bin/sh\n"));
    // The execute permission is what sets this file apart from the document: both are regular
    // files with an absolute path and a blank in the name.
    chmod(program.c_str(), 0755);
    struct cCase {
        std::string text;
        bool opened;
    };
    const std::vector<cCase> cases = {
        {document, true},
        {"  " + document, true},
        {"\"" + document + "\"", true},
        {"two words & more.txt", false}, // relative
        {folder.Path(), false},          // a folder
        {document + ".missing", false},
        {program, false}, // a program is run, not opened
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.text);
        mDisplay->ClearRecords();
        EXPECT_EQ(OpenWithShell(c.text.c_str()), c.opened);
        EXPECT_EQ(OpenWithShell(MultiByteToWString(c.text.c_str(), 1)), c.opened);
        if (c.opened)
            EXPECT_EQ(mDisplay->GetOpenedAddresses(), (std::vector<std::string>{document, document}));
        else
            EXPECT_TRUE(mDisplay->GetOpenedAddresses().empty());
    }
}

TEST_F(DesktopServicesTest, AcquisitionRunsUnderTheWaitCursorAndRestoresTheShape) {
    // A scanner configuration of no devices, whatever the machine has installed.
    WriteScannerBackends("");
    // A shape other than the arrow, so that restoring the previous shape can be told from
    // resetting to the default.
    ShowCursorShape(8);
    mDisplay->ClearRecords();
    // Without a scanner the acquisition gives 0; the wait cursor is shown around it and the window redrawn.
    EXPECT_EQ(AcquireWithWaitCursor(), 0);
    ASSERT_EQ(mDisplay->GetCursorChanges().size(), 2u);
    EXPECT_EQ(mDisplay->GetCursorChanges()[0].shape, nPlatform::kCursorWait);
    EXPECT_EQ(mDisplay->GetCursorChanges()[1].shape, nPlatform::kCursorSizeWE);
    EXPECT_EQ(mDisplay->GetPresentedRects().size(), 1u) << "the window is redrawn";
}

TEST_F(DesktopServicesTest, SmallQueries) {
    EXPECT_DOUBLE_EQ(GetDoubleClickSeconds(), 0.5);
    const int64_t installed = nPlatform::GetPhysicalMemorySize();
    EXPECT_EQ(GetPhysicalMemory(true), installed);
    // The limit is 2 GiB; on a machine with less memory both forms give the same number.
    EXPECT_EQ(GetPhysicalMemory(false), std::min<int64_t>(installed, 2147483648LL));
    // Starts from non-zero values so that the zero sum below shows that the parts were written.
    int32_t major = 9, minor = 9, build = 9, revision = 9;
    EXPECT_EQ(GetFileVersion(cWString(u"/bin/sh"), major, minor, build, revision), 0);
    EXPECT_EQ(major + minor + build + revision, 0);
    // Sleeps are at least as long as asked (no upper bound: the machine may be busy).
    const auto start = std::chrono::steady_clock::now();
    SleepTicks(0);
    SleepTicks(2);
    // `SleepTicks(0)` takes at least 1 ms and `SleepTicks(2)` at least 2 x 20 = 40 ms, together
    // 41.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(41));
}

// The call runs in a child process, whose exit code is compared, so the test program itself goes
// on. It needs no window and therefore not the fixture.
TEST(DesktopServicesDeathTest, ExitProgramEndsTheProcessWithTheCode) {
    EXPECT_EXIT(ExitProgram(7), ::testing::ExitedWithCode(7), "");
}

} // namespace
