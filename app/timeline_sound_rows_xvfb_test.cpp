// The built program on a real X server, its layer panel showing the timeline with the sound strip open. The master
// row's add button loads a WAV file (loud for its first half second, nearly silent for the second) through the file
// chooser: the new sound row shows the waveform tall where the samples are loud and flat where they are quiet. The
// sound row's right-click menu then splits the track (Ctrl+Z gives back one track with its old envelope), duplicates
// it, moves it in time, deletes it and sets its start time to what is typed into its question, each undone by Ctrl+Z;
// the tracks are read back through the script commands.
// The pictures are kept as test artefacts ("test-artefacts/timeline_sound_rows_*.png").
#include <gtest/gtest.h>
// Xlib after the test framework: its macros (None, Bool) would clash with the framework's names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/internal/project_window_xvfb_test_support.h"
#include "app/internal/xvfb_program_test_support.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "sound/internal/sound_test_support.h"

namespace {

using namespace nProgramRunTest;
using namespace nXvfbProgramTest;
using namespace nProjectWindowXvfbTest;

constexpr int32_t kSoundRowsRate = 44100;

// One second of a 220 Hz sine: at 3/4 of full scale for the first half, at 1/200 of it for the second.
std::string LoudThenQuietWave() {
    std::string samples;
    for (int32_t f = 0; f < kSoundRowsRate; ++f) {
        const double amplitude = f < kSoundRowsRate / 2 ? 24000.0 : 160.0;
        const auto value = int16_t(amplitude * std::sin(2.0 * 3.14159265358979 * 220.0 * f / kSoundRowsRate));
        nSoundTest::PutLE(samples, uint16_t(value), 2);
    }
    return nSoundTest::Riff(nSoundTest::FormatChunk(1, 1, uint32_t(kSoundRowsRate), 16) +
                            nSoundTest::Chunk("data", samples));
}

// The four envelope times of a track description (position, volume, mute, then the envelope); empty when the answer
// is no description.
std::vector<double> Envelope(const std::string& info) {
    std::istringstream in(info);
    double position = 0, volume = 0;
    int32_t mute = 0;
    std::vector<double> times(4);
    if (!(in >> position >> volume >> mute >> times[0] >> times[1] >> times[2] >> times[3]))
        return {};
    return times;
}

class TimelineSoundRowsXvfb : public cXvfbProgramTest {
protected:
    void Launch() {
        const std::string project = WriteNewClipProject(mBase + "/sound_clip.crvp", 160, 100, [](cMultiProject* clip) {
            cLayer* layer = clip->mCurrentLayer;
            return layer != nullptr && layer->AddExposures(layer->mLastFrame, 47);
        });
        ASSERT_TRUE(WriteTestFile(ConfigSetFile(),
                                  "[Main]\nDisplayBrushDraw=on\nTolvexCanWriteFileDisplayPopup=0\n"
                                  "[ToolsReq]\nDisplay=OFF\n[LayerPanel]\nWinVisible=1\nAudio_H=140\n"));
        LaunchOnServer(&mRun, {project});
        if (!Going())
            return;
        // Up once the timeline shows its current-frame lines (a loaded machine draws the panel later).
        ASSERT_TRUE(WaitForWindow(*mRun, [&] { return RedColumns(Shoot(), 100).size() >= 2; })) << mRun->Err();
    }
    std::string Ask(const std::string& command) { return AskByHandOver(*mRun, command + "\nanswer=result\n"); }

