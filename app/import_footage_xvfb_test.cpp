// The built program on a real X server, driven with XTest input. Ctrl+O and the typed path of the first file of a
// numbered PNG sequence written by ImageMagick open the import footage window instead of a document: its preview
// shows the first frame, and Import makes a new project of all the frames. The ImportSequence action (bound to a key
// for the test) asks for a file with the file chooser and opens the window for the current clip, whose Import adds a
// layer of all the frames to that clip. A second start hands each run a script that writes the answers of
// cv_projectinfo, cv_clipinfo and cv_layerinfo to a file. The screens are kept as test artefacts
// ("test-artefacts/import_footage_xvfb_*.png" in the build tree). The same file dropped on the main window opens the
// window too; Cancel closes it and nothing is made.
#include <gtest/gtest.h>
// Xlib after the test framework: its macros (None, Bool) would clash with the framework's names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "app/internal/xvfb_program_test_support.h"
#include "formats/internal/codec_image_test_support.h"
#include "foundation/internal/file_test_support.h"
#include "image/rgba_block.h"
#include "platform/testing/xdnd_source.h"

namespace {

using namespace nProgramRunTest;
using namespace nXvfbProgramTest;
namespace fs = std::filesystem;

constexpr int32_t kImportXvfbFrames = 6;
constexpr int32_t kImportXvfbWidth = 64;
constexpr int32_t kImportXvfbHeight = 48;
// The window's inner area opens at (100, 100) of the main window on a fresh start; its gadgets lie in the layout
// area 6 units in and 5 down: the preview column from 290 units in, the Import button at the bottom left.
constexpr int32_t kImportXvfbAreaX = 100 + 6;
constexpr int32_t kImportXvfbAreaY = 100 + 5;
constexpr int32_t kImportXvfbPreviewLeft = kImportXvfbAreaX + 290;
constexpr int32_t kImportXvfbPreviewRight = kImportXvfbAreaX + 752;
constexpr int32_t kImportXvfbPreviewBottom = kImportXvfbAreaY + 430;
constexpr int32_t kImportXvfbImportX = kImportXvfbAreaX + 37;
constexpr int32_t kImportXvfbImportY = kImportXvfbAreaY + 475 + 8;
constexpr int32_t kImportXvfbCancelX = kImportXvfbAreaX + 208 + 37;

// Frame k of the sequence: the first one red, the others green getting darker.
uint32_t ImportXvfbColour(int32_t k) {
    return k == 0 ? 0xdc1e28u : uint32_t(0x1e00u + ((230 - 20 * k) << 8)) | 0x000020u;
}

class ImportFootageXvfb : public cXvfbProgramTest {
protected:
    // take_0001.png .. take_0006.png, written by ImageMagick.
    void WriteSequence() {
        fs::create_directories(mBase + "/seq");
        for (int32_t k = 0; k < kImportXvfbFrames; ++k) {
            cRGBABlock frame(kImportXvfbWidth, kImportXvfbHeight);
            for (int32_t y = 0; y < kImportXvfbHeight; ++y)
                for (int32_t x = 0; x < kImportXvfbWidth; ++x)
                    frame.At(x, y) = ArgbPixel(0xff000000u | ImportXvfbColour(k));
            char name[32];
            std::snprintf(name, sizeof(name), "/seq/take_%04d.png", k + 1);
            ASSERT_TRUE(WriteWithImageMagick(Straight(frame), mBase + "/seq/frame.raw", {}, mBase + name));
        }
    }
    std::string FirstFile() const { return mBase + "/seq/take_0001.png"; }

    // The program on the server with the ImportSequence action on Ctrl+Shift+Q; the resting picture.
    void Launch() {
        ASSERT_TRUE(WriteTestFile(ConfigSetFile(), "[Main]\nTolvexCanWriteFileDisplayPopup=0\n[Keyboard]\n"
                                                   "Ctrl Shift Q=ImportSequence\n"));
        LaunchOnServer(&mRun);
        if (!Going())
            return;
        ASSERT_TRUE(WaitForWindow(*mRun)) << mRun->Err();
        Pause(1000);
        mQuiet = Settled();
    }

    std::string Ask(const std::string& commands) { return AskByHandOver(*mRun, commands); }
    std::string ClipInfo() { return Ask("cv_clipinfo -1\nanswer=result\n"); }

    // Pixels of the window's preview column close to the colour.
    static int32_t CountInPreview(const cWindowPicture& shot, uint32_t colour) {
        int32_t count = 0;
        for (int32_t y = kImportXvfbAreaY; y < kImportXvfbPreviewBottom && y < shot.height; ++y)
            for (int32_t x = kImportXvfbPreviewLeft; x < kImportXvfbPreviewRight && x < shot.width; ++x)
                count += Near(shot.At(x, y), colour) ? 1 : 0;
        return count;
    }

    // The window shows while its Import button has a face of its own where the canvas was.
    bool WindowShown(const cWindowPicture& picture) const {
        int32_t differing = 0;
        for (int32_t x = kImportXvfbImportX - 30; x < kImportXvfbImportX + 30; ++x)
            differing += picture.At(x, kImportXvfbImportY) != mQuiet.At(x, kImportXvfbImportY) ? 1 : 0;
        return differing > 40;
    }

