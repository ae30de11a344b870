#include "document/xsheet_layer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/image_list.h"
#include "document/internal/layer_test_constants.h"
#include "document/internal/project_test_support.h"
#include "document/layer.h"
#include "document/layer_clipboard.h"
#include "document/multi_project.h"
#include "document/undo.h"
#include "image/rgba_block.h"

namespace {

using tTexts = std::vector<std::u16string>;


uint32_t Argb(const cRGBAPixel& p) {
    return (uint32_t(p.a) << 24) | (uint32_t(p.r) << 16) | (uint32_t(p.g) << 8) | p.b;
}

void FillArgb(cRGBABlock& image, uint32_t argb) {
    for (int32_t y = 0; y < image.Height(); ++y) {
        for (int32_t x = 0; x < image.Width(); ++x) {
            image.At(x, y) = ArgbPixel(argb);
        }
    }
}

tTexts Cells(const cLayer& layer) {
    tTexts texts;
    for (int32_t i = 0; i < layer.mCells.Count(); ++i) {
        texts.emplace_back(layer.mCells[i].View());
    }
    return texts;
}

class XSheetLayer : public cProjectTest {
protected:
    void SetUp() override {
        cProjectTest::SetUp();
        cStoryboard* document = NewDocument(kWidth, kHeight);
        document->GetDrawingAt(0)->Activate();
        mClip = GetCurrentProject();
        ASSERT_NE(mClip, nullptr);
        // Each test writes its own sources.
        mClip->mXSheetSources.clear();
    }
    void TearDown() override {
        mLists.clear();
        cProjectTest::TearDown();
    }

    // An image list of the given size with one opaque image of each colour; the fixture owns it.
    cImageList* NewList(const std::vector<uint32_t>& colours, int32_t width = kWidth, int32_t height = kHeight) {
        mLists.push_back(std::make_unique<cImageList>("", width, height, 1.0));
        cImageList* list = mLists.back().get();
        cRGBABlock image(width, height);
        for (uint32_t colour : colours) {
            FillArgb(image, colour);
            EXPECT_NE(list->InsertImage(&image, list->Count() - 1), 0u);
        }
        return list;
    }

    void AddSource(const char16_t* name, int32_t type, cImageList* list = nullptr, int32_t layerId = 0,
                   uint32_t clipId = 0) {
        cXSheetSource source;
        source.mName = cWString(name);
        source.mType = type;
        source.mImageList = list;
        source.mLayerId = layerId;
        source.mClipId = clipId;
        mClip->mXSheetSources.push_back(source);
    }

    // An XSheet layer of the clip at the top of its list, frames 0 .. cells - 1.
    cLayer* AddXSheet(const tTexts& cells, const char16_t* defaultSource = u"") {
        auto* layer = new cLayer(mClip, kWidth, kHeight, cLayer::kTypeXSheet);
        SetCells(*layer, cells);
        layer->mDefaultSourceName = cWString(defaultSource);
        cMultiProject::InsertLayerAfter(mClip, nullptr, layer);
        return layer;
    }

    static void SetCells(cLayer& layer, const tTexts& cells) {
        layer.mCells.Clear();
        for (const std::u16string& cell : cells) {
            layer.mCells.Append(cWString(cell.c_str()));
        }
        layer.mLastFrame = layer.mFirstFrame + int32_t(cells.size()) - 1;
    }

    // The colour at the image's centre after rendering the frame.
    uint32_t Rendered(const cLayer& layer, int32_t frame, bool* result = nullptr) {
        cRGBABlock image(kWidth, kHeight);
        FillArgb(image, kWhiteArgb); // rendering must clear it
        const bool rendered = layer.RenderXSheetImage(image, frame);
        if (result != nullptr) {
            *result = rendered;
        }
        return Argb(image.At(kWidth / 2, kHeight / 2));
    }

