#include "document/internal_clipboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/pointer_array.h"

namespace {

// Each free records what it freed and what the slot held at that moment.
std::vector<std::string> gFreed;

void FreeNamed(void* data) {
    gFreed.push_back((data != nullptr ? *static_cast<std::string*>(data) : std::string("null")) + "/kind" +
                     std::to_string(GetClipboardKind()));
    delete static_cast<std::string*>(data);
}

class InternalClipboard : public ::testing::Test {
protected:
    void SetUp() override {
        ClearClipboard();
        gFreed.clear();
    }
    void TearDown() override {
        FailClipboardRecordsForTesting(0);
        ClearClipboard();
    }
};

TEST_F(InternalClipboard, EmptySlotHasKindZeroAndNoData) {
    EXPECT_EQ(GetClipboardKind(), 0);
    EXPECT_EQ(GetClipboardData(), nullptr);
}

// A new copy frees the previous content once, before the new one is in the slot; reading leaves the content.
TEST_F(InternalClipboard, CopyReplacesAndFreesOncePasteLeavesContent) {
    auto* first = new std::string("first");
    ASSERT_TRUE(SetClipboardData(1, &FreeNamed, first));
    EXPECT_EQ(GetClipboardData(), first);
    EXPECT_EQ(GetClipboardData(), first);
    EXPECT_TRUE(gFreed.empty());

    auto* second = new std::string("second");
    ASSERT_TRUE(SetClipboardData(2, &FreeNamed, second));
    EXPECT_EQ(gFreed, std::vector<std::string>{"first/kind0"});
    EXPECT_EQ(GetClipboardKind(), 2);
    EXPECT_EQ(GetClipboardData(), second);

    ClearClipboard();
    EXPECT_EQ(gFreed, (std::vector<std::string>{"first/kind0", "second/kind0"}));
    EXPECT_EQ(GetClipboardKind(), 0);
    ClearClipboard();
    EXPECT_EQ(gFreed.size(), 2u);
}

TEST_F(InternalClipboard, NullDataIsFreedWithNull) {
    ASSERT_TRUE(SetClipboardData(kClipboardKindSheetCells, &FreeNamed, nullptr));
    EXPECT_EQ(GetClipboardKind(), kClipboardKindSheetCells);
    EXPECT_EQ(GetClipboardData(), nullptr);
    ClearClipboard();
    EXPECT_EQ(gFreed, std::vector<std::string>{"null/kind0"});
}

// Without a record the new data is freed at once and the previous content is gone too.
TEST_F(InternalClipboard, FailedRecordFreesNewDataAndLeavesSlotEmpty) {
    ASSERT_TRUE(SetClipboardData(1, &FreeNamed, new std::string("old")));
    FailClipboardRecordsForTesting(1);
    EXPECT_FALSE(SetClipboardData(2, &FreeNamed, new std::string("new")));
    EXPECT_EQ(gFreed, (std::vector<std::string>{"old/kind0", "new/kind0"}));
    EXPECT_EQ(GetClipboardKind(), 0);
    EXPECT_EQ(GetClipboardData(), nullptr);
}

// Only storyboard clips of the going document are let go; other kinds stay whatever the document.
TEST_F(InternalClipboard, ForgettingADocumentKeepsOtherContent) {
    ASSERT_TRUE(SetClipboardData(1, &FreeNamed, new std::string("frames")));
    ForgetStoryboardClips(nullptr);
    EXPECT_EQ(GetClipboardKind(), 1);
    auto* clips = new cPointerArray();
    ASSERT_TRUE(SetClipboardData(kClipboardKindStoryboardClips,
                                 [](void* data) { delete static_cast<cPointerArray*>(data); }, clips));
    ForgetStoryboardClips(nullptr);
    EXPECT_EQ(GetClipboardKind(), kClipboardKindStoryboardClips);
}

} // namespace
