/*
 * Exercises saving, opening and importing of clip files against real files in a temporary folder,
 * while dialogs, recent files, warnings and panel notices go to recorders. The fixture installs
 * those recorders as hooks, builds a small document with a known image and makes its clip current,
 * since the save functions work on the current clip. Each test then calls the public functions and
 * compares the folder's contents and the recorded calls with what it expects. The recorders
 * collect across calls, so a test that checks a later step clears them first.
 */
#include "formats/clip_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "document/document.h"
#include "document/internal/project_test_support.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "document/shot.h"
#include "foundation/file_path.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"
#include "image/rgba_block.h"
#include "platform/testing/temp_folder.h"

namespace {

// The result is a copy because the view points into a cNarrowText that lives only until the end of
// this statement.
std::string NarrowClipText(const cWString& text) {
    return std::string(cNarrowText(text).View());
}

cFilePath PathOf(const std::string& text) {
    return cFilePath(MultiByteToWString(text.c_str(), 1));
}

// The file chooser, the overwrite question, the recent files and the movie import, recorded.
class cClipFileRecorder : public nClipFile::cClipFileHooks, public nPlayback::cPlaybackHooks {
public:
    // Each call is recorded before the answer is looked at, so a cancelled chooser still counts as
    // having been shown. An empty answer plays the user who cancels: the result is false and the
    // chosen path is left alone.
    bool ChooseSavePath(const cFilePath& start, const cWString& title, cFilePath& chosen) override {
        chooserStarts.push_back(start.GetNarrowText());
        chooserTitles.push_back(NarrowClipText(title));
        if (answer.empty()) {
            return false;
        }
        chosen = PathOf(answer);
        return true;
    }
    bool ConfirmOverwrite(const cFilePath& path) override {
        overwriteQuestions.push_back(path.GetNarrowText());
        return allowOverwrite;
    }
    void AddRecentFile(const cFilePath& path) override { recentFiles.push_back(path.GetNarrowText()); }
    // Always null, so a load that ends here also returns null; the import test uses that to tell a
    // file read as a clip from one passed on.
    cMultiProject* ImportMovie(const cFilePath& path) override {
        imports.push_back(path.GetNarrowText());
        return nullptr;
    }
    // The pointers are kept only for comparison; the recorder does not own the clips.
    void RefreshRemoteControl(cMultiProject* clip) override { remoteRefreshes.push_back(clip); }

    std::string answer;
    bool allowOverwrite = true;
    std::vector<std::string> chooserStarts;
    std::vector<std::string> chooserTitles;
    std::vector<std::string> overwriteQuestions;
    std::vector<std::string> recentFiles;
    std::vector<std::string> imports;
    std::vector<cMultiProject*> remoteRefreshes;
};

// Global because the warning hook is a plain function without access to the fixture. It outlives a
// single test, so SetUp empties it.
std::vector<std::string> gClipWarnings;

void RecordWarning(const cWString& message, const cWString&) {
    gClipWarnings.push_back(NarrowClipText(message));
}

// Gives each text the tests look for a fixed wording, so that expected warnings can be spelled out
// in full. The texts are static because a reference to them is returned.
const cWString& ClipFileTexts(uint32_t identifier) {
    static const cWString title(u"Save clip");
    static const cWString cannotWrite(u"cannot write");
    static const cWString cannotOpen(u"cannot open");
    static const cWString none;
    switch (identifier) {
    case 2735:
        return title;
    case 3300:
        return cannotWrite;
    case 3301:
        return cannotOpen;
    default:
        return none;
    }
}

// Panel notices, to see the opened clip announced.
class cPanelRecorder : public cProjectNeighbours {
public:
    // Keeps the events in order, as the opening test looks at the last one.
    void NotifyPanels(int32_t event) override { events.push_back(event); }
    std::vector<int32_t> events;
};

class ClipFiles : public cProjectTest {
protected:
    // The hooks go in before the document is made, so anything that happens while it is built
    // already reaches the recorders. The warnings are emptied here too, which lets a test compare
    // the whole list. A failed ASSERT in here keeps the test body from running.
    void SetUp() override {
        cProjectTest::SetUp();
        ASSERT_FALSE(mFolder.Path().empty());
        nToolkit::InstallHooks(&mPanels);
        nClipFile::InstallHooks(&mRecorder);
        nPlayback::InstallHooks(&mRecorder);
        nBase::nUserInteraction::SetLocalizedTextHook(&ClipFileTexts);
        nBase::nUserInteraction::SetWarningHook(&RecordWarning);
        gClipWarnings.clear();
        mDocument = NewDocument(8, 4);
        mClip = mDocument->GetClip(0);
        ASSERT_NE(mClip, nullptr);
        ASSERT_NE(MakeProjectCurrent(mClip->mId), 0u);
        // A recognisable image at frame 0 of the current layer.
        cRGBABlock image(8, 4);
        // Red follows x and green follows y, so all 32 pixels differ and a shifted or mirrored
        // image would show. Pixel (7, 3) is 112, 96, 0x40, 0xFF; both products stay below 256.
        for (int32_t y = 0; y < 4; ++y) {
            for (int32_t x = 0; x < 8; ++x) {
                image.At(x, y) = {uint8_t(x * 16), uint8_t(y * 32), 0x40, 0xFF};
            }
        }
        ASSERT_NE(mClip->mCurrentLayer->SetImage(image, 0, nullptr), 0);
    }
    // The clip and playback hooks point at a member of this fixture and must be gone before it is
    // destroyed. The gauge and question hooks are reset here as well, so the one test that sets
    // them cannot affect the next, even when it stops early at an ASSERT.
    void TearDown() override {
        nBase::nUserInteraction::SetProgressBarFactory(nullptr);
        nBase::nUserInteraction::SetYesNoHook(nullptr);
        nClipFile::InstallHooks(nullptr);
        nPlayback::InstallHooks(nullptr);
        cProjectTest::TearDown();
    }

