// A project whose own sound track's file is gone, or is there with a damaged header, opens in the headless program
// without a question waiting for an answer nobody can give: the question's text goes to the output, naming the
// problem as it is (a file that cannot be found, a file that cannot be opened), the track is left out and the run
// goes on to the script handed over, which quits. With a file of its loaded picture sequence gone too, the project
// names both, saves and exports.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "app/internal/program_run_test_support.h"
#include "document/document.h"
#include "document/internal/image_store_test_support.h"
#include "document/undo.h"
#include "formats/internal/codec_image_test_support.h"
#include "foundation/internal/file_test_support.h"
#include "image/rgba_block.h"
#include "sound/internal/sound_test_support.h"
#include "sound/sound_files.h"
#include "sound/track_mixer.h"
#include "sound/track_simple.h"

namespace {

using namespace nProgramRunTest;

class SoundFileProblemsProgram : public cHandOverProgramTest {
protected:
    // A project saved with one track of its own that plays the sound file.
    void WriteProjectWithSound(const std::string& project, const std::string& sound) {
        ASSERT_TRUE(WriteTestFile(sound, nSoundTest::SimpleWave(4410, 2, 44100)));
        cScopedDiskMap diskMap;
        ASSERT_TRUE(diskMap.IsOpen());
        auto* document = new cStoryboard(64, 48, 24.0, 1.0, 0, 0, false);
        nSound::cDataCache* data = nSound::GetSoundDataCache(PathOf(sound), false);
        ASSERT_NE(data, nullptr);
        document->GetMixer()->AddTrack(new nSound::cTrackSimple(data));
        document->SetFilePath(PathOf(project));
        EXPECT_EQ(document->WriteFile(), 0);
        delete document;
        FreeAllUndoRecords();
    }

