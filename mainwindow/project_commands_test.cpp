// The project commands on real project documents: identifiers, information, creation, selection, closing,
// duplication, project time and the save-dependencies flag, and the seams for camera renders and sequences.
#include "mainwindow/project_commands.h"

#include <gtest/gtest.h>

#include <string>

#include "document/internal/project_test_support.h"
#include "foundation/file_path.h"
#include "foundation/internal/text_test_support.h"
#include "mainwindow/internal/test_helpers.h"
#include "script/command_dispatcher.h"
#include "script/command_shared.h"

namespace {

using cDrawing = cStoryboard::cDrawing;

constexpr char kUnknownProjectId[] = "01234567-89ab-cdef-0123-456789abcdef";

class ProjectCommands : public cProjectTest {
protected:
    void SetUp() override {
        cProjectTest::SetUp();
        InstallProjectCommands();
        SetProjectCommandSeams({});
        mFirst = NewDocument(32, 16);
        mFirst->Activate();
    }
    void TearDown() override {
        SetProjectCommandSeams({});
        cProjectTest::TearDown();
    }

    static int32_t IndexOf(const cStoryboard* project) {
        cPointerArray& projects = GetOpenProjects();
        for (int32_t i = 0; i < projects.Count(); ++i) {
            if (projects[i] == project)
                return i;
        }
        return -1;
    }

