/*
 * Gives tests a fixture that opens an 8 by 8 document, keeps its clip in mClip and sends the
 * toolkit's and the main window's hook calls to a counter of beeps and panel redraws. AddSheet
 * fills a layer through SetCellTexts, and CellTexts reads the cells back. SheetPicture flattens
 * layers and sources into one text, so a test can take it before and after an edit and compare the
 * two. SetUp has to succeed before a helper that uses mClip is called.
 */
#pragma once
// Test support for the exposure-sheet code: a current document with its clip, XSheet layers made from cell lists,
// and a full picture of the clip's exposure-sheet state for exact before/after comparisons.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "document/internal/project_test_support.h"
#include "document/layer.h"
#include "document/multi_project.h"

using tCellTexts = std::vector<std::u16string>;

inline tCellTexts CellTexts(const cLayer& layer) {
    tCellTexts texts;
    for (int32_t i = 0; i < layer.mCells.Count(); ++i) {
        texts.emplace_back(layer.mCells[i].View());
    }
    return texts;
}

// Cell i stands for clip frame first + i, so the frame range follows from the number of texts:
// first 3 with four texts gives frames 3 to 6. An empty list leaves mLastFrame one below
// mFirstFrame.
inline void SetCellTexts(cLayer& layer, int32_t first, const tCellTexts& texts) {
    layer.mCells.Clear();
    for (const std::u16string& text : texts) {
        layer.mCells.Append(cWString(text.c_str()));
    }
    layer.mFirstFrame = first;
    layer.mLastFrame = first + int32_t(texts.size()) - 1;
}

// Every field of the XSheet layers and of the sources, as one text.
inline std::u16string SheetPicture(const cMultiProject& clip) {
    std::u16string picture;
    // The comma ends each number, so that 1 followed by 23 can't read the same as 12 followed by
    // 3.
    auto number = [&picture](int64_t value) {
        for (const char c : std::to_string(value)) {
            picture += char16_t(c);
        }
        picture += u',';
    };
    for (int32_t i = 0; i < clip.mLayerCount; ++i) {
        const cLayer* layer = cMultiProject::GetLayerAt(&clip, i);
        // Layers of other types are left out, so a change to one of them doesn't show in a
        // comparison.
        if (layer->mType != cLayer::kTypeXSheet) {
            continue;
        }
        picture += u"layer ";
        number(layer->mId);
        number(layer->mFirstFrame);
        number(layer->mLastFrame);
        picture += layer->mDefaultSourceName.View();
        picture += u"|";
        for (const std::u16string& cell : CellTexts(*layer)) {
            picture += cell;
            picture += u'|';
        }
        picture += u'\n';
    }
    for (const cXSheetSource& source : clip.mXSheetSources) {
        picture += u"source ";
        number(source.mType);
        picture += source.mName.View();
        picture += u',';
        number(source.mLayerId);
        number(source.mClipId);
        picture += source.mProjectPath.View();
        picture += u',';
        picture += source.mVideoPath.View();
        picture += u',';
        for (const int32_t value : {source.mVideoField, source.mVideoIn, source.mVideoOut, source.mVideoRotation,
                                    source.mVideoAlpha, source.mVideoKeepSize}) {
            number(value);
        }
        picture += u'\n';
    }
    return picture;
}

// Counts the warning beeps and the layer panel redraws besides what the project neighbours record.
class cBeepingNeighbours : public cProjectNeighbours {
public:
    void PlayFeedbackSound(int32_t kind) override {
        (void)kind;
        ++beeps;
    }
    void RedrawLayerPanels(bool full) override {
        (void)full;
        ++layerPanelRedraws;
    }
    int32_t beeps = 0;
    int32_t layerPanelRedraws = 0;
};

class cXSheetTest : public cProjectTest {
protected:
    void SetUp() override {
        cProjectTest::SetUp();
        // Installed before NewDocument, so hook calls made while the document is created already
        // reach mBeeping.
        nToolkit::InstallHooks(&mBeeping);
        nMainWindow::InstallHooks(&mBeeping);
        cStoryboard* document = NewDocument(kWidth, kHeight);
        document->GetDrawingAt(0)->Activate();
        mClip = GetCurrentProject();
        ASSERT_NE(mClip, nullptr);
    }
    void TearDown() override {
        // The hooks point at a member of this fixture and must be gone before it is destroyed.
        nToolkit::InstallHooks(nullptr);
        nMainWindow::InstallHooks(nullptr);
        cProjectTest::TearDown();
    }

    // A new XSheet layer at the bottom of the clip holding the cells from the clip frame first on.
    cLayer* AddSheet(int32_t first, const tCellTexts& cells, const char16_t* defaultName = u"A") {
        auto* layer = new cLayer(mClip, kWidth, kHeight, cLayer::kTypeXSheet);
        cMultiProject::InsertLayerAfter(mClip, mClip->LastLayer(), layer);
        SetCellTexts(*layer, first, cells);
        layer->mDefaultSourceName = cWString(defaultName);
        return layer;
    }
    int32_t Column(const cLayer* layer) const { return cMultiProject::GetLayerIndex(mClip, layer); }
    // The reference is to the element inside mXSheetSources, not to the local it was copied from;
    // don't hold it across a change to that list.
    cXSheetSource& AddSource(const char16_t* name, int32_t type = cXSheetSource::kTypeNone) {
        cXSheetSource source;
        source.mName = cWString(name);
        source.mType = type;
        mClip->mXSheetSources.push_back(source);
        return mClip->mXSheetSources.back();
    }

    static constexpr int32_t kWidth = 8;
    static constexpr int32_t kHeight = 8;
    cMultiProject* mClip = nullptr;
    cBeepingNeighbours mBeeping;
};
