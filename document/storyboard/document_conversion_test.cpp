#include "document/storyboard/document_conversion.h"

#include <gtest/gtest.h>

#include <string>

#include "document/image_list.h"
#include "document/internal/project_test_support.h"
#include "document/internal/timing_pattern_test_support.h"
#include "document/layer.h"
#include "document/layer_creation.h"
#include "document/multi_project.h"
#include "document/layers/pack_anim_parent.h"
#include "document/shot.h"
#include "foundation/user_interaction.h"
#include "image/rgba_block.h"
#include "sound/track_mixer.h"
#include "sound/track_simple.h"

namespace {

class DocumentConversion : public cProjectTest {
protected:
    // A document of the size at the rate with one clip whose current layer is a Sequence laid out by the pattern
    // from frame first on.
    cStoryboard* Source(int32_t width, int32_t height, double rate, const std::string& pattern, int32_t first) {
        auto* document = new cStoryboard(width, height, rate, 1.0, 0, 0, false);
        mContent = document->GetShot(0)->GetDrawing(0)->mContent;
        mLayer = mContent->mCurrentLayer;
        EXPECT_EQ(mLayer->mType, cLayer::kTypeSequence);
        LayPattern(mLayer, pattern);
        mLayer->mLastFrame += first - mLayer->mFirstFrame;
        mLayer->mFirstFrame = first;
        return document;
    }

    static cMultiProject* FirstContent(const cStoryboard* document) {
        return document->GetShot(0)->GetDrawing(0)->mContent;
    }