    // The clip's name as the path of a file in the test folder.
    void NameClip(const std::string& name) {
        // A non-empty name becomes a full path in the test folder; an empty one leaves the clip
        // unnamed.
        mClip->mName = name.empty() ? cWString() : MultiByteToWString((mFolder / name).c_str(), 1);
    }

    cTempFolder mFolder;
    cClipFileRecorder mRecorder;
    cPanelRecorder mPanels;
    cStoryboard* mDocument = nullptr;
    cMultiProject* mClip = nullptr;
};

bool StartsAsClipStream(const std::string& bytes) {
    // The size is tested first because compare throws when its start lies past the end. Bytes 4 to
    // 7 are not looked at, and more than 12 bytes are required, so a bare header does not pass.
    return bytes.size() > 12 && bytes.compare(0, 4, "FORM") == 0 && bytes.compare(8, 4, "CRVP") == 0;
}

TEST_F(ClipFiles, SavedClipOpensAsANewProjectDocument) {
    const std::string path = mFolder / "walk.crv";
    ASSERT_TRUE(SaveClipFile(PathOf(path)));
    const std::string bytes = ReadTestFile(path);
    ASSERT_TRUE(StartsAsClipStream(bytes));
    // The whole folder is compared, so a temporary file left behind by the save would fail here.
    EXPECT_EQ(mFolder.Names(), std::vector<std::string>{"walk.crv"});
    EXPECT_EQ(mRecorder.recentFiles, std::vector<std::string>{path});

    cMultiProject* clip = LoadClipFile(PathOf(path));
    ASSERT_NE(clip, nullptr);
    // Without this the pixel comparison below could compare the clip with itself.
    ASSERT_NE(clip, mClip);
    EXPECT_EQ(NarrowClipText(clip->mName), "walk.crv");
    EXPECT_EQ(clip->mWidth, 8);
    EXPECT_EQ(clip->mHeight, 4);
    cStoryboard* document = clip->GetStoryboard();
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->GetFrameRate(), 24.0);
    EXPECT_EQ(std::string(document->GetPath().GetNarrowText()), path);
    ASSERT_EQ(document->CountShots(), 1);
    EXPECT_EQ(document->GetShot(0)->GetDrawing(0)->mContent, clip);
    // Each of the three search lists must hold just the folder the clip was read from.
    for (int32_t i = 0; i < 3; ++i) {
        ASSERT_EQ(document->GetSearchList(i).Count(), 1);
        EXPECT_EQ(std::string(document->GetSearchList(i).Get(0).GetNarrowText()), mFolder.Path());
    }
    // Both images are read back through GetImage, so the comparison covers what the layers hold
    // after the round trip and not the block painted in SetUp.
    cRGBABlock saved(8, 4);
    cRGBABlock read(8, 4);
    mClip->mCurrentLayer->GetImage(saved, 0);
    clip->mCurrentLayer->GetImage(read, 0);
    for (int32_t y = 0; y < 4; ++y) {
        for (int32_t x = 0; x < 8; ++x) {
            EXPECT_EQ(read.At(x, y), saved.At(x, y)) << x << "," << y;
        }
    }
    EXPECT_TRUE(mRecorder.imports.empty());
}

