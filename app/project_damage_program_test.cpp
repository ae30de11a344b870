// Project files in the headless program when something is wrong with them or their disk: a project whose sequence
// files are gone opens, names them, saves and exports; a project with a damaged layer opens with its other layers and
// names the damage; a save on a full disk answers the write error and keeps the document's name; temporary files of
// saves that never finished go at the next start.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "app/internal/program_run_test_support.h"
#include "formats/internal/codec_image_test_support.h"
#include "foundation/internal/file_test_support.h"
#include "image/rgba_block.h"
#include "sound/internal/sound_test_support.h"

namespace {

using namespace nProgramRunTest;
namespace fs = std::filesystem;

class ProjectDamageProgram : public cHandOverProgramTest {
protected:
    void TearDown() override {
        if (!mMounted.empty()) {
            umount2(mMounted.c_str(), MNT_DETACH);
        }
    }

    // Runs the script in a first instance (started with the arguments) and gives everything it wrote to its error
    // output, where the headless program's notices and the script's printed answers go.
    std::string Run(const std::string& name, const std::string& script, std::vector<std::string> arguments = {}) {
        auto first = StartFirst(std::move(arguments));
        RunByHandOver(*first, name, script + "print \"Q end\"\ncv_quit\n");
        return first->Err();
    }

