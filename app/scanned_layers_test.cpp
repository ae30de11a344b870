// Scanning into the open clip: the scanner library's test device, its document feeder chosen as the source, and the
// acquisition mode "new layer". The first page makes a new layer, which becomes an animation layer that every later
// page adds a frame to, each page scaled into the clip.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/current_image_ops.h"
#include "app/custom_brush_link.h"
#include "app/shared_state.h"
#include "app/tool_seams.h"
#include "document/document.h"
#include "document/internal/project_test_support.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"
#include "gui/toolkit_seams.h"
#include "image/rgba_block.h"
#include "platform/testing/scoped_env.h"
#include "platform/testing/temp_folder.h"
#include "shell/clipboard.h"
#include "shell/twain_scanning.h"

// The test device's reader thread leaves its read buffer behind (the library's leak, named through the module kept
// loaded below).
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libsane-test.so\n";
}

namespace {

bool AnswerFeeder(const cWString& message, cWString& value) {
    (void)message;
    value = u"test:0#Automatic Document Feeder";
    return true;
}

class cQuietTools : public nToolFramework::cToolFrameworkHooks {
public:
    void ToolContextChanged(uint32_t) override {}
    void AddMainDirtyRect(int32_t, int32_t, int32_t, int32_t) override {}
};

class ScannedLayersTest : public cProjectTest {
protected:
    void SetUp() override {
        cProjectTest::SetUp();
        for (const char* folder : {"/usr/lib/x86_64-linux-gnu/sane", "/usr/lib/aarch64-linux-gnu/sane"})
            if (dlopen((std::string(folder) + "/libsane-test.so.1").c_str(), RTLD_NOW | RTLD_LOCAL) != nullptr)
                break;
        std::filesystem::create_directories(mFolder);
        std::ofstream(mFolder / "dll.conf") << "test\n";
        std::ofstream(mFolder / "test.conf") << "mode Gray\ntest-picture \"Solid black\"\nresolution 50\n"
                                                "tl_x 0\ntl_y 0\nbr_x 80\nbr_y 100\n";
        nToolFramework::InstallHooks(&mTools);
        InstallCurrentImageOperations();
        InstallProgramAcquireSeams();
        InstallCustomBrushLinks();
        nBase::nUserInteraction::SetTextHook(AnswerFeeder);
        mDocument = NewDocument(8, 6);
        mDocument->Activate();
    }
    void TearDown() override {
        TwainShutdown();
        nBase::nUserInteraction::SetTextHook(nullptr);
        SetClipboardSeams({});
        InstallAcquireSeams(nullptr);
        SetAcquireMode(0);
        nToolFramework::InstallHooks(nullptr);
        ResetToolkitSeams();
        cProjectTest::TearDown();
    }

    // The scanner library keeps the configuration folder it first read for the whole process: every test of the
    // suite uses that one folder.
    static const std::filesystem::path& SaneFolder() {
        static const cTempFolder temp;
        static const std::filesystem::path folder = std::filesystem::path(temp.Path()) / "sane";
        return folder;
    }

    std::filesystem::path mFolder = SaneFolder();
    cScopedEnv mEnv{"SANE_CONFIG_DIR", mFolder.c_str()};
    cQuietTools mTools;
    cStoryboard* mDocument = nullptr;
};

TEST_F(ScannedLayersTest, FeederPagesArriveInANewAnimationLayerOneFrameEach) {
    cMultiProject* clip = GetCurrentProject();
    ASSERT_NE(clip, nullptr);
    const int32_t layersBefore = clip->mLayerCount;
    const cLayer* before = clip->mCurrentLayer;
    ASSERT_EQ(TwainSelectSource(), 1);
    SetAcquireMode(2);
    ASSERT_NE(TwainStartAcquire(), 0);

    EXPECT_EQ(clip->mLayerCount, layersBefore + 1);
    const cLayer* layer = clip->mCurrentLayer;
    ASSERT_NE(layer, nullptr);
    EXPECT_NE(layer, before);
    EXPECT_EQ(layer->mType, cLayer::kTypeSequence);
    // Ten pages (the test feeder's count), one frame each.
    EXPECT_EQ(layer->mLastFrame - layer->mFirstFrame + 1, 10);
    // The last page, black, scaled into the centre of the 8 x 6 clip over a cleared image: a column of the clip's
    // height, the sides left clear.
    const cRGBABlock* image = GetCurrentImage();
    ASSERT_NE(image, nullptr);
    const cRGBAPixel black{0, 0, 0, 255};
    EXPECT_EQ(image->At(4, 3), black);
    EXPECT_EQ(image->At(4, 0), black);
    EXPECT_EQ(image->At(0, 3).a, 0);
    EXPECT_EQ(image->At(7, 3).a, 0);
    EXPECT_FALSE(TwainIsSourceOpen());
}

} // namespace

namespace {

// In storyboard mode the first page makes a new document of the page's size and every later page a new clip right
// after the current one, in the same shot, holding the page in an animation layer.
TEST_F(ScannedLayersTest, StoryboardModePutsEachLaterPageIntoANewClipAfterTheCurrentOne) {
    ASSERT_EQ(TwainSelectSource(), 1);
    SetAcquireMode(3);
    ASSERT_NE(TwainStartAcquire(), 0);

    cStoryboard* document = GetCurrentStoryboard();
    ASSERT_NE(document, nullptr);
    EXPECT_NE(document, mDocument);
    ASSERT_EQ(document->CountShots(), 1);
    // The first clip and nine more, the last page's clip current.
    EXPECT_EQ(document->GetDrawingCount(), 10);
    EXPECT_EQ(document->GetDrawingIndex(document->GetCurrentDrawing()), 9);
    cMultiProject* clip = GetCurrentProject();
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip, document->GetCurrentDrawing()->GetContent());
    ASSERT_NE(clip->mCurrentLayer, nullptr);
    EXPECT_EQ(clip->mCurrentLayer->mType, cLayer::kTypeSequence);
    // The page fills the clip made at its size.
    const cRGBABlock* image = GetCurrentImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->At(image->Width() / 2, image->Height() / 2), (cRGBAPixel{0, 0, 0, 255}));
    EXPECT_EQ(image->At(0, 0), (cRGBAPixel{0, 0, 0, 255}));
    EXPECT_FALSE(TwainIsSourceOpen());
}

} // namespace