    cMultiProject* mContent = nullptr;
    cLayer* mLayer = nullptr;
};

// A time stretch from 24 to 48 frames a second doubles every frame number: layer ranges, held drawings, bookmarks,
// image marks and the clip's marks; the source stays as it was.
TEST_F(DocumentConversion, TimeStretchScalesEveryFrameNumber) {
    cStoryboard* source = Source(8, 8, 24.0, "a-b-c-d-ef", 10);
    mContent->mMarks.Append(15);
    mLayer->SetImageMark(12, 3);
    cStoryboard::cDrawing* drawing = source->GetShot(0)->GetDrawing(0);
    drawing->SetMarkOutEnabled(true);
    drawing->SetMarkOutFrame(18);
    drawing->SetDialog(cWString(u"hello"));
    source->mCurrentDrawing = drawing;

    cStoryboard* copy = CreateConvertedCopy(source, 8, 8, 0, 1.0, 48.0, kConvertTimeStretch);
    ASSERT_NE(copy, nullptr);
    EXPECT_DOUBLE_EQ(copy->GetFrameRate(), 48.0);
    ASSERT_EQ(copy->CountShots(), 1);
    ASSERT_EQ(copy->GetShot(0)->CountDrawings(), 1);
    const cMultiProject* content = FirstContent(copy);
    const cLayer* layer = content->mCurrentLayer;
    EXPECT_EQ(layer->mFirstFrame, 20);
    EXPECT_EQ(layer->mLastFrame, 39);
    EXPECT_EQ(PatternOf(layer), "a---b---c---d---e-f-");
    EXPECT_EQ(layer->GetImageMark(24), 3u);
    ASSERT_EQ(content->mMarks.Count(), 1);
    EXPECT_EQ(content->mMarks[0], 30);
    const cStoryboard::cDrawing* copied = copy->GetShot(0)->GetDrawing(0);
    EXPECT_EQ(copied->GetMarkOutFrame(), 36);
    EXPECT_TRUE(copied->IsMarkOutEnabled());
    EXPECT_TRUE(copied->GetDialog() == cWString(u"hello"));
    EXPECT_EQ(copy->GetCurrentDrawing(), copied);
    EXPECT_EQ(PatternOf(mLayer), "a-b-c-d-ef");
    EXPECT_EQ(mLayer->mFirstFrame, 10);
}

// From 25 to 24 frames a second two bookmarks that land on one frame become one; a conversion at the same rate keeps
// the frame numbers.
TEST_F(DocumentConversion, BookmarksThatMeetBecomeOne) {
    cStoryboard* source = Source(8, 8, 25.0, "ab", 0);
    for (int32_t mark : {12, 13, 25})
        mContent->mMarks.Append(mark);
    cStoryboard* copy = CreateConvertedCopy(source, 8, 8, 0, 1.0, 24.0, kConvertTimeStretch);
    ASSERT_NE(copy, nullptr);
    const cMultiProject* content = FirstContent(copy);
    ASSERT_EQ(content->mMarks.Count(), 2);
    EXPECT_EQ(content->mMarks[0], 12);
    EXPECT_EQ(content->mMarks[1], 24);

    cStoryboard* same = CreateConvertedCopy(source, 8, 8, 0, 1.0, 24.0, 0);
    ASSERT_NE(same, nullptr);
    EXPECT_EQ(FirstContent(same)->mMarks.Count(), 3);
    EXPECT_EQ(PatternOf(FirstContent(same)->mCurrentLayer), "ab");
}

// Without resize the pictures keep their size, centred in the new frame (exposures stay exposures); with resize they
// fill it, and with keep aspect they keep their displayed proportions, centred.
TEST_F(DocumentConversion, PicturesAreCentredOrScaled) {
    struct cCase {
        const char* name;
        int32_t width, height;
        uint32_t options;
        int32_t left, top, right, bottom; // the opaque rectangle, inclusive
    };
    const cCase cases[] = {
        {"centred", 12, 10, 0, 2, 2, 9, 7},
        {"scaled", 16, 12, kConvertResize, 0, 0, 15, 11},
        {"kept proportions", 16, 16, kConvertResize | kConvertKeepAspect, 0, 2, 15, 13},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cStoryboard* source = Source(8, 6, 24.0, "a-b", 0);
        cStoryboard* copy = CreateConvertedCopy(source, c.width, c.height, 0, 1.0, 24.0, c.options);
        ASSERT_NE(copy, nullptr);
        const cMultiProject* content = FirstContent(copy);
        EXPECT_EQ(content->mWidth, c.width);
        const cLayer* layer = content->mCurrentLayer;
        EXPECT_EQ(layer->mWidth, c.width);
        EXPECT_TRUE(layer->IsExposure(1));
        cRGBABlock image(c.width, c.height);
        ASSERT_EQ(layer->GetImage(image, 2), 1);
        const uint8_t level = uint8_t('b');
        for (int32_t y = 0; y < c.height; ++y) {
            for (int32_t x = 0; x < c.width; ++x) {
                const bool inside = x >= c.left && x <= c.right && y >= c.top && y <= c.bottom;
                const cRGBAPixel pixel = image.At(x, y);
                ASSERT_EQ(pixel.a, inside ? 255 : 0) << x << "," << y;
                if (inside) {
                    ASSERT_EQ(pixel.r, level) << x << "," << y;
                }
            }
        }
    }
}

// Video layers have no place in a copy; image and exposure-sheet layers come along; a clip the copy cannot hold a
// layer of gets an empty image layer.
TEST_F(DocumentConversion, LayerKindsInTheCopy) {
    cStoryboard* source = Source(8, 8, 24.0, "ab", 0);
    CreateLayer(mContent, mLayer, cLayer::kTypeImage);
    CreateLayer(mContent, mLayer, cLayer::kTypeXSheet);
    CreateLayer(mContent, mLayer, cLayer::kTypeVideo);
    ASSERT_EQ(mContent->mLayerCount, 4);
    cStoryboard* copy = CreateConvertedCopy(source, 8, 8, 0, 1.0, 24.0, kConvertResize);
    ASSERT_NE(copy, nullptr);
    const cMultiProject* content = FirstContent(copy);
    EXPECT_EQ(content->mLayerCount, 3);
    int32_t kinds = 0;
    for (const cLayer* layer = content->FirstLayer(); layer != nullptr; layer = static_cast<cLayer*>(layer->next))
        kinds |= 1 << layer->mType;
    EXPECT_EQ(kinds, (1 << cLayer::kTypeImage) | (1 << cLayer::kTypeSequence) | (1 << cLayer::kTypeXSheet));
    EXPECT_EQ(CreateConvertedCopy(source, 0, 8, 0, 1.0, 24.0, 0), nullptr);
}

// A scribbles layer is re-timed with the others (a result entry for each drawing) and takes its sources from the
// copies of their layers; at another picture size it is left out.
TEST_F(DocumentConversion, ScribblesLayersFollowTheTiming) {
    cStoryboard* source = Source(8, 8, 24.0, "ab", 0);
    cLayer* scribbles = CreateLayer(mContent, mLayer, cLayer::kTypeScribbles);
    ASSERT_NE(scribbles, nullptr);
    LayPattern(scribbles, "ab");
    scribbles->AddScribblesSource(mLayer->mId);
    cStoryboard* copy = CreateConvertedCopy(source, 8, 8, 0, 1.0, 48.0, kConvertTimeStretch);
    ASSERT_NE(copy, nullptr);
    const cMultiProject* content = FirstContent(copy);
    const cLayer* made = nullptr;
    const cLayer* sequence = nullptr;
    for (const cLayer* layer = content->FirstLayer(); layer != nullptr; layer = static_cast<cLayer*>(layer->next)) {
        (layer->mType == cLayer::kTypeScribbles ? made : sequence) = layer;
    }
    ASSERT_NE(made, nullptr);
    ASSERT_NE(sequence, nullptr);
    EXPECT_EQ(made->mLastFrame, 3);
    EXPECT_EQ(made->mScribblesSource->Count(), 4);
    EXPECT_EQ(made->mScribblesResult->Count(), 4);
    EXPECT_TRUE(made->IsExposure(1));
    cValueArray<int32_t> sources;
    made->GetScribblesSources(sources);
    ASSERT_EQ(sources.Count(), 1);
    EXPECT_EQ(sources[0], sequence->mId);

    cStoryboard* larger = CreateConvertedCopy(source, 16, 16, 0, 1.0, 24.0, kConvertResize);
    ASSERT_NE(larger, nullptr);
    EXPECT_EQ(FirstContent(larger)->mLayerCount, 1);
}

// A copy of a range of frames that starts at frame 0 (rebase) moves the sound back by the time of the frames cut
// off, so that it stays with its pictures; without rebase, or from frame 0, the sound keeps its time. The source's
// sound is left alone.
TEST_F(DocumentConversion, RebasedCopyMovesTheSoundWithThePictures) {
    cStoryboard* source = Source(8, 8, 25.0, "abcdefghij", 0);
    auto* track = new nSound::cTrackSimple(nullptr);
    track->SetStartTime(2.0);
    mContent->mAudioMixer->AddTrack(track);
    struct cCase {
        int32_t first;
        bool rebase;
        double start;
    };
    for (const cCase& c : {cCase{5, true, 1.8}, cCase{5, false, 2.0}, cCase{0, true, 2.0}}) {
        SCOPED_TRACE(std::to_string(c.first) + (c.rebase ? " rebased" : ""));
        cMultiProject* copy = CopyClipContentRange(source, mContent, 8, 8, 0, 1.0, 0, c.first, 9, c.rebase);
        ASSERT_NE(copy, nullptr);
        ASSERT_NE(copy->mAudioMixer, nullptr);
        ASSERT_EQ(copy->mAudioMixer->CountTracks(), 1);
        EXPECT_DOUBLE_EQ(copy->mAudioMixer->GetTrack(0)->GetStartTime(), c.start);
        EXPECT_EQ(copy->mCurrentLayer->mFirstFrame, c.rebase ? 0 : c.first);
        cMultiProject::Close(copy);
    }
    EXPECT_DOUBLE_EQ(track->GetStartTime(), 2.0);
}

// Gives each pixel (x, y) of the picture the grey level 10 + x + 10 y: each pixel tells where it came
// from.
void NumberPicture(cRGBABlock& image) {
    for (int32_t y = 0; y < image.Height(); ++y)
        for (int32_t x = 0; x < image.Width(); ++x) {
            const auto level = uint8_t(10 + x + 10 * y);
            image.At(x, y) = cRGBAPixel{level, level, level, 255};
        }
}

// The source pixel a converted pixel shows, (x, y) as NumberPicture numbered it; (-1, -1) for a clear pixel.
std::pair<int32_t, int32_t> SourceOf(const cRGBAPixel& pixel) {
    if (pixel.a == 0)
        return {-1, -1};
    return {(pixel.r - 10) % 10, (pixel.r - 10) / 10};
}

// A turn moves every pixel of a 4 x 2 picture: a quarter turn gives a 2 x 4 picture (either way round), a half turn
// a 4 x 2 picture upside down; the layer keeps one drawing per frame.
TEST_F(DocumentConversion, RotationTurnsThePictures) {
    struct cCase {
        int32_t rotation;
        int32_t width, height;
    };
    // The source pixel shown at new pixel (x, y).
    auto from = [](int32_t rotation, int32_t x, int32_t y) {
        if (rotation == 90)
            return std::pair<int32_t, int32_t>{3 - y, x};
        if (rotation == -90)
            return std::pair<int32_t, int32_t>{y, 1 - x};
        return std::pair<int32_t, int32_t>{3 - x, 1 - y};
    };
    const cCase cases[] = {{90, 2, 4}, {-90, 2, 4}, {180, 4, 2}};
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.rotation);
        cStoryboard* source = Source(4, 2, 24.0, "ab", 0);
        cRGBABlock numbered(4, 2);
        NumberPicture(numbered);
        ASSERT_EQ(mLayer->SetImage(numbered, 1, nullptr), 1);
        cStoryboard* copy =
            source->CopyWithSettings(c.width, c.height, 0, 24.0, true, false, 1.0, true, c.rotation, false);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->GetWidth(), c.width);
        EXPECT_EQ(copy->GetCamera().width, c.width) << "the copy is filmed in its own format";
        EXPECT_EQ(copy->GetCamera().height, c.height);
        const cLayer* layer = FirstContent(copy)->mCurrentLayer;
        EXPECT_EQ(layer->mWidth, c.width);
        EXPECT_EQ(layer->mLastFrame, 1);
        EXPECT_FALSE(layer->IsExposure(1));
        cRGBABlock image(c.width, c.height);
        ASSERT_EQ(layer->GetImage(image, 1), 1);
        for (int32_t y = 0; y < c.height; ++y)
            for (int32_t x = 0; x < c.width; ++x)
                EXPECT_EQ(SourceOf(image.At(x, y)), from(c.rotation, x, y)) << x << "," << y;
        // The first drawing, one grey, stays one grey.
        ASSERT_EQ(layer->GetImage(image, 0), 1);
        EXPECT_EQ(image.At(c.width - 1, c.height - 1).r, uint8_t('a'));
    }
}

