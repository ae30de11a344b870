/*
 * Drives layer creation, layer conversion and the re-insertion of stored images against a real
 * clip and checks names, list order, frame ranges, pixels and undo steps. The LayerCreation
 * fixture opens a document whose single layer is named "Base" and replaces the localized texts, so
 * default names and titles are predictable. InsertImageList builds on it with a counting warning
 * hook and a logging progress window, both of which report through globals because they are
 * installed as plain functions. Pixel checks work by painting patterns that encode position and
 * image number and comparing them after the operation. Hooks and settings outlive a single test,
 * so set-up and tear-down have to put them into a known state.
 */
#include "document/layer_creation.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "document/frame_scope.h"
#include "document/image_list.h"
#include "document/internal/project_test_support.h"
#include "document/layer.h"
#include "document/layer_list.h"
#include "document/layer_undo.h"
#include "document/multi_project.h"
#include "document/undo.h"
#include "foundation/user_interaction.h"
#include "image/rgba_block.h"

namespace {

// Answers a reference, so both the table and the fallback are static: a local string would be gone
// by the time the caller reads it. An identifier outside the table gives an empty text.
const cWString& CreationText(uint32_t identifier) {
    static const std::map<uint32_t, cWString> texts = {{25090, cWString(u"Layer")},
                                                       {10085009, cWString(u"New layer")},
                                                       {10085055, cWString(u"Convert")},
                                                       {24570, cWString(u"Sel")},
                                                       {24903, cWString(u"Inserting")}};
    static const cWString none;
    const auto found = texts.find(identifier);
    return found != texts.end() ? found->second : none;
}

// Follows the next links from the first layer, so the names come out from the top of the list
// down. The names are copied, so the result stays usable after layers are renamed or deleted.
std::vector<std::u16string> LayerNames(const cMultiProject* clip) {
    std::vector<std::u16string> names;
    for (const cLayer* l = clip->FirstLayer(); l != nullptr; l = static_cast<const cLayer*>(l->next)) {
        names.emplace_back(l->mName.View());
    }
    return names;
}

// Shared state of the tests: the current clip with one layer, "Base", which is its current layer
// and, as the tests rely on, a Sequence layer with one frame.
class LayerCreation : public cProjectTest {
protected:
    void SetUp() override {
        cProjectTest::SetUp();
        NewDocument()->GetDrawingAt(0)->Activate();
        mClip = GetCurrentProject();
        ASSERT_NE(mClip, nullptr);
        // "Base" does not have the form of a default name, so numbering starts at "Layer1" in each
        // test.
        mClip->mCurrentLayer->mName = cWString(u"Base");
        nBase::nUserInteraction::SetLocalizedTextHook(&CreationText);
        SetShowLayerIcon(true);
    }
    // The icon setting is global and one test switches it off, so it is put back on here even when
    // that test stops early.
    void TearDown() override {
        SetShowLayerIcon(true);
        cProjectTest::TearDown();
    }

    // Compared before and after a call, the counter tells whether an undo step was recorded,
    // without running an undo.
    int32_t Changes() const { return GetCurrentUndoHistory()->GetChangeCounter(); }