    static constexpr int32_t kWidth = 32;
    static constexpr int32_t kHeight = 16;
    cMultiProject* mClip = nullptr;
    std::vector<std::unique_ptr<cImageList>> mLists;
};

TEST_F(XSheetLayer, CellsResolveToSourceAndFrame) {
    mClip->SetStartFrame(1);
    AddSource(u"A", cXSheetSource::kTypeImageList, NewList({kRedArgb}));
    AddSource(u"B", cXSheetSource::kTypeImageList, NewList({kGreenArgb}));
    AddSource(u"A", cXSheetSource::kTypeImageList, NewList({kBlueArgb})); // a later namesake is never chosen
    const tTexts cells = {u"-",     u"A:3", u"-",   u"",  u"-",    u"4",  u"7th",
                          u"A:B:3", u"C:2", u"a:3", u"x", u"B:-2", u"A:", u"B:12"};
    cLayer* layer = AddXSheet(cells, u"B");
    const cXSheetSource* a = &mClip->mXSheetSources[0];
    const cXSheetSource* b = &mClip->mXSheetSources[1];
    struct Case {
        int32_t position;
        const cXSheetSource* source; // null: designates nothing
        int32_t frame;
    };
    const Case cases[] = {
        {0, nullptr, 0},                    // a first continuing cell continues nothing
        {1, a, 2},                          // number minus the start frame
        {2, a, 2},                          // continues the cell before
        {3, nullptr, 0},                    // empty
        {4, nullptr, 0},                    // continues an empty cell
        {5, b, 3},                          // one piece: the default source
        {6, b, 6},                          // digits followed by other characters
        {7, nullptr, 0},                    // three pieces
        {8, nullptr, 0},                    // unknown source
        {9, nullptr, 0},                    // names compare exactly
        {10, nullptr, 0},                   // no number
        {11, b, -3},                        // a sign is part of the number
        {12, nullptr, 0},                   // an empty number piece
        {13, b, 11},      {14, nullptr, 0}, // past the cells
        {-1, nullptr, 0},
    };
    for (const Case& c : cases) {
        int32_t frame = 0;
        EXPECT_EQ(layer->ResolveXSheetCell(c.position, frame), c.source) << c.position;
        if (c.source != nullptr) {
            EXPECT_EQ(frame, c.frame) << c.position;
        }
    }

    cImageList* list = nullptr;
    EXPECT_EQ(layer->ResolveXSheetCellImage(1, list), 2);
    EXPECT_EQ(list, a->mImageList);
    EXPECT_EQ(layer->ResolveXSheetCellImage(3, list), -1);
    EXPECT_EQ(list, nullptr);

    // Only exposure-sheet layers have cells.
    int32_t frame = 0;
    EXPECT_EQ(mClip->LastLayer()->ResolveXSheetCell(0, frame), nullptr);
}

TEST_F(XSheetLayer, DefaultSourceFollowsItsName) {
    AddSource(u"A", cXSheetSource::kTypeImageList, NewList({kRedArgb}));
    AddSource(u"B", cXSheetSource::kTypeImageList, NewList({kGreenArgb}));
    cLayer* layer = AddXSheet({u"0"}, u"B");
    int32_t frame = 0;
    EXPECT_EQ(layer->ResolveXSheetCell(0, frame), &mClip->mXSheetSources[1]);

    mClip->mXSheetSources[1].mName = cWString(u"Renamed");
    EXPECT_EQ(layer->ResolveXSheetCell(0, frame), nullptr);

    // A source of the name again, at another place of the table: the cached index is looked up afresh.
    mClip->mXSheetSources[0].mName = cWString(u"B");
    EXPECT_EQ(layer->ResolveXSheetCell(0, frame), &mClip->mXSheetSources[0]);
    mClip->mXSheetSources.erase(mClip->mXSheetSources.begin());
    EXPECT_EQ(layer->ResolveXSheetCell(0, frame), nullptr);
    EXPECT_EQ(layer->mDefaultSourceIndex, -1);
}

TEST_F(XSheetLayer, ExpandAndNormalizeConvertBetweenForms) {
    struct Case {
        const char16_t* defaultSource;
        tTexts stored;
        tTexts expanded;
        tTexts normalized;
    };
    const Case cases[] = {
        {u"B", {u"3", u"-", u"4"}, {u"B:3", u"B:3", u"B:4"}, {u"3", u"-", u"4"}},
        {u"B",
         {u"-", u"A:2", u"", u"-", u"A:2", u"2"},
         {u"-", u"A:2", u"", u"", u"A:2", u"B:2"},
         {u"-", u"A:2", u"", u"", u"A:2", u"2"}},
        {u"B", {u"B:5", u"5", u"A:1:2"}, {u"B:5", u"B:5", u"A:1:2"}, {u"5", u"-", u"A:1:2"}},
        {u"", {u"7", u"-"}, {u":7", u":7"}, {u"7", u"-"}},
    };
    for (const Case& c : cases) {
        cLayer* layer = AddXSheet(c.stored, c.defaultSource);
        layer->ExpandXSheetCells();
        EXPECT_EQ(Cells(*layer), c.expanded);
        layer->NormalizeXSheetCells();
        EXPECT_EQ(Cells(*layer), c.normalized);
    }
}

TEST_F(XSheetLayer, InsertingAndCopyingCellsKeepWhatFramesShow) {
    AddSource(u"A", cXSheetSource::kTypeImageList, NewList({kRedArgb, kGreenArgb}));
    AddSource(u"B", cXSheetSource::kTypeImageList, NewList({kRedArgb, kGreenArgb, kBlueArgb}));
    cLayer* layer = AddXSheet({u"1", u"-", u"2"}, u"B");

    // An empty cell inside an exposure: the frame after it still shows the exposed image.
    ASSERT_FALSE(layer->InsertEmptyFrame(0));
    EXPECT_EQ(Cells(*layer), (tTexts{u"1", u"", u"1", u"2"}));
    EXPECT_EQ(layer->mLastFrame, 3);

    ASSERT_FALSE(layer->DuplicateFrame(2));
    EXPECT_EQ(Cells(*layer), (tTexts{u"1", u"", u"1", u"-", u"2"}));

    // A copied cell brings the text it stands for in its own layer, with that layer's default source.
    cLayer* other = AddXSheet({u"0", u"-"}, u"A");
    ASSERT_TRUE(layer->CopyFrameFrom(1, *other, 1));
    EXPECT_EQ(Cells(*layer), (tTexts{u"1", u"A:0", u"", u"1", u"-", u"2"}));
    EXPECT_EQ(Rendered(*layer, 1), kRedArgb);
    EXPECT_EQ(Rendered(*layer, 4), kGreenArgb);
}

// Cells pasted into a sheet layer are one step whose undo gives the cells back and whose redo pastes them again.
TEST_F(XSheetLayer, PastedCellsUndoAndRedo) {
    AddSource(u"B", cXSheetSource::kTypeImageList, NewList({kRedArgb, kGreenArgb, kBlueArgb}));
    cLayer* target = AddXSheet({u"1", u"-", u"-"}, u"B");
    cLayer* source = AddXSheet({u"2", u"3"}, u"B");
    mClip->mCurrentLayer = source;
    ASSERT_TRUE(CopyImagesToClipboard(0, 1));
    mClip->mCurrentLayer = target;
    mClip->mCurrentFrame = 1;
    EXPECT_EQ(PasteImagesIntoCurrentLayer(), 2);
    const tTexts pasted = Cells(*target);
    EXPECT_EQ(pasted, (tTexts{u"1", u"2", u"3", u"1", u"-"}));
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_EQ(Cells(*mClip->mCurrentLayer), (tTexts{u"1", u"-", u"-"}));
    ASSERT_EQ(RedoLastChange(), 1);
    EXPECT_EQ(Cells(*mClip->mCurrentLayer), pasted);
    EXPECT_EQ(Rendered(*mClip->mCurrentLayer, 1), kBlueArgb);
}

TEST_F(XSheetLayer, RenderComposesTheSourcesOfACell) {
    cLayer* base = mClip->LastLayer(); // the clip's Sequence layer
    cRGBABlock image(kWidth, kHeight);
    FillArgb(image, kBlueArgb);
    ASSERT_EQ(base->SetImage(image, 0, nullptr), 1);
    ASSERT_TRUE(base->AddExposures(0, 2));

    AddSource(u"Empty", cXSheetSource::kTypeNone);
    AddSource(u"List", cXSheetSource::kTypeImageList, NewList({kRedArgb, kGreenArgb}));
    AddSource(u"Small", cXSheetSource::kTypeImageList, NewList({kGreenArgb}, kWidth / 2, kHeight / 2));
    AddSource(u"Layer", cXSheetSource::kTypeLayer, nullptr, base->mId);
    AddSource(u"Gone", cXSheetSource::kTypeLayer, nullptr, 999999);
    AddSource(u"NoList", cXSheetSource::kTypeImageList);
    AddSource(u"Clip", cXSheetSource::kTypeClip, nullptr, 0, mClip->mId);
    cLayer* layer =
        AddXSheet({u"Empty:0", u"List:1", u"Small:0", u"Layer:2", u"Gone:0", u"NoList:0", u"List:5", u"Clip:1", u""});
    struct Case {
        int32_t frame;
        bool result;
        uint32_t colour;
    };
    const Case cases[] = {
        {0, true, 0},      // a source of no kind shows nothing
        {1, true, kGreenArgb}, // list of the image's size
        {2, true, kGreenArgb}, // smaller list, scaled up
        {3, true, kBlueArgb},  // through the layer
        {4, false, 0},     // deleted layer
        {5, false, 0},     // list source without a list
        {6, true, 0},      // number past the list
        {7, true, kBlueArgb},  // the clip that holds this layer shows its other layers only
        {8, false, 0},     // empty cell
        {9, false, 0},     // outside the layer
    };
    for (const Case& c : cases) {
        bool result = !c.result;
        EXPECT_EQ(Rendered(*layer, c.frame, &result), c.colour) << c.frame;
        EXPECT_EQ(result, c.result) << c.frame;
    }

    // The reader of the layer's images renders the cells too.
    ASSERT_EQ(layer->GetImage(image, 1), 1);
    EXPECT_EQ(Argb(image.At(0, 0)), kGreenArgb);
}

TEST_F(XSheetLayer, ThumbnailAndBlendShowTheRenderedCell) {
    AddSource(u"List", cXSheetSource::kTypeImageList, NewList({kRedArgb, kGreenArgb}));
    cLayer* layer = AddXSheet({u"List:1", u""});
    layer->mBlendingMode = 0;

    cRGBABlock thumbnail(8, 4);
    EXPECT_TRUE(layer->GetThumbnail(0, thumbnail));
    EXPECT_EQ(Argb(thumbnail.At(4, 2)), kGreenArgb);
    FillArgb(thumbnail, kWhiteArgb);
    EXPECT_FALSE(layer->GetThumbnail(1, thumbnail)); // nothing to show: cleared
    EXPECT_EQ(Argb(thumbnail.At(4, 2)), 0u);

    cRGBABlock target(kWidth, kHeight);
    FillArgb(target, kBlueArgb);
    ASSERT_EQ(layer->BlendImageInto(target, 0, 256), 1);
    EXPECT_EQ(Argb(target.At(5, 5)), kGreenArgb);
}

TEST_F(XSheetLayer, LayerSourceCarriesDensityIntoTheReference) {
    cLayer* base = mClip->LastLayer();
    base->mDensity = 51;
    AddSource(u"Layer", cXSheetSource::kTypeLayer, nullptr, base->mId);
    cLayer* layer = AddXSheet({u"Layer:0"});
    tImageRefList references;
    tLayerStack visited;
    ASSERT_TRUE(cLayer::CollectImageRefs(layer, 0, references, visited, 0.5));
    ASSERT_EQ(references.Count(), 1);
    EXPECT_EQ(references[0].mList, base->mSequenceImages);
    EXPECT_DOUBLE_EQ(references[0].mOpacity, 0.5 * 51 / 255);
    EXPECT_EQ(visited.Count(), 0);
}

// A source that leads back to the layer being collected ends there instead of recursing without end.
TEST_F(XSheetLayer, SelfReferencingSourcesTerminate) {
    cLayer* first = AddXSheet({u"Second:0"});
    cLayer* second = AddXSheet({u"First:0"});
    cLayer* self = AddXSheet({u"Self:0"});
    AddSource(u"First", cXSheetSource::kTypeLayer, nullptr, first->mId);
    AddSource(u"Second", cXSheetSource::kTypeLayer, nullptr, second->mId);
    AddSource(u"Self", cXSheetSource::kTypeLayer, nullptr, self->mId);
    for (const cLayer* layer : {first, second, self}) {
        tImageRefList references;
        tLayerStack visited;
        EXPECT_TRUE(cLayer::CollectImageRefs(layer, 0, references, visited, 1.0));
        EXPECT_EQ(references.Count(), 0);
        EXPECT_EQ(visited.Count(), 0);
        bool result = false;
        EXPECT_EQ(Rendered(*layer, 0, &result), 0u);
        EXPECT_TRUE(result);
    }
}

// Exposure-sheet layers that all show the clip that holds them can reach one another in every order; each layer is
// gone through once, so the collection ends at once and the image below them comes out once.
TEST_F(XSheetLayer, LayersThatShowOneAnotherAreEachCollectedOnce) {
    cLayer* base = mClip->LastLayer();
    cRGBABlock image(kWidth, kHeight);
    FillArgb(image, kBlueArgb);
    ASSERT_EQ(base->SetImage(image, 0, nullptr), 1);
    ASSERT_TRUE(base->AddExposures(0, 2));
    AddSource(u"Clip", cXSheetSource::kTypeClip, nullptr, 0, mClip->mId);
    std::vector<cLayer*> sheets;
    for (int32_t i = 0; i < 9; ++i) {
        sheets.push_back(AddXSheet({u"Clip:1", u"Clip:1", u"Clip:1"}));
    }
    for (const cLayer* start : {sheets.back(), sheets.front(), sheets[4]}) {
        tImageRefList references;
        tLayerStack visited;
        ASSERT_TRUE(cLayer::CollectImageRefs(start, 0, references, visited, 1.0));
        ASSERT_EQ(references.Count(), 1);
        EXPECT_EQ(references[0].mList, base->mSequenceImages);
        EXPECT_EQ(visited.Count(), 0);
        EXPECT_EQ(Rendered(*start, 2), kBlueArgb);
    }
}

TEST_F(XSheetLayer, ConversionToSequenceLinksRepeatedCellsAndUndoes) {
    AddSource(u"B", cXSheetSource::kTypeImageList, NewList({kRedArgb, kGreenArgb, kBlueArgb}));
    cLayer* layer = AddXSheet({u"1", u"-", u"2"}, u"B");
    const int32_t id = layer->mId;
    layer->mAllIcons = 0;

    EXPECT_EQ(cLayer::MakeAnimation(layer), 0);
    ASSERT_EQ(layer->mType, cLayer::kTypeSequence);
    cImageList* list = layer->mSequenceImages;
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->Count(), 3);
    EXPECT_EQ(list->IsLink(0), 0);
    EXPECT_NE(list->IsLink(1), 0);
    EXPECT_EQ(list->IsLink(2), 0);
    cRGBABlock image(kWidth, kHeight);
    const uint32_t expected[] = {kGreenArgb, kGreenArgb, kBlueArgb};
    for (int32_t frame = 0; frame < 3; ++frame) {
        ASSERT_EQ(layer->GetImage(image, frame), 1);
        EXPECT_EQ(Argb(image.At(3, 3)), expected[frame]) << frame;
    }
    EXPECT_EQ(layer->mCells.Count(), 0);
    EXPECT_TRUE(layer->mDefaultSourceName.IsEmpty());
    EXPECT_EQ(layer->mAllIcons, 1);

