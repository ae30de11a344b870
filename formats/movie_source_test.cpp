#include "formats/movie_source.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "document/custom_brush.h"
#include "document/document.h"
#include "document/frame_composition.h"
#include "document/image_list.h"
#include "document/internal/project_test_support.h"
#include "document/multi_project.h"
#include "document/shot.h"
#include "formats/slate_captions.h"
#include "image/rgba_block.h"
#include "sound/track_mixer.h"

namespace {

class MovieSourceTest : public cProjectTest {
protected:
    // A document whose one clip holds frames 0 to 47.
    cStoryboard::cDrawing* NewClip48() {
        cStoryboard* document = NewDocument(32, 16);
        document->Activate();
        cStoryboard::cDrawing* drawing = document->GetDrawingAt(0);
        SetLength(drawing, 48);
        return drawing;
    }
    static bool Same(const cRGBABlock& a, const cRGBABlock& b) {
        return a.Width() == b.Width() && a.Height() == b.Height() &&
               std::equal(a.Pixels(), a.Pixels() + int64_t(a.Width()) * a.Height(), b.Pixels());
    }
};

TEST_F(MovieSourceTest, AClipSourceCoversItsDisplayedFramesOrItsMarkedRange) {
    cStoryboard::cDrawing* drawing = NewClip48();
    ASSERT_NE(drawing, nullptr);
    cMultiProject* clip = drawing->mContent;
    clip->mCurrentFrame = 5;

    cMovieSource* whole = CreateMovieProject(clip, kMovieComposeBackground, 0, false, false, cSlate());
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->mFrameCount, 48);
    EXPECT_EQ(whole->mFirstFrame, 0);
    EXPECT_EQ(whole->mWidth, 32);
    EXPECT_EQ(whole->mHeight, 16);
    EXPECT_DOUBLE_EQ(whole->mFrameRate, 24.0);
    EXPECT_EQ(whole->mCurrentFrame, 5);
    EXPECT_EQ(whole->mFormatCode, 0);
    EXPECT_EQ(whole->mAlphaLoadMode, 1);
    EXPECT_EQ(whole->mSoundMixer, clip->mAudioMixer);
    cRGBABlock image(32, 16);
    EXPECT_EQ(GetMovieSourceFrame(whole, 47, &image), 1);
    // The background was laid under the (empty) layers.
    EXPECT_EQ(image.At(3, 3).a, 255);
    EXPECT_EQ(GetMovieSourceFrame(whole, 48, &image), 0);
    cRGBABlock wrongSize(31, 16);
    EXPECT_EQ(GetMovieSourceFrame(whole, 0, &wrongSize), 0);

    drawing->SetMarkInEnabled(true);
    drawing->SetMarkInFrame(10);
    drawing->SetMarkOutEnabled(true);
    drawing->SetMarkOutFrame(19);
    cMovieSource* marked = CreateMovieProject(clip, 0, 0, true, false, cSlate());
    ASSERT_NE(marked, nullptr);
    EXPECT_EQ(marked->mFrameCount, 10);
    EXPECT_EQ(marked->mFirstFrame, 10);
    // The current frame counts in the source's numbering.
    EXPECT_EQ(marked->mCurrentFrame, 5 - 10);
    EXPECT_EQ(GetMovieSourceFrame(marked, 9, &image), 1);

    ReleaseMovieSource(whole);
    ReleaseMovieSource(marked);
    ReleaseMovieSource(nullptr);

    // A closed clip fails every later frame instead of being read.
    auto* loose = new cMultiProject(8, 8, cWString(u"Loose"), 24.0, 1.0, 0, 0, nullptr);
    cMovieSource* orphan = CreateMovieProject(loose, 0, 0, false, false, cSlate());
    ASSERT_NE(orphan, nullptr);
    EXPECT_DOUBLE_EQ(orphan->mFrameRate, 24.0);
    cRGBABlock small(8, 8);
    EXPECT_EQ(GetMovieSourceFrame(orphan, 0, &small), 1);
    cMultiProject::Close(loose);
    EXPECT_EQ(GetMovieSourceFrame(orphan, 0, &small), 0);
    ReleaseMovieSource(orphan);
}