    cMultiProject* mClip = nullptr;
};

// Each case adds its layers above "Base", asks for the next name and removes them again. With
// "Layer1", "Layer3" and "lAYER2" the numbers 1 to 3 are taken and the answer is 4; without the 2
// the gap is filled.
TEST_F(LayerCreation, DefaultNameTakesSmallestFreeNumber) {
    struct Case {
        std::vector<std::u16string> names;
        std::u16string expected;
    };
    // The last case shows that whole names are compared: "Layer 1", "Layer01" and "Layer1x" all
    // differ from "Layer1", so number 1 is still free.
    const Case cases[] = {
        {{}, u"Layer1"},
        {{u"Layer1", u"Layer3", u"lAYER2"}, u"Layer4"}, // letter case does not matter
        {{u"Layer1", u"Layer3"}, u"Layer2"},            // a freed number is used again
        {{u"Layer 1", u"Layer01", u"Layer1x"}, u"Layer1"},
    };
    for (const Case& c : cases) {
        for (const std::u16string& name : c.names) {
            cLayer* layer = new cLayer(mClip, mClip->mWidth, mClip->mHeight, cLayer::kTypeSequence);
            layer->mName = cWString(name.c_str());
            // With no layer to follow, the new one goes to the top, which keeps "Base" last
            // however many are added.
            cMultiProject::InsertLayerAfter(mClip, nullptr, layer);
        }
        EXPECT_EQ(std::u16string(NextDefaultLayerName(mClip).View()), c.expected);
        // Removes from the top until a single layer is left, which is "Base". A layer has to be
        // unlinked from the clip before it is deleted, or the list would still point at it.
        while (mClip->FirstLayer() != mClip->LastLayer()) {
            DeleteLayer(cMultiProject::UnlinkLayer(mClip, mClip->FirstLayer()));
        }
    }
}

// Covers both placements: no predecessor puts the XSheet layer on top, while passing base puts the
// Image layer below it. The null clip stands for the current one.
TEST_F(LayerCreation, CreateLayerPlacesANamedLayerOfTheClipsSize) {
    cLayer* base = mClip->mCurrentLayer;
    const int32_t changes = Changes();

    cLayer* top = CreateLayer(nullptr, nullptr, cLayer::kTypeXSheet);
    ASSERT_NE(top, nullptr);
    // Switched between the two creations: the first layer keeps 1 and the second gets 0, so the
    // setting is read when a layer is made and does not reach back to existing ones.
    SetShowLayerIcon(false);
    cLayer* below = CreateImageLayer(mClip, base);
    ASSERT_NE(below, nullptr);

    EXPECT_EQ(LayerNames(mClip), (std::vector<std::u16string>{u"Layer1", u"Base", u"Layer2"}));
    EXPECT_EQ(top->mType, cLayer::kTypeXSheet);
    EXPECT_EQ(top->mAllIcons, 1);
    EXPECT_EQ(below->mType, cLayer::kTypeImage);
    EXPECT_EQ(below->mAllIcons, 0);
    EXPECT_EQ(below->mWidth, mClip->mWidth);
    EXPECT_EQ(below->mHeight, mClip->mHeight);
    EXPECT_EQ(mClip->mLayerCount, 3);
    EXPECT_EQ(mClip->mCurrentLayer, base);
    EXPECT_EQ(Changes(), changes); // the callers record the insertion
}

// The current layer is the top one, so the new layer must land between it and "Base" and not at
// either end of the list. The empty name is kept as given; no default name takes its place.
TEST_F(LayerCreation, CommandCreatesBelowCurrentAsOneUndoStep) {
    cLayer* top = CreateLayer(mClip, nullptr, cLayer::kTypeSequence);
    ASSERT_NE(top, nullptr);
    mClip->mCurrentFrame = 0;
    ASSERT_EQ(SelectLayerAndFrame(top, 0), 1);

    cLayer* made = CreateLayerCommand(cWString());
    ASSERT_NE(made, nullptr);
    // The identifier is saved because undo removes the layer from the clip; after that the layer
    // is looked up by number and the pointer is no longer used.
    const int32_t id = made->mId;
    EXPECT_EQ(LayerNames(mClip), (std::vector<std::u16string>{u"Layer1", u"", u"Base"}));
    EXPECT_EQ(made->mType, cLayer::kTypeImage);
    EXPECT_EQ(made->mFirstFrame, 0);
    EXPECT_EQ(mClip->mCurrentLayer, made);

    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_EQ(cMultiProject::FindLayerById(mClip, id), nullptr);
    EXPECT_EQ(LayerNames(mClip), (std::vector<std::u16string>{u"Layer1", u"Base"}));
    EXPECT_EQ(mClip->mCurrentLayer, top);
    ASSERT_EQ(RedoLastChange(), 1);
    EXPECT_EQ(LayerNames(mClip), (std::vector<std::u16string>{u"Layer1", u"", u"Base"}));
    EXPECT_NE(cMultiProject::FindLayerById(mClip, id), nullptr);
}

// MakeAnimation answers 1 when the layer already is a Sequence layer, recording nothing, and 0
// when it has converted it. Null means the current layer.
TEST_F(LayerCreation, MakeAnimationConvertsOnceAndUndoes) {
    cLayer* base = mClip->mCurrentLayer;
    const int32_t changes = Changes();
    EXPECT_EQ(cLayer::MakeAnimation(nullptr), 1); // already a Sequence layer
    EXPECT_EQ(Changes(), changes);

    cLayer* layer = CreateImageLayer(mClip, base);
    ASSERT_NE(layer, nullptr);
    // Set to 0 so that both directions show: the conversion leaves 1 behind, and undo has to bring
    // the 0 back.
    layer->mAllIcons = 0;
    // Two added exposures stretch the single picture over frames 0 to 2. The conversion therefore
    // has to yield three images, and reading frame 2 must give the pixel that was set at frame 0.
    ASSERT_TRUE(layer->AddExposures(0, 2));
    cRGBABlock image(mClip->mWidth, mClip->mHeight);
    image.At(1, 1) = ArgbPixel(0xFF336699);
    ASSERT_EQ(layer->SetImage(image, 0, nullptr), 1);
    const int32_t id = layer->mId;

    EXPECT_EQ(cLayer::MakeAnimation(layer), 0);
    EXPECT_EQ(layer->mType, cLayer::kTypeSequence);
    EXPECT_EQ(layer->mAllIcons, 1);
    EXPECT_EQ(mClip->mCurrentLayer, layer);
    ASSERT_NE(layer->mSequenceImages, nullptr);
    EXPECT_EQ(layer->mSequenceImages->Count(), 3);
    cRGBABlock read(mClip->mWidth, mClip->mHeight);
    ASSERT_EQ(layer->GetImage(read, 2), 1);
    EXPECT_TRUE(read.At(1, 1) == ArgbPixel(0xFF336699));

    ASSERT_EQ(UndoLastChange(), 1);
    // Looked up again by identifier, so the check does not depend on undo keeping the same layer
    // object.
    layer = cMultiProject::FindLayerById(mClip, id);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->mType, cLayer::kTypeImage);
    EXPECT_EQ(layer->mAllIcons, 0);
    EXPECT_EQ(layer->mLastFrame, 2);
    ASSERT_EQ(RedoLastChange(), 1);
    EXPECT_EQ(cMultiProject::FindLayerById(mClip, id)->mType, cLayer::kTypeSequence);
}

