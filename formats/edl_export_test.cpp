/*
 * Builds small storyboards in memory, runs the export on them and compares the list lines, the
 * rendered media and the warnings with hand-computed results. The fixture supplies a temporary
 * folder, the AVI saver row and helpers for boards and sounds. Tests that look only at list lines
 * go through BuildLines, which stops after BuildEDL; the others also call Export and read the
 * files back, two of them through an external Python reader. Path, saver, rate and audio copying
 * are set before BuildEDL, because that call already composes the event and clip name lines.
 */
#include "formats/edl_export.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "document/document.h"
#include "document/internal/project_test_support.h"
#include "document/multi_project.h"
#include "document/shot.h"
#include "formats/internal/file_test_support.h"
#include "formats/internal/warning_test_support.h"
#include "formats/savers/saver_registry.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/result_code.h"
#include "platform/testing/run_program.h"
#include "platform/testing/temp_folder.h"
#include "sound/sound_data.h"
#include "sound/sound_envelope.h"
#include "sound/track_mixer.h"
#include "sound/track_simple.h"

namespace {

// Binary mode keeps the line ends as written, so a comparison is byte for byte. A file that cannot
// be opened gives an empty string, which then fails the caller's comparison.
std::string EdlExportFileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> EdlExportLines(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream in(text);
    // getline drops the line feed and yields no extra entry after a final one: "a\nb\n" gives two
    // lines. Empty lines in between are kept.
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// A WAVE file of one second of silence, mono 16-bit at 8000 Hz.
std::string SilentWave() {
    // Little-endian, lowest byte first, as WAVE headers need: le(8000, 4) gives the bytes 40 1F 00
    // 00 in hexadecimal.
    auto le = [](uint32_t value, int bytes) {
        std::string out;
        for (int i = 0; i < bytes; ++i)
            out += char((value >> (8 * i)) & 0xFF);
        return out;
    };
    // 8000 samples of 2 bytes make the one second.
    const std::string data(16000, '\0');
    // Format tag 1 (PCM), one channel, samples per second, bytes per second (8000 * 2), bytes per
    // sample frame, bits per sample: 16 bytes together, the size given for the "fmt " chunk below.
    const std::string format = le(1, 2) + le(1, 2) + le(8000, 4) + le(16000, 4) + le(2, 2) + le(16, 2);
    const std::string chunks = "fmt " + le(16, 4) + format + "data" + le(uint32_t(data.size()), 4) + data;
    // The RIFF size counts what follows the size field, thus the four letters of "WAVE" too: 8 +
    // 16 + 8 + 16000 = 16032 bytes of chunks give 16036.
    return "RIFF" + le(uint32_t(chunks.size() + 4), 4) + "WAVE" + chunks;
}

// GoogleTest constructs a new fixture for every test, so mFolder is a member of one test only; the
// tests that compare the complete folder listing depend on that.
class EdlExportTest : public cProjectTest {
protected:
    void SetUp() override {
        // A fatal failure inside the base SetUp only leaves that function; the macro makes this
        // one return as well.
        ASSERT_NO_FATAL_FAILURE(cProjectTest::SetUp());
        // Installed after the base SetUp so that this hook is the last one set.
        nBase::nUserInteraction::SetLocalizedTextHook(&ExportText);
        for (cSaverInfo* row : GetSaverInfoList())
            if (row->mId == kSaverIdAVIBasic)
                mAvi = row;
        // Without the row BuildEDL would answer ' req' in nearly every test; a fatal failure here
        // skips the test body instead.
        ASSERT_NE(mAvi, nullptr);
    }

    // The result is a reference, so the two texts are static and outlive the call. They start with
    // a space because the message puts the clip's name directly before them. Other identifiers go
    // on to Text.
    static const cWString& ExportText(uint32_t identifier) {
        static const cWString used(u" is the name of another clip"), invalid(u" holds characters no file name takes");
        if (identifier == 9580502)
            return used;
        if (identifier == 9580503)
            return invalid;
        return Text(identifier);
    }

    // A document at the rate with one shot per entry of lengths, holding clips of those lengths (in frames).
    cStoryboard* MakeBoard(double rate, const std::vector<std::vector<int32_t>>& lengths) {
        auto* document = new cStoryboard(64, 48, rate, 1.0, 0, 0, false);
        for (size_t s = 0; s < lengths.size(); ++s) {
            // A new document already holds one shot with one clip, which are reused for the first
            // entry; inserting there too would shift the indices the tests use. The other shots
            // and clips are inserted at their index.
            cStoryboard::cShot* shot = s == 0 ? document->GetShot(0) : document->InsertShot(int32_t(s), false);
            for (size_t d = 0; d < lengths[s].size(); ++d) {
                cStoryboard::cDrawing* drawing =
                    d == 0 && s == 0 ? shot->GetDrawing(0) : shot->InsertNewDrawing(int32_t(d));
                SetLength(drawing, lengths[s][d]);
            }
        }
        // Makes the first clip current, so a test of Export(1) on another clip has to select that
        // one itself.
        document->SetCurrentDrawing(document->GetDrawingAt(0));
        return document;
    }

    // A sound track on a file of the folder, heard from in to out seconds of its own time, starting at start.
    nSound::cTrackSimple* MakeTrack(const std::string& name, double start, double in, double out) {
        // The file is written first: the temporary stream closes at the end of its statement, so
        // the bytes are on disk before the data cache gets the path. The 16 and 8000 handed to the
        // cache repeat the sample size and rate of SilentWave and must change with it.
        const std::string path = mFolder / name;
        std::ofstream(path, std::ios::binary) << SilentWave();
        auto* track = new nSound::cTrackSimple(new nSound::cDataCache(PathOf(path), 1, 1, 16, 8000));
        track->SetStartTime(start);
        // The envelope, not the one-second file, sets the length of the event: start 1.0, in 0.0
        // and out 8.0 give an event recorded from second 1 to second 9.
        track->SetEnvelope(new nSound::cEnvelopeSimple(in, in, out, out));
        return track;
    }

    // Runs BuildEDL only, so neither a list nor media is written. The lines are copied into
    // strings because the exporter ends with this function.
    std::vector<std::string> BuildLines(cStoryboard* document, double rate, const std::string& list = "board") {
        cEDLExport exporter(document);
        exporter.SetPath(PathOf(mFolder / list));
        exporter.SetMediaSaver(mAvi);
        exporter.SetFrameRate(rate);
        // Not ASSERT_EQ, which needs a function returning void.
        EXPECT_EQ(exporter.BuildEDL(), 0);
        std::vector<std::string> lines;
        // The body starts after the TITLE and FCM lines. Its first line is the empty one below
        // them, so the first event is at index 1.
        for (int32_t i = 0; i < exporter.GetWriter().GetBodyLines().Count(); ++i)
            lines.push_back(Narrow(exporter.GetWriter().GetBodyLines()[i]));
        return lines;
    }

    cTempFolder mFolder;
    // Points into the saver registry's list; not owned.
    cSaverInfo* mAvi = nullptr;
};

TEST_F(EdlExportTest, TheExampleListIsWrittenByteForByteWithItsMedia) {
    cStoryboard* document = MakeBoard(25.0, {{50, 25}});
    document->GetDrawingAt(0)->SetName(cWString(u"Opening"));
    document->GetDrawingAt(1)->SetName(cWString(u"Closing"));
    cEDLExport exporter(document);
    // SetPath replaces the "txt", which is why the list is read back as board.edl. The folder
    // "out" does not exist yet.
    exporter.SetPath(PathOf(mFolder / "out/board.txt"));
    exporter.SetMediaSaver(mAvi);
    exporter.SetCopyAudio(0);
    exporter.SetSize(64, 48);
    exporter.SetFrameRate(25.0);
    ASSERT_EQ(exporter.BuildEDL(), 0);
    ASSERT_EQ(exporter.Export(0), 0);
    EXPECT_EQ(exporter.GetRenderedCount(), 2);

    const std::string folder = mFolder / "out";
    // At 25 frames per second 50 frames last 2 seconds and 25 frames 1 second. Out codes are
    // exclusive: the first clip's record out, 00:00:02:00, is also the second clip's record in.
    const std::string expected = "TITLE: " + Narrow(document->GetTitle()) +
                                 "\n"
                                 "FCM: NON-DROP FRAME\n"
                                 "\n"
                                 "001 AX V C  00:00:00:00 00:00:02:00 00:00:00:00 00:00:02:00\n"
                                 "* FROM CLIP NAME: " +
                                 folder +
                                 "/Opening.avi\n"
                                 "\n"
                                 "002 AX V C  00:00:00:00 00:00:01:00 00:00:02:00 00:00:03:00\n"
                                 "* FROM CLIP NAME: " +
                                 folder +
                                 "/Closing.avi\n"
                                 "\n"
                                 "\n";
    EXPECT_EQ(EdlExportFileText(folder + "/board.edl"), expected);
    // Every file the list names is there: the list's folder was made, and each clip rendered into it.
    for (const char* media : {"/Opening.avi", "/Closing.avi"}) {
        // The size check comes first, since taking four bytes from a shorter vector would be
        // undefined. An AVI file is a RIFF file, hence the letters.
        const std::vector<uint8_t> bytes = FileBytes(folder + media);
        ASSERT_GT(bytes.size(), 12u) << media;
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF") << media;
    }
}

TEST_F(EdlExportTest, ARateOf2997CountsInDropFrameTimeCode) {
    cStoryboard* document = MakeBoard(29.97, {{1}});
    cStoryboard::cDrawing* drawing = document->GetDrawingAt(0);
    // The mark-out frame is itself played, so 0 to 1999 are 2000 frames, and the clip's own length
    // of 1 does not limit them. SetFrameRate is not called: the rate is the one taken over from
    // the document's camera.
    drawing->SetMarkOutEnabled(true);
    drawing->SetMarkOutFrame(1999);
    cEDLExport exporter(document);
    exporter.SetPath(PathOf(mFolder / "board"));
    exporter.SetMediaSaver(mAvi);
    ASSERT_EQ(exporter.BuildEDL(), 0);
    EXPECT_EQ(Narrow(exporter.GetWriter().GetFCM()), "DROP FRAME");
    // Stops the test before index 1 is read from a shorter list.
    ASSERT_GE(exporter.GetWriter().GetBodyLines().Count(), 2);
    // 2000 frames: one minute and 202 frames into the second minute, whose first two numbers are skipped.
    EXPECT_EQ(Narrow(exporter.GetWriter().GetBodyLines()[1]),
              "001 AX V C  00:00:00:00 00:01:06:22 00:00:00:00 00:01:06:22");
    // The reader counts the same 2000 frames back out of the drop-frame codes.
    ASSERT_EQ(exporter.GetWriter().Write(), 0);
    std::string output;
    // The rate is passed along because the codes alone do not say how many frames a second has.
    // python3 must be available on the machine that runs the test.
    ASSERT_EQ(RunProgram(
                  {"python3", std::string(CORVANA_TESTDATA_DIR) + "/cmx3600_reader.py", mFolder / "board.edl", "29.97"},
                  &output),
              0)
        << output;
    const std::vector<std::string> rows = EdlExportLines(output);
    ASSERT_EQ(rows.size(), 3u) << output;
    EXPECT_EQ(rows[1], "FCM|DROP FRAME");
    // These 23 characters end just before the media path, which depends on the temporary folder.
    EXPECT_EQ(rows[2].substr(0, 23), "1|AX|V|C|0|2000|0|2000|");
    // The rate of the camera counts; a whole rate stays non-drop.
    EXPECT_EQ(Narrow(cEDLExport::FormatEdlTimeCode(2000, 30.0)), "00:01:06:20");
    // 90003 frames are 3600 full seconds and 3 frames, so the carry into the hours is covered.
    EXPECT_EQ(Narrow(cEDLExport::FormatEdlTimeCode(25 * 3600 + 3, 25.0)), "01:00:00:03");
}

TEST_F(EdlExportTest, ClipTimingNamesAndVisibility) {
    cReaderWarnings warnings({});
    // Set again after the warnings collector is constructed, so that ExportText is the hook in
    // force whatever text hook the collector sets.
    nBase::nUserInteraction::SetLocalizedTextHook(&ExportText);
    cStoryboard* document = MakeBoard(25.0, {{60, 5, 3}, {8, 8, 8}});
    cStoryboard::cDrawing* marked = document->GetDrawingAt(0);
    marked->SetMarkInEnabled(true);
    // Source in is frame 10 and source out frame 50, one past the mark-out, written as
    // 00:00:02:00. The record side starts at 0 and ends at frame 40, written as 00:00:01:15.
    marked->SetMarkInFrame(10);
    marked->SetMarkOutEnabled(true);
    marked->SetMarkOutFrame(49); // 40 played frames from frame 10
    document->GetDrawingAt(0)->SetName(cWString(u"Intro"));
    document->GetDrawingAt(1)->SetName(cWString(u"A/B"));
    // A hidden clip gets no event number and takes no record time: event 002 ends at frame 45
    // (00:00:01:20) and event 003, from the next shot, starts there.
    document->GetDrawingAt(2)->SetHidden(true);
    document->GetDrawingAt(2)->SetName(cWString(u"Hidden"));
    // The name is already taken by the first clip, so this one falls back to the list's name with
    // its shot and clip numbers, and a warning tells the user.
    document->GetDrawingAt(3)->SetName(cWString(u"Intro"));
    // An empty name leads to the same fallback, but without a warning.
    document->GetDrawingAt(4)->SetName(cWString());
    document->GetDrawingAt(5)->SetName(cWString());

    const std::vector<std::string> lines = BuildLines(document, 25.0, "list");
    const std::string folder = mFolder.Path();
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "",
                         "001 AX V C  00:00:00:10 00:00:02:00 00:00:00:00 00:00:01:15",
                         "* FROM CLIP NAME: " + folder + "/Intro.avi",
                         "",
                         "002 AX V C  00:00:00:00 00:00:00:05 00:00:01:15 00:00:01:20",
                         "* FROM CLIP NAME: " + folder + "/A_B.avi",
                         "",
                         "003 AX V C  00:00:00:00 00:00:00:08 00:00:01:20 00:00:02:03",
                         "* FROM CLIP NAME: " + folder + "/list (scene 2-clip 1).avi",
                         "",
                         "004 AX V C  00:00:00:00 00:00:00:08 00:00:02:03 00:00:02:11",
                         "* FROM CLIP NAME: " + folder + "/list (scene 2-clip 2).avi",
                         "",
                         "005 AX V C  00:00:00:00 00:00:00:08 00:00:02:11 00:00:02:19",
                         "* FROM CLIP NAME: " + folder + "/list (scene 2-clip 3).avi",
                         "",
                     }));
    // The messages come in clip order, one for each rejected or altered name; the slash in "A/B"
    // became an underscore, and the two empty names add nothing.
    EXPECT_EQ(cReaderWarnings::Messages(), (std::vector<std::string>{"A/B holds characters no file name takes",
                                                                     "Intro is the name of another clip"}));

    // At a tenth of the rate a clip of one frame still lasts one frame.
    cStoryboard* tiny = MakeBoard(25.0, {{1}});
    tiny->GetDrawingAt(0)->SetName(cWString(u"Tiny"));
    // One frame at 25 is a tenth of a frame at 2.5 and would round to an event of no length.
    const std::vector<std::string> slow = BuildLines(tiny, 2.5);
    ASSERT_GE(slow.size(), 2u);
    EXPECT_EQ(slow[1], "001 AX V C  00:00:00:00 00:00:00:01 00:00:00:00 00:00:00:01");
}