TEST_F(MovieSourceTest, TheDocumentAndImageListSourcesTakeTheirCountsFromWhatTheyCover) {
    cStoryboard::cDrawing* drawing = NewClip48();
    cStoryboard* document = drawing->mShot->mDocument;
    cMovieSource* whole = CreateMovieStoryboard(document, 1, false, cSlate());
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->mFrameCount, document->GetTotalDuration());
    EXPECT_EQ(whole->mWidth, document->GetWidth());
    EXPECT_EQ(whole->mSoundMixer, document->GetMixer());
    cRGBABlock image(whole->mWidth, whole->mHeight);
    EXPECT_EQ(GetMovieSourceFrame(whole, 0, &image), 1);
    ReleaseMovieSource(whole);

    cImageList empty("empty", 32, 16, 1.0);
    cMovieSource* none = CreateMoviePackAnim(drawing->mContent, &empty);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->mFrameCount, 0);
    EXPECT_EQ(GetMovieSourceFrame(none, 0, &image), 0);
    ReleaseMovieSource(none);

    cImageList list("two", 32, 16, 1.0);
    cRGBABlock red(32, 16);
    const uint32_t redValue = 0xFFFF0000u;
    red.Fill(&redValue);
    ASSERT_NE(list.InsertImage(&red, 0), 0u);
    ASSERT_NE(list.InsertImage(&red, 1), 0u);
    cMovieSource* two = CreateMoviePackAnim(drawing->mContent, &list);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(two->mFrameCount, 2);
    image.Clear();
    ASSERT_EQ(GetMovieSourceFrame(two, 1, &image), 1);
    EXPECT_EQ(image.At(5, 5).r, 255);
    EXPECT_EQ(image.At(5, 5).b, 0);

    // A range of it, re-timed; a range that leaves the inner source releases it and gives nothing.
    cMovieSource* range = CreateMovieRange(two, 1, 1, 12.0, 2.0, nullptr);
    ASSERT_NE(range, nullptr);
    EXPECT_EQ(range->mFrameCount, 1);
    EXPECT_EQ(range->mFirstFrame, 1);
    EXPECT_DOUBLE_EQ(range->mSoundStart, 1.0 / 12.0);
    image.Clear();
    ASSERT_EQ(GetMovieSourceFrame(range, 0, &image), 1);
    EXPECT_EQ(image.At(5, 5).r, 255);
    EXPECT_EQ(GetMovieSourceFrame(range, 1, &image), 0);
    ReleaseMovieSource(range);
    EXPECT_EQ(CreateMovieRange(CreateMoviePackAnim(drawing->mContent, &list), 1, 2, 24.0, 1.0, nullptr), nullptr);
}

// The document through its camera: the range is clamped to the document, counted and numbered in the output rate
// (at least one frame), and the record carries the size, rate, aspect and field order it was given.
TEST_F(MovieSourceTest, TheCameraSourceRetimesItsClampedRangeToTheOutputRate) {
    cStoryboard::cDrawing* drawing = NewClip48();
    cStoryboard* document = drawing->mShot->mDocument;
    const double rate = document->GetFrameRate();
    struct cCase {
        int32_t first, last;
        double output;
        int32_t count, firstFrame;
    };
    const cCase cases[] = {
        {0, 47, rate / 2, 24, 0},   // half the rate: every second frame
        {6, 1000, rate / 2, 21, 3}, // the end clamped to frame 47
        {-5, 11, rate, 12, 0},      // the start clamped to 0, the same rate unchanged
        {10, 5, rate, 1, 10},       // an empty range still gives one frame
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + ".." + std::to_string(c.last));
        cMovieSource* source = CreateMovieCameraStoryboard(document, c.first, c.last, 20, 10, 1.5, c.output, 2,
                                                           c.output, true, 1, c.count == 1, false, cSlate());
        ASSERT_NE(source, nullptr);
        EXPECT_EQ(source->mFrameCount, c.count);
        EXPECT_EQ(source->mFirstFrame, c.firstFrame);
        EXPECT_EQ(source->mWidth, 20);
        EXPECT_EQ(source->mHeight, 10);
        EXPECT_DOUBLE_EQ(source->mPixelAspect, 1.5);
        EXPECT_EQ(source->mFieldOrder, 2);
        EXPECT_DOUBLE_EQ(source->mFrameRate, c.output);
        EXPECT_DOUBLE_EQ(source->mSoundStart, c.firstFrame / c.output);
        EXPECT_EQ(source->mSoundMixer, c.count == 1 ? nullptr : document->GetMixer());
        cRGBABlock image(20, 10);
        EXPECT_EQ(GetMovieSourceFrame(source, c.count - 1, &image), 1);
        ReleaseMovieSource(source);
    }
    EXPECT_EQ(CreateMovieCameraStoryboard(document, 0, 1, 0, 10, 1.0, rate, 0, rate, false, 1, false, false, cSlate()),
              nullptr);
    EXPECT_EQ(CreateMovieCameraStoryboard(nullptr, 0, 1, 20, 10, 1.0, rate, 0, rate, false, 1, false, false, cSlate()),
              nullptr);
}

