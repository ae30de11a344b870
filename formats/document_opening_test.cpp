/*
 * Checks OpenDocument from end to end: project, picture and text files are written to a temporary
 * folder, opened, and judged by the return code, the number of open documents and the steps the
 * hooks recorded. The fixture swaps its recording hooks in for the length of a test and then
 * restores the defaults. The test runs as one sequence, so its later counts build on the documents
 * that earlier steps left open.
 */
#include "formats/document_opening.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "document/document.h"
#include "document/internal/project_test_support.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "formats/image_files.h"
#include "formats/probe/image_file_cache.h"
#include "formats/probe/image_format_registry.h"
#include "foundation/file_path.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "image/rgba_block.h"

namespace {

namespace fs = std::filesystem;

// Records what the opener hands up: packages, footage imports and tool notices.
class cRecordingHooks : public nDocumentOpening::cHooks {
public:
    bool InstallExtensionPackage(const cFilePath& path) override {
        steps.push_back("package " + Narrow(path.GetFileName()));
        return true;
    }
    bool ImportFootage(const cFilePath& path, int32_t mode) override {
        steps.push_back("import " + Narrow(path.GetFileName()) + " " + std::to_string(mode));
        // The base import still runs after the note is taken, so the picture really opens and its
        // size and pixels can be checked.
        return cHooks::ImportFootage(path, mode);
    }
    void ToolContextChanged() override { steps.push_back("tools"); }
    std::vector<std::string> steps;
};

class DocumentOpeningTest : public cProjectTest {
protected:
    void SetUp() override {
        cProjectTest::SetUp();
        ClearImageFileInfoCache();
        // The opener keeps just this pointer, so TearDown has to install null before mHooks is
        // destroyed with the fixture.
        nDocumentOpening::InstallHooks(&mHooks);
        mSaveFormat = GetSaveFormat();
    }
    void TearDown() override {
        SetSaveFormat(mSaveFormat);
        nDocumentOpening::InstallHooks(nullptr);
        ClearImageFileInfoCache();
        cProjectTest::TearDown();
    }
    // A saved project of 40 x 24, closed again.
    std::string SaveProject(const std::string& name) {
        const std::string path = mFolder / name;
        cStoryboard* document = NewDocument(40, 24);
        document->SetFilePath(PathOf(path));
        document->Activate();
        EXPECT_EQ(document->WriteFile(), 0);
        // Deleted so that it is not among the open documents when the test takes its starting
        // count.
        delete document;
        return path;
    }

    cTempFolder mFolder;
    cRecordingHooks mHooks;
    int32_t mSaveFormat = 0;
};

TEST_F(DocumentOpeningTest, EachKindOfFileOpensItsOwnWay) {
    const std::string project = SaveProject("scene.crvp");
    const int32_t before = CountOpenDocuments();

    // A project by its extension; asked again, the open document comes to the front and nothing is read.
    EXPECT_EQ(OpenDocument(PathOf(project), 0), 1);
    ASSERT_EQ(CountOpenDocuments(), before + 1);
    cStoryboard* scene = GetCurrentStoryboard();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(GetCurrentProject()->mWidth, 40);
    cStoryboard* other = NewDocument(8, 8);
    other->Activate();
    // The ".crvp" branch returns before OpenDocument searches the open documents itself, so
    // OpenProjectFiles has to find the scene. The count stays at before + 2: the scene and the 8 x
    // 8 document.
    EXPECT_EQ(OpenDocument(PathOf(project), 0), 1);
    EXPECT_EQ(CountOpenDocuments(), before + 2);
    EXPECT_EQ(GetCurrentStoryboard(), scene);

    // A project under another name is recognised by its content.
    fs::copy_file(project, mFolder / "scene.dat");
    mHooks.steps.clear();
    // The copy has a path of its own, so it opens as a further document. Being a project it
    // bypasses ImportFootage, which leaves the tool notice as the only step.
    EXPECT_EQ(OpenDocument(PathOf(mFolder / "scene.dat"), 0), 1);
    EXPECT_EQ(CountOpenDocuments(), before + 3);
    EXPECT_EQ(mHooks.steps, std::vector<std::string>{"tools"});

    // A picture goes to the footage import, which makes it a document of its own for now.
    cRGBABlock picture(6, 5);
    // Marks the last column and row, so a picture shifted or cropped by one pixel would fail the
    // check below.
    picture.At(5, 4) = cRGBAPixel{0, 255, 0, 255};
    SetSaveFormat(kImageFormatPng);
    cFilePath png = PathOf(mFolder / "picture.png");
    ASSERT_EQ(SaveImageInCurrentFormat(png, picture), 0);
    mHooks.steps.clear();
    EXPECT_EQ(OpenDocument(png, 1), 1);
    EXPECT_EQ(mHooks.steps, (std::vector<std::string>{"import picture.png 1", "tools"}));
    ASSERT_EQ(CountOpenDocuments(), before + 4);
    cMultiProject* clip = GetCurrentProject();
    ASSERT_EQ(clip->mWidth, 6);
    ASSERT_EQ(clip->mHeight, 5);
    EXPECT_EQ(GetCurrentImage()->At(5, 4).g, 255);

    // Packages are installed; unrecognised files and projects that do not load open nothing.
    mHooks.steps.clear();
    // No such file is created: the extension alone decides, in either case of letters, and the
    // branch returns before the tool notice.
    EXPECT_EQ(OpenDocument(PathOf(mFolder / "brushes.CRVX"), 0), 1);
    EXPECT_EQ(mHooks.steps, std::vector<std::string>{"package brushes.CRVX"});
    WriteTestFile(mFolder / "notes.txt", "words");
    WriteTestFile(mFolder / "noise.bin", "\x01\x02\x03");
    WriteTestFile(mFolder / "broken.crvp", "not a project");
    mHooks.steps.clear();
    EXPECT_EQ(OpenDocument(PathOf(mFolder / "notes.txt"), 0), -1);
    EXPECT_EQ(OpenDocument(PathOf(mFolder / "noise.bin"), 0), -1);
    EXPECT_EQ(OpenDocument(PathOf(mFolder / "missing.png"), 0), -1);
    // The extension already names this one a project, so a failed load gives 0 and not the -1 of
    // an unrecognised file.
    EXPECT_EQ(OpenDocument(PathOf(mFolder / "broken.crvp"), 0), 0);
    EXPECT_TRUE(mHooks.steps.empty());
    EXPECT_EQ(CountOpenDocuments(), before + 4);
}

} // namespace