TEST_F(EdlExportTest, EventsFromOneThousandOnAreLeftOut) {
    // Clips 1000 and 1001 lie past the last number that three digits can hold.
    cStoryboard* document = MakeBoard(25.0, {std::vector<int32_t>(1001, 1)});
    const std::vector<std::string> lines = BuildLines(document, 25.0);
    // Each clip adds its event, its clip name and an empty line; the last event has no number and no line.
    EXPECT_EQ(lines.size(), 1u + 999u * 3u + 2u * 2u);
    // Index 2995: the leading empty line, then three lines for each of the 998 events before.
    EXPECT_EQ(lines[1 + 998 * 3].substr(0, 4), "999 ");
    EXPECT_EQ(lines.back(), "");
}

TEST_F(EdlExportTest, SoundsSpreadOverFourChannelsAndTheFifthTakesTheFirstToEnd) {
    // The clip lasts 10 seconds. The fourth sound runs to second 11 and is not cut at the end of
    // the picture.
    cStoryboard* document = MakeBoard(25.0, {{250}});
    // Five sounds of the document, overlapping: the first ends first.
    const double starts[5] = {0.0, 1.0, 2.0, 3.0, 4.0};
    // In frames the sounds cover 0-113 (112.5 rounded up), 25-225, 50-250, 75-275 and 100-150.
    // When the fifth starts at 100, the channels end at 113, 225, 250 and 275: none is free, so it
    // goes to the first, although the two sounds overlap there.
    const double lengths[5] = {4.5, 8.0, 8.0, 8.0, 2.0};
    for (int32_t i = 0; i < 5; ++i)
        document->GetMixer()->AddTrack(MakeTrack("s" + std::to_string(i) + ".wav", starts[i], 0.0, lengths[i]));
    // A muted sound is left out.
    nSound::cTrackSimple* muted = MakeTrack("muted.wav", 0.0, 0.0, 1.0);
    // Were it kept, it would add a seventh event and could move the others to different channels.
    muted->SetMute(true);
    document->GetMixer()->AddTrack(muted);

    const std::vector<std::string> lines = BuildLines(document, 25.0);
    std::vector<std::string> events;
    // Drops the empty lines and the clip name comments but keeps the AUD lines: channels 3 and 4
    // are written as NONE, with the channel named on the line after the event.
    for (const std::string& line : lines)
        if (!line.empty() && line[0] != '*')
            events.push_back(line);
    const std::string folder = mFolder.Path();
    EXPECT_EQ(events, (std::vector<std::string>{
                          "001 AX V C  00:00:00:00 00:00:10:00 00:00:00:00 00:00:10:00",
                          "002 AX A C  00:00:00:00 00:00:04:13 00:00:00:00 00:00:04:13",
                          "003 AX A2 C  00:00:00:00 00:00:08:00 00:00:01:00 00:00:09:00",
                          "004 AX NONE C  00:00:00:00 00:00:08:00 00:00:02:00 00:00:10:00",
                          "AUD 3",
                          "005 AX NONE C  00:00:00:00 00:00:08:00 00:00:03:00 00:00:11:00",
                          "AUD 4",
                          "006 AX A C  00:00:00:00 00:00:02:00 00:00:04:00 00:00:06:00",
                      }));
    // Without copying, the list names the sound files where they are.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "* FROM CLIP NAME: " + folder + "/s0.wav"), lines.end());
}