// At an output rate that is not the document's, the slate of a camera frame names the clip whose picture was
// rendered: the clip covering the storyboard frame at that frame's time, not the clip at the output index.
TEST_F(MovieSourceTest, TheCameraSourcesSlateNamesTheClipOfTheRenderedFrame) {
    cStoryboard* document = NewDocument(160, 80);
    document->Activate();
    cStoryboard::cDrawing* alpha = document->GetDrawingAt(0);
    SetLength(alpha, 4);
    document->GetShot(0)->InsertNewDrawing(1);
    cStoryboard::cDrawing* bravo = document->GetDrawingAt(1);
    ASSERT_NE(bravo, nullptr);
    SetLength(bravo, 4);
    alpha->mContent->mName = cWString(u"Alpha");
    bravo->mContent->mName = cWString(u"Bravo");
    ASSERT_EQ(document->GetTotalDuration(), 8);
    ASSERT_DOUBLE_EQ(document->GetFrameRate(), 24.0);

    // Only the clip's name, on a box in the top border of 0.25 x 80 = 20 rows.
    cSlate slate;
    slate.SetVisible(true);
    slate.SetLayout(kSlateLayoutOverlay);
    slate.SetRatio(0.25);
    slate.SetFontInfo(nWindowingSystem::cVectorialFontInfo(cWString(u"DejaVu Sans"), 0, 0));
    slate.SetTitleParts(kSlateTitleClipName);
    slate.SetFrameVisible(false);
    slate.SetDateVisible(false);
    slate.SetLogoVisible(false);
    slate.SetAuthorVisible(false);
    const int32_t border = 20;

    // Output at 12 frames a second shows every second storyboard frame from the first one.
    struct cCase {
        int32_t first;
        int32_t count;
        cStoryboard::cDrawing* shown[4];
    };
    const cCase cases[] = {
        {0, 4, {alpha, alpha, bravo, bravo}}, // storyboard frames 0, 2, 4, 6
        {1, 3, {alpha, alpha, bravo}},        // 1, 3, 5
        {3, 2, {alpha, bravo}},               // 3, 5
    };
    for (const cCase& c : cases) {
        cMovieSource* slated = CreateMovieCameraStoryboard(document, c.first, 7, 160, 80, 1.0, 12.0, 0, 12.0, false, 0,
                                                           true, false, slate);
        cMovieSource* plain = CreateMovieCameraStoryboard(document, c.first, 7, 160, 80, 1.0, 12.0, 0, 12.0, false, 0,
                                                          true, false, cSlate());
        ASSERT_NE(slated, nullptr);
        ASSERT_NE(plain, nullptr);
        ASSERT_EQ(slated->mFrameCount, c.count);
        const int32_t numberOffset = int32_t(c.first / 24.0 * 12.0 + 1e-10);
        for (int32_t i = 0; i < slated->mFrameCount; ++i) {
            SCOPED_TRACE("first " + std::to_string(c.first) + ", output frame " + std::to_string(i));
            cRGBABlock image(160, 80);
            ASSERT_EQ(GetMovieSourceFrame(slated, i, &image), 1);
            // The unslated picture with the captions of each clip burnt in: only the shown clip's matches.
            cRGBABlock expected[2] = {cRGBABlock(160, 80), cRGBABlock(160, 80)};
            cStoryboard::cDrawing* clips[2] = {alpha, bravo};
            for (int32_t k = 0; k < 2; ++k) {
                ASSERT_EQ(GetMovieSourceFrame(plain, i, &expected[k]), 1);
                BurnCaptions(clips[k], slate, expected[k], i + numberOffset, border, border);
            }
            ASSERT_FALSE(Same(expected[0], expected[1])) << "the two names must differ in pixels";
            const int32_t shown = c.shown[i] == alpha ? 0 : 1;
            EXPECT_TRUE(Same(image, expected[shown])) << "expected the slate of clip " << shown;
            EXPECT_FALSE(Same(image, expected[1 - shown]));
        }
        ReleaseMovieSource(slated);
        ReleaseMovieSource(plain);
    }
}

