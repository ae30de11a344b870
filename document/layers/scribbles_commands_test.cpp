#include "document/layers/scribbles_commands.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document/image_list.h"
#include "document/internal/clip_test_support.h"
#include "document/internal/layer_test_constants.h"
#include "document/layer.h"
#include "document/layer_list.h"
#include "document/multi_project.h"
#include "document/undo.h"
#include "image/rgba_block.h"

namespace {


std::string Hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%x", value);
    return text;
}

// The pixels of an image that are not 0, as "x,y=value" items; "-" for an empty image.
std::string Pixels(const cRGBABlock& image) {
    std::string text;
    for (int32_t y = 0; y < image.Height(); ++y) {
        for (int32_t x = 0; x < image.Width(); ++x) {
            if (Word(image.At(x, y)) != 0) {
                text += std::to_string(x) + "," + std::to_string(y) + "=" + Hex(Word(image.At(x, y))) + " ";
            }
        }
    }
    return text.empty() ? "-" : text;
}

// A layer: name, type, hidden bit, frames, and each frame's drawing ("L" for an exposure); a Scribbles layer also
// gives its result images.
std::string DescribeLayer(const cLayer* layer) {
    std::string name;
    for (char16_t c : std::u16string(layer->mName.Text(), size_t(layer->mName.Length()))) {
        name += char(c);
    }
    std::string text = name + " t" + std::to_string(layer->mType) +
                       ((layer->mFlags & cLayer::kFlagHidden) ? " hidden" : "") + " [" +
                       std::to_string(layer->mFirstFrame) + "," + std::to_string(layer->mLastFrame) + "]";
    cRGBABlock image(layer->mWidth, layer->mHeight);
    for (int32_t f = layer->mFirstFrame; f <= layer->mLastFrame; ++f) {
        text += " | ";
        if (layer->IsExposure(f)) {
            text += "L";
            continue;
        }
        layer->GetEditImage(image, f);
        text += Pixels(image);
        if (layer->mType == cLayer::kTypeScribbles) {
            layer->GetImage(image, f);
            text += "/" + Pixels(image);
        }
    }
    return text;
}

std::unique_ptr<cRGBABlock> Dots(const std::vector<std::pair<int32_t, uint32_t>>& dots) {
    auto image = std::make_unique<cRGBABlock>(kSmallImageSide, kSmallImageSide);
    for (const auto& [at, color] : dots) {
        image->At(at % kSmallImageSide, at / kSmallImageSide) = ArgbPixel(color);
    }
    return image;
}

// A Scribbles layer "S" at the top of the clip over the clip's Sequence layer "lines" (its source), frames 0..3:
// drawing 0 red, drawing 1 empty, drawing 2 green, frame 3 an exposure of drawing 2. It is current at frame 0.
class ScribblesCommands : public cClipTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OpenDocument(kSmallImageSide, kSmallImageSide, u"clip"));
        mLines = mClip->FirstLayer();
        mLines->mName = cWString(u"lines");
        mLayer = new cLayer(mClip, kSmallImageSide, kSmallImageSide, cLayer::kTypeScribbles);
        mLayer->mName = cWString(u"S");
        ASSERT_TRUE(mLayer->AddExposures(0, 3));
        mLayer->BreakExposure(1);
        mLayer->BreakExposure(2);
        ASSERT_TRUE(mLayer->ClearImage(1));
        ASSERT_EQ(mLayer->SetImage(*Dots({{1, kRedArgb}}), 0, nullptr), 1);
        ASSERT_EQ(mLayer->SetImage(*Dots({{2, kGreenArgb}}), 2, nullptr), 1);
        ASSERT_TRUE(mLayer->IsExposure(3));
        mLayer->AddScribblesSource(mLines->mId);
        cMultiProject::InsertLayerAfter(mClip, nullptr, mLayer);
        mClip->mCurrentLayer = mLayer;
        mClip->mCurrentFrame = 0;
        History().Clear();
    }

    std::string State() const {
        std::string text;
        for (const cLayer* layer = mClip->FirstLayer(); layer != nullptr;
             layer = static_cast<const cLayer*>(layer->next)) {
            text += DescribeLayer(layer) + "\n";
        }
        return text;
    }

    // Runs the command; expects one undo step when `changes`, none otherwise, and that undo and redo give the states
    // back exactly.
    void ExpectOneStep(const std::function<void()>& command, bool changes) {
        const std::string before = State();
        command();
        const std::string after = State();
        if (!changes) {
            EXPECT_EQ(History().GetChangeCounter(), 0);
            EXPECT_EQ(after, before);
            return;
        }
        ASSERT_EQ(History().GetChangeCounter(), 1);
        ASSERT_EQ(UndoLastChange(), 1);
        EXPECT_EQ(State(), before);
        ASSERT_EQ(RedoLastChange(), 1);
        EXPECT_EQ(State(), after);
    }

    cLayer* mLines = nullptr;
    cLayer* mLayer = nullptr;
};