TEST(EdlAudioChannels, TheFreeChannelWithTheSmallestGapElseTheOneEndingFirst) {
    // The expected channel counts from 0, while the remarks beside the rows count from 1: in the
    // third row the channel with gap 5 is the remark's 3 and the result's 2.
    const struct {
        int32_t ends[4];
        int32_t recordIn;
        int32_t channel;
    } cases[] = {
        {{0, 0, 0, 0}, 0, 0},      // all free, equal gaps: the first
        {{10, 0, 0, 0}, 5, 1},     // channel 1 busy
        {{10, 40, 30, 0}, 35, 2},  // free: 1 (gap 25), 3 (gap 5), 4 (gap 35)
        {{50, 40, 60, 45}, 20, 1}, // none free: the earliest end
        {{50, 40, 40, 45}, 20, 1}, // a tie goes to the first
        {{12, 12, 12, 12}, 12, 0}, // ending exactly at the start is free
    };
    for (const auto& c : cases)
        EXPECT_EQ(PickAudioChannel(c.ends, c.recordIn), c.channel) << c.recordIn;
}

// A clip's sound has to be moved from the clip's own time to storyboard time and trimmed to the
// part the marks let play.
TEST_F(EdlExportTest, ClipSoundsFollowTheirClipsAndCopiesAreNamedBesideTheList) {
    cStoryboard* document = MakeBoard(25.0, {{50}, {100}});
    cStoryboard::cDrawing* second = document->GetDrawingAt(1);
    second->SetMarkInEnabled(true);
    second->SetMarkInFrame(25); // the clip plays from its second 1 at storyboard second 2
    // From clip second 0.5 to 3.5; the part before the mark-in is not played.
    second->GetContent()->mAudioMixer->AddTrack(MakeTrack("voice.wav", 0.5, 0.0, 3.0));

    cEDLExport exporter(document);
    exporter.SetPath(PathOf(mFolder / "lists/board"));
    exporter.SetMediaSaver(mAvi);
    // Has to precede BuildEDL: the copy's path beside the list, not the original's, goes into the
    // clip name line.
    exporter.SetCopyAudio(1);
    exporter.SetFrameRate(25.0);
    ASSERT_EQ(exporter.BuildEDL(), 0);
    ASSERT_EQ(exporter.GetAudioEvents().size(), 1u);
    // Refers into the exporter's own vector, so it is read before anything could fill that vector
    // again.
    const cEDLAudioEvent& event = exporter.GetAudioEvents()[0];
    // From the mark-in (0.5 s into the sound) to the sound's end at 3 s; the mark-in plays at storyboard second 2.
    EXPECT_EQ(event.sourceIn, 12);
    EXPECT_EQ(event.sourceOut, 75);
    EXPECT_EQ(event.recordIn, 50);
    EXPECT_EQ(event.recordOut, 113);
    ASSERT_EQ(exporter.Export(0), 0);
    const std::string list = EdlExportFileText(mFolder / "lists/board.edl");
    EXPECT_NE(list.find("* FROM CLIP NAME: " + (mFolder / "lists/voice.wav") + "\n"), std::string::npos) << list;
    EXPECT_EQ(FileBytes(mFolder / "lists/voice.wav"), FileBytes(mFolder / "voice.wav"));
}