// Three outcomes: a Scribbles layer answers true and a Video layer false, both leaving the change
// counter alone, while the Sequence layer is converted and a single undo takes it back.
TEST_F(LayerCreation, MakeScribblesLayerRecordsOnlyAConversion) {
    cLayer* base = mClip->mCurrentLayer;
    cLayer* scribbles = CreateLayer(mClip, base, cLayer::kTypeScribbles);
    cLayer* video = CreateLayer(mClip, base, cLayer::kTypeVideo);
    ASSERT_NE(scribbles, nullptr);
    ASSERT_NE(video, nullptr);
    video->mAllIcons = 0;
    SelectLayerAndFrame(video, 0); // a layer without images loads nothing
    ASSERT_EQ(mClip->mCurrentLayer, video);
    const int32_t changes = Changes();

    EXPECT_TRUE(MakeScribblesLayer(scribbles));
    EXPECT_FALSE(MakeScribblesLayer(nullptr)); // the current (Video) layer cannot convert
    EXPECT_EQ(Changes(), changes);
    EXPECT_EQ(video->mType, cLayer::kTypeVideo);
    EXPECT_EQ(video->mAllIcons, 0);

    ASSERT_TRUE(MakeScribblesLayer(base));
    EXPECT_EQ(base->mType, cLayer::kTypeScribbles);
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_EQ(cMultiProject::FindLayerById(mClip, base->mId)->mType, cLayer::kTypeSequence);
}

