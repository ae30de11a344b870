#include "formats/clip_structure_export.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "document/document.h"
#include "document/internal/project_test_support.h"
#include "document/multi_project.h"
#include "document/shot.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/user_interaction.h"
#include "platform/testing/temp_folder.h"

namespace {

// A progress bar that asks to stop once its position reaches 1.
class cStopAtFirstFrame : public nBase::nUserInteraction::cProgressBarDefault {
public:
    bool SetPosition(int32_t position) override { return position >= 1; }
};

class ClipStructureFrontEnds : public cProjectTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cProjectTest::SetUp());
        cStoryboard* document = NewDocument(24, 16);
        document->Activate();
        ASSERT_NO_FATAL_FAILURE(SetLength(document->GetDrawingAt(0), 4));
        mClip = GetCurrentProject();
        ASSERT_NE(mClip, nullptr);
    }
    void TearDown() override {
        nBase::nUserInteraction::SetProgressBarFactory(nullptr);
        cProjectTest::TearDown();
    }

    std::vector<std::string> Names() const {
        std::vector<std::string> names = mFolder.Names();
        std::sort(names.begin(), names.end());
        return names;
    }

    cTempFolder mFolder;
    cMultiProject* mClip = nullptr;
};

TEST_F(ClipStructureFrontEnds, AStoppedPsdRangeIsNoSuccessAndKeepsWhatItWrote) {
    nBase::nUserInteraction::SetProgressBarFactory(
        []() -> nBase::nUserInteraction::cProgressBarInterface* { return new cStopAtFirstFrame; });
    EXPECT_FALSE(ExportLayeredPsdRange(*mClip, PathOf(mFolder / "frame.psd"), 3, 0));
    EXPECT_EQ(Names(), (std::vector<std::string>{"frame00000.psd"}));
}

TEST_F(ClipStructureFrontEnds, APsdRangeInReverseOrderWritesEveryFrame) {
    EXPECT_TRUE(ExportLayeredPsdRange(*mClip, PathOf(mFolder / "frame.tif"), 3, 1));
    EXPECT_EQ(Names(), (std::vector<std::string>{"frame00000.psd", "frame00001.psd", "frame00002.psd"}));
}

} // namespace