TEST_F(EdlExportTest, AThreeShotListReadsBackWithAnIndependentReader) {
    cStoryboard* document = MakeBoard(24.0, {{12, 30}, {7}, {24, 5}});
    // Empties the names of the first three clips so that their media take the list's name with the
    // shot and clip numbers.
    for (int32_t i = 0; i < 3; ++i)
        document->GetDrawingAt(i)->SetName(cWString());
    document->GetDrawingAt(3)->SetName(cWString(u"Chase"));
    document->GetDrawingAt(4)->SetHidden(true);
    // At 24 frames per second the start of 0.25 seconds is frame 6 and one second is 24 frames, so
    // the sound is recorded from 6 to 30.
    document->GetMixer()->AddTrack(MakeTrack("music.wav", 0.25, 0.0, 1.0));
    cEDLExport exporter(document);
    exporter.SetPath(PathOf(mFolder / "three.edl"));
    exporter.SetMediaSaver(mAvi);
    exporter.SetFrameRate(24.0);
    ASSERT_EQ(exporter.BuildEDL(), 0);
    ASSERT_EQ(exporter.Export(0), 0);

    std::string output;
    ASSERT_EQ(
        RunProgram({"python3", std::string(CORVANA_TESTDATA_DIR) + "/cmx3600_reader.py", mFolder / "three.edl", "24"},
                   &output),
        0)
        << output;
    const std::vector<std::string> rows = EdlExportLines(output);
    const std::string folder = mFolder.Path();
    // Record times run on through the shots: 12, 12 + 30 = 42, 42 + 7 = 49, 49 + 24 = 73. The
    // sound's event is numbered after the last picture event.
    EXPECT_EQ(rows, (std::vector<std::string>{
                        "TITLE|" + Narrow(document->GetTitle()),
                        "FCM|NON-DROP FRAME",
                        "1|AX|V|C|0|12|0|12|" + folder + "/three (scene 1-clip 1).avi|",
                        "2|AX|V|C|0|30|12|42|" + folder + "/three (scene 1-clip 2).avi|",
                        "3|AX|V|C|0|7|42|49|" + folder + "/three (scene 2-clip 1).avi|",
                        "4|AX|V|C|0|24|49|73|" + folder + "/Chase.avi|",
                        "5|AX|A|C|0|24|6|30|" + folder + "/music.wav|",
                    }));
    // Every media file the list names exists; the hidden clip has none.
    for (const char* media :
         {"three (scene 1-clip 1).avi", "three (scene 1-clip 2).avi", "three (scene 2-clip 1).avi", "Chase.avi"})
        EXPECT_FALSE(FileBytes(mFolder / media).empty()) << media;
    EXPECT_TRUE(FileBytes(mFolder / "three (scene 3-clip 2).avi").empty());
}