TEST_F(ScribblesCommands, SourceLayersFollowTheListAndUndo) {
    auto* other = new cLayer(mClip, kSmallImageSide, kSmallImageSide, cLayer::kTypeSequence);
    cMultiProject::InsertLayerAfter(mClip, mLines, other);
    History().Clear();
    const int32_t a = mLines->mId;
    const int32_t b = other->mId;
    struct cCase {
        std::vector<int32_t> wanted;
        std::vector<int32_t> after;
    };
    const std::vector<cCase> cases = {
        {{a}, {a}},       // unchanged: no undo step
        {{a, b}, {a, b}}, // one added
        {{b}, {b}},       // one removed, one added
        {{}, {}},         // all removed
    };
    for (const cCase& c : cases) {
        cValueArray<int32_t> start;
        start.Append(a);
        SetScribblesSourceLayers(mLayer, start);
        History().Clear();
        cValueArray<int32_t> wanted;
        for (int32_t id : c.wanted) {
            wanted.Append(id);
        }
        SetScribblesSourceLayers(mLayer, wanted);
        cValueArray<int32_t> ids;
        mLayer->GetScribblesSources(ids);
        std::vector<int32_t> got(ids.Count());
        for (int32_t i = 0; i < ids.Count(); ++i) {
            got[size_t(i)] = ids[i];
        }
        EXPECT_EQ(got, c.after);
        const bool changed = c.after != std::vector<int32_t>{a};
        ASSERT_EQ(History().GetChangeCounter(), changed ? 1 : 0);
        if (changed) {
            ASSERT_EQ(UndoLastChange(), 1);
            mLayer->GetScribblesSources(ids);
            ASSERT_EQ(ids.Count(), 1);
            EXPECT_EQ(ids[0], a);
        }
    }
    // Other layer types are left alone.
    cValueArray<int32_t> none;
    SetScribblesSourceLayers(mLines, none);
    EXPECT_EQ(History().GetChangeCounter(), 0);
}

// Filling puts drawing 0 into the empty drawing 1 only: painted drawings and exposures stay.
TEST_F(ScribblesCommands, FillEmptyDrawingsTouchesOnlyEmptyOnes) {
    ExpectOneStep([&] { FillEmptyScribbleDrawings(mLayer); }, true);
    cRGBABlock image(kSmallImageSide, kSmallImageSide);
    mLayer->GetEditImage(image, 1);
    EXPECT_EQ(Pixels(image), "1,0=ffff0000 ");
    mLayer->GetEditImage(image, 2);
    EXPECT_EQ(Pixels(image), "2,0=ff00ff00 ");
    EXPECT_TRUE(mLayer->IsExposure(3));
}

// Copying goes to every drawing with the current drawing's name; an unnamed current drawing does nothing.
TEST_F(ScribblesCommands, CopyToSameNamedDrawings) {
    ExpectOneStep([&] { CopyDrawingToSameNamed(mLayer); }, false);
    mLayer->SetImageName(0, cWString(u"a"));
    mLayer->SetImageName(1, cWString(u"b"));
    mLayer->SetImageName(2, cWString(u"a"));
    ExpectOneStep([&] { CopyDrawingToSameNamed(mLayer); }, true);
    cRGBABlock image(kSmallImageSide, kSmallImageSide);
    mLayer->GetEditImage(image, 2);
    EXPECT_EQ(Pixels(image), "1,0=ffff0000 ");
    mLayer->GetEditImage(image, 1);
    EXPECT_EQ(Pixels(image), "-");
}

// A source starting two frames earlier and changing image on every frame gives the layer two drawings in front and a
// drawing of its own on its exposure.
TEST_F(ScribblesCommands, FollowSourceExposuresAddsTheSourcesChanges) {
    ASSERT_TRUE(mLines->AddExposures(0, 5));
    for (int32_t f = 0; f <= 5; ++f) {
        mLines->BreakExposure(f);
        ASSERT_EQ(mLines->SetImage(*Dots({{f, kBlueArgb}}), f, nullptr), 1);
    }
    mLines->mFirstFrame = -2;
    mLines->mLastFrame = 3;
    History().Clear();
    ExpectOneStep([&] { FollowSourceExposures(mLayer, false); }, true);
    EXPECT_EQ(mLayer->mFirstFrame, -2);
    EXPECT_EQ(mLayer->mLastFrame, 3);
    for (int32_t f = -2; f <= 3; ++f) {
        EXPECT_FALSE(mLayer->IsExposure(f)) << f;
    }
    cRGBABlock image(kSmallImageSide, kSmallImageSide);
    mLayer->GetEditImage(image, 0);
    EXPECT_EQ(Pixels(image), "1,0=ffff0000 ");
    // Without sources nothing happens.
    mLayer->RemoveScribblesSource(mLines->mId);
    History().Clear();
    ExpectOneStep([&] { FollowSourceExposures(mLayer, false); }, false);
}