// Clears the left half of an image: stands in for the selection mask.
class cHalfMask : public nLayerCreation::cHooks {
public:
    // The halving rounds down: at width 5, columns 0 and 1 are cleared and 2 to 4 stay. Column 0
    // and the last column are thus on different sides of the mask, and those are the two the test
    // reads.
    void ApplySelectionMask(cRGBABlock& image) override {
        for (int32_t y = 0; y < image.Height(); ++y) {
            for (int32_t x = 0; x < image.Width() / 2; ++x) {
                image.At(x, y) = cRGBAPixel{};
            }
        }
    }
};

// Frames 0, 1 and 2 of the source are plain red, green and blue, so a copied frame shows by its
// colour where it came from. A selected range of 0 to 2 gives three images; without an image
// selection only current frame 1 is copied, and the new layer starts and ends at 1.
TEST_F(LayerCreation, NewLayerFromSelectionCopiesTheSelectedFrames) {
    const uint32_t colours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
    cLayer* base = mClip->mCurrentLayer;
    // A layer above the source makes the position check meaningful: an insertion at the top of the
    // list would have this layer as its next one, not base.
    cLayer* top = CreateLayer(mClip, nullptr, cLayer::kTypeSequence);
    ASSERT_NE(top, nullptr);
    cRGBABlock image(mClip->mWidth, mClip->mHeight);
    for (int32_t frame = 0; frame < 3; ++frame) {
        // The source already has frame 0, so only frames 1 and 2 are inserted, each behind the one
        // before.
        if (frame > 0) {
            ASSERT_TRUE(base->InsertEmptyFrame(frame - 1));
        }
        for (int32_t y = 0; y < image.Height(); ++y) {
            for (int32_t x = 0; x < image.Width(); ++x) {
                image.At(x, y) = ArgbPixel(colours[frame]);
            }
        }
        ASSERT_EQ(base->SetImage(image, frame, nullptr), 1);
    }
    const int32_t right = mClip->mWidth - 1;

    struct Case {
        bool masked;
        bool selectRange;
        int32_t first;
        int32_t last;
    };
    for (const Case& c : {Case{false, true, 0, 2}, Case{true, true, 0, 2}, Case{false, false, 1, 1}}) {
        cHalfMask mask;
        nLayerCreation::InstallHooks(c.masked ? &mask : nullptr);
        // Frame 1 lies inside the range 0 to 2, so the range cases also show that the image
        // selection takes precedence over the current frame.
        mClip->mCurrentFrame = 1;
        if (c.selectRange) {
            SelectImageRange(0, 2);
        } else {
            SetSelectionKind(kSelectionNone);
        }
        cRGBABlock scratch(mClip->mWidth, mClip->mHeight);
        cLayer* made = NewLayerFromSelection(scratch);
        // The hook object lives only for this pass of the loop. It is uninstalled before the first
        // assertion that can leave the test, so no pointer to it remains behind.
        nLayerCreation::InstallHooks(nullptr);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->mType, cLayer::kTypeSequence);
        EXPECT_EQ(std::u16string(made->mName.View()), u"Sel Base");
        EXPECT_EQ(made->next, base); // directly above the source layer
        EXPECT_EQ(made->mFirstFrame, c.first);
        EXPECT_EQ(made->mLastFrame, c.last);
        ASSERT_EQ(made->mSequenceImages->Count(), c.last - c.first + 1);
        cRGBABlock read(mClip->mWidth, mClip->mHeight);
        for (int32_t frame = c.first; frame <= c.last; ++frame) {
            ASSERT_EQ(made->GetImage(read, frame), 1);
            EXPECT_EQ(read.At(right, 0), ArgbPixel(colours[frame])) << frame;
            EXPECT_EQ(read.At(0, 0), c.masked ? cRGBAPixel{} : ArgbPixel(colours[frame])) << frame;
        }
        // Removes the result so that each case starts from the same list. The next case expects
        // "Sel Base" again, which needs base to be still the current layer.
        DeleteLayer(cMultiProject::UnlinkLayer(mClip, made));
    }

    // Other layer types make nothing.
    cLayer* sheet = CreateLayer(mClip, nullptr, cLayer::kTypeXSheet);
    ASSERT_EQ(SelectLayerAndFrame(sheet, 0) >= 0, true);
    ASSERT_EQ(mClip->mCurrentLayer, sheet);
    cRGBABlock scratch(mClip->mWidth, mClip->mHeight);
    EXPECT_EQ(NewLayerFromSelection(scratch), nullptr);
}

