#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "document/internal/clip_test_support.h"
#include "document/internal/layer_build_test_support.h"
#include "document/internal/undo_log_test_support.h"
#include "document/layer.h"
#include "document/layer_list.h"
#include "document/multi_project.h"
#include "document/undo.h"
#include "foundation/user_interaction.h"
#include "gui/toolkit_seams.h"
#include "image/rgba_block.h"
#include "mainwindow/action_table.h"
#include "mainwindow/custom_panel_buttons.h"

namespace {

std::u16string gListInfoBar;

std::unique_ptr<cRGBABlock> Flat() {
    auto image = std::make_unique<cRGBABlock>(16, 16);
    FillPixel(*image, cRGBAPixel{0, 0, 9, 255});
    return image;
}

// Undo and redo write their own status texts; these are the dispatcher's and the shared handler's notices.
bool NoticeShown() {
    return gListInfoBar == u"The list of actions is too long: none of it was run" ||
           gListInfoBar.find(u"not available yet") != std::u16string::npos;
}

class ActionList : public cClipTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OpenDocument(16, 16, u"clip"));
        gUndoLog.clear();
        gListInfoBar.clear();
        nBase::nUserInteraction::SetLocalizedTextHook(UndoLogNumberText);
        nBase::nUserInteraction::cMainWindowHooks hooks;
        hooks.setInfoBarText = [](const cWString& text, const cWString&, bool) {
            gListInfoBar = std::u16string(text.View());
        };
        nBase::nUserInteraction::SetMainWindowHooks(hooks);
        RebuildActionTable();
    }
    void TearDown() override {
        FreeActionTable();
        SetCustomPanelButtonHooks({});
        nBase::nUserInteraction::SetMainWindowHooks({});
        nBase::nUserInteraction::SetLocalizedTextHook(nullptr);
        cClipTest::TearDown();
    }

    std::string LayerNames() const {
        std::string text;
        for (cLayer* layer = mClip->FirstLayer(); layer != nullptr; layer = GetNextLayer(mClip, layer))
            text += (text.empty() ? "" : "|") + std::to_string(layer == mClip->mCurrentLayer ? 1 : 0);
        return text;
    }
};

std::string JoinedBySpace(const std::vector<std::string>& items) {
    std::string text;
    for (const std::string& item : items)
        text += (text.empty() ? "" : " ") + item;
    return text;
}

// Two recorded changes "a" then "b"; each list runs its names through Undo and MultiRedo in order.
TEST_F(ActionList, NamesAreSplitAtCommasAndRunInOrder) {
    struct cCase {
        const char* list;
        const char* log;
    };
    const cCase kCases[] = {
        {"Undo", "ub"},
        {"undo", "ub"}, // case is ignored
        {"Undo,Undo", "ub ua"},
        {"Undo, \t Undo", "ub ua"}, // blanks after a comma are skipped
        {"Undo,MultiRedo", "ub rb"},
        {" Undo", ""}, // nothing else is trimmed
        {"Undo ,Undo", "ub"},
        {"Undo,,Undo", "ub ua"}, // an empty name between commas is skipped
        {"Undo,", "ub"},         // a trailing comma ends the list
        {",Undo", "ub"},
        {"Undo,NoSuchAction,Undo", "ub ua"}, // unknown names are skipped silently
        {"", ""},
        {"UndoProject,RedoProject,UndoProject", "ub rb ub"},
    };
    for (const cCase& c : kCases) {
        History().Clear();
        gUndoLog.clear();
        Change("a");
        Change("b");
        RunActionList(c.list);
        EXPECT_EQ(JoinedBySpace(gUndoLog), c.log) << '"' << c.list << '"';
    }
    RunActionList(nullptr);
    EXPECT_FALSE(NoticeShown());
}

// An empty name never reaches the table, even where a row has an empty name.
TEST_F(ActionList, EmptyNamesRunNoRow) {
    static int32_t emptyRuns = 0;
    cCustomPanelButtonHooks buttons;
    buttons.getButtonIds = [] { return std::vector<cWString>{cWString()}; };
    buttons.runButton = [](const cWString&) { ++emptyRuns; };
    SetCustomPanelButtonHooks(buttons);
    RebuildActionTable();
    Change("a");
    for (const char* list : {"Undo,", ",", ",,", "MultiRedo,,"}) {
        RunActionList(list);
    }
    EXPECT_EQ(emptyRuns, 0);
    EXPECT_EQ(JoinedBySpace(gUndoLog), "ua ra");
}

