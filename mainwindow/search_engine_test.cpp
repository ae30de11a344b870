/*
 * Drives the search window through queued keys and clicks, and checks the module registry and the
 * name comparison by direct calls. The fixture registers an idle callback that runs the script
 * held in gSearchScript while the window's modal loop is busy inside RunActionList, so the steps
 * must be set before the action starts. Steps that queue input take turns with steps that read the
 * result list, because queued input takes effect after the step has returned.
 */
#include "mainwindow/search_engine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/document.h"
#include "document/internal/image_store_test_support.h"
#include "document/internal/layer_build_test_support.h"
#include "document/internal/project_test_support.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "foundation/internal/text_test_support.h"
#include "gui/button.h"
#include "gui/internal/key_input_test_support.h"
#include "gui/internal/requester_script_test_support.h"
#include "gui/internal/screen_test_support.h"
#include "gui/modal_loop.h"
#include "mainwindow/action_table.h"

namespace {

cRequesterScript gSearchScript;

// The window is looked up anew at each idle call, since it exists just while the action runs.
void RunSearchScript(void*) {
    gSearchScript.Run(FindModalRequester());
}

// The result list's window inside the search window.
cAIRequester* ResultList(cAIRequester* window) {
    // Gadget 3 holds the list as its first attached window. With nothing attached the result is
    // null, which ResultLines turns into no lines.
    const cAIButton* area = cAIRequester::FindGadget(window, 3);
    return area != nullptr && area->mAttached.Count() > 0 ? static_cast<cAIRequester*>(area->mAttached[0]) : nullptr;
}

std::vector<std::string> ResultLines(cAIRequester* window) {
    std::vector<std::string> lines;
    cAIRequester* list = ResultList(window);
    for (int32_t i = 0; list != nullptr; ++i) {
        // Lines have consecutive ids from 10000, so the first id without a gadget ends the list.
        const cAIButton* button = cAIRequester::FindGadget(list, 10000 + i);
        if (button == nullptr)
            break;
        lines.push_back(Narrow(button->mLabel));
    }
    return lines;
}

class SearchEngineTest : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        BeginScriptedRun(gSearchScript, mDisplay);
        AddIdleCallback(cCallbackFunctor{RunSearchScript, nullptr, nullptr}, true);
        mDocument = new cStoryboard(320, 200, 24.0, 1.0, 0, 0, false);
        mDocument->Activate();
        cMultiProject* clip = GetCurrentProject();
        ASSERT_NE(clip, nullptr);
        clip->mName = cWString(u"Walk");
        mPaper = AddSpanLayer(clip, 32, 0, 0, 0);
        mPaper->SetNameNarrow("Paper");
        mInk = AddSpanLayer(clip, 32, 0, 0, 0);
        mInk->SetNameNarrow("Ink Sketch");
        // Paper starts as the current layer, so that the final check for Ink Sketch can pass
        // through the click alone.
        SelectLayerAndFrame(mPaper, 0);
    }
    void TearDown() override {
        RemoveIdleCallback(cCallbackFunctor{RunSearchScript, nullptr, nullptr});
        CloseDocumentsOpenedSince(mDocumentsBefore);
        ResetInputQueue();
        cRequesterScreenTest::TearDown();
    }

    // Counted while the fixture is constructed, before SetUp opens the storyboard, so that
    // TearDown closes what this test opened.
    const int32_t mDocumentsBefore = CountOpenDocuments();
    cScopedDiskMap mDiskMap;
    cStoryboard* mDocument = nullptr;
    cLayer* mPaper = nullptr;
    cLayer* mInk = nullptr;
};

// Part of a layer's name typed into the field lists that layer under its clip's name; a click on it closes the window
// and makes the layer current. An empty field lists nothing.
TEST_F(SearchEngineTest, PartOfALayersNameListsItAndAClickMakesItCurrent) {
    std::vector<std::string> typed;
    std::vector<std::string> emptied;
    gSearchScript.steps = {
        [](cAIRequester*) { QueueFieldText(*gSearchScript.display, "SKET"); },
        [&typed](cAIRequester* window) { typed = ResultLines(window); },
        [](cAIRequester*) { QueueFieldText(*gSearchScript.display, ""); },
        [&emptied](cAIRequester* window) { emptied = ResultLines(window); },
        [](cAIRequester*) { QueueFieldText(*gSearchScript.display, "ink"); },
        [](cAIRequester* window) { QueueGadgetClick(*gSearchScript.display, ResultList(window), 10000); },
    };
    RunActionList("SearchEngine");
    ExpectScriptedRunFinished(gSearchScript);
    EXPECT_EQ(typed, (std::vector<std::string>{"Walk > Ink Sketch"}));
    EXPECT_TRUE(emptied.empty());
    EXPECT_EQ(GetCurrentProject()->mCurrentLayer, mInk);
}

TEST(SearchEngineModules, TheProgramsModulesSearchInPriorityOrderAndNamesMatchIgnoringCase) {
    const std::vector<nSearchEngine::cSearchModule*>& modules = nSearchEngine::GetSearchModules();
    ASSERT_EQ(modules.size(), 4u);
    // Priorities fall strictly: two equal ones would leave the order to whichever module
    // registered last.
    for (size_t i = 1; i < modules.size(); ++i)
        EXPECT_GT(modules[i - 1]->mPriority, modules[i]->mPriority);
    // Both sides are lowered first: "ske" occurs in "ink sketch".
    EXPECT_TRUE(nSearchEngine::NameMatches(cWString(u"Ink Sketch"), cWString(u"sKe")));
    EXPECT_FALSE(nSearchEngine::NameMatches(cWString(u"Ink Sketch"), cWString()));
    EXPECT_FALSE(nSearchEngine::NameMatches(cWString(), cWString(u"a")));
}

} // namespace