TEST_F(LayerCreation, SetLayerImagesAdoptsTheList) {
    cLayer* layer = CreateImageLayer(mClip, nullptr);
    ASSERT_NE(layer, nullptr);
    // Allocated with new and not deleted here, because the layer goes on to hold this very list
    // and not a copy.
    auto* list = new cImageList("", mClip->mWidth, mClip->mHeight, 1.0);
    // The second argument is the index to insert behind, -1 meaning the front. The list ends up
    // with two entries, so the layer's last frame is its first plus 1.
    list->InsertImage(nullptr, -1);
    list->InsertImage(nullptr, 0);
    EXPECT_EQ(SetLayerImagesAndReturn(layer, list), 1);
    EXPECT_EQ(layer->mType, cLayer::kTypeSequence);
    EXPECT_EQ(layer->mSequenceImages, list);
    EXPECT_EQ(layer->mLastFrame, layer->mFirstFrame + 1);
}

// ---- Putting a stored run of images back ------------------------------------------------------------------------

// An image whose pixel (x, y) is red x, green y, blue `tag`: shifts and clipping show in every pixel.
void PaintPattern(cRGBABlock& image, uint8_t tag) {
    // Pixel values are given in the order blue, green, red, alpha. Coordinates are cut to a byte,
    // so column 300 is stored as 44; CheckPlaced applies the same cut and so agrees on images
    // wider than 256.
    for (int32_t y = 0; y < image.Height(); ++y) {
        for (int32_t x = 0; x < image.Width(); ++x) {
            image.Row(y)[x] = cRGBAPixel{tag, uint8_t(y), uint8_t(x), 255};
        }
    }
}

void FillFlat(cRGBABlock& image, uint8_t tag) {
    for (int32_t y = 0; y < image.Height(); ++y) {
        for (int32_t x = 0; x < image.Width(); ++x) {
            image.Row(y)[x] = cRGBAPixel{tag, 0, 0, 255};
        }
    }
}

// A list of `count` patterned images of the given size, tagged 1, 2, ...
std::unique_ptr<cImageList> PatternList(int32_t width, int32_t height, int32_t count) {
    // One work image is repainted for every entry and inserted behind entry k - 1, so entry k
    // carries tag k + 1. The caller owns the list, as the insertion under test leaves it alone.
    auto list = std::make_unique<cImageList>("", width, height, 1.0);
    cRGBABlock image(width, height);
    for (int32_t k = 0; k < count; ++k) {
        PaintPattern(image, uint8_t(k + 1));
        EXPECT_NE(list->InsertImage(&image, k - 1), 0u);
    }
    return list;
}

