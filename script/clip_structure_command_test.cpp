#include "script/clip_structure_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "document/document.h"
#include "document/internal/project_test_support.h"
#include "document/layer.h"
#include "document/layer_creation.h"
#include "document/multi_project.h"
#include "document/shot.h"
#include "foundation/internal/text_test_support.h"
#include "image/rgba_block.h"
#include "platform/testing/temp_folder.h"

namespace {

// Every file below the folder, relative to it, sorted.
std::vector<std::string> StructureFiles(const std::string& folder) {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files.push_back(std::filesystem::relative(entry.path(), folder).string());
    std::sort(files.begin(), files.end());
    return files;
}

// The extensions of the files, each once.
std::vector<std::string> StructureExtensions(const std::vector<std::string>& files) {
    std::vector<std::string> extensions;
    for (const std::string& file : files) {
        const std::string extension = std::filesystem::path(file).extension().string();
        if (std::find(extensions.begin(), extensions.end(), extension) == extensions.end())
            extensions.push_back(extension);
    }
    std::sort(extensions.begin(), extensions.end());
    return extensions;
}

// A current clip of four frames.
class ClipSaveStructureCommand : public cProjectTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cProjectTest::SetUp());
        cStoryboard* document = NewDocument(24, 16);
        document->Activate();
        ASSERT_NO_FATAL_FAILURE(SetLength(document->GetDrawingAt(0), 4));
        ASSERT_NE(GetCurrentProject(), nullptr);
    }

    // Runs the command in a fresh folder; the answer and the files written.
    std::string Run(const std::string& arguments, std::vector<std::string>& files) {
        const std::string folder = mFolder / std::to_string(mRuns++);
        std::filesystem::create_directories(folder);
        const std::string answer = Narrow(RunCommandToString(Wide("cv_clipsavestructure " + folder + "/" + arguments)));
        files = StructureFiles(folder);
        return answer;
    }

    cTempFolder mFolder;
    int32_t mRuns = 0;
};