TEST_F(EdlExportTest, NothingIsBuiltWithoutPathOrMovieSaverAndAFailedListIsNoSuccess) {
    cStoryboard* document = MakeBoard(25.0, {{5}});
    {
        cEDLExport exporter(document);
        exporter.SetMediaSaver(mAvi);
        EXPECT_EQ(exporter.BuildEDL(), FourCC(" req"));
        // The request is refused before the title or any other header line is added.
        EXPECT_EQ(exporter.GetWriter().GetHeaderLines().Count(), 0);
    }
    {
        // A still-image saver is not offered for clip media.
        cSaverInfo* png = nullptr;
        for (cSaverInfo* row : GetSaverInfoList())
            if (row->mId == kSaverIdPNG)
                png = row;
        ASSERT_NE(png, nullptr);
        cEDLExport exporter(document);
        exporter.SetPath(PathOf(mFolder / "board"));
        exporter.SetMediaSaver(png);
        // The row is dropped when it is set, so the failure below is the same as with no saver at
        // all.
        EXPECT_EQ(exporter.GetMediaSaver(), nullptr);
        EXPECT_EQ(exporter.BuildEDL(), FourCC(" req"));
    }
    {
        // The list's place is taken by a file where its folder should be.
        std::ofstream(mFolder / "taken") << "x";
        cReaderWarnings warnings({{2364, u"The file cannot be created."}});
        cEDLExport exporter(document);
        exporter.SetPath(PathOf(mFolder / "taken/board"));
        exporter.SetMediaSaver(mAvi);
        // Succeeds because the list is only built in memory; the unusable folder is first met by
        // Export.
        ASSERT_EQ(exporter.BuildEDL(), 0);
        // Mode 0 writes the list before it renders, so this failure ends the export before a clip
        // is rendered. The code comes from the file layer, hence the test only asks that it is not
        // 0.
        const int32_t result = exporter.Export(0);
        EXPECT_NE(result, 0);
        EXPECT_EQ(cReaderWarnings::Messages(),
                  (std::vector<std::string>{"The file cannot be created.\n" + (mFolder / "taken/board.edl")}));
        // Nothing was rendered beside it either.
        EXPECT_EQ(mFolder.Names(), (std::vector<std::string>{"taken"}));
    }
}