// The picture options of a converted copy for a 8 x 6 clip: kept at its own size (exchanged for a quarter turn),
// stretched over the new frame, or fitted into it keeping its displayed proportions; always centred.
TEST_F(DocumentConversion, StretchAndAspectOptionsPlaceThePicture) {
    struct cCase {
        const char* name;
        int32_t width, height, rotation;
        bool stretch, correct;
        int32_t left, top, right, bottom; // the opaque rectangle, inclusive
    };
    const cCase cases[] = {
        {"own size", 12, 10, 0, false, true, 2, 2, 9, 7},
        {"own size turned", 12, 10, 90, false, true, 3, 1, 8, 8},
        {"stretched", 16, 12, 0, true, false, 0, 0, 15, 11},
        {"stretched turned", 16, 12, -90, true, false, 0, 0, 15, 11},
        {"fitted", 16, 16, 0, true, true, 0, 2, 15, 13},
        {"fitted turned", 16, 16, 90, true, true, 2, 0, 13, 15},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cStoryboard* source = Source(8, 6, 24.0, "a", 0);
        cStoryboard* copy =
            source->CopyWithSettings(c.width, c.height, 0, 24.0, true, false, 1.0, c.correct, c.rotation, c.stretch);
        ASSERT_NE(copy, nullptr);
        cRGBABlock image(c.width, c.height);
        ASSERT_EQ(FirstContent(copy)->mCurrentLayer->GetImage(image, 0), 1);
        for (int32_t y = 0; y < c.height; ++y)
            for (int32_t x = 0; x < c.width; ++x) {
                const bool inside = x >= c.left && x <= c.right && y >= c.top && y <= c.bottom;
                ASSERT_EQ(image.At(x, y).a, inside ? 255 : 0) << x << "," << y;
                if (inside) {
                    ASSERT_EQ(image.At(x, y).r, uint8_t('a')) << x << "," << y;
                }
            }
    }
}

