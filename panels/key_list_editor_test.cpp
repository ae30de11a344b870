/*
 * Opens the editor on the headless screen and reads its row labels back, for a list with two
 * tracks and for no list.
 */
#include "panels/key_list_editor.h"

#include <gtest/gtest.h>

#include <string>

#include "effects/keys/key_list.h"
#include "foundation/internal/text_test_support.h"
#include "gui/button.h"
#include "gui/internal/screen_test_support.h"
#include "gui/requester.h"

namespace {

class KeyListEditorTest : public cRequesterScreenTest {};

std::string ShownRow(cAIRequester* window, int32_t index) {
    const cAIButton* row = cAIRequester::FindGadget(window, kKeyListEditorFirstRow + index);
    return row != nullptr ? Narrow(row->mLabel) : std::string("(none)");
}

// One row a track: its name, its key count and its first key times; rows past the tracks stay empty, and a refresh
// follows the list.
TEST_F(KeyListEditorTest, RowsShowEachTracksNameKeyCountAndKeyTimes) {
    cKeyList* list = CreateKeyList("Bounce", "plugin");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->CreateTrack(3, "height", kKeyTypeReal, cKeyArgs::Real(0)), 1);
    ASSERT_EQ(list->CreateTrack(5, "spin", kKeyTypeReal, cKeyArgs::Real(0)), 1);
    // The three keys go to track 3 alone, so track 5 shows the plural with a count of 0 and no
    // times.
    for (double time : {0.0, 2.5, 8.0}) {
        list->SetTime(time, false);
        list->AddKey(3);
    }
    cAIRequester* window = OpenKeyListEditor(20, 30, list, 0x7e, Accept);
    ASSERT_NE(window, nullptr);
    const cAIButton* title = cAIRequester::FindGadget(window, cAIRequester::kTitleGadget);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(Narrow(title->mLabel), "Bounce");
    EXPECT_EQ(ShownRow(window, 0), "height: 3 keys at 0 2.5 8");
    EXPECT_EQ(ShownRow(window, 1), "spin: 0 keys");
    EXPECT_EQ(ShownRow(window, 2), "");

    // A change of the list shows at once.
    list->SetTime(1.0, false);
    // No refresh is called here: the new text has to come through the list's change hook, and one
    // key takes the singular.
    list->AddKey(5);
    EXPECT_EQ(ShownRow(window, 1), "spin: 1 key at 1");
    // A null list blanks the rows without closing the window.
    RefreshKeyListEditor(window, nullptr);
    EXPECT_EQ(ShownRow(window, 0), "");

    // The window goes before the list, as its entry in gEditors still points to the list.
    cAIRequester::Delete(window);
    cKeyList::Destroy(list);
    cAIRequester* empty = OpenKeyListEditor(20, 30, nullptr, 0, Accept);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(ShownRow(empty, 0), "");
    cAIRequester::Delete(empty);
}

} // namespace