TEST_F(ClipSaveStructureCommand, LayeredPsdFormsAndTheirOptions) {
    const struct {
        const char* arguments;
        std::vector<std::string> files;
    } cases[] = {
        {"out.psd PSD mode all", {"out.psd"}},
        {"out.psd psd mode ALL", {"out.psd"}},
        {"out.psd PSD image 3", {"out.psd"}},
        // Numbered from the name's own first number, one document a frame.
        {"out.psd PSD markin 1 markout 2", {"out00000.psd", "out00001.psd"}},
        {"out7.psd PSD markin 1 markout 3", {"out7.psd", "out8.psd", "out9.psd"}},
        // In reverse order the range is still written, in ascending order.
        {"out.psd PSD markin 2 markout 1", {"out00000.psd", "out00001.psd"}},
        // An unknown mode is the range of the whole clip.
        {"out.psd PSD mode xyz", {"out00000.psd", "out00001.psd", "out00002.psd", "out00003.psd"}},
        // Keywords are exact: Markin is not markin, and its value is no option either.
        {"out.psd PSD Markin 2 markout 1", {"out00000.psd", "out00001.psd"}},
        // A keyword as the last word has no value.
        {"out.psd PSD markout 1 markin", {"out00000.psd", "out00001.psd"}},
        // Frames are clipped to the clip: one document for each frame it holds, however far the range runs.
        {"out.psd PSD markin 2 markout 2000000000", {"out00000.psd", "out00001.psd"}},
        {"out.psd PSD markin -2147483648 markout 2147483647",
         {"out00000.psd", "out00001.psd", "out00002.psd", "out00003.psd"}},
        {"out.psd PSD image 2000000000", {"out.psd"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> files;
        EXPECT_EQ(Run(c.arguments, files), "") << c.arguments;
        EXPECT_EQ(files, c.files) << c.arguments;
    }
}

TEST_F(ClipSaveStructureCommand, AfterEffectsNamesItsImageSaverByNumberOrDisplayName) {
    const struct {
        const char* arguments;
        const char* imageExtension;
    } cases[] = {
        {"out.json JSON", ".png"},
        {"out.json AfterEffects fileformat bmp", ".bmp"},
        {"out.json JSON fileformat Bmp", ".bmp"},
        {"out.json JSON fileformat 8", ".bmp"},
        {"out.json afterEFFECTS fileformat TGA", ".tga"},
        // A name that no saver has reads as 0, which the description's writer takes as PNG.
        {"out.json JSON fileformat nothing", ".png"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> files;
        EXPECT_EQ(Run(c.arguments, files), "") << c.arguments;
        EXPECT_NE(std::find(files.begin(), files.end(), "out.json"), files.end()) << c.arguments;
        std::vector<std::string> expected{c.imageExtension, ".json"};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(StructureExtensions(files), expected) << c.arguments;
    }
}

// The folders the files lie in, each once.
std::vector<std::string> StructureFolders(const std::vector<std::string>& files) {
    std::vector<std::string> folders;
    for (const std::string& file : files)
        if (const size_t slash = file.find('/'); slash != std::string::npos) {
            const std::string folder = file.substr(0, slash);
            if (std::find(folders.begin(), folders.end(), folder) == folders.end())
                folders.push_back(folder);
        }
    return folders;
}

TEST_F(ClipSaveStructureCommand, HiddenLayersGoToAfterEffectsOnlyWhenAsked) {
    cMultiProject* clip = GetCurrentProject();
    cLayer* hidden = CreateImageLayer(clip, clip->mCurrentLayer);
    ASSERT_NE(hidden, nullptr);
    cRGBABlock image(24, 16);
    const uint32_t opaque = 0xFF204060;
    image.Fill(&opaque);
    ASSERT_EQ(hidden->SetImage(image, 0, nullptr), 1);
    hidden->mFlags |= cLayer::kFlagHidden;
    const struct {
        const char* arguments;
        size_t layerFolders;
    } cases[] = {
        {"out.json JSON", 1},
        {"out.json JSON onlyvisiblelayers TRUE", 1},
        {"out.json JSON onlyvisiblelayers off", 2},
        {"out.json JSON onlyvisiblelayers 0", 2},
    };
    for (const auto& c : cases) {
        std::vector<std::string> files;
        EXPECT_EQ(Run(c.arguments, files), "") << c.arguments;
        EXPECT_EQ(StructureFolders(files).size(), c.layerFolders) << c.arguments;
    }
}

TEST_F(ClipSaveStructureCommand, ExposureSheetAndSpriteSheetAreWritten) {
    std::vector<std::string> files;
    EXPECT_EQ(Run("sheet.csv CSV csvonly on exposurelabel X", files), "");
    EXPECT_EQ(files, (std::vector<std::string>{"sheet.csv"}));
    EXPECT_EQ(Run("sprites.png sprite layout Vertical space 2", files), "");
    EXPECT_EQ(files.size(), 1u);
}

// The Flix range is clipped to the clip as well: its list and its documents name the clip's four frames only.
TEST_F(ClipSaveStructureCommand, AFlixRangeIsClippedToTheClip) {
    const std::string project = mFolder / "source.crvp";
    ASSERT_TRUE(WriteTestFile(project, "saved"));
    std::vector<std::string> files;
    EXPECT_EQ(Run("out.xml Flix originalfile " + project + " markin -2147483648 markout 2147483647", files), "");
    EXPECT_EQ(std::count_if(files.begin(), files.end(),
                            [](const std::string& file) { return std::filesystem::path(file).extension() == ".psd"; }),
              4);
    EXPECT_EQ(Run("out.xml Flix originalfile " + project + " markin 3 markout 2000000000", files), "");
    EXPECT_EQ(std::count_if(files.begin(), files.end(),
                            [](const std::string& file) { return std::filesystem::path(file).extension() == ".psd"; }),
              1);
}

TEST_F(ClipSaveStructureCommand, MissingFormatUnknownFormatOrNoClipAnswersMinusOne) {
    std::vector<std::string> files;
    EXPECT_EQ(Run("out.psd", files), "-1");
    EXPECT_TRUE(files.empty());
    EXPECT_EQ(Run("out.gif GIF", files), "-1");
    EXPECT_TRUE(files.empty());
    SetCurrentStoryboard(nullptr);
    SetActiveDocument(nullptr);
    if (GetCurrentProject() == nullptr) {
        EXPECT_EQ(Run("out.psd PSD mode all", files), "-1");
        EXPECT_TRUE(files.empty());
    }
}

} // namespace