// Extracting two colours one layer each: two Sequence layers directly above, named after the colours, over the
// layer's frames, with its exposures; a frame without the colour is an empty drawing; the source ends hidden.
TEST_F(ScribblesCommands, ExtractColorsPerColour) {
    cImageList* results = mLayer->GetScribbleImages();
    results->Unlink(1);
    results->Unlink(2);
    ASSERT_TRUE(results->ClearImage(1));
    ASSERT_EQ(results->SetImage(*Dots({{9, kRedArgb}}), 0), 1);
    ASSERT_EQ(results->SetImage(*Dots({{18, kRedArgb}, {27, kGreenArgb}}), 2), 1);
    ASSERT_EQ(results->IsLink(3), 1);
    tScribblesColorList colors(2);
    colors[0].mColor = kRedArgb;
    colors[0].mName = cWString(u"R");
    colors[1].mColor = kGreenArgb;
    colors[1].mName = cWString(u"G");
    ExpectOneStep([&] { ExtractScribbleColors(mLayer, colors, true, false, 1); }, true);
    const cLayer* red = mClip->FirstLayer();
    ASSERT_NE(red, nullptr);
    const auto* green = static_cast<const cLayer*>(red->next);
    ASSERT_EQ(green->next, mLayer);
    EXPECT_EQ(DescribeLayer(red), "S_R t2 [0,3] | 1,1=ffff0000  | - | 2,2=ffff0000  | L");
    EXPECT_EQ(DescribeLayer(green).substr(0, 12), "S_G t2 [0,3]");
    cRGBABlock image(kSmallImageSide, kSmallImageSide);
    green->GetImage(image, 2);
    EXPECT_EQ(Pixels(image), "3,3=ff00ff00 ");
    EXPECT_TRUE(green->IsExposure(3));
    EXPECT_NE(mLayer->mFlags & cLayer::kFlagHidden, 0u);
    // One layer for all colours together, the source shown again.
    History().Clear();
    mLayer->mFlags |= cLayer::kFlagHidden;
    ExpectOneStep([&] { ExtractScribbleColors(mLayer, colors, false, false, 0); }, true);
    const auto* all = static_cast<const cLayer*>(mLayer->previous);
    EXPECT_EQ(DescribeLayer(all).substr(0, 4), "S  t");
    all->GetImage(image, 2);
    EXPECT_EQ(Pixels(image), "2,2=ffff0000 3,3=ff00ff00 ");
    EXPECT_EQ(mLayer->mFlags & cLayer::kFlagHidden, 0u);
    // Nothing chosen, or not a Scribbles layer: nothing happens.
    History().Clear();
    ExpectOneStep([&] { ExtractScribbleColors(mLayer, {}, true, false, 1); }, false);
    ExpectOneStep([&] { ExtractScribbleColors(mLines, colors, true, false, 1); }, false);
}

// The apply-changes actions act on the current Scribbles layer only.
TEST_F(ScribblesCommands, ApplyChangesActions) {
    struct cCase {
        const char* action;
        bool recognised;
        bool after;
    };
    const cCase cases[] = {
        {"LayerScribblesInactivateApplyChanges", true, false}, {"LayerScribblesInactivateApplyChanges", true, false},
        {"LayerScribblesToggleApplyChanges", true, true},      {"LayerScribblesToggleApplyChanges", true, false},
        {"LayerScribblesActivateApplyChanges", true, true},    {"LayerSomethingElse", false, true}};
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.action);
        EXPECT_EQ(RunScribblesApplyChangesAction(c.action), c.recognised);
        EXPECT_EQ(mLayer->GetScribblesApplyChanges(), c.after);
    }
    mClip->mCurrentLayer = mLines;
    EXPECT_TRUE(RunScribblesApplyChangesAction("LayerScribblesToggleApplyChanges"));
    EXPECT_TRUE(mLayer->GetScribblesApplyChanges());
}

// An exposure-sheet layer converts into drawings where its expanded cells change and links where they repeat; its
// cells are cleared.
TEST_F(ScribblesCommands, ExposureSheetLayerConvertsByCellChanges) {
    auto* sheet = new cLayer(mClip, kSmallImageSide, kSmallImageSide, cLayer::kTypeXSheet);
    sheet->mCells.Clear();
    for (const char16_t* cell : {u"1", u"-", u"2", u"2", u"", u"-"}) {
        sheet->mCells.Append(cWString(cell));
    }
    sheet->mLastFrame = 5;
    cMultiProject::InsertLayerAfter(mClip, nullptr, sheet);
    ASSERT_TRUE(sheet->ConvertToScribbles());
    EXPECT_EQ(sheet->mType, cLayer::kTypeScribbles);
    EXPECT_EQ(sheet->mCells.Count(), 0);
    std::string links;
    for (int32_t f = 0; f <= 5; ++f) {
        links += sheet->IsExposure(f) ? "L" : "D";
        links += sheet->GetScribbleImages()->IsLink(f) != 0 ? "L" : "D";
    }
    EXPECT_EQ(links, "DDLLDDLLDDLL");
    EXPECT_EQ(sheet->mScribbles->mNesting, 1);
}

} // namespace