TEST_F(EdlExportTest, ARenderOfTheCurrentClipLeavesTheListAlone) {
    cStoryboard* document = MakeBoard(25.0, {{5, 6}});
    document->GetDrawingAt(0)->SetName(cWString(u"First"));
    document->GetDrawingAt(1)->SetName(cWString(u"Second"));
    document->SetCurrentDrawing(document->GetDrawingAt(1));
    cEDLExport exporter(document);
    exporter.SetPath(PathOf(mFolder / "board"));
    exporter.SetMediaSaver(mAvi);
    ASSERT_EQ(exporter.BuildEDL(), 0);
    ASSERT_EQ(exporter.Export(1), 0);
    EXPECT_EQ(exporter.GetRenderedCount(), 1);
    // One name proves two things: the first clip was not rendered, and neither BuildEDL nor mode 1
    // wrote board.edl.
    EXPECT_EQ(mFolder.Names(), (std::vector<std::string>{"Second.avi"}));
    // A hidden current clip is not rendered, and the export says so by its count.
    document->GetDrawingAt(1)->SetHidden(true);
    // BuildEDL is not run again, so the hidden state is read at the time of the export. The count
    // starts anew with each Export: it goes from 1 to 0, while the result is still 0.
    ASSERT_EQ(exporter.Export(1), 0);
    EXPECT_EQ(exporter.GetRenderedCount(), 0);
}

} // namespace