// Where the pattern of a listWidth x listHeight image tagged `tag` lies top-left aligned in image, the pattern; the
// rest `outside`. The first mismatch, or an empty text.
std::string CheckPlaced(const cRGBABlock& image, int32_t listWidth, int32_t listHeight, uint8_t tag,
                        cRGBAPixel outside) {
    // Stops at the first wrong pixel and names it, so comparing with "" prints the place on
    // failure. A list size of 0 x 0 puts no pixel inside and turns this into a check for one flat
    // colour; a list larger than the image is compared only where the two overlap.
    for (int32_t y = 0; y < image.Height(); ++y) {
        for (int32_t x = 0; x < image.Width(); ++x) {
            const bool inside = x < listWidth && y < listHeight;
            const cRGBAPixel expected = inside ? cRGBAPixel{tag, uint8_t(y), uint8_t(x), 255} : outside;
            if (!(image.Row(y)[x] == expected)) {
                return "pixel " + std::to_string(x) + "," + std::to_string(y);
            }
        }
    }
    return {};
}

int32_t gCreationWarnings = 0;
void CountCreationWarning(const cWString&, const cWString&) {
    ++gCreationWarnings;
}

// Records what the progress windows were asked to show.
struct cProgressLog {
    std::vector<std::u16string> titles;
    std::vector<int32_t> positions;
};
// Kept outside the window object, so the entries can be read after the window that wrote them is
// gone.
cProgressLog gProgress;
class cLoggedProgress : public nBase::nUserInteraction::cProgressBarDefault {
public:
    void SetTitle(const cWString& title) override { gProgress.titles.emplace_back(title.View()); }
    bool SetPosition(int32_t position) override {
        gProgress.positions.push_back(position);
        return false;
    }
};
nBase::nUserInteraction::cProgressBarInterface* MakeLoggedProgress() {
    return new cLoggedProgress();
}

class InsertImageList : public LayerCreation {
protected:
    // Counter and log are emptied before the hooks go in, since they are globals and may hold
    // values from an earlier test.
    void SetUp() override {
        LayerCreation::SetUp();
        gCreationWarnings = 0;
        gProgress = {};
        nBase::nUserInteraction::SetWarningHook(&CountCreationWarning);
        nBase::nUserInteraction::SetProgressBarFactory(&MakeLoggedProgress);
    }
    void TearDown() override {
        nBase::nUserInteraction::SetProgressBarFactory(nullptr);
        LayerCreation::TearDown();
    }

    // A current layer of the type over frames 0 and 1, flat blue 200 and 201, with the current frame 1.
    cLayer* TwoFrameLayer(int32_t type) {
        // Checks here are EXPECT and not ASSERT because a fatal assertion needs a function
        // returning void. A null layer is therefore reported but does not stop the helper.
        cLayer* layer = CreateLayer(mClip, nullptr, type);
        EXPECT_NE(layer, nullptr);
        // Sequence and Scribbles layers get a real second frame with its own pixels. For Image and
        // XSheet layers only the end of the range is moved, and no image is set.
        if (type != cLayer::kTypeImage && type != cLayer::kTypeXSheet) {
            EXPECT_TRUE(layer->InsertEmptyFrame(0));
            cRGBABlock flat(mClip->mWidth, mClip->mHeight);
            for (int32_t f = 0; f <= 1; ++f) {
                FillFlat(flat, uint8_t(200 + f));
                EXPECT_EQ(layer->SetImage(flat, f, nullptr), 1);
            }
        } else {
            layer->mLastFrame = 1;
        }
        EXPECT_EQ(layer->mLastFrame, 1);
        // The fields are set directly and not through SelectLayerAndFrame, so a test that needs
        // certain pixels in the current image has to paint them itself.
        mClip->mCurrentLayer = layer;
        mClip->mCurrentFrame = 1;
        return layer;
    }
};

