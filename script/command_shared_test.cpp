#include "script/command_shared.h"

#include <gtest/gtest.h>

#include <memory>

#include "document/internal/clip_test_support.h"

namespace {

class SharedClipLookup : public cClipTest {
protected:
    void SetUp() override { OpenDocument(32, 32, u"first"); }
};

TEST_F(SharedClipLookup, OnlyClipsOfTheCurrentDocumentAreFound) {
    // A second clip of the same document, and a clip of another open document.
    auto* second = new cMultiProject(32, 32, cWString(u"second"), 24.0, 1.0, 0, 0, mDocument.get());
    auto other = std::make_unique<cStoryboard>(32, 32, 24.0, 1.0, 0, 0);
    auto* foreign = new cMultiProject(32, 32, cWString(u"foreign"), 24.0, 1.0, 0, 0, other.get());
    ASSERT_NE(MakeProjectCurrent(mClip->mId), 0u);
    ASSERT_EQ(GetCurrentProject(), mClip);
    ASSERT_EQ(GetCurrentStoryboard(), mDocument.get());

    EXPECT_EQ(FindDocumentClipById(0), mClip); // the current clip, even with others in the document
    EXPECT_EQ(FindDocumentClipById(mClip->mId), mClip);
    EXPECT_EQ(FindDocumentClipById(second->mId), second);
    EXPECT_EQ(FindDocumentClipById(foreign->mId), nullptr);
    EXPECT_EQ(FindDocumentClipById(0xFFFFFFF0u), nullptr);

    cMultiProject::Close(foreign);
    cMultiProject::Close(second);
}

TEST(ScriptWriteFilePopup, IsOnUntilTurnedOff) {
    LoadScriptWriteFilePopup(); // no settings: the warning stays on
    EXPECT_TRUE(GetScriptWriteFilePopup());
    SetScriptWriteFilePopup(false);
    EXPECT_FALSE(GetScriptWriteFilePopup());
    SetScriptWriteFilePopup(true);
    EXPECT_TRUE(GetScriptWriteFilePopup());
}

} // namespace