    // Undo gives the cells back exactly as stored; redo makes the same Sequence again.
    ASSERT_EQ(UndoLastChange(), 1);
    layer = cMultiProject::FindLayerById(mClip, id);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->mType, cLayer::kTypeXSheet);
    EXPECT_EQ(Cells(*layer), (tTexts{u"1", u"-", u"2"}));
    EXPECT_EQ(std::u16string(layer->mDefaultSourceName.View()), u"B");
    EXPECT_EQ(layer->mAllIcons, 0);
    ASSERT_EQ(RedoLastChange(), 1);
    layer = cMultiProject::FindLayerById(mClip, id);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->mType, cLayer::kTypeSequence);
    ASSERT_EQ(layer->GetImage(image, 2), 1);
    EXPECT_EQ(Argb(image.At(0, 0)), kBlueArgb);
}

TEST_F(XSheetLayer, ClearRemovesCellsAndDefaultSource) {
    AddSource(u"B", cXSheetSource::kTypeImageList, NewList({kRedArgb}));
    cLayer* layer = AddXSheet({u"0", u"-"}, u"B");
    int32_t frame = 0;
    ASSERT_NE(layer->ResolveXSheetCell(0, frame), nullptr);
    layer->ClearXSheetCells();
    EXPECT_EQ(layer->mCells.Count(), 0);
    EXPECT_TRUE(layer->mDefaultSourceName.IsEmpty());
    EXPECT_EQ(layer->mDefaultSourceIndex, -1);
}

} // namespace