    std::string mMounted;
};

// take_0001.png .. take_0012.png of a loaded sequence; one of them, or the file the sequence was loaded from, is
// deleted. Opening the project names the missing file, and the project still saves and exports.
TEST_F(ProjectDamageProgram, MissingSequenceFilesAreNamedAtOpening) {
    const struct {
        const char* what;
        int32_t removed;
    } cases[] = {{"a file of the sequence", 5}, {"the file it was loaded from", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = mBase + "/" + std::to_string(c.removed);
        fs::create_directories(folder + "/seq");
        fs::create_directories(folder + "/out");
        const std::vector<std::string> takes = WriteNumberedTakes(folder + "/seq", 12, 8, 4, 20);
        ASSERT_EQ(takes.size(), 12u);
        auto fileName = [&](int32_t k) { return takes[size_t(k - 1)]; };
        const std::string project = folder + "/film.crvp";
        const std::string made =
            Run("make.tlx", "cv_projectnew \"" + project + "\" 8 4 1 24 none 0\ncv_loadsequence \"" + fileName(1) +
                                "\"\nprint \"Q loaded:\" result\ncv_saveproject \"" + project + "\"\n");
        ASSERT_TRUE(InOrder(made, {"Q loaded: 12", "Q end"})) << made;
        ASSERT_EQ(std::remove(fileName(c.removed).c_str()), 0);

        const std::string opened = Run(
            "use.tlx",
            "cv_saveproject\nprint \"Q saved:\" result\ncv_projectsavesequence \"" + folder +
                "/out/frame_0000.png\"\nprint \"Q exported:\" result\ncv_projectinfo\nprint \"Q project:\" result\n",
            {project});
        EXPECT_TRUE(InOrder(opened, {"Files the project refers to cannot be found", fileName(c.removed),
                                     "Q saved:", "Q exported: 0", "Q project: \"" + project + "\"", "Q end"}))
            << opened;
        // Only the missing file is named.
        for (int32_t k = 1; k <= 12; ++k) {
            if (k != c.removed) {
                EXPECT_EQ(opened.find(fileName(k)), std::string::npos) << k << "\n" << opened;
            }
        }
        EXPECT_TRUE(fs::is_regular_file(folder + "/out/frame_0000.png")) << opened;
    }
}

// A project of two drawn layers whose first layer's header is overwritten by 64 bytes opens with the other layer,
// its picture whole, and the damaged layer named by clip and layer.
TEST_F(ProjectDamageProgram, ADamagedLayerIsNamedAndTheOtherLayerOpens) {
    const std::string project = mBase + "/layers.crvp";
    // The layers by position, and a pixel of Paper's line (Paper current).
    const std::string layers = "cv_layergetid 0\nid0=result\ncv_layerinfo id0\nprint \"Q layer 0:\" result\n"
                               "cv_layergetid 1\nid1=result\ncv_layerinfo id1\nprint \"Q layer 1:\" result\n"
                               "cv_layergetid 2\nprint \"Q layer 2:\" result\n";
    const std::string made =
        Run("make.tlx", "cv_projectnew \"" + project +
                            "\" 64 48 1 24 none 0\ncv_layerrename 0 ink\n"
                            "cv_line 4 4 60 4 0 0\ncv_layercreate paper\ncv_line 4 40 60 40 0 0\n"
                            "cv_saveproject \"" +
                            project + "\"\ncv_getpixel 4 40\nprint \"Q paper pixel:\" result\n" + layers);
    const std::vector<std::string> before = Answers(made);
    ASSERT_EQ(before.size(), 5u) << made;
    EXPECT_NE(before[0], "Q paper pixel: 0 0 0 0") << made;
    ASSERT_TRUE(InOrder(made, {"\"ink\""}) && InOrder(made, {"\"paper\""})) << made;
    ASSERT_EQ(before[3], "Q layer 2: none") << made;

    std::string bytes = ReadTestFile(project);
    const size_t header = bytes.find("LRHD", bytes.find(std::string("ink\0", 4)));
    ASSERT_NE(header, std::string::npos);
    std::fill_n(bytes.begin() + ptrdiff_t(header + 4), 64, char(0xA5));
    ASSERT_TRUE(WriteTestFile(project, bytes));

    const std::string opened =
        Run("look.tlx",
            "cv_layergetid 0\nid0=result\ncv_layerinfo id0\nprint \"Q layer 0:\" result\ncv_layergetid 1\n"
            "print \"Q layer 1:\" result\ncv_layerset id0\ncv_getpixel 4 40\nprint \"Q paper pixel:\" result\n"
        "cv_saveproject\nprint \"Q saved:\" result\n",
            {project});
    const std::vector<std::string> after = Answers(opened);
    ASSERT_EQ(after.size(), 5u) << opened;
    EXPECT_NE(after[0].find("\"paper\""), std::string::npos) << opened;
    EXPECT_EQ(after[1], "Q layer 1: none") << opened;
    EXPECT_EQ(after[2], before[0]) << opened;
    // Saving it says that what was left out is not in the file.
    EXPECT_TRUE(InOrder(opened, {"The project was opened incomplete", "Clip \"", "\"ink\"", "Q layer 0:",
                                 "are not in the saved file: " + project, "Q saved:"}))
        << opened;
}

// A project of four clips, each with a line of its own, cut short at ten places (an interrupted copy): what lies
// before the cut opens, each kept clip's picture as it was saved, and the message names the clips lost, by name
// where the file still held it, else by number. Cut inside the first clip, nothing can be shown: it is not opened.
TEST_F(ProjectDamageProgram, AProjectCutShortOpensWhatLiesBeforeTheCut) {
    const std::string project = mBase + "/four.crvp";
    std::string make = "cv_projectnew \"" + project + "\" 32 24 1 24 none 0\ncv_clipname 0 c1\n";
    std::string look;
    for (int32_t k = 0; k < 4; ++k) {
        const std::string n = std::to_string(k);
        const std::string y = std::to_string(2 + 5 * k);
        if (k > 0) {
            make += "cv_clipnew c" + std::to_string(k + 1) + "\n";
        }
        make += "cv_line 2 " + y + " 30 " + y + " 0 0\n";
        look += "cv_clipenumid -1 " + n + "\nid=result\nprint \"Q id " + n + ":\" id\ncv_clipname id\nprint \"Q name " + n +
                ":\" result\ncv_clipselect id\ncv_getpixel 16 " + y + "\nprint \"Q pixel " + n + ":\" result\n";
    }
    const std::string made = Run("make.tlx", make + "cv_saveproject \"" + project + "\"\n" + look);
    const std::vector<std::string> before = Answers(made);
    ASSERT_EQ(before.size(), 13u) << made;
    for (int32_t k = 0; k < 4; ++k) {
        ASSERT_EQ(before[size_t(3 * k + 1)], "Q name " + std::to_string(k) + ": c" + std::to_string(k + 1)) << made;
        ASSERT_NE(before[size_t(3 * k + 2)], "Q pixel " + std::to_string(k) + ": 0 0 0 0") << made;
    }

    const std::string bytes = ReadTestFile(project);
    // Where each clip's record starts (its chunk kind); the fourth runs to the end of the file.
    const std::string clipKind = "\x33\x89\xb8\x46\xbc\x40\x11\xd7\x9e\xfe\x00\x10\x5a\xaf\xaa\xab";
    std::vector<size_t> at;
    for (size_t found = bytes.find(clipKind); found != std::string::npos; found = bytes.find(clipKind, found + 1)) {
        at.push_back(found);
    }
    ASSERT_EQ(at.size(), 4u);
    at.push_back(bytes.size());
    auto middle = [&](int32_t k) { return (at[size_t(k)] + at[size_t(k) + 1]) / 2; };
    const struct {
        const char* where;
        size_t keep;
        int32_t kept;
        std::vector<std::string> named; // the lines naming lost or damaged clips, in order
    } cases[] = {
        {"the last byte", bytes.size() - 1, 4, {"Clip \"c4\""}},
        {"inside the fourth clip's picture", middle(3), 3, {"Clip \"c4\""}},
        {"inside the fourth clip's name", at[3] + 24 + 24 + 6, 3, {"Clip 4"}},
        {"inside the fourth clip's header", at[3] + 10, 3, {"Clip 4"}},
        {"after the third clip", at[3], 3, {"Clip 4"}},
        {"inside the third clip's picture", middle(2), 2, {"Clip \"c3\"", "Clip 4"}},
        {"inside the third clip's header", at[2] + 10, 2, {"Clip 3", "Clip 4"}},
        {"inside the second clip's picture", middle(1), 1, {"Clip \"c2\"", "Clip 3", "Clip 4"}},
        {"inside the second clip's header", at[1] + 20, 1, {"Clip 2", "Clip 3", "Clip 4"}},
        {"inside the first clip's picture", middle(0), 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        const std::string cut = mBase + "/cut.crvp";
        ASSERT_TRUE(WriteTestFile(cut, bytes.substr(0, c.keep)));
        const std::string opened = Run("look.tlx", "cv_projectinfo\nprint \"Q project:\" result\n" + look, {cut});
        const std::vector<std::string> after = Answers(opened);
        ASSERT_EQ(after.size(), 14u) << opened;
        if (c.kept == 0) {
            EXPECT_NE(opened.find("The project could not be opened: " + cut), std::string::npos) << opened;
            EXPECT_EQ(after[0].find(cut), std::string::npos) << opened;
            continue;
        }
        EXPECT_NE(after[0].find(cut), std::string::npos) << opened;
        std::vector<std::string> message = {"The project was opened incomplete"};
        message.insert(message.end(), c.named.begin(), c.named.end());
        EXPECT_TRUE(InOrder(opened, message)) << opened;
        for (int32_t k = 0; k < 4; ++k) {
            const std::string n = std::to_string(k);
            if (k < c.kept) {
                EXPECT_EQ(after[size_t(3 * k + 2)], before[size_t(3 * k + 1)]) << opened;
                EXPECT_EQ(after[size_t(3 * k + 3)], before[size_t(3 * k + 2)]) << opened;
                // A clip that opened whole is not named as damaged.
                if (k + 1 < c.kept || c.named.empty() || c.named[0] != "Clip \"c" + std::to_string(k + 1) + "\"") {
                    EXPECT_EQ(opened.find("Clip \"c" + std::to_string(k + 1) + "\""), std::string::npos) << opened;
                }
            } else {
                EXPECT_EQ(after[size_t(3 * k + 1)], "Q id " + n + ": none") << opened;
            }
        }
    }
}

// A clip's sound whose file is offline when the project is opened (the headless program skips the file, as the
// user's "Skip this file" does) keeps its track through a save: once the file is back, the track plays it again
// from its place.
TEST_F(ProjectDamageProgram, ASoundTrackWhoseFileIsOfflineIsKeptThroughASave) {
    const std::string tone = mBase + "/tone.wav";
    const std::string away = mBase + "/tone.wav.away";
    ASSERT_TRUE(WriteTestFile(tone, nSoundTest::SimpleWave(11025, 1, 44100))); // a quarter of a second
    const std::string project = mBase + "/sounding.crvp";
    const std::string info = "cv_soundclipinfo 0 0\nprint \"Q track:\" result\n";
    const std::string made =
        Run("make.tlx", "cv_projectnew \"" + project + "\" 32 24 1 24 none 0\ncv_soundclipnew \"" + tone +
                            "\"\ncv_soundclipadjust 0 0 1 1.5\ncv_saveproject \"" + project + "\"\n" + info);
    const std::vector<std::string> before = Answers(made);
    ASSERT_EQ(before.size(), 2u) << made;
    ASSERT_NE(before[0].find(" 1.500000 1.000000 0 "), std::string::npos) << made;
    ASSERT_NE(before[0].find("\"" + tone + "\""), std::string::npos) << made;

    ASSERT_EQ(std::rename(tone.c_str(), away.c_str()), 0);
    const std::string offline = Run("offline.tlx", info + "cv_saveproject\nprint \"Q saved:\" result\n", {project});
    const std::vector<std::string> whileAway = Answers(offline);
    ASSERT_EQ(whileAway.size(), 3u) << offline;
    EXPECT_NE(whileAway[0].find("\"" + tone + "\""), std::string::npos) << offline;
    EXPECT_EQ(whileAway[1], "Q saved: ") << offline;

    ASSERT_EQ(std::rename(away.c_str(), tone.c_str()), 0);
    const std::string back = Run("back.tlx", info, {project});
    const std::vector<std::string> after = Answers(back);
    ASSERT_EQ(after.size(), 2u) << back;
    EXPECT_EQ(after[0], before[0]) << back;
}

// On a full disk (a small file system filled up) the script's save under a new name answers the write error, and
// the document keeps its name and path; nothing is left on the full disk.
TEST_F(ProjectDamageProgram, AFailedSaveAsAnswersTheWriteErrorAndKeepsTheName) {
    const std::string full = mBase + "/full";
    fs::create_directories(full);
    if (mount("tmpfs", full.c_str(), "tmpfs", 0, "size=1m") != 0) {
        GTEST_SKIP() << "a small file system cannot be mounted here: " << std::strerror(errno);
    }
    mMounted = full;
    {
        std::FILE* filler = std::fopen((full + "/filler").c_str(), "wb");
        ASSERT_NE(filler, nullptr);
        const std::string block(4096, 'x');
        while (std::fwrite(block.data(), 1, block.size(), filler) == block.size() && std::fflush(filler) == 0) {
        }
        std::fclose(filler);
    }
    const std::string project = mBase + "/kept.crvp";
    const std::string answers =
        Run("save.tlx", "cv_projectnew \"" + project + "\" 64 48 1 24 none 0\ncv_line 4 4 60 4 0 0\ncv_saveproject \"" +
                            project + "\"\nprint \"Q first:\" result\ncv_saveproject \"" + full +
                            "/lost\"\nprint \"Q full:\" result\n"
                            "cv_projectinfo\nprint \"Q project:\" result\n");
    EXPECT_TRUE(InOrder(answers,
                        {"Q first: \n", "Q full: ERROR 2003986804\n", "Q project: \"" + project + "\" 64 48", "Q end"}))
        << answers;
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(full)) {
        names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{"filler"});
}

// A save killed part-way left its temporary file beside a recent project: the next start removes it, and only
// files of the temporary names a save of that project gives that are older than the start.
TEST_F(ProjectDamageProgram, TheNextStartRemovesTemporariesOfKilledSaves) {
    const std::string folder = mBase + "/work";
    fs::create_directories(folder);
    const std::string project = folder + "/scene.crvp";
    Run("make.tlx", "cv_projectnew \"" + project + "\" 32 24 1 24 none 0\ncv_saveproject \"" + project + "\"\n");
    ASSERT_TRUE(fs::is_regular_file(project));

    const std::vector<std::string> stale = {"scene.crvp.tmp", "scene.crvp.3.tmp"};
    const std::vector<std::string> kept = {"scene.crvp.tmp.txt", "other.crvp.tmp", "scene.crvp"};
    for (const std::string& name : stale) {
        ASSERT_TRUE(WriteTestFile(folder + "/" + name, std::string(100000, 'p')));
    }
    ASSERT_TRUE(WriteTestFile(folder + "/scene.crvp.tmp.txt", "the user's"));
    ASSERT_TRUE(WriteTestFile(folder + "/other.crvp.tmp", "another project's"));
    for (const auto& entry : fs::directory_iterator(folder)) {
        const struct timespec old[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, entry.path().c_str(), old, 0), 0);
    }
    // A save of another instance, still going on: newer than the start.
    ASSERT_TRUE(WriteTestFile(folder + "/scene.crvp.4.tmp", "being written"));
    const struct timespec later[2] = {{time(nullptr) + 3600, 0}, {time(nullptr) + 3600, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, (folder + "/scene.crvp.4.tmp").c_str(), later, 0), 0);

    Run("nothing.tlx", "");
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    std::vector<std::string> expected = kept;
    expected.push_back("scene.crvp.4.tmp");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
}

// A project that is in no list of this start (a copied file): the temporaries its killed saves left go when it is
// opened, and when it is saved under a name whose killed saves left some; those of other names stay.
TEST_F(ProjectDamageProgram, OpeningOrSavingAProjectRemovesTheTemporariesOfItsKilledSaves) {
    const std::string folder = mBase + "/copied";
    fs::create_directories(folder);
    const std::string opened = folder + "/scene.crvp";
    const std::string saved = folder + "/saved.crvp";
    fs::copy_file(std::string(CORVANA_SOURCE_DIR) + "/fuzz/corpus/project_file/two_shots", opened);
    const std::vector<std::string> stale = {"scene.crvp.tmp", "scene.crvp.7.tmp", "saved.crvp.tmp"};
    const std::vector<std::string> kept = {"scene.crvp.x.tmp", "other.crvp.tmp", "scene.crvp.tmp.txt"};
    for (const std::string& name : stale) {
        ASSERT_TRUE(WriteTestFile(folder + "/" + name, std::string(1000, 'p')));
    }
    for (const std::string& name : kept) {
        ASSERT_TRUE(WriteTestFile(folder + "/" + name, "the user's"));
    }
    for (const auto& entry : fs::directory_iterator(folder)) {
        const struct timespec old[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, entry.path().c_str(), old, 0), 0);
    }
    auto names = [&] {
        std::vector<std::string> all;
        for (const auto& entry : fs::directory_iterator(folder)) {
            all.push_back(entry.path().filename().string());
        }
        std::sort(all.begin(), all.end());
        return all;
    };

    const std::string run = Run("open.tlx", "cv_projectinfo\nprint \"Q project:\" result\n", {opened});
    ASSERT_TRUE(InOrder(run, {"Q project: \"" + opened + "\""})) << run;
    std::vector<std::string> expected = kept;
    expected.insert(expected.end(), {"scene.crvp", "saved.crvp.tmp"});
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names(), expected);

    Run("save.tlx", "cv_saveproject \"" + saved + "\"\n", {opened});
    expected = kept;
    expected.insert(expected.end(), {"scene.crvp", "saved.crvp"});
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names(), expected);
}

} // namespace