TEST_F(ClipFiles, OpeningMakesTheClipCurrentAndAnnouncesIt) {
    const std::string path = mFolder / "open.zep";
    ASSERT_TRUE(SaveClipFile(PathOf(path)));
    // Saving adds the path to the recent files too; clearing the list makes the later check speak
    // for the opening alone.
    mRecorder.recentFiles.clear();
    ASSERT_TRUE(OpenClipFile(PathOf(path)));
    cMultiProject* opened = GetCurrentProject();
    ASSERT_NE(opened, mClip);
    EXPECT_EQ(NarrowClipText(opened->mName), "open.zep");
    EXPECT_EQ(GetCurrentStoryboard(), opened->GetStoryboard());
    EXPECT_EQ(mRecorder.recentFiles, std::vector<std::string>{path});
    // Activating the clip already tells the remote control and the panels; the opener tells them last.
    ASSERT_FALSE(mRecorder.remoteRefreshes.empty());
    EXPECT_EQ(mRecorder.remoteRefreshes.back(), opened);
    ASSERT_FALSE(mPanels.events.empty());
    EXPECT_EQ(mPanels.events.back(), 12);

    EXPECT_FALSE(OpenClipFile(PathOf(mFolder / "none.crv")));
}

TEST_F(ClipFiles, AClipOpenedFromAFileSavesBackIntoIt) {
    const std::string path = mFolder / "back.crv";
    ASSERT_TRUE(SaveClipFile(PathOf(path)));
    ASSERT_TRUE(OpenClipFile(PathOf(path)));
    // The file is overwritten only after it was opened. Finding a clip stream in it again
    // therefore proves that the save wrote to this very path.
    ASSERT_TRUE(WriteTestFile(path, "replaced meanwhile"));
    // The opened clip is named after the file alone; the name stands for the file beside its document's.
    EXPECT_NE(SaveCurrentClipFile(), 0);
    EXPECT_TRUE(mRecorder.chooserStarts.empty());
    EXPECT_TRUE(StartsAsClipStream(ReadTestFile(path)));
}

TEST_F(ClipFiles, WhatIsNotAClipStreamGoesToTheMovieImport) {
    ASSERT_TRUE(SaveClipFile(PathOf(mFolder / "real.crv")));
    const std::string stream = ReadTestFile(mFolder / "real.crv");
    // clipStream chooses the content written and imported the expected route. "a.avi" holds a
    // valid stream and is still imported, so there the extension decides. "d.crv" has the right
    // extension but the wrong content and is imported as well. "g.mov" and "h" are read as clips
    // on the strength of their content.
    struct {
        const char* name;
        bool clipStream;
        bool imported;
    } const cases[] = {
        {"a.avi", true, true},  {"b.RTV", true, true},  {"c.dip", true, true},  {"d.crv", false, true},
        {"e.ULM", true, false}, {"f.Zep", true, false}, {"g.mov", true, false}, {"h", true, false},
    };
    for (const auto& entry : cases) {
        const std::string path = mFolder / entry.name;
        ASSERT_TRUE(WriteTestFile(path, entry.clipStream ? stream : std::string("not a clip at all")));
        mRecorder.imports.clear();
        cMultiProject* clip = LoadClipFile(PathOf(path));
        // Works as a test of the route only because the recorder's import returns null.
        EXPECT_EQ(clip == nullptr, entry.imported) << entry.name;
        EXPECT_EQ(mRecorder.imports, entry.imported ? std::vector<std::string>{path} : std::vector<std::string>{})
            << entry.name;
    }
    // Missing and empty files are reported, never imported.
    ASSERT_TRUE(WriteTestFile(mFolder / "empty.crv", ""));
    for (const char* name : {"missing.crv", "empty.crv"}) {
        gClipWarnings.clear();
        mRecorder.imports.clear();
        EXPECT_EQ(LoadClipFile(PathOf(mFolder / name)), nullptr);
        EXPECT_TRUE(mRecorder.imports.empty());
        EXPECT_EQ(gClipWarnings, std::vector<std::string>{"cannot open:\n" + (mFolder / name)});
    }
}