    // The script's run of a project: a first instance started on it runs the script handed over (which ends with
    // cv_quit) and exits; everything it wrote to its error output, where the headless program's notices and the
    // script's printed answers go.
    std::string RunOn(const std::string& project, const std::string& script) {
        auto first = StartFirst({project});
        RunByHandOver(*first, "run.tlx", script + "print \"Q end\"\ncv_quit\n");
        EXPECT_EQ(first->WaitForExit(std::chrono::seconds(90)), 0) << first->Err();
        return first->Err();
    }
};

TEST_F(SoundFileProblemsProgram, AMissingOrADamagedSoundFileIsNamedAndTheRunGoesOn) {
    struct cCase {
        const char* name;
        std::function<void(const std::string& sound)> spoil;
        const char* told;
        const char* notTold;
    };
    const cCase cases[] = {
        {"missing", [](const std::string& sound) { std::filesystem::remove(sound); },
         "The sound file cannot be found:", "cannot be opened"},
        {"damaged",
         [](const std::string& sound) {
             std::string bytes = ReadTestFile(sound);
             bytes.replace(0, 12, "not a sound!");
             ASSERT_TRUE(WriteTestFile(sound, bytes));
         },
         "The sound file cannot be opened: ", "cannot be found"},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string project = mBase + "/" + c.name + ".crvp";
        const std::string sound = mBase + "/" + c.name + ".wav";
        ASSERT_NO_FATAL_FAILURE(WriteProjectWithSound(project, sound));
        c.spoil(sound);

        auto first = StartFirst({project});
        const std::string script = mBase + "/" + c.name + ".tlx";
        ASSERT_TRUE(WriteTestFile(script, "print \"Q opened\"\ncv_quit\n"));
        auto second = Start({mProgram, "script=" + script}, Environment());
        // A question that waits keeps the project from opening and the script from running.
        EXPECT_EQ(first->WaitForExit(std::chrono::seconds(90)), 0) << first->Err();
        EXPECT_EQ(second->WaitForExit(std::chrono::seconds(30)), 0) << second->Err();
        const std::string err = first->Err();
        EXPECT_TRUE(InOrder(err, {c.told, sound, "Q opened"})) << err;
        EXPECT_EQ(err.find(c.notTold), std::string::npos) << err;
    }
}

// A project with a sound track and a layer of a loaded picture sequence, whose sound file and one sequence file are
// then deleted: the headless program opens it without waiting, names both, saves it and exports its frames.
TEST_F(SoundFileProblemsProgram, AProjectMissingItsSoundAndASequenceFileOpensSavesAndExports) {
    const std::string project = mBase + "/film.crvp";
    const std::string sound = mBase + "/film.wav";
    ASSERT_NO_FATAL_FAILURE(WriteProjectWithSound(project, sound));
    std::filesystem::create_directories(mBase + "/seq");
    std::filesystem::create_directories(mBase + "/out");
    const std::vector<std::string> takes = WriteNumberedTakes(mBase + "/seq", 6, 64, 48, 30);
    ASSERT_EQ(takes.size(), 6u);
    const auto frameFile = [&](int32_t k) { return takes[size_t(k - 1)]; };
    const std::string made = RunOn(project,
                                   "cv_loadsequence \"" + frameFile(1) + "\"\nprint \"Q loaded:\" result\ncv_saveproject\n"
                                   "print \"Q saved:\" result\n");
    ASSERT_TRUE(InOrder(made, {"Q loaded: 6", "Q saved:", "Q end"})) << made;
    ASSERT_TRUE(std::filesystem::remove(sound));
    ASSERT_TRUE(std::filesystem::remove(frameFile(4)));

    const std::string opened =
        RunOn(project,
              "cv_saveproject\nprint \"Q saved:\" result\ncv_projectsavesequence \"" + mBase +
                  "/out/frame_0000.png\"\nprint \"Q exported:\" result\n");
    EXPECT_TRUE(InOrder(opened, {"The sound file cannot be found:", sound})) << opened;
    EXPECT_TRUE(InOrder(opened, {"Files the project refers to cannot be found", frameFile(4)})) << opened;
    EXPECT_TRUE(InOrder(opened, {"Q saved:", "Q exported: 0", "Q end"})) << opened;
    EXPECT_EQ(opened.find("Q saved: ERROR"), std::string::npos) << opened;
    EXPECT_TRUE(std::filesystem::is_regular_file(mBase + "/out/frame_0000.png")) << opened;
}

// The same project with every file of its loaded sequence gone as well: the headless program asks nothing about the
// layer's picture (the missing file question needs someone to answer it), opens the project and names the picture
// with the sound file.
TEST_F(SoundFileProblemsProgram, AProjectWhoseLayerPictureIsGoneOpensHeadlessAndNamesIt) {
    const std::string project = mBase + "/gone.crvp";
    const std::string sound = mBase + "/gone.wav";
    ASSERT_NO_FATAL_FAILURE(WriteProjectWithSound(project, sound));
    std::filesystem::create_directories(mBase + "/pictures");
    const std::vector<std::string> takes = WriteNumberedTakes(mBase + "/pictures", 3, 64, 48, 30);
    ASSERT_EQ(takes.size(), 3u);
    const std::string made = RunOn(project, "cv_loadsequence \"" + takes[0] + "\"\nprint \"Q loaded:\" result\n"
                                            "cv_saveproject\nprint \"Q saved:\" result\n");
    ASSERT_TRUE(InOrder(made, {"Q loaded: 3", "Q saved:", "Q end"})) << made;
    ASSERT_TRUE(std::filesystem::remove(sound));
    for (const std::string& take : takes)
        ASSERT_TRUE(std::filesystem::remove(take));

    const std::string opened = RunOn(project, "print \"Q opened\"\n");
    EXPECT_TRUE(InOrder(opened, {"The sound file cannot be found:", sound})) << opened;
    EXPECT_TRUE(InOrder(opened, {"Files the project refers to cannot be found", takes[0], "Q opened", "Q end"}))
        << opened;
}

} // namespace