// The timing options from 24 to 48 frames a second: the frames keep their numbers without the stretch; with it the
// drawings are held twice as long, or with time interpolation the frames between two drawings blend them.
TEST_F(DocumentConversion, TimingOptionsFollowTheNewRate) {
    struct cCase {
        bool stretch, interpolate;
        const char* pattern; // empty: the blended run checked below
    };
    const cCase cases[] = {
        {false, false, "Az"},
        {false, true, "Az"},
        {true, false, "A-z-"},
        {true, true, ""},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(std::string(c.stretch ? "stretch" : "keep") + (c.interpolate ? " interpolated" : ""));
        cStoryboard* source = Source(8, 8, 24.0, "Az", 0);
        cStoryboard* copy = source->CopyWithSettings(8, 8, 0, 48.0, c.stretch, c.interpolate, 1.0, true, 0, true);
        ASSERT_NE(copy, nullptr);
        EXPECT_DOUBLE_EQ(copy->GetFrameRate(), 48.0);
        EXPECT_DOUBLE_EQ(copy->GetCamera().frameRate, 48.0);
        const cLayer* layer = FirstContent(copy)->mCurrentLayer;
        EXPECT_EQ(layer->mFirstFrame, 0);
        const std::string pattern = PatternOf(layer);
        if (*c.pattern != '\0') {
            EXPECT_EQ(pattern, c.pattern);
            continue;
        }
        // Four frames rising from the first drawing's grey to the second's.
        ASSERT_EQ(pattern.size(), 4u);
        EXPECT_EQ(pattern[0], 'A');
        EXPECT_LT(pattern[0], pattern[1]);
        EXPECT_LT(pattern[1], pattern[2]);
        EXPECT_LT(pattern[2], pattern[3]);
        EXPECT_GE(pattern[3], 'z' - 1);
    }
}

