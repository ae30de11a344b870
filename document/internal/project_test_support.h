#pragma once
// Test support for project documents: the disk block store, localised texts for the titles, recorders of the
// neighbours a document talks to, and cleanup of every document a test made.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "document/document.h"
#include "document/internal/image_store_test_support.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "document/shot.h"
#include "document/undo.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"

class cProjectNeighbours : public nToolkit::cToolkitHooks,
                           public nCustomPanels::cCustomPanelHooks,
                           public nStoryboard::cStoryboardHooks,
                           public nMainWindow::cMainWindowObserver,
                           public nProjectWindow::cProjectWindowHooks {
public:
    int32_t GetInputModeKind() override { return inputMode; }
    void BeginInputMode(int32_t mode) override { inputMode = mode; }
    void AddMainLoopCallback(void (*callback)(void*), void* data) override { callbacks.emplace_back(callback, data); }
    void RemoveMainLoopCallback(void (*callback)(void*), void* data) override {
        std::erase(callbacks, std::make_pair(callback, data));
    }
    void ShowDocumentPanels(cStoryboard* document, bool show) override { panels.emplace_back(document, show); }
    void RefreshStoryboardPanel(bool now) override {
        (void)now;
        ++storyboardRefreshes;
    }
    void RefreshLayerPanelContent() override { ++layerPanelRefreshes; }
    void OpenProjectWindow(cMultiProject* clip) override { openedWindows.push_back(clip); }

    int32_t inputMode = 0;
    std::vector<std::pair<void (*)(void*), void*>> callbacks;
    std::vector<std::pair<cStoryboard*, bool>> panels;
    int32_t storyboardRefreshes = 0;
    int32_t layerPanelRefreshes = 0;
    std::vector<cMultiProject*> openedWindows;
};

// Installs one recorder as every neighbour hook of the document, or takes them all back with null.
inline void InstallProjectNeighbours(cProjectNeighbours* neighbours) {
    nToolkit::InstallHooks(neighbours);
    nCustomPanels::InstallHooks(neighbours);
    nStoryboard::InstallHooks(neighbours);
    nMainWindow::InstallHooks(neighbours);
    nProjectWindow::InstallHooks(neighbours);
}

// Closes the documents opened since a test began (newest first, each deleting its clips) with none left current, and
// frees the undo records.
inline void CloseDocumentsOpenedSince(int32_t before) {
    SetCurrentStoryboard(nullptr);
    SetActiveDocument(nullptr);
    while (CountOpenDocuments() > before)
        delete GetOpenDocument(0);
    FreeAllUndoRecords();
}

class cProjectTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(mDiskMap.IsOpen());
        InstallProjectNeighbours(&mNeighbours);
        nBase::nUserInteraction::SetLocalizedTextHook(&Text);
        SetCurrentStoryboard(nullptr);
        SetActiveDocument(nullptr);
    }

    void TearDown() override {
        // Documents go newest first, each deleting its clips.
        while (CountOpenDocuments() > mDocumentsBefore) {
            delete GetOpenDocument(0);
        }
        FreeAllUndoRecords();
        nBase::nUserInteraction::SetLocalizedTextHook(nullptr);
        nBase::nUserInteraction::SetTextHook(nullptr);
        nBase::nUserInteraction::SetWarningHook(nullptr);
        InstallProjectNeighbours(nullptr);
    }

    static const cWString& Text(uint32_t identifier) {
        static const std::map<uint32_t, cWString> texts = {
            {9580100, cWString(u"Untitled")},   {9580106, cWString(u"Shot")},    {9580105, cWString(u"Clip")},
            {9580055, cWString(u" copy")},      {60360, cWString(u"Password?")}, {60361, cWString(u"Wrong")},
            {60362, cWString(u"New password?")}};
        static const cWString none;
        const auto found = texts.find(identifier);
        return found != texts.end() ? found->second : none;
    }

    // A new document with its first shot and clip (frame rate 24).
    static cStoryboard* NewDocument(int32_t width = 32, int32_t height = 16) {
        return new cStoryboard(width, height, 24.0, 1.0, 0, 0, false);
    }

    // Gives the clip's content frames [0, frames - 1].
    static void SetLength(cStoryboard::cDrawing* drawing, int32_t frames) {
        cLayer* layer = drawing->mContent->mCurrentLayer;
        if (frames > layer->mLastFrame + 1) {
            ASSERT_TRUE(layer->AddExposures(layer->mLastFrame, frames - 1 - layer->mLastFrame));
        }
        ASSERT_EQ(drawing->mContent->GetLastFrame(), frames - 1);
    }

    const int32_t mDocumentsBefore = CountOpenDocuments();
    cScopedDiskMap mDiskMap;
    cProjectNeighbours mNeighbours;
};