TEST_F(ClipFiles, FailedSaveLeavesTheOldFileAsItWas) {
    const std::string path = mFolder / "keep.crv";
    const std::string old = "the previous clip file";
    ASSERT_TRUE(WriteTestFile(path, old));

    // A disk that fills up after a few bytes: the writes of the temporary file fail.
    struct sigaction ignore {};
    struct sigaction previous {};
    // By default SIGXFSZ ends the process. With the signal ignored, a write beyond the limit fails
    // with an error that the writer can see.
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(sigaction(SIGXFSZ, &ignore, &previous), 0);
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
    rlimit small = limit;
    // Only the soft limit is lowered. The hard limit stays, which is what allows the old value to
    // be put back below.
    small.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool saved = SaveClipFile(PathOf(path));
    // Limit and signal are restored before any expectation, since the limit holds for the whole
    // process and would also hit files written by the test itself.
    setrlimit(RLIMIT_FSIZE, &limit);
    sigaction(SIGXFSZ, &previous, nullptr);
    EXPECT_FALSE(saved);
    EXPECT_EQ(ReadTestFile(path), old);
    // Searched for rather than compared with the whole list, so further warnings are allowed here.
    EXPECT_NE(std::find(gClipWarnings.begin(), gClipWarnings.end(), "cannot write :\n" + path), gClipWarnings.end());
    EXPECT_EQ(mFolder.Names(), std::vector<std::string>{"keep.crv"});
    EXPECT_TRUE(mRecorder.recentFiles.empty());

    // A target that a file cannot replace.
    ASSERT_TRUE(MakeTestFolder(mFolder / "folder.crv"));
    // The file inside makes the folder non-empty, and a file cannot take the place of a folder.
    ASSERT_TRUE(WriteTestFile(mFolder / "folder.crv/inside", old));
    EXPECT_FALSE(SaveClipFile(PathOf(mFolder / "folder.crv")));
    EXPECT_EQ(ReadTestFile(mFolder / "folder.crv/inside"), old);
    std::vector<std::string> names = mFolder.Names();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"folder.crv", "keep.crv"}));
}

// A gauge on which the user always asks to stop, and the answer to the question that follows.
class cStoppingGauge : public nBase::nUserInteraction::cProgressBarDefault {
public:
    // True stands for a request to stop, whatever the position.
    bool SetPosition(int32_t) override { return true; }
};

nBase::nUserInteraction::cProgressBarInterface* StoppingGauge() {
    return new cStoppingGauge();
}

bool gStopAnswer = false;
int32_t gStopQuestions = 0;

// Counts the questions so that the test can tell that one was asked at all.
bool AnswerStop(const cWString&, const cWString&, const cWString&) {
    ++gStopQuestions;
    return gStopAnswer;
}

TEST_F(ClipFiles, StoppingTheSaveAtTheQuestionKeepsTheOldFile) {
    // Enough frames for the writer to look at the gauge.
    ASSERT_TRUE(mClip->mCurrentLayer->AddExposures(0, 40));
    nBase::nUserInteraction::SetProgressBarFactory(&StoppingGauge);
    nBase::nUserInteraction::SetYesNoHook(&AnswerStop);
    const std::string path = mFolder / "stop.crv";
    // The same request to stop is answered both ways. With true the save returns false and the
    // file still reads "before"; with false the save carries on and replaces it.
    for (const bool stop : {true, false}) {
        ASSERT_TRUE(WriteTestFile(path, "before"));
        gStopAnswer = stop;
        gStopQuestions = 0;
        const bool saved = SaveClipFile(PathOf(path));
        // If the gauge were never consulted, the round with answer false would pass without
        // testing anything.
        EXPECT_GE(gStopQuestions, 1);
        EXPECT_EQ(saved, !stop);
        EXPECT_EQ(ReadTestFile(path) == "before", stop);
        EXPECT_EQ(mFolder.Names(), std::vector<std::string>{"stop.crv"});
    }
    // The user chose to stop: no failure to report.
    EXPECT_TRUE(gClipWarnings.empty());
}