TEST_F(MovieSourceTest, ABrushSourceLaysTheClipsBackgroundBehindEachFrameWhenAsked) {
    cStoryboard::cDrawing* drawing = NewClip48();
    cMultiProject* clip = drawing->mContent;
    clip->mBackgroundColor1 = 0xFF0000FFu;
    clip->mBackgroundColor2 = 0xFF00FF00u;
    cCustomBrushImage* brush = cCustomBrushImage::Create(20, 18, 2.0, false);
    ASSERT_NE(brush, nullptr);
    auto* still = new cRGBABlock(20, 18);
    const uint32_t value = 0xFF808080u;
    still->FillRect(0, 0, 9, 17, &reinterpret_cast<const cRGBAPixel&>(value));
    brush->SetStillImage(still);
    const auto getter = [](void* user) { return static_cast<cCustomBrushImage*>(user); };
    const struct {
        int32_t type;
        bool flag;
        uint32_t left, right, farRight;
    } cases[] = {
        {0, true, 0xFF808080u, 0u, 0u},
        {1, false, 0xFF808080u, 0u, 0u},
        {1, true, 0xFF808080u, 0xFF0000FFu, 0xFF0000FFu},
        // 16-pixel squares: columns 10 to 15 take colour 1, 16 and on colour 2.
        {2, true, 0xFF808080u, 0xFF0000FFu, 0xFF00FF00u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type * 2 + c.flag);
        cMovieSource* source = CreateMovieBrushFrom(clip, getter, brush, c.type, c.flag);
        ASSERT_NE(source, nullptr);
        EXPECT_EQ(source->mWidth, 20);
        EXPECT_EQ(source->mHeight, 18);
        EXPECT_EQ(source->mFrameCount, 1);
        EXPECT_DOUBLE_EQ(source->mPixelAspect, 2.0);
        EXPECT_EQ(source->mSoundMixer, nullptr);
        cRGBABlock image(20, 18);
        ASSERT_EQ(GetMovieSourceFrame(source, 0, &image), 1);
        EXPECT_EQ(image.At(2, 2), ArgbPixel(c.left));
        EXPECT_EQ(image.At(12, 2), ArgbPixel(c.right));
        EXPECT_EQ(image.At(17, 2), ArgbPixel(c.farRight));
        ReleaseMovieSource(source);
    }
    // The source kept its own reference: the brush lives until both are gone.
    cCustomBrushImage::Release(brush);
    EXPECT_EQ(CreateMovieBrushFrom(clip, getter, nullptr, 0, false), nullptr);
    EXPECT_EQ(CreateMovieBrush(clip, 0, false), nullptr);
}

// A mixer of one 16-bit stereo sound at 48000 Hz whose samples count up from the position asked for.
class cSourceCountingMixer : public nSound::cTrackMixer {
public:
    int32_t GetChannelCount() const override { return 2; }
    int32_t GetSamplingRate() const override { return 48000; }
    int32_t ReadFrames(int16_t* buffer, int32_t frames, int32_t& delivered, int32_t firstFrame) override {
        const int32_t sounding = frames / 2;
        for (int32_t i = 0; i < sounding; ++i)
            buffer[2 * i] = buffer[2 * i + 1] = static_cast<int16_t>(firstFrame + i);
        delivered = sounding;
        return 0;
    }
};

TEST(AudioReader, GrowsItsBufferOnceAndFillsSilenceWhereTheMixerHasNoSound) {
    cSourceCountingMixer mixer;
    cAudioReader reader(&mixer);
    EXPECT_EQ(reader.SampleRate(), 48000);
    EXPECT_EQ(reader.BytesPerSampleFrame(), 4);
    const uint8_t* first = reader.ReadSamples(100, 1000);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(reader.BufferCapacity(), 5024);
    const auto* samples = reinterpret_cast<const int16_t*>(first);
    EXPECT_EQ(samples[0], 100);
    EXPECT_EQ(samples[2 * 499 + 1], 599);
    EXPECT_EQ(samples[2 * 500], 0);
    EXPECT_EQ(samples[2 * 999 + 1], 0);
    const uint8_t* again = reader.ReadSamples(0, 10);
    EXPECT_EQ(again, first);
    EXPECT_EQ(reader.BufferCapacity(), 5024);
    EXPECT_EQ(reader.ReadSamples(0, -1), nullptr);
    cAudioReader silent(nullptr);
    EXPECT_EQ(silent.ReadSamples(0, 10), nullptr);
}