    cStoryboard* mFirst = nullptr;
};

TEST_F(ProjectCommands, NewProjectsAnswerTheirIdentifierAndSettings) {
    const std::string made = Cmd("cv_projectnew \"/tmp/a b.crv\" 1920 1080 1 24 none 0");
    ASSERT_EQ(made.size(), 36u);
    cStoryboard* current = GetCurrentStoryboard();
    ASSERT_NE(current, mFirst);
    EXPECT_EQ(ProjectId(current), made);
    EXPECT_EQ(Cmd("cv_projectcurrentid"), made);
    EXPECT_EQ(Cmd("cv_projectinfo"), "\"/tmp/a b.crv\" 1920 1080 1.000000 24.000000 none 0");
    EXPECT_EQ(Cmd("cv_projectinfo " + ProjectId(mFirst)), "\"\" 32 16 1.000000 24.000000 none 0");
    EXPECT_EQ(Cmd("cv_projectinfo nonsense"), Cmd("cv_projectinfo"));
    EXPECT_EQ(Cmd("[cv_projectinfo " + std::string(kUnknownProjectId) + "]"), "[]");

    const struct {
        std::string arguments;
        std::string info; // after the quoted path
    } cases[] = {
        {"/tmp/p 64 48 2 0 lower 5", "64 48 2.000000 25.000000 lower 5"},
        {"/tmp/p 64 48 0 30 UPPER -2", "64 48 1.000000 30.000000 upper -2"},
        {"/tmp/p 64 48 1 12 sideways", "64 48 1.000000 12.000000 none 0"},
        // Far rates and aspects are held as the new-project panel holds them.
        {"/tmp/p 64 48 1e-300 1e300 none 0", "64 48 0.250000 200.000000 none 0"},
        {"/tmp/p 64 48 1e300 -5 none 0", "64 48 4.000000 0.010000 none 0"},
    };
    for (const auto& c : cases) {
        const std::string id = Cmd("cv_projectnew " + c.arguments);
        ASSERT_EQ(id.size(), 36u) << c.arguments;
        EXPECT_EQ(Cmd("cv_projectinfo " + id), "\"/tmp/p\" " + c.info) << c.arguments;
    }
    const int32_t open = GetOpenProjects().Count();
    // No size, or one beyond what a project may have, or a rate or aspect that is no number, makes no project.
    for (const char* bad : {"cv_projectnew p 0 48", "cv_projectnew p 64 -1", "cv_projectnew",
                            "cv_projectnew p 65536 48", "cv_projectnew p 64 2000000000",
                            "cv_projectnew p 64 48 nan 24", "cv_projectnew p 64 48 1 inf"})
        EXPECT_EQ(Cmd(bad), "") << bad;
    EXPECT_EQ(Cmd("[cv_projectnew p 0 48]"), "[]");
    EXPECT_EQ(GetOpenProjects().Count(), open);
}

TEST_F(ProjectCommands, EnumerationSelectionAndClosing) {
    cStoryboard* second = NewDocument(40, 20);
    second->Activate();
    const int32_t firstIndex = IndexOf(mFirst);
    EXPECT_EQ(Cmd("cv_projectenumid " + std::to_string(firstIndex)), ProjectId(mFirst));
    EXPECT_EQ(Cmd("cv_projectenumid " + std::to_string(IndexOf(second))), ProjectId(second));
    EXPECT_EQ(Cmd("cv_projectenumid -1"), "none");
    EXPECT_EQ(Cmd("cv_projectenumid " + std::to_string(GetOpenProjects().Count())), "none");

    EXPECT_EQ(Cmd("cv_projectselect " + ProjectId(mFirst)), "");
    EXPECT_EQ(GetCurrentStoryboard(), mFirst);
    EXPECT_EQ(Cmd("cv_projectselect"), "");
    for (const std::string& bad : {std::string("junk"), std::string(kUnknownProjectId)}) {
        EXPECT_EQ(Cmd("cv_projectselect " + bad), "");
        EXPECT_EQ(Cmd("cv_projectclose " + bad), "");
    }
    EXPECT_EQ(GetCurrentStoryboard(), mFirst);
    EXPECT_GE(IndexOf(second), 0);

    // Closing an identified project that is not current; then a stale identifier finds nothing.
    const std::string secondId = ProjectId(second);
    EXPECT_EQ(Cmd("cv_projectclose " + secondId), "");
    EXPECT_EQ(Cmd("cv_projectselect " + secondId), "");
    EXPECT_EQ(Cmd("cv_projectclose " + secondId), "");
    EXPECT_EQ(Cmd("cv_projectinfo " + secondId), "");
    EXPECT_EQ(Cmd("cv_projectsavedependencies " + secondId), "-2");
    EXPECT_EQ(GetCurrentStoryboard(), mFirst);

    // Closing the only project leaves an empty one with the same camera settings.
    EXPECT_EQ(Cmd("cv_projectclose"), "");
    cStoryboard* left = GetCurrentStoryboard();
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(IndexOf(mFirst), -1);
    EXPECT_EQ(Cmd("cv_projectinfo"), "\"\" 32 16 1.000000 24.000000 none 0");
}

TEST_F(ProjectCommands, DuplicateMakesTheCopyCurrent) {
    const std::string copy = Cmd("cv_projectduplicate");
    ASSERT_EQ(copy.size(), 36u);
    EXPECT_NE(copy, ProjectId(mFirst));
    EXPECT_EQ(ProjectId(GetCurrentStoryboard()), copy);
    EXPECT_EQ(GetCurrentStoryboard()->GetDrawingCount(), mFirst->GetDrawingCount());
}

TEST_F(ProjectCommands, CurrentFrameCountsInProjectTime) {
    // Clip a of 20 frames, then clip b of 30 frames with mark-in at 10.
    cDrawing* a = mFirst->GetDrawingAt(0);
    SetLength(a, 20);
    mFirst->GetShot(0)->InsertNewDrawing(1);
    cDrawing* b = mFirst->GetDrawingAt(1);
    SetLength(b, 30);
    b->SetMarkInEnabled(true);
    b->SetMarkInFrame(10);
    mFirst->SetCurrentDrawing(b);
    ASSERT_EQ(b->GetStoryboardPosition(), 20);
    b->mContent->mCurrentFrame = 12;
    EXPECT_EQ(Cmd("cv_projectcurrentframe"), "22");
    EXPECT_EQ(Cmd("cv_projectcurrentframe 25"), "22");
    EXPECT_EQ(b->mContent->mCurrentFrame, 15);
    // Moving into the first clip makes it current.
    EXPECT_EQ(Cmd("cv_projectcurrentframe 3"), "25");
    EXPECT_EQ(mFirst->GetCurrentDrawing(), a);
    EXPECT_EQ(a->mContent->mCurrentFrame, 3);
    // Frames before the project go to the first clip, frames past its end to the last, at the clip frame the project
    // frame gives, clipped to that clip: from its first frame to as far past its last as a script may go to draw.
    EXPECT_EQ(Cmd("cv_projectcurrentframe -50"), "3");
    EXPECT_EQ(mFirst->GetCurrentDrawing(), a);
    EXPECT_EQ(a->mContent->mCurrentFrame, 0);
    Cmd("cv_projectcurrentframe 100");
    EXPECT_EQ(mFirst->GetCurrentDrawing(), b);
    EXPECT_EQ(b->mContent->mCurrentFrame, 100 + 10 - 20);
    const int32_t farthest = b->mContent->GetLastFrame() + kCommandFramesPastClip;
    for (const char* far : {"100000", "2147483647", "9007199254740993"}) {
        Cmd(std::string("cv_projectcurrentframe ") + far);
        EXPECT_EQ(mFirst->GetCurrentDrawing(), b) << far;
        EXPECT_EQ(b->mContent->mCurrentFrame, farthest) << far;
        EXPECT_EQ(Cmd("cv_projectcurrentframe"), std::to_string(farthest + 20 - 10)) << far;
    }
    mFirst->SetCurrentDrawing(a);
    a->SetHidden(true);
    EXPECT_EQ(Cmd("cv_projectcurrentframe 30"), "hidden");
    EXPECT_EQ(mFirst->GetCurrentDrawing(), a);
}

TEST_F(ProjectCommands, SaveDependenciesFlag) {
    const std::string id = ProjectId(mFirst);
    const struct {
        std::string arguments;
        std::string answer;
        bool flagAfter;
    } cases[] = {
        {"", "-1", false},
        {id + " 1 2", "-3", false},
        {"junk", "-2", false},
        {kUnknownProjectId, "-2", false},
        {id, "0", false},
        {id + " on", "0", true},
        {id + " TRUE", "1", true}, // compared exactly: left as it is
        {id + " toggle", "1", false},
        {id + " true", "0", true},
        {id + " off", "1", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Cmd("cv_projectsavedependencies " + c.arguments), c.answer) << c.arguments;
        EXPECT_EQ(mFirst->GetSaveDependencies(), c.flagAfter) << c.arguments;
    }
}

struct cSequenceCall {
    cStoryboard* project = nullptr;
    std::string path;
    int32_t first = -9;
    int32_t last = -9;
    bool camera = false;
    int32_t calls = 0;
};
cSequenceCall gSequence;
cStoryboard* gRender = nullptr;

TEST_F(ProjectCommands, CameraRenderAndSequenceGoThroughTheirSeams) {
    // Not installed: a render is an error and a sequence fails.
    EXPECT_EQ(Cmd("cv_projectrendercamera"), "error");
    EXPECT_EQ(Cmd("cv_projectsavesequence /tmp/x.png"), "-1");

    gSequence = {};
    gRender = nullptr;
    cProjectCommandSeams seams;
    seams.renderThroughCamera = [](cStoryboard* project) -> cStoryboard* {
        gRender = new cStoryboard(project->GetWidth(), project->GetHeight(), 24.0, 1.0, 0, 0, false);
        return gRender;
    };
    seams.saveSequence = [](cStoryboard* project, const cFilePath& path, int32_t first, int32_t last, bool camera) {
        gSequence = {project, Narrow(path.GetText()), first, last, camera, gSequence.calls + 1};
        return first <= last;
    };
    SetProjectCommandSeams(seams);

    EXPECT_EQ(Cmd("cv_projectrendercamera junk"), "error");
    EXPECT_EQ(Cmd("cv_projectrendercamera " + std::string(kUnknownProjectId)), "error");
    const std::string rendered = Cmd("cv_projectrendercamera " + ProjectId(mFirst));
    ASSERT_NE(gRender, nullptr);
    EXPECT_EQ(rendered, ProjectId(gRender));
    EXPECT_EQ(GetCurrentStoryboard(), gRender);
    mFirst->Activate();

    EXPECT_EQ(Cmd("cv_projectsavesequence"), "-1");
    EXPECT_EQ(gSequence.calls, 0);
    EXPECT_EQ(Cmd("cv_projectsavesequence /tmp/seq.png 10 20 camera"), "0");
    EXPECT_EQ(gSequence.project, mFirst);
    EXPECT_EQ(gSequence.path, "/tmp/seq.png");
    EXPECT_EQ(gSequence.first, 10);
    EXPECT_EQ(gSequence.last, 20);
    EXPECT_TRUE(gSequence.camera);
    // Without numbers the whole project; a lone number is skipped.
    EXPECT_EQ(Cmd("cv_projectsavesequence /tmp/seq.png 7"), "0");
    EXPECT_EQ(gSequence.first, 0);
    EXPECT_EQ(gSequence.last, mFirst->GetTotalDuration() - 1);
    EXPECT_FALSE(gSequence.camera);
    EXPECT_EQ(Cmd("cv_projectsavesequence /tmp/seq.png 9 3"), "-1");
    // Words that are not all digits are skipped: "4x" and a negative number are no frame numbers.
    EXPECT_EQ(Cmd("cv_projectsavesequence /tmp/seq.png 4x 6 -2 8 camera"), "0");
    EXPECT_EQ(gSequence.first, 0);
    EXPECT_EQ(gSequence.last, mFirst->GetTotalDuration() - 1);
    EXPECT_TRUE(gSequence.camera);
}

} // namespace