TEST_F(ClipFiles, AnExistingTemporaryNameIsNeverTouched) {
    const std::string path = mFolder / "clip.crv";
    // Occupies this name with foreign content before saving. The save must still succeed, leave
    // that content alone and add no third file to the folder.
    ASSERT_TRUE(WriteTestFile(mFolder / "_tmp_", "someone else's"));
    ASSERT_TRUE(WriteTestFile(path, "old"));
    ASSERT_TRUE(SaveClipFile(PathOf(path)));
    EXPECT_EQ(ReadTestFile(mFolder / "_tmp_"), "someone else's");
    EXPECT_TRUE(StartsAsClipStream(ReadTestFile(path)));
    std::vector<std::string> names = mFolder.Names();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"_tmp_", "clip.crv"}));
}

TEST_F(ClipFiles, SaveUsesTheNamedClipFileOrAsksForAPath) {
    // The name of an existing file with a clip-file extension is saved over without a question.
    ASSERT_TRUE(WriteTestFile(mFolder / "older.zep", "older product"));
    NameClip("older.zep");
    EXPECT_NE(SaveCurrentClipFile(), 0);
    EXPECT_TRUE(mRecorder.chooserStarts.empty());
    EXPECT_TRUE(StartsAsClipStream(ReadTestFile(mFolder / "older.zep")));

    // Any other name asks, starting with ".crv"; a chosen name without extension gets it, one with ".ULM" keeps it.
    struct {
        // name is what the clip is called and start the file name the chooser must be offered.
        // written is the file expected afterwards, or null when nothing may be written.
        const char* name;
        std::string answer;
        bool allow;
        const char* start;
        const char* written;
    } const cases[] = {
        {"missing.zep", "picked", true, "missing.zep", "picked.crv"},
        {"movie.avi", "other.ULM", true, "movie.crv", "other.ULM"},
        {"", "", true, "", nullptr},
        {"declined.crv", "declined.crv", false, "declined.crv", nullptr},
    };
    for (const auto& entry : cases) {
        mRecorder.chooserStarts.clear();
        mRecorder.overwriteQuestions.clear();
        // An empty answer has to stay empty, because joined with the folder it would become a path
        // and no longer mean cancel.
        mRecorder.answer = entry.answer.empty() ? std::string() : mFolder / entry.answer;
        mRecorder.allowOverwrite = entry.allow;
        NameClip(entry.name);
        const int32_t result = SaveCurrentClipFile();
        EXPECT_EQ(result != 0, entry.written != nullptr) << entry.name;
        ASSERT_EQ(mRecorder.chooserStarts.size(), 1u) << entry.name;
        // A clip without a name starts the chooser nowhere in particular.
        EXPECT_EQ(mRecorder.chooserStarts[0], *entry.start != 0 ? mFolder / entry.start : "/") << entry.name;
        EXPECT_EQ(mRecorder.chooserTitles.back(), "Save clip");
        if (entry.written != nullptr) {
            // The question must already carry the final name: for the answer "picked" it asks
            // about "picked.crv", so the extension is added before the user is asked.
            EXPECT_EQ(mRecorder.overwriteQuestions, std::vector<std::string>{mFolder / entry.written});
            EXPECT_TRUE(StartsAsClipStream(ReadTestFile(mFolder / entry.written))) << entry.written;
        }
    }
    EXPECT_FALSE(PathOf(mFolder / "declined.crv").Exists());
}

TEST_F(ClipFiles, WritingToAPathThatCannotBeOpenedIsReported) {
    const std::string path = mFolder / "no/such/folder.crv";
    EXPECT_EQ(WriteCurrentClipToFile(PathOf(path)), -1);
    EXPECT_EQ(gClipWarnings, std::vector<std::string>{"cannot write :\n" + path});
    // Cleared so that the next comparison shows SaveClipFile giving exactly one warning of its
    // own.
    gClipWarnings.clear();
    EXPECT_FALSE(SaveClipFile(PathOf(path)));
    EXPECT_EQ(gClipWarnings, std::vector<std::string>{"cannot write :\n" + path});

    EXPECT_EQ(WriteCurrentClipToFile(PathOf(mFolder / "direct.crv")), 1);
    EXPECT_TRUE(StartsAsClipStream(ReadTestFile(mFolder / "direct.crv")));
}

} // namespace