// Interlaced pictures are scaled field by field: the rows of one field never take colour from the other. Moved to
// the other field order, each field lands on the rows of the new order's field.
TEST_F(DocumentConversion, InterlacedPicturesKeepTheirFieldsApart) {
    struct cCase {
        int32_t fieldOrder;
        int32_t evenLevel; // of the copy's even rows
    };
    for (const cCase& c : {cCase{1, 100}, cCase{2, 200}}) {
        SCOPED_TRACE(c.fieldOrder);
        auto* source = new cStoryboard(4, 4, 25.0, 1.0, 1, 0, false);
        cLayer* layer = source->GetShot(0)->GetDrawing(0)->mContent->mCurrentLayer;
        ASSERT_EQ(FirstContent(source)->mFieldOrder, 1);
        cRGBABlock fields(4, 4);
        for (int32_t y = 0; y < 4; ++y)
            for (int32_t x = 0; x < 4; ++x) {
                const auto level = uint8_t(y % 2 == 0 ? 100 : 200);
                fields.At(x, y) = cRGBAPixel{level, level, level, 255};
            }
        ASSERT_EQ(layer->SetImage(fields, 0, nullptr), 1);
        cStoryboard* copy = source->CopyWithSettings(4, 8, c.fieldOrder, 25.0, true, false, 1.0, false, 0, true);
        ASSERT_NE(copy, nullptr);
        cRGBABlock image(4, 8);
        ASSERT_EQ(FirstContent(copy)->mCurrentLayer->GetImage(image, 0), 1);
        // The other field order moves the picture down a row: its first row is border.
        for (int32_t y = c.fieldOrder == 1 ? 0 : 1; y < 8; ++y)
            EXPECT_EQ(image.At(1, y).r, y % 2 == 0 ? c.evenLevel : 300 - c.evenLevel) << y;
    }
}

class cConversionStopGauge : public nBase::nUserInteraction::cProgressBarInterface {
public:
    void SetTitle(const cWString&) override {}
    void Show() override {}
    void Hide() override {}
    void SetTotal(int32_t) override {}
    bool SetPosition(int32_t) override { return true; }
};

nBase::nUserInteraction::cProgressBarInterface* MakeConversionStopGauge() {
    return new cConversionStopGauge;
}

// A conversion the user stops makes nothing and leaves the source as it was.
TEST_F(DocumentConversion, StoppedConversionMakesNothing) {
    cStoryboard* source = Source(8, 6, 24.0, "ab", 0);
    const int32_t open = CountOpenDocuments();
    nBase::nUserInteraction::SetProgressBarFactory(&MakeConversionStopGauge);
    cStoryboard* copy = source->CopyWithSettings(16, 12, 0, 48.0, true, true, 1.0, true, 90, true);
    nBase::nUserInteraction::SetProgressBarFactory(nullptr);
    EXPECT_EQ(copy, nullptr);
    EXPECT_EQ(CountOpenDocuments(), open);
    EXPECT_EQ(source->GetWidth(), 8);
    EXPECT_EQ(PatternOf(mLayer), "ab");
    EXPECT_EQ(mLayer->mWidth, 8);
}

} // namespace
