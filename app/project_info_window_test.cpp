#include "app/project_info_window.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "document/document.h"
#include "document/internal/image_store_test_support.h"
#include "document/internal/text_test_support.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "document/project_info.h"
#include "document/undo.h"
#include "foundation/file_path.h"
#include "foundation/geometry.h"
#include "foundation/user_interaction.h"
#include "gui/button.h"
#include "gui/internal/screen_test_support.h"
#include "gui/requester.h"

namespace {

// Every text reads "[<id>]".
const cWString& BracketText(uint32_t identifier) {
    static std::map<uint32_t, cWString> texts;
    auto found = texts.find(identifier);
    if (found == texts.end())
        found = texts.emplace(identifier, cWString::Format(u"[%u]", identifier)).first;
    return found->second;
}

// A project of 32 x 16 at 24 frames per second named "Scene 4", its first clip current, on the headless screen with
// the information window's hook installed.
class ProjectInfoWindowTest : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        SetUiScale(1);
        ASSERT_TRUE(mDiskMap.IsOpen());
        nBase::nUserInteraction::SetLocalizedTextHook(&BracketText);
        InstallDocumentWindows();
        mDocument = new cStoryboard(32, 16, 24.0, 1.0, 0, 0, false);
        mDocument->SetFilePath(cFilePath(cWString(u"/projects/Scene 4.crvp")));
        mDocument->Activate();
        mClip = GetCurrentProject();
        ASSERT_NE(mClip, nullptr);
    }
    void TearDown() override {
        while (CountOpenDocuments() > mDocumentsBefore)
            delete GetOpenDocument(0);
        FreeAllUndoRecords();
        nProjectInfo::InstallHooks(nullptr);
        nBase::nUserInteraction::SetLocalizedTextHook(nullptr);
        cRequesterScreenTest::TearDown();
    }

    static cWString Label(cAIRequester* window, int32_t id) {
        const cAIButton* gadget = cAIRequester::FindGadget(window, id);
        return gadget != nullptr ? gadget->mLabel : cWString(u"<none>");
    }

    const int32_t mDocumentsBefore = CountOpenDocuments();
    cScopedDiskMap mDiskMap;
    cStoryboard* mDocument = nullptr;
    cMultiProject* mClip = nullptr;
};

TEST_F(ProjectInfoWindowTest, OpeningShowsTheNineRowsAndARefreshFillsThemAgain) {
    mClip->mName = cWString(u"Walk");
    mClip->mCurrentLayer->mName = cWString(u"Ink");
    cAIRequester* window = OpenProjectInfoWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->mOpen);
    EXPECT_EQ(Str(Label(window, cAIRequester::kTitleGadget)), u"[10022107]");
    int32_t width = 0;
    int32_t height = 0;
    window->GetInnerSize(&width, &height);
    EXPECT_EQ(width, 185);
    EXPECT_EQ(height, 295);

    const char16_t* const labels[] = {u"[10022108]", u"[22198]",    u"[22193]", u"[22194]",   u"[10022110]",
                                      u"[10022111]", u"[10022109]", u"[22189]", u"[10022112]"};
    const char16_t* const values[] = {u"Scene 4", u"32 x 16 (24.000 fps)", u"1.000",     u"[22120]", u"1/1",
                                      u" (0/1)",  u"Walk (1/1)",           u"Ink (1/1)", u" (0/1)"};
    for (int32_t row = 0; row < cProjectInfoValues::kRowCount; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(Str(Label(window, 2 * row + 1)), labels[row]);
        EXPECT_EQ(Str(cAIRequester::GetGadgetText(window, 2 * row + 2)), values[row]);
        // The user cannot edit the texts.
        const cAIButton* text = cAIRequester::FindGadget(window, 2 * row + 2);
        ASSERT_NE(text, nullptr);
        ASSERT_NE(text->mText, nullptr);
        EXPECT_NE(text->mText->mFlags & cAITextRecord::kReadOnly, 0u);
    }

    // Blocks of a label over its text, 36 units apart; the pixel aspect and the field order share one block, in two
    // half columns of (W - 3) / 2 units, the right one ending at the layout area's right edge.
    const cIntRect area = window->GetRect(3);
    const int32_t half = (area.width - 3) / 2;
    struct cPlace {
        int32_t id, x, y, width;
    };
    const cPlace places[] = {{1, area.x, area.y, area.width},
                             {2, area.x, area.y + 17, area.width},
                             {5, area.x, area.y + 72, half},
                             {7, area.x + area.width - half, area.y + 72, half},
                             {8, area.x + area.width - half, area.y + 89, half},
                             {9, area.x, area.y + 108, area.width},
                             {18, area.x, area.y + 269, area.width}};
    for (const cPlace& place : places) {
        SCOPED_TRACE(place.id);
        cIntRect rect;
        ASSERT_EQ(window->GetGadgetRect(place.id, &rect), 0);
        EXPECT_EQ(rect.x, place.x);
        EXPECT_EQ(rect.y, place.y);
        EXPECT_EQ(rect.width, place.width);
        EXPECT_EQ(rect.height, 17);
    }

    // The texts follow the clip only when the toolkit asks for a refresh.
    mClip->mName = cWString(u"Run");
    EXPECT_EQ(Str(cAIRequester::GetGadgetText(window, 14)), u"Walk (1/1)");
    NotifyRefresh();
    EXPECT_EQ(Str(cAIRequester::GetGadgetText(window, 14)), u"Run (1/1)");
}