// Sequence and Scribbles layers take the images at the current frame on, the frame that was there moving behind
// them; images of another size land top-left aligned and clipped on a clear clip-sized image. An Image layer shows
// the first image in the current image and gets its frames back; an exposure-sheet layer takes nothing.
TEST_F(InsertImageList, EachLayerTypeTakesTheListItsOwnWay) {
    struct cCase {
        const char* what;
        int32_t type;
        int32_t width;
        int32_t height;
        int32_t count;
        int32_t result;
    };
    const int32_t w = mClip->mWidth;
    const int32_t h = mClip->mHeight;
    // The odd sizes differ in opposite directions on purpose: one list image is narrower and
    // taller than the clip, the other wider and lower, so each has one side that is clipped and
    // one that leaves a clear strip.
    const std::vector<cCase> cases = {
        {"sequence, clip size", cLayer::kTypeSequence, w, h, 2, 1},
        {"sequence, narrower and taller", cLayer::kTypeSequence, w - 12, h + 24, 3, 1},
        {"sequence, wider and lower", cLayer::kTypeSequence, w + 16, h - 8, 1, 1},
        {"scribbles, clip size", cLayer::kTypeScribbles, w, h, 2, 1},
        {"scribbles, smaller", cLayer::kTypeScribbles, w / 2, h / 2, 2, 1},
        {"image, clip size", cLayer::kTypeImage, w, h, 2, 1},
        {"image, smaller", cLayer::kTypeImage, w - 5, h - 3, 1, 1},
        {"exposure sheet", cLayer::kTypeXSheet, w, h, 2, 0},
    };
    const cRGBAPixel clear{0, 0, 0, 0};
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.what);
        cLayer* layer = TwoFrameLayer(c.type);
        std::unique_ptr<cImageList> list = PatternList(c.width, c.height, c.count);
        cRGBABlock* current = GetCurrentImage();
        ASSERT_NE(current, nullptr);
        // 99 occurs neither as an image tag nor in the layer's frames, so pixels outside a smaller
        // list image can be recognised as left untouched.
        FillFlat(*current, 99);

        EXPECT_EQ(InsertImageListAtCurrentFrame(list.get()), c.result);
        EXPECT_EQ(list->Count(), c.count);
        cRGBABlock image(w, h);
        switch (c.type) {
        case cLayer::kTypeSequence:
        case cLayer::kTypeScribbles:
            // Three images inserted at frame 1 of a layer covering 0 to 1 give a last frame of 4:
            // frame 0 keeps blue 200, frames 1 to 3 show tags 1 to 3, and the former frame 1, blue
            // 201, is now frame 4.
            ASSERT_EQ(layer->mLastFrame, 1 + c.count);
            for (int32_t f = 0; f <= layer->mLastFrame; ++f) {
                SCOPED_TRACE(f);
                ASSERT_EQ(layer->GetEditImage(image, f), 1);
                if (f == 0 || f == 1 + c.count) {
                    EXPECT_EQ(CheckPlaced(image, 0, 0, 0, cRGBAPixel{uint8_t(f == 0 ? 200 : 201), 0, 0, 255}), "");
                } else {
                    EXPECT_EQ(CheckPlaced(image, c.width, c.height, uint8_t(f), clear), "");
                }
            }
            break;
        case cLayer::kTypeImage:
            // The range grows by the full count although only the first image is painted. It is
            // painted over the current image, so the area beyond a smaller one keeps 99 and is not
            // cleared.
            EXPECT_EQ(layer->mLastFrame, 1 + c.count);
            EXPECT_EQ(CheckPlaced(*current, c.width, c.height, 1, cRGBAPixel{99, 0, 0, 255}), "");
            break;
        default:
            EXPECT_EQ(layer->mLastFrame, 1);
            break;
        }
        EXPECT_EQ(gCreationWarnings, 0);
    }
}