    // Waits for the window with the first frame in its preview; the picture is kept under the artefact name.
    void ExpectFirstFrameShown(const std::string& artefact) {
        cWindowPicture shot;
        int32_t first = 0;
        const bool shown = WaitFor(
            [&] {
                shot = Settled();
                first = CountInPreview(shot, ImportXvfbColour(0));
                return first >= kImportXvfbWidth * kImportXvfbHeight * 9 / 10;
            },
            std::chrono::seconds(40));
        EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath(artefact), shot));
        ASSERT_TRUE(shown) << "the preview shows the first frame (" << first << " pixels)\n" << mRun->Err();
        EXPECT_TRUE(WindowShown(shot));
        EXPECT_EQ(CountInPreview(shot, ImportXvfbColour(1)), 0) << "only the first frame shows";
    }

    void ImportAndWaitForTheWindowToClose(const std::string& artefact) {
        Click(kImportXvfbImportX, kImportXvfbImportY);
        EXPECT_TRUE(WaitFor([&] { return !WindowShown(Shoot()); }, kPatience)) << "Import closes the window";
        EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath(artefact), Settled()));
    }

    std::unique_ptr<cProgramRun> mRun;
    cWindowPicture mQuiet;
};

TEST_F(ImportFootageXvfb, OpeningASequenceImportsEveryFrameAsANewProject) {
    ASSERT_NO_FATAL_FAILURE(WriteSequence());
    Launch();
    if (!Going())
        return;
    MoveTo(1200, 900);
    PressKey(XK_o, true);
    TakeInput(std::chrono::milliseconds(1500));
    TypeText(FirstFile());
    TakeInput(std::chrono::milliseconds(300));
    PressKey(XK_Return, false);
    ASSERT_NO_FATAL_FAILURE(ExpectFirstFrameShown("import_footage_xvfb_open.png"));

    ImportAndWaitForTheWindowToClose("import_footage_xvfb_opened.png");
    const std::string project = Ask("cv_projectinfo\nanswer=result\n");
    EXPECT_NE(project.find(" 64 48 "), std::string::npos) << project;
    const std::string clip = ClipInfo();
    EXPECT_NE(clip.find("FrameCount 6 "), std::string::npos) << clip;
    EXPECT_EQ(mRun->Stop(), 0) << mRun->Err();
}

TEST_F(ImportFootageXvfb, TheImportSequenceActionAddsALayerToTheCurrentClip) {
    ASSERT_NO_FATAL_FAILURE(WriteSequence());
    Launch();
    if (!Going())
        return;
    const std::string project = Ask("cv_projectinfo\nanswer=result\n");
    EXPECT_NE(ClipInfo().find("FrameCount 1 "), std::string::npos);

    MoveTo(1200, 900);
    const KeyCode control = XKeysymToKeycode(mPeer, XK_Control_L);
    XTestFakeKeyEvent(mPeer, control, True, 0);
    PressKeyWith(XK_Shift_L, XK_q);
    XTestFakeKeyEvent(mPeer, control, False, 0);
    XFlush(mPeer);
    TakeInput(std::chrono::milliseconds(1500));
    // The file chooser takes a whole path as the name.
    TypeText(FirstFile());
    TakeInput(std::chrono::milliseconds(300));
    PressKey(XK_Return, false);
    ASSERT_NO_FATAL_FAILURE(ExpectFirstFrameShown("import_footage_xvfb_action.png"));

    ImportAndWaitForTheWindowToClose("import_footage_xvfb_layer.png");
    EXPECT_EQ(Ask("cv_projectinfo\nanswer=result\n"), project) << "the same project";
    const std::string clip = ClipInfo();
    EXPECT_NE(clip.find("FrameCount 6 "), std::string::npos) << clip;
    const std::string layer = Ask("cv_layerinfo -1\nanswer=result\n");
    EXPECT_NE(layer.find("take_0001"), std::string::npos) << layer;
    EXPECT_EQ(mRun->Stop(), 0) << mRun->Err();
}

TEST_F(ImportFootageXvfb, ADroppedSequenceOpensTheWindowAndCancelMakesNothing) {
    ASSERT_NO_FATAL_FAILURE(WriteSequence());
    Launch();
    if (!Going())
        return;
    const std::string project = Ask("cv_projectinfo\nanswer=result\n");

    // An XDND drop of the file on the canvas of the main window.
    int rootX = 0, rootY = 0;
    ::Window child = 0;
    XTranslateCoordinates(mPeer, mWindow, DefaultRootWindow(mPeer), 700, 500, &rootX, &rootY, &child);
    cXdndSource source(mPeer, mWindow, "file://" + FirstFile() + "\r\n");
    source.Enter();
    source.Position(rootX, rootY);
    EXPECT_TRUE(WaitFor(
        [&] {
            source.Serve();
            return source.Accepted();
        },
        kPatience))
        << "the program takes the drop";
    source.Drop();
    for (int32_t i = 0; i < 50; ++i) {
        source.Serve();
        Pause(20);
    }
    ASSERT_NO_FATAL_FAILURE(ExpectFirstFrameShown("import_footage_xvfb_drop.png"));

    Click(kImportXvfbCancelX, kImportXvfbImportY);
    EXPECT_TRUE(WaitFor([&] { return !WindowShown(Shoot()); }, kPatience)) << "Cancel closes the window";
    EXPECT_EQ(Ask("cv_projectinfo\nanswer=result\n"), project) << "nothing is made";
    EXPECT_NE(ClipInfo().find("FrameCount 1 "), std::string::npos);
    EXPECT_EQ(mRun->Stop(), 0) << mRun->Err();
}

} // namespace