// The two half columns take (W - 3) / 2 units each, the right one ending at the layout area's right edge, whatever
// the parity of the width: the gap between them is 3 or 4 units.
TEST_F(ProjectInfoWindowTest, HalfColumnsFollowTheLayoutAreaWidth) {
    cAIRequester* window = OpenProjectInfoWindow();
    ASSERT_NE(window, nullptr);
    struct cCase {
        int32_t areaWidth, half, rightOffset;
    };
    for (const cCase& test : {cCase{171, 84, 87}, cCase{172, 84, 88}, cCase{173, 85, 88}}) {
        SCOPED_TRACE(test.areaWidth);
        // The layout area leaves 6 units on either side of the inner area.
        window->mInnerWidth = test.areaWidth + 12;
        LayoutProjectInfoWindow();
        const cIntRect area = window->GetRect(3);
        ASSERT_EQ(area.width, test.areaWidth);
        for (int32_t id : {5, 6, 7, 8}) {
            SCOPED_TRACE(id);
            cIntRect rect;
            ASSERT_EQ(window->GetGadgetRect(id, &rect), 0);
            EXPECT_EQ(rect.x, id <= 6 ? area.x : area.x + test.rightOffset);
            EXPECT_EQ(rect.y, area.y + (id % 2 == 1 ? 72 : 89));
            EXPECT_EQ(rect.width, test.half);
        }
    }
}

TEST_F(ProjectInfoWindowTest, ClosingKeepsTheWindowForTheNextOpening) {
    mClip->mName = cWString(u"First");
    cAIRequester* window = OpenProjectInfoWindow();
    ASSERT_NE(window, nullptr);
    const int32_t count = GetRequesterRegistry().Count();
    EXPECT_EQ(OpenProjectInfoWindow(), window);
    EXPECT_EQ(GetRequesterRegistry().Count(), count);

    // The close box: the window survives, closed.
    window->mCloseHandler(window);
    ASSERT_TRUE(IsRequesterValid(window));
    EXPECT_FALSE(window->mOpen);
    EXPECT_EQ(GetProjectInfoWindow(), window);

    // While closed a refresh leaves the texts; the next opening reuses the window with fresh texts.
    mClip->mName = cWString(u"Later");
    RefreshProjectInfoWindow();
    EXPECT_EQ(Str(cAIRequester::GetGadgetText(window, 14)), u"First (1/1)");
    EXPECT_EQ(OpenProjectInfoWindow(), window);
    EXPECT_TRUE(window->mOpen);
    EXPECT_EQ(GetRequesterRegistry().Count(), count);
    EXPECT_EQ(Str(cAIRequester::GetGadgetText(window, 14)), u"Later (1/1)");

    HideProjectInfoWindow();
    EXPECT_FALSE(window->mOpen);
    EXPECT_TRUE(IsRequesterValid(window));

    // Once the toolkit has freed the window, the next opening makes a new one.
    delete window;
    EXPECT_EQ(GetProjectInfoWindow(), nullptr);
    cAIRequester* again = OpenProjectInfoWindow();
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->mOpen);
    EXPECT_EQ(Str(cAIRequester::GetGadgetText(again, 14)), u"Later (1/1)");
}

} // namespace