TEST_F(ActionList, ListsLongerThanTheBufferAreRefusedWhole) {
    struct cCase {
        size_t length; // without the NUL
        const char* log;
        bool notice;
    };
    const cCase kCases[] = {
        {4095, "ub", false}, // fits with its NUL
        {4096, "", true},
        {10000, "", true},
    };
    for (const cCase& c : kCases) {
        History().Clear();
        gUndoLog.clear();
        gListInfoBar.clear();
        Change("a");
        Change("b");
        // "Undo" first, then names padded so that a cut at 4095 bytes would leave a last "Undo" whole or halved.
        std::string list = "Undo,";
        while (list.size() + 5 < c.length)
            list += "Xxxx,";
        list.resize(c.length - 4, ',');
        list += "Undo";
        ASSERT_EQ(list.size(), c.length);
        RunActionList(list.c_str());
        EXPECT_EQ(JoinedBySpace(gUndoLog), std::string(c.log) + (c.notice ? "" : " ua")) << c.length;
        EXPECT_EQ(NoticeShown(), c.notice) << c.length;
    }
}

// Each family of built rows calls its operation on the current document.
TEST_F(ActionList, BuiltRowsChangeTheDocument) {
    struct cCase {
        const char* list;
        int32_t layers;
        const char* currentAfter; // "1" marks the current layer, top first
    };
    const cCase kCases[] = {
        {"LayerDuplicate", 2, nullptr},                            // layer arrangement
        {"LayerDuplicate,Undo", 1, nullptr},                       // undo
        {"LayerDuplicate,UndoProject,RedoProject", 2, nullptr},    // undo of the document
        {"LayerDuplicate,LayerDuplicate,LayerDelete", 2, nullptr}, // arrangement
        {"LayerDuplicate,FirstLayer", 2, "1|0"},                   // navigation
        {"LayerDuplicate,FirstLayer,NextLayer", 2, "0|1"},
    };
    for (const cCase& c : kCases) {
        while (mClip->mLayerCount > 1)
            RunActionList("LayerDelete");
        History().Clear();
        RunActionList(c.list);
        EXPECT_EQ(mClip->mLayerCount, c.layers) << c.list;
        if (c.currentAfter != nullptr) {
            EXPECT_EQ(LayerNames(), c.currentAfter) << c.list;
        }
        EXPECT_FALSE(NoticeShown()) << c.list;
    }
}

TEST_F(ActionList, LayerPropertiesAndExposure) {
    cLayer* layer = mClip->mCurrentLayer;
    ASSERT_NE(layer, nullptr);
    RunActionList("LayerHideCurrentLayer");
    EXPECT_NE(layer->mFlags & cLayer::kFlagHidden, 0u);
    RunActionList("LayerShowCurrentLayer");
    EXPECT_EQ(layer->mFlags & cLayer::kFlagHidden, 0u);
    RunActionList("LayerLockPositionToggle");
    const uint32_t locked = layer->mFlags;
    RunActionList("LayerLockPositionToggle");
    EXPECT_NE(layer->mFlags, locked);

    RunActionList("LayerToggleStencil");
    EXPECT_NE(layer->mFlags & cLayer::kFlagStencil, 0u);
    RunActionList("LayerToggleInvert,LayerToggleStencil");
    EXPECT_EQ(layer->mFlags & cLayer::kFlagStencil, 0u);
    EXPECT_NE(layer->mFlags & cLayer::kFlagStencilInverted, 0u);

    const int32_t last = layer->mLastFrame;
    RunActionList("AppendImage");
    EXPECT_EQ(layer->mLastFrame, last + 1);
    RunActionList("Undo");
    EXPECT_EQ(layer->mLastFrame, last);
}

TEST_F(ActionList, MakeAnimTurnsAnImageLayerIntoASequence) {
    cLayer* image = NewTestLayer(
        mClip, 16, cLayer::kTypeImage, "picture", 0, 0, [](int32_t) { return Flat(); }, [] { return Flat(); });
    cMultiProject::InsertLayerAfter(mClip, mClip->LastLayer(), image);
    mClip->mCurrentLayer = image;
    RunActionList("LayerMakeAnim");
    ASSERT_NE(mClip->mCurrentLayer, nullptr);
    EXPECT_EQ(mClip->mCurrentLayer->mType, cLayer::kTypeSequence);
}

TEST_F(ActionList, UndoMarksAndTheSpareImage) {
    Change("a");
    Change("b");
    Change("c");
    RunActionList("UndoLastToggleMark");
    ASSERT_NE(GetNthNewestUndoRecord(0), nullptr);
    EXPECT_NE(GetNthNewestUndoRecord(0)->mark, 0); // "c" is marked
    RunActionList("Undo,Undo,UndoGotoNextMark");
    EXPECT_EQ(JoinedBySpace(gUndoLog), "uc ub rb rc"); // redone up to the marked record

    static int32_t swaps = 0;
    cToolkitSeams seams = ToolkitSeams();
    const cToolkitSeams saved = seams;
    seams.swapSpareImage = [] {
        ++swaps;
        return 0;
    };
    SetToolkitSeams(seams);
    RunActionList("SwapSpare, swapspare");
    SetToolkitSeams(saved);
    EXPECT_EQ(swaps, 2);
    EXPECT_FALSE(NoticeShown());
}

} // namespace