    std::unique_ptr<cProgramRun> mRun;
};

// The colours the sound rows draw with: the waveform (the scheme's colour 34) and the envelope's blue lines.
constexpr uint32_t kSoundRowsWave = 0x4D6565;
constexpr uint32_t kSoundRowsEnvelope = 0x0000FF;

// The rows of the picture, from `top` down, in which column x runs through a blue line of the envelope.
std::vector<int32_t> BlueRowsAt(const cWindowPicture& picture, int32_t x, int32_t top, int32_t bottom) {
    std::vector<int32_t> rows;
    for (int32_t y = top; y < bottom && y < picture.height; ++y)
        if ((picture.At(x, y) & 0xFFFFFF) == kSoundRowsEnvelope)
            rows.push_back(y);
    return rows;
}

TEST_F(TimelineSoundRowsXvfb, TheSoundRowShowsItsWaveAndItsMenuEditsTheTrackWithUndo) {
    const std::string wave = mBase + "/loud_then_quiet.wav";
    ASSERT_TRUE(WriteTestFile(wave, LoudThenQuietWave()));
    Launch();
    if (!Going())
        return;
    const cWindowPicture start = Settled();
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("timeline_sound_rows_start.png"), start));

    // The current-frame lines stand at frame 0's edges from the sound strip's top down; the master row is the strip's
    // first row, its header (in the panel's header colour) ending left of the frames.
    const std::vector<cLineColumn> lines = RedColumns(start, 100);
    ASSERT_GE(lines.size(), 2u);
    int32_t x0 = lines.front().x;
    int32_t w = lines.back().x - x0;
    ASSERT_GE(w, 8);
    const int32_t stripTop = lines.front().top;
    int32_t masterTop = stripTop;
    const uint32_t header = 0x5c5c5c;
    while (masterTop < stripTop + 40 && start.At(10, masterTop) != header)
        ++masterTop;
    --masterTop; // the frame line above the header's colour
    ASSERT_LT(masterTop, stripTop + 40) << "the master row's header";
    // The add button is the header's right-most button, 17 pixels wide, just inside the header's dark frame (the
    // strip's scroller lies between the header and the frames).
    const uint32_t frame = 0x343434;
    int32_t headerRight = x0 - 1;
    while (headerRight > 100 && start.At(headerRight, masterTop + 9) != frame)
        --headerRight;
    ASSERT_GT(headerRight, 100);
    const int32_t rowMiddle = masterTop + 9;

    // (a) The master row's add button (right end of its header) opens its menu; its first item loads a sound through
    // the file chooser, which takes the whole path as the name.
    Click(headerRight - 9, rowMiddle);
    cWindowPicture opened = start;
    ASSERT_TRUE(WaitFor(
        [&] {
            opened = Shoot();
            return Difference(start, opened, rowMiddle + 9, rowMiddle + 80).count > 500;
        },
        kPatience))
        << "the add menu";
    opened = Settled();
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("timeline_sound_rows_add_menu.png"), opened));
    const cBox addMenu = Difference(start, opened, rowMiddle + 9, rowMiddle + 80);
    ASSERT_TRUE(HoverMenuRow(opened, addMenu.left + 20, addMenu.top + 4 + 8))
        << addMenu.left << "," << addMenu.top << " " << addMenu.right << "," << addMenu.bottom;
    Click(addMenu.left + 20, addMenu.top + 4 + 8);
    TakeInput(std::chrono::milliseconds(1500));
    TypeText(wave);
    TakeInput(std::chrono::milliseconds(300));
    PressKey(XK_Return, false);

    // The sound row below the master row: the waveform stands tall in the loud half second (frames 0 to 11) and lies
    // flat in the quiet one (frames 12 to 23); the envelope's top line runs over the sound.
    const int32_t soundTop = masterTop + 18;
    const int32_t soundBottom = soundTop + 19;
    auto waveInColumn = [&](const cWindowPicture& shot, int32_t x) {
        int32_t count = 0;
        for (int32_t y = soundTop; y < soundBottom; ++y)
            count += (shot.At(x, y) & 0xFFFFFF) == kSoundRowsWave ? 1 : 0;
        return count;
    };
    // The frames' columns are measured again on the pictures waited for: on a loaded machine the start picture may
    // have been taken before the timeline took the zoom it shows the clip's frames at.
    const auto measureFrames = [&](const cWindowPicture& shot) {
        const std::vector<cLineColumn> now = RedColumns(shot, 100);
        if (now.size() >= 2 && now.back().x - now.front().x >= 8) {
            x0 = now.front().x;
            w = now.back().x - x0;
        }
    };
    const bool loaded = WaitFor(
        [&] {
            const cWindowPicture shot = Shoot();
            measureFrames(shot);
            return waveInColumn(shot, x0 + 6 * w + w / 2) >= 8;
        },
        std::chrono::seconds(40));
    const cWindowPicture withSound = Settled();
    measureFrames(withSound);
    const int32_t loudX = x0 + 6 * w + w / 2;
    const int32_t quietX = x0 + 18 * w + w / 2;
    EXPECT_TRUE(
        nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("timeline_sound_rows_loaded.png"), withSound));
    ASSERT_TRUE(loaded) << "the loud part's waveform; err: " << mRun->Err();
    EXPECT_LE(waveInColumn(withSound, quietX), 3) << "the quiet part lies flat";
    EXPECT_EQ(waveInColumn(withSound, x0 + 30 * w + w / 2), 0) << "nothing past the sound's end";
    // The track read back: position 0, volume 1, not muted, the envelope (0, 0, 1, 1) of the whole second.
    const std::string loadedInfo = Ask("cv_soundclipinfo 0 0");
    EXPECT_EQ(loadedInfo.substr(0, 56 + wave.size()), "0.000000 1.000000 0 0.000000 0.000000 1.000000 1.000000 " + wave)
        << loadedInfo;
    EXPECT_EQ(Ask("cv_soundclipinfo 0 1"), "-2");

    // The sound row's right-click menu over frame `frame`, and a click on its row `item` (separators count): 0 lock,
    // 2 duplicate, 3 split here, 4 delete, 6 move up, 7 move down, 9 set start, 10 move the sound here (one row
    // higher from "delete" on where the sound is not heard in full, as the split is not offered there). The menu
    // opens with its first row under the pointer; rows are 17 pixels apart.
    auto chooseFromRowMenu = [&](int32_t frame, int32_t item, const char* artefact) {
        const cWindowPicture closed = Settled();
        const int32_t x = x0 + frame * w + w / 2;
        const int32_t y = soundTop + 9;
        Click(x, y, 3);
        cWindowPicture menu = closed;
        const bool shown = WaitFor(
            [&] {
                menu = Shoot();
                return Difference(closed, menu, y + 20, y + 200).count > 1000;
            },
            kPatience);
        menu = Settled();
        EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath(artefact), menu));
        ASSERT_TRUE(shown) << artefact;
        const int32_t rowX = x + 30;
        const int32_t rowY = y + item * 17;
        ASSERT_TRUE(HoverMenuRow(menu, rowX, rowY)) << artefact;
        Click(rowX, rowY);
    };
    auto undo = [&] {
        MoveTo(700, 250);
        PressKey(XK_z, true);
    };
    auto trackCountIs = [&](int32_t count) {
        return WaitFor(
            [&] {
                return Ask("cv_soundclipinfo 0 " + std::to_string(count)) == "-2" &&
                       (count == 0 || Ask("cv_soundclipinfo 0 " + std::to_string(count - 1)) != "-2");
            },
            std::chrono::seconds(20));
    };

    // (b) Split at 0.25 s: two tracks, the first heard up to the cut, the second from it; Ctrl+Z leaves one track
    // with its old envelope.
    ASSERT_NO_FATAL_FAILURE(chooseFromRowMenu(6, 3, "timeline_sound_rows_split_menu.png"));
    ASSERT_TRUE(trackCountIs(2)) << "split";
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("timeline_sound_rows_split.png"), Settled()));
    // The cut lies where the menu was opened, in the middle of frame 6: the source's fade-out ends there, the copy's
    // fade-in starts there.
    const std::vector<double> source = Envelope(Ask("cv_soundclipinfo 0 0"));
    const std::vector<double> copy = Envelope(Ask("cv_soundclipinfo 0 1"));
    ASSERT_EQ(source.size(), 4u);
    ASSERT_EQ(copy.size(), 4u);
    const double cut = source[3];
    EXPECT_NEAR(cut, 6.5 / 24.0, 0.5 / 24.0);
    EXPECT_EQ(source[0], 0.0);
    EXPECT_NEAR(source[2], cut - 0.0001, 1e-6);
    EXPECT_NEAR(copy[0], cut, 1e-6);
    EXPECT_NEAR(copy[1], cut + 0.0001, 1e-6);
    EXPECT_EQ(copy[3], 1.0);
    undo();
    ASSERT_TRUE(trackCountIs(1)) << "split undone";
    EXPECT_EQ(Ask("cv_soundclipinfo 0 0"), loadedInfo) << "the old envelope";

    // (c) Duplicate: two equal tracks; Ctrl+Z takes the copy away.
    ASSERT_NO_FATAL_FAILURE(chooseFromRowMenu(6, 2, "timeline_sound_rows_duplicate_menu.png"));
    ASSERT_TRUE(trackCountIs(2)) << "duplicate";
    EXPECT_EQ(Ask("cv_soundclipinfo 0 1"), loadedInfo);
    undo();
    ASSERT_TRUE(trackCountIs(1)) << "duplicate undone";

    // (d) Move the sound to frame 36 (1.5 s, past its end, so no split there): the waveform follows; Ctrl+Z brings it
    // back to frame 0.
    ASSERT_NO_FATAL_FAILURE(chooseFromRowMenu(36, 9, "timeline_sound_rows_move_menu.png"));
    const int32_t movedLoudX = x0 + 42 * w + w / 2;
    EXPECT_TRUE(WaitFor([&] { return waveInColumn(Shoot(), movedLoudX) >= 8; }, std::chrono::seconds(20)))
        << "the waveform at its new place";
    const cWindowPicture moved = Settled();
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("timeline_sound_rows_moved.png"), moved));
    EXPECT_LE(waveInColumn(moved, loudX), 3) << "nothing left at the old place";
    // The sound is heard from the clicked point, in the middle of frame 36.
    EXPECT_NEAR(std::stod(Ask("cv_soundclipinfo 0 0")), 36.5 / 24.0, 0.5 / 24.0);
    undo();
    EXPECT_TRUE(WaitFor([&] { return waveInColumn(Shoot(), loudX) >= 8; }, std::chrono::seconds(20))) << "moved back";
    EXPECT_EQ(Ask("cv_soundclipinfo 0 0"), loadedInfo);

    // (e) Delete: no track and no sound row; Ctrl+Z brings both back.
    ASSERT_NO_FATAL_FAILURE(chooseFromRowMenu(6, 4, "timeline_sound_rows_delete_menu.png"));
    ASSERT_TRUE(trackCountIs(0)) << "delete";
    EXPECT_TRUE(
        WaitFor([&] { return BlueRowsAt(Shoot(), loudX, soundTop, soundBottom).empty(); }, std::chrono::seconds(20)))
        << "the sound row goes";
    undo();
    ASSERT_TRUE(trackCountIs(1)) << "delete undone";
    EXPECT_TRUE(WaitFor([&] { return waveInColumn(Shoot(), loudX) >= 8; }, std::chrono::seconds(20)))
        << "the row is back";
    EXPECT_EQ(Ask("cv_soundclipinfo 0 0"), loadedInfo);

    // (f) "Set Start Time...": its question shows the start (0); the start typed into it moves the sound there, and
    // Ctrl+Z brings it back.
    ASSERT_NO_FATAL_FAILURE(chooseFromRowMenu(6, 9, "timeline_sound_rows_start_menu.png"));
    TakeInput(std::chrono::milliseconds(1000));
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("timeline_sound_rows_start_question.png"),
                                             Settled()));
    PressKey(XK_End);
    for (int32_t i = 0; i < 12; ++i)
        PressKey(XK_BackSpace);
    TypeText("0.75");
    TakeInput(std::chrono::milliseconds(300));
    PressKey(XK_Return);
    EXPECT_TRUE(
        WaitFor([&] { return Ask("cv_soundclipinfo 0 0").rfind("0.750000 ", 0) == 0; }, std::chrono::seconds(20)))
        << Ask("cv_soundclipinfo 0 0");
    const int32_t startedLoudX = x0 + 24 * w + w / 2;
    EXPECT_TRUE(WaitFor([&] { return waveInColumn(Shoot(), startedLoudX) >= 8; }, std::chrono::seconds(20)))
        << "the waveform 0.75 s later";
    undo();
    EXPECT_TRUE(WaitFor([&] { return Ask("cv_soundclipinfo 0 0") == loadedInfo; }, std::chrono::seconds(20)));
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("timeline_sound_rows_end.png"), Settled()));
    EXPECT_EQ(mRun->Stop(), 0) << mRun->Err();
}

} // namespace