// An inner source of 64 x 32 pixels: its left half blue, its right half green; it counts its releases.
class cHalvesSource : public cMovieSourceOwner {
public:
    explicit cHalvesSource(int32_t* releases) : mReleases(releases) {
        mSource.mWidth = 64;
        mSource.mHeight = 32;
        mSource.mFrameCount = 3;
        mSource.mFrameRate = 12.0;
        mSource.mPixelAspect = 1.0;
        mSource.GetFrame = &Frame;
    }
    ~cHalvesSource() override { ++*mReleases; }

private:
    static int32_t Frame(cMovieSource*, int32_t, cRGBABlock* image) {
        for (int32_t y = 0; y < image->Height(); ++y) {
            for (int32_t x = 0; x < image->Width(); ++x) {
                cRGBAPixel& p = image->Pixels()[int64_t(y) * image->Width() + x];
                p = x < 32 ? cRGBAPixel{255, 0, 0, 255} : cRGBAPixel{0, 255, 0, 255};
            }
        }
        return 1;
    }
    int32_t* mReleases;
};

// The shape source shows the rectangle of the inner frames fitted and centred at the output size, over the clip's
// background, with the camera's edges drawn in the colour when asked; it owns the inner source in every outcome.
TEST_F(MovieSourceTest, TheCameraShapeSourceShowsItsRectangleFittedAndCentred) {
    cStoryboard::cDrawing* drawing = NewClip48();
    cMultiProject* clip = drawing->GetContent();
    ASSERT_NE(clip, nullptr);
    cRGBABlock backgroundProbe(1, 1);
    clip->FillBackground(backgroundProbe);
    const cRGBAPixel background = backgroundProbe.Pixels()[0];
    const cRGBAPixel blue{255, 0, 0, 255};
    const cRGBAPixel green{0, 255, 0, 255};
    const cRGBAPixel red{0, 0, 255, 255};
    struct cProbe {
        int32_t x, y;
        cRGBAPixel colour;
    };
    struct cCase {
        const char* what;
        double x, y, width, height;
        bool camera;
        std::vector<cProbe> probes;
    };
    // A still camera of half the document's size at its centre: its frame runs from (8, 4) to (24, 12).
    cStoryboardCamera& camera = drawing->mShot->mDocument->GetCamera();
    camera.width = 16;
    camera.height = 8;
    cPlacement key;
    key.x = 16;
    key.y = 8;
    clip->mCameraPath.mPoints.push_back(key);
    // The document is 32 x 16 units, the inner frames 64 x 32 pixels; the output is 20 x 20, so the camera's edges
    // land at x 5 and 15, y 7.5 and 12.5.
    const cCase cases[] = {
        {"the right half fills the square output", 16, 0, 16, 16, false, {{2, 2, green}, {17, 17, green}}},
        {"the whole frame, letterboxed", 0, 0, 32, 16, false,
         {{10, 1, background}, {3, 10, blue}, {16, 10, green}, {10, 18, background}}},
        {"the whole frame with the camera's edges", 0, 0, 32, 16, true,
         {{10, 1, background}, {5, 10, red}, {10, 7, red}, {10, 12, red}, {7, 10, blue}, {12, 10, green}}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.what);
        int32_t releases = 0;
        auto* inner = new cHalvesSource(&releases);
        cMovieSource* source = CreateMovieCameraShape(&inner->mSource, clip, c.x, c.y, c.width, c.height, 20, 20,
                                                      c.camera, 1, 0xFFFF0000u);
        ASSERT_NE(source, nullptr);
        EXPECT_EQ(source->mFrameCount, 3);
        EXPECT_DOUBLE_EQ(source->mFrameRate, 12.0);
        cRGBABlock image(20, 20);
        ASSERT_EQ(GetMovieSourceFrame(source, 1, &image), 1);
        for (const cProbe& probe : c.probes) {
            SCOPED_TRACE(std::to_string(probe.x) + "," + std::to_string(probe.y));
            const cRGBAPixel p = image.Pixels()[probe.y * 20 + probe.x];
            EXPECT_EQ(p, probe.colour) << int(p.r) << " " << int(p.g) << " " << int(p.b) << " " << int(p.a);
        }
        ReleaseMovieSource(source);
        EXPECT_EQ(releases, 1);
    }
    // Refused arguments still release the inner source.
    for (const bool noClip : {true, false}) {
        int32_t releases = 0;
        auto* inner = new cHalvesSource(&releases);
        EXPECT_EQ(CreateMovieCameraShape(&inner->mSource, noClip ? nullptr : clip, 0, 0, noClip ? 10 : 0.1, 10, 20,
                                         20, false, 1, 0xFFFF0000u),
                  nullptr);
        EXPECT_EQ(releases, 1);
    }
}

} // namespace