// Two or more images of another size show a progress window over the run; images of the clip's size and a single
// image do not.
TEST_F(InsertImageList, ProgressOnlyForSeveralImagesOfAnotherSize) {
    TwoFrameLayer(cLayer::kTypeSequence);
    std::unique_ptr<cImageList> same = PatternList(mClip->mWidth, mClip->mHeight, 3);
    std::unique_ptr<cImageList> one = PatternList(8, 8, 1);
    ASSERT_EQ(InsertImageListAtCurrentFrame(same.get()), 1);
    ASSERT_EQ(InsertImageListAtCurrentFrame(one.get()), 1);
    // Checked before the third insertion, so the single title and the positions 0, 1, 2, one for
    // each image, can only come from that one.
    EXPECT_TRUE(gProgress.titles.empty());
    std::unique_ptr<cImageList> other = PatternList(8, 8, 3);
    ASSERT_EQ(InsertImageListAtCurrentFrame(other.get()), 1);
    EXPECT_EQ(gProgress.titles, std::vector<std::u16string>{u"Inserting"});
    EXPECT_EQ(gProgress.positions, (std::vector<int32_t>{0, 1, 2}));
}

// A list whose images are too large to decode: the default warning, 0, and the layer as it was.
TEST_F(InsertImageList, UnallocatableWorkImageWarnsAndChangesNothing) {
    for (int32_t type : {cLayer::kTypeSequence, cLayer::kTypeImage}) {
        SCOPED_TRACE(type);
        // Both types run within one test, so the count from set-up has to be reset for the second
        // one.
        gCreationWarnings = 0;
        cLayer* layer = TwoFrameLayer(type);
        // 70000 x 70000 is 4,900,000,000 pixels, more than a 32-bit count can hold. The entry is
        // added without pixels, so the list itself can be built and the failure comes only when
        // its image is needed.
        cImageList huge("", 70000, 70000, 1.0);
        ASSERT_NE(huge.NewEntryAfter(-1), nullptr);
        EXPECT_EQ(InsertImageListAtCurrentFrame(&huge), 0);
        EXPECT_EQ(gCreationWarnings, 1);
        EXPECT_EQ(layer->mLastFrame, 1);
    }
}

// The paste-images record: undo takes the pasted frames away, redo puts the same images back at the current frame,
// and the pair can run again.
TEST_F(InsertImageList, PasteUndoAndRedoGiveTheSameImages) {
    for (int32_t type : {cLayer::kTypeSequence, cLayer::kTypeScribbles}) {
        SCOPED_TRACE(type);
        cLayer* layer = TwoFrameLayer(type);
        std::unique_ptr<cImageList> pasted = PatternList(mClip->mWidth, mClip->mHeight, 3);
        ASSERT_EQ(InsertImageListAtCurrentFrame(pasted.get()), 1);
        ASSERT_EQ(layer->mLastFrame, 4);
        // Pushed once the frames are in place: the three images occupy frames 1 to 3, and these
        // are what undo has to take out again.
        PushPasteImagesUndo(1, 3);
        // The second round shows that redo does not use up the stored images and that undo can
        // take them back again.
        for (int32_t round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            ASSERT_EQ(UndoLastChange(), 1);
            ASSERT_EQ(layer->mLastFrame, 1);
            // Redo inserts at whatever frame is current, so the frame is set back to 1; from frame
            // 0 the images would land on 0 to 2.
            mClip->mCurrentFrame = 1;
            ASSERT_EQ(RedoLastChange(), 1);
            ASSERT_EQ(layer->mLastFrame, 4);
            cRGBABlock image(mClip->mWidth, mClip->mHeight);
            for (int32_t f = 1; f <= 3; ++f) {
                ASSERT_EQ(layer->GetEditImage(image, f), 1);
                EXPECT_EQ(CheckPlaced(image, mClip->mWidth, mClip->mHeight, uint8_t(f), cRGBAPixel{}), "") << f;
            }
            ASSERT_EQ(layer->GetEditImage(image, 4), 1);
            EXPECT_EQ(image.Row(0)[0], (cRGBAPixel{201, 0, 0, 255}));
        }
        // Empties the history so that the Scribbles pass starts without the records of the
        // Sequence layer.
        FreeAllUndoRecords();
    }
}

} // namespace
