#include "effects/values/image_source.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>

#include "config/localisation.h"
#include "document/custom_brush.h"
#include "document/document.h"
#include "document/frame_commands.h"
#include "document/internal/clip_test_support.h"
#include "document/internal/layer_build_test_support.h"
#include "document/layer.h"
#include "document/library_images.h"
#include "document/multi_project.h"
#include "foundation/config_file.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/user_interaction.h"
#include "gui/menu.h"
#include "image/mask_block.h"
#include "image/rgba_block.h"
#include "platform/testing/temp_folder.h"

namespace {

constexpr int32_t kSide = 8;

struct cImageDeleter {
    void operator()(cRGBABlock* image) const { nImageSource::DeleteImage(image); }
};
using tSourceImage = std::unique_ptr<cRGBABlock, cImageDeleter>;

// A transparent picture with one opaque marker pixel at (x, 0) whose red byte names the frame (frame + 1).
std::unique_ptr<cRGBABlock> MarkerImage(int32_t x, int32_t frame) {
    auto image = std::make_unique<cRGBABlock>(kSide, kSide);
    image->At(x, 0) = cRGBAPixel{0, 0, static_cast<uint8_t>(frame + 1), 255};
    return image;
}

// The frame the marker at (x, 0) names; -1 when the pixel holds no marker.
int32_t MarkerFrame(const cRGBABlock& image, int32_t x) {
    const cRGBAPixel p = image.At(x, 0);
    return p.a == 255 && p.g == 0 && p.b == 0 ? p.r - 1 : -1;
}

bool ShowsMissingSource(const cRGBABlock& image) {
    // The crossed-out picture: red bands along the edges and red diagonals.
    const cRGBAPixel red{0, 0, 255, 255};
    const int32_t mid = image.Width() / 2;
    return image.At(0, 0) == red && image.At(image.Width() - 1, image.Height() - 1) == red && image.At(mid, mid) == red;
}

// A clip "Scene" of 10 frames with two Sequence layers, "Ink" (frames 0 to 9, marker at x 0) and "Paint" (frames 0
// to 3, marker at x 1), and a second clip "Long" of 30 frames (marker at x 2) in the same 24-frame document.
class ImageSourceDocument : public cClipTest {
protected:
    void SetUp() override {
        OpenDocument(kSide, kSide, u"Scene");
        mInk = mClip->mCurrentLayer;
        mInk->SetNameNarrow("Ink");
        FillLayer(mInk, 0, 9);
        mPaint = NewTestLayer(
            mClip, kSide, cLayer::kTypeSequence, "Paint", 0, 3, [](int32_t f) { return MarkerImage(1, f); },
            [] { return MarkerImage(1, 0); });
        cMultiProject::InsertLayerAfter(mClip, mClip->LastLayer(), mPaint);
        mLong = new cMultiProject(kSide, kSide, cWString(u"Long"), 24.0, 1.0, 0, 0, mDocument.get());
        FillLayer(mLong->mCurrentLayer, 0, 29, 2);
        mDocument->AddClip(mClip);
        mDocument->AddClip(mLong);
        SetCurrentStoryboard(mDocument.get());
        ASSERT_NE(MakeProjectCurrent(mClip->mId), 0u);
        ASSERT_EQ(ReloadCurrentImageBuffer(), 1);
        const struct {
            uint32_t id;
            const char16_t* text;
        } texts[] = {{25753, u"x"},       {25750, u"x"},      {25752, u"x"},     {25864, u"Layer"},  {25865, u"Clip"},
                     {25866, u"Project"}, {25861, u"Layers"}, {25863, u"Clips"}, {9525863, u"Open"}, {25858, u"Spare"}};
        for (const auto& t : texts) {
            SetLocalizedText(nullptr, t.id, "t", 0, cWString(t.text));
        }
    }
    void TearDown() override {
        cMultiProject::Close(mLong);
        cClipTest::TearDown();
    }

    void FillLayer(cLayer* layer, int32_t first, int32_t last, int32_t x = 0) {
        ASSERT_EQ(layer->mType, cLayer::kTypeSequence);
        for (int32_t f = first; f <= last; ++f) {
            if (f > first) {
                ASSERT_TRUE(layer->InsertEmptyFrame(f - 1));
            }
            ASSERT_EQ(layer->SetImage(*MarkerImage(x, f), f, nullptr), 1);
        }
    }

    tSourceImage Picture(cImageSource& source, double time, const cRGBABlock* caller = nullptr) {
        source.SetTime(time);
        return tSourceImage(source.GetImage(caller, false, false));
    }

    cLayer* mInk = nullptr;
    cLayer* mPaint = nullptr;
    cMultiProject* mLong = nullptr;
};

// The frame each kind of source shows at each time, under the behaviours the case gives, read from the picture.
TEST_F(ImageSourceDocument, EachKindShowsTheFrameItsBehavioursGive) {
    const std::unique_ptr<cRGBABlock> callerImage = MarkerImage(3, 6);
    struct Case {
        const char* what;
        int32_t type; // a menu form where the kind is chosen from the popup
        int32_t pre, inside, post, offset;
        double time;
        int32_t markerX;
        int32_t frame; // the marker's frame; -1: no marker
    };
    const Case cases[] = {
        {"current clip plays", cImageSource::kTypeCurrentClip, 5, 1, 5, 0, 4.0, 0, 4},
        {"current clip, both layers", cImageSource::kTypeCurrentClip, 5, 1, 5, 0, 2.0, 1, 2},
        {"current clip, upper layer ended", cImageSource::kTypeCurrentClip, 5, 1, 5, 0, 6.0, 1, -1},
        {"current clip holds its last frame", cImageSource::kTypeCurrentClip, 5, 1, 5, 0, 12.0, 0, 9},
        {"current clip holds its first frame", cImageSource::kTypeCurrentClip, 5, 1, 5, 0, -3.0, 0, 0},
        {"current clip loops after its end", cImageSource::kTypeCurrentClip, 5, 1, 2, 0, 13.0, 0, 3},
        {"current clip loops before its start", cImageSource::kTypeCurrentClip, 2, 1, 5, 0, -1.0, 0, 9},
        {"offset shifts the clip", cImageSource::kTypeCurrentClip, 5, 1, 5, 5, 0.0, 0, 5},
        {"behaviour 0 shows the offset", cImageSource::kTypeCurrentClip, 5, 0, 5, 7, 1.0, 0, 7},
        {"inside: the first frame", cImageSource::kTypeCurrentClip, 5, 4, 5, 0, 6.0, 0, 0},
        {"layer chosen from the popup", cImageSource::kMenuLayer + 1, 5, 1, 5, 0, 2.0, 1, 2},
        {"layer ping-pongs after its end", cImageSource::kMenuLayer + 1, 5, 1, 3, 0, 4.0, 1, 2},
        {"layer ping-pongs, next frame", cImageSource::kMenuLayer + 1, 5, 1, 3, 0, 5.0, 1, 1},
        {"layer ping-pongs back", cImageSource::kMenuLayer + 1, 5, 1, 3, 0, 6.0, 1, 0},
        {"layer ping-pongs on", cImageSource::kMenuLayer + 1, 5, 1, 3, 0, 7.0, 1, 1},
        {"a layer shows no other layer", cImageSource::kMenuLayer + 1, 5, 1, 5, 0, 2.0, 0, -1},
        // The context's rate is 30 unless set: the 24-frame clip is at 17 x 24 / 30.
        {"other clip of the document", cImageSource::kMenuClip + 1, 5, 1, 5, 0, 17.0, 2, 13},
        {"filter input at any time", cImageSource::kTypeFilterInput, 5, 1, 5, 0, 3.0, 3, 6},
        {"filter input later", cImageSource::kTypeFilterInput, 5, 1, 5, 0, 250.0, 3, 6},
        {"current image at any time", cImageSource::kTypeCurrentImage, 5, 1, 5, 0, 8.0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cImageSource source(c.type);
        source.SetBehaviours(c.pre, c.inside, c.post);
        source.SetOffset(c.offset);
        const tSourceImage picture = Picture(source, c.time, callerImage.get());
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->Width(), kSide);
        EXPECT_EQ(MarkerFrame(*picture, c.markerX), c.frame);
    }
}

TEST_F(ImageSourceDocument, MappedTimesFollowTheBehaviourTable) {
    struct Case {
        int32_t type;
        int32_t pre, inside, post, offset;
        double time;
        double mapped;
    };
    const Case cases[] = {
        // The current clip (10 frames) with the default behaviours: play inside, hold outside.
        {2, 5, 1, 5, 0, 0.0, 0.0},
        {2, 5, 1, 5, 0, 9.0, 9.0},
        {2, 5, 1, 5, 0, 12.0, 9.5},
        {2, 5, 1, 5, 0, -3.0, 0.0},
        {2, 5, 1, 2, 0, 13.0, 3.0},
        {2, 5, 1, 2, 0, 13.5, 3.5},
        {2, 2, 1, 5, 0, -1.0, 9.0},
        {2, 2, 1, 5, 0, -10.0, 0.0},
        {2, 2, 1, 5, 0, -0.5, 9.5},
        {2, 5, 0, 5, 7, 1.0, 7.0},
        {2, 5, 0, 5, 7, -5.0, 7.0},
        {2, 5, 1, 5, 5, 0.0, 5.0},
        {2, 0, 1, 0, 0, 14.0, 14.0},
        {2, 0, 1, 0, 0, -2.0, -2.0},
        // The Paint layer (4 frames): ping-pong after the end and before the start.
        {1001, 5, 1, 3, 0, 4.0, 2.0},
        {1001, 5, 1, 3, 0, 5.0, 1.0},
        {1001, 5, 1, 3, 0, 6.0, 0.0},
        {1001, 5, 1, 3, 0, 7.0, 1.0},
        {1001, 3, 1, 5, 0, -1.0, 1.0},
        {1001, 3, 1, 5, 0, -2.0, 2.0},
        // A source of one frame (the filter input) ping-pongs on its only frame, whatever the time.
        {0, 3, 1, 3, 0, -4.0, 0.0},
        {0, 3, 1, 3, 0, 6.5, 0.0},
    };
    for (const Case& c : cases) {
        cImageSource source(c.type);
        source.SetBehaviours(c.pre, c.inside, c.post);
        source.SetOffset(c.offset);
        EXPECT_DOUBLE_EQ(source.MapTime(c.time), c.mapped) << c.type << " at " << c.time;
    }
    // The source's current frame: a layer's is its clip's current frame; the current clip names none (0).
    mClip->mCurrentFrame = 2;
    cImageSource layer(cImageSource::kMenuLayer + 1);
    layer.SetBehaviours(1, 2, 1);
    EXPECT_DOUBLE_EQ(layer.MapTime(-6.0), 2.0);
    EXPECT_DOUBLE_EQ(layer.MapTime(1.0), 2.0);
    EXPECT_DOUBLE_EQ(layer.MapTime(40.0), 2.0);
    cImageSource clip(cImageSource::kTypeCurrentClip);
    clip.SetBehaviours(1, 1, 1);
    EXPECT_DOUBLE_EQ(clip.MapTime(40.0), 0.0);
    mClip->mCurrentFrame = 0;
    // Random frames stay inside the source, on a frame or its second field.
    for (const int32_t behaviours : {3, 4}) {
        cImageSource random(cImageSource::kTypeCurrentClip);
        random.SetBehaviours(4, behaviours == 3 ? 3 : 1, 4);
        for (int32_t i = 0; i < 50; ++i) {
            const double mapped = random.MapTime(behaviours == 3 ? 4.0 : (i % 2 == 0 ? -7.0 : 30.0));
            EXPECT_GE(mapped, 0.0);
            EXPECT_LT(mapped, 10.0);
            EXPECT_EQ(mapped * 2.0, std::floor(mapped * 2.0));
        }
    }
    // A time that is not a number gives a frame all the same.
    cImageSource source(cImageSource::kTypeCurrentClip);
    source.SetBehaviours(3, 1, 3);
    EXPECT_EQ(source.FrameAt(std::numeric_limits<double>::quiet_NaN()), 0);
    source.SetBehaviours(2, 1, 2);
    EXPECT_EQ(source.FrameAt(-1e300), 0);
}

// A clip of a 24-frame document read from a 30-frame render: the render's frame 30 is the clip's frame 24.
TEST_F(ImageSourceDocument, AnotherClipPlaysAtItsOwnFrameRate) {
    cImageSource source(cImageSource::kMenuClip + 1);
    ASSERT_EQ(source.Type(), cImageSource::kTypeClip);
    source.SetContext(1.0, 0, 30.0);
    EXPECT_EQ(MarkerFrame(*Picture(source, 30.0), 2), 24);
    EXPECT_EQ(MarkerFrame(*Picture(source, 10.0), 2), 8);
    source.SetContext(1.0, 0, 24.0);
    EXPECT_EQ(MarkerFrame(*Picture(source, 10.0), 2), 10);
}

TEST_F(ImageSourceDocument, SavedSourcesFindTheirLayerAndClipAgain) {
    cConfigFile file;
    const cWString section(u"Filter");
    cImageSource layerSource(cImageSource::kMenuLayer + 1);
    ASSERT_EQ(layerSource.Type(), cImageSource::kTypeLayer);
    EXPECT_EQ(layerSource.Name().View(), u"Layer Paint");
    layerSource.SetFlips(true, false);
    layerSource.Save(file, section, cWString(u"a"));
    EXPECT_EQ(file.GetPath(section, cWString(u"apath"), cFilePath()).GetFileName().View(), u"Paint");

    cImageSource clipSource(cImageSource::kMenuClip + 1);
    cGUID library;
    library.Create();
    clipSource.SetLibraryId(library);
    clipSource.Save(file, section, cWString(u"b"));

    cImageSource loaded;
    loaded.Load(file, section, cWString(u"a"));
    EXPECT_EQ(loaded.Type(), cImageSource::kTypeLayer);
    EXPECT_TRUE(loaded == layerSource);
    EXPECT_EQ(loaded.LayerId(), mPaint->mId); // found again by its name
    const tSourceImage flipped = Picture(loaded, 2.0);
    EXPECT_EQ(MarkerFrame(*flipped, kSide - 2), 2);

    // Renaming the layer breaks the reference: the picture says the source is missing.
    mPaint->SetNameNarrow("Colour");
    cImageSource renamed;
    renamed.Load(file, section, cWString(u"a"));
    EXPECT_TRUE(ShowsMissingSource(*Picture(renamed, 2.0)));
    EXPECT_EQ(renamed.Name().View(), u"Layer (*)Paint");

    cImageSource clip;
    clip.Load(file, section, cWString(u"b"));
    EXPECT_EQ(clip.Type(), cImageSource::kTypeClip);
    EXPECT_TRUE(clip.LibraryId() == library);
    EXPECT_EQ(MarkerFrame(*Picture(clip, 5.0), 2), 4); // 24 frames a second seen at the context's 30
}

TEST_F(ImageSourceDocument, SourcesThatCannotBeFoundAreNamedAndShownAsMissing) {
    struct Case {
        const char* what;
        int32_t type;
        const char16_t* path;
        const char16_t* label;
    };
    const Case cases[] = {
        {"clip that is not open", cImageSource::kTypeClip, u"Gone", u"Clip (*)Gone"},
        {"layer that is not there", cImageSource::kTypeLayer, u"Nothing", u"Layer (*)Nothing"},
        {"library image", cImageSource::kTypeLibrary, u"", u"Library:"},
        {"spare image", cImageSource::kTypeSpare, u"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cConfigFile file;
        const cWString section(u"S");
        file.SetInt(section, cWString(u"ptype"), c.type);
        file.SetString(section, cWString(u"ppath"), c.path);
        cImageSource source;
        EXPECT_TRUE(source.Load(file, section, cWString(u"p")));
        EXPECT_EQ(source.Type(), c.type);
        if (c.label != nullptr) {
            EXPECT_EQ(source.Name().View(), c.label);
            EXPECT_EQ(source.GetSourceWidth(), cImageSource::kMissingSize);
            EXPECT_EQ(source.GetFrameCount(), 1);
        }
        EXPECT_FALSE(source.IsResolved() && c.label != nullptr);
        const tSourceImage picture = Picture(source, 0.0);
        ASSERT_NE(picture, nullptr);
        EXPECT_TRUE(ShowsMissingSource(*picture));
    }
    // The filter's own input without an image is missing as well; a spare image, once there, is shown.
    cImageSource input;
    EXPECT_TRUE(ShowsMissingSource(*Picture(input, 0.0)));
    ReplaceSpareImage(MarkerImage(4, 3).release());
    cImageSource spare(cImageSource::kTypeSpare);
    EXPECT_EQ(MarkerFrame(*Picture(spare, 9.0), 4), 3);
    ReplaceSpareImage(nullptr);
}

// A library image of the current project: found by its identifier, named after its entry, its own size and picture,
// the entry held while a value (or a copy of it) refers to it; the question of the editor keeps the chosen
// identifier, and a cancelled question changes nothing.
TEST_F(ImageSourceDocument, ALibraryImageShowsTheEntryOfTheProjectsLibrary) {
    cLibraryImages* library = mDocument->GetLibraryImages();
    ASSERT_NE(library, nullptr);
    cRGBABlock picture(6, 3);
    picture.At(5, 2) = cRGBAPixel{0, 0, 200, 255};
    cGUID id;
    ASSERT_EQ(library->AddImage(cWString(u"Dawn"), &picture, library->GetRoot()->mId, &id), 0);
    cLibraryImageObject* entry = library->FindEntry(id);
    const int32_t held = entry->RefCount();

    static cGUID sChosen;
    sChosen = id;
    nImageSource::SetLibraryImageChooser([](cLibraryImages*, cGUID& chosen) {
        chosen = sChosen;
        return true;
    });
    cImageSource source;
    ASSERT_TRUE(source.ChooseLibraryImage(cImageSource::kTypeLibrary));
    ASSERT_TRUE(source.SelectType(cImageSource::kTypeLibrary));
    EXPECT_EQ(source.LibraryId(), id);
    EXPECT_EQ(source.Name().View(), u"Library:Dawn");
    EXPECT_TRUE(source.IsResolved());
    EXPECT_EQ(source.GetSourceWidth(), 6);
    EXPECT_EQ(source.GetSourceHeight(), 3);
    const tSourceImage shown = Picture(source, 0.0);
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(shown->Width(), 6);
    ASSERT_EQ(shown->Height(), 3);
    EXPECT_EQ(shown->At(5, 2), (cRGBAPixel{0, 0, 200, 255}));
    {
        const cImageSource copy(source);
        EXPECT_EQ(entry->RefCount(), held + 2) << "the copy shares the reference";
    }
    EXPECT_EQ(entry->RefCount(), held + 1);
    // A cancelled question keeps the value as it was; another type lets the entry go.
    nImageSource::SetLibraryImageChooser([](cLibraryImages*, cGUID&) { return false; });
    EXPECT_FALSE(source.ChooseLibraryImage(cImageSource::kTypeLibrary));
    EXPECT_EQ(source.LibraryId(), id);
    EXPECT_TRUE(source.ChooseLibraryImage(cImageSource::kTypeSpare)) << "other types ask nothing";
    ASSERT_TRUE(source.SelectType(cImageSource::kTypeCurrentImage));
    EXPECT_EQ(entry->RefCount(), held);
    nImageSource::SetLibraryImageChooser(nullptr);
}

// An interlaced render: without the field flag one source field fills the picture, chosen by the half frame; with
// it each field is drawn into its own rows, and a top-to-bottom flip keeps every row in its field.
TEST_F(ImageSourceDocument, InterlacedRendersTakeTheirFieldsAndFlipWithinThem) {
    cImageSource source(cImageSource::kTypeCurrentClip);
    source.SetContext(1.0, 1, 24.0);
    EXPECT_EQ(MarkerFrame(*Picture(source, 2.0), 0), -1); // field 1: the odd rows, without the marker row
    EXPECT_EQ(MarkerFrame(*Picture(source, 2.5), 0), 2);  // the second half frame: field 2, the even rows
    source.SetTime(2.0);
    const tSourceImage both(source.GetImage(nullptr, true, false));
    EXPECT_EQ(MarkerFrame(*both, 0), 2);
    source.SetFlips(false, true);
    const tSourceImage flipped(source.GetImage(nullptr, true, false));
    EXPECT_EQ(flipped->At(0, 6).r, 3); // row 0 of the even field goes to its last row, 6
    EXPECT_EQ(flipped->At(0, 7).a, 0);
    source.SetContext(1.0, 0, 24.0);
    const tSourceImage whole(source.GetImage(nullptr, true, false));
    EXPECT_EQ(whole->At(0, 7).r, 3);
}

TEST_F(ImageSourceDocument, BrushMasksAndWholeProjects) {
    // The custom brush at the frame of its animation; a time beyond its frames shows nothing.
    ASSERT_TRUE(SetCustomBrushFromImage(MarkerImage(5, 2).release()));
    cImageSource brush(cImageSource::kTypeCustomBrush);
    EXPECT_EQ(brush.GetSourceWidth(), kSide);
    EXPECT_EQ(MarkerFrame(*Picture(brush, 0.0), 5), 2);
    EXPECT_EQ(MarkerFrame(*Picture(brush, 3.0), 5), 2); // loops on its one frame
    brush.SetBehaviours(5, 1, 0);
    EXPECT_EQ(MarkerFrame(*Picture(brush, 3.0), 5), -1);
    ReleaseCustomBrush();
    EXPECT_EQ(brush.GetSourceWidth(), 0);

    // The stencil mask inverted, the work mask as it is; a missing mask is named.
    cMask8Block mask(kSide, kSide, 1);
    mask.Row(0)[0] = 40;
    SetStencilMasks(&mask, nullptr);
    cImageSource stencil(cImageSource::kTypeStencilMask);
    EXPECT_EQ(Picture(stencil, 0.0)->At(0, 0), (cRGBAPixel{215, 215, 215, 255}));
    cImageSource work(cImageSource::kTypeStencilWorkMask);
    EXPECT_TRUE(ShowsMissingSource(*Picture(work, 0.0)));
    SetStencilMasks(nullptr, &mask);
    EXPECT_EQ(Picture(work, 0.0)->At(0, 0), (cRGBAPixel{40, 40, 40, 255}));
    SetStencilMasks(nullptr, nullptr);

    // An open project chosen from the popup plays its clips one after the other.
    const int32_t index = GetOpenDocuments().IndexOf(mDocument.get());
    ASSERT_GE(index, 0);
    cImageSource project(cImageSource::kMenuDocument + index);
    EXPECT_EQ(project.Type(), cImageSource::kTypeDocument);
    EXPECT_TRUE(project.DocumentId() == mDocument->GetUniqueId());
    EXPECT_EQ(project.GetFrameCount(), mDocument->GetTotalDuration());
    project.SetContext(1.0, 0, 24.0);
    EXPECT_EQ(MarkerFrame(*Picture(project, 3.0), 0), 3);
    EXPECT_EQ(project.GetSourceWidth(), kSide);
    // Saved and loaded, it is found again by its identifier.
    cConfigFile file;
    const cWString section(u"S");
    project.Save(file, section, cWString(u"d"));
    cImageSource loaded;
    loaded.Load(file, section, cWString(u"d"));
    EXPECT_TRUE(loaded.IsResolved());
    // A stored menu command opens nothing: the value keeps its type.
    file.SetInt(section, cWString(u"dtype"), cImageSource::kTypeOpenDocumentFile);
    const int32_t documents = CountOpenDocuments();
    cImageSource command(cImageSource::kTypeSpare);
    command.Load(file, section, cWString(u"d"));
    EXPECT_EQ(command.Type(), cImageSource::kTypeSpare);
    EXPECT_EQ(CountOpenDocuments(), documents);
}

TEST_F(ImageSourceDocument, ThePopupListsTheKindsLayersClipsAndProjects) {
    mPaint->SetNameNarrow("Paint/Wash");
    cImageSource source(cImageSource::kMenuClip + 1);
    const std::unique_ptr<cAIMenu> menu(source.BuildMenu(cImageSource::kTypeSpare));
    std::vector<int32_t> ids;
    std::vector<int32_t> marked;
    for (int32_t i = 0; i < menu->mCount; ++i) {
        ids.push_back(menu->mItems[i].id);
        if ((menu->mItems[i].flags & kMenuItemMarked) != 0) {
            marked.push_back(menu->mItems[i].id);
        }
    }
    const int32_t documents = CountOpenDocuments();
    std::vector<int32_t> expected = {0, 1, 2, 3, 5, 11, 4, 1000, 1001, 2001, 2002};
    for (int32_t i = 0; i < documents; ++i) {
        expected.push_back(3002 + i);
    }
    EXPECT_EQ(ids, expected);
    EXPECT_EQ(marked, (std::vector<int32_t>{3, 2002}));
    EXPECT_EQ(menu->mItems[8].label->View(), u"Layers/Paint\\Wash");
    EXPECT_EQ(menu->mItems[10].label->View(), u"Clips/Long");
}

// Records the questions asked and answers them as told.
struct cAskedQuestions {
    static bool Answer(const cWString& message, const cWString&, const cWString&) {
        asked.push_back(message);
        return answer;
    }
    static inline std::vector<cWString> asked;
    static inline bool answer = false;
};

// The popup's "open the project" command: a project that moved is looked for in the current project's folder, and
// the user decides whether to take it; the value's type never changes.
TEST_F(ImageSourceDocument, OpeningAMovedProjectAsksBeforeTakingTheFoundFile) {
    cTempFolder folder;
    mDocument->SetFilePath(PathOf(folder / "current.crvp"));
    FILE* out = fopen((folder / "moved.crvp").c_str(), "wb");
    ASSERT_NE(out, nullptr);
    fputs("not a project", out);
    fclose(out);
    SetLocalizedText(nullptr, 27660, "q", 0, cWString(u" moved to "));
    nBase::nUserInteraction::SetYesNoHook(&cAskedQuestions::Answer);
    const int32_t documents = CountOpenDocuments();

    cImageSource source;
    source.SetPath(cFilePath(u"/elsewhere/nothing.crvp"));
    EXPECT_FALSE(source.SelectType(cImageSource::kTypeOpenDocumentFile));
    EXPECT_TRUE(cAskedQuestions::asked.empty()); // nothing of that name in the folder

    source.SetPath(cFilePath(u"/elsewhere/moved.crvp"));
    cAskedQuestions::answer = false;
    EXPECT_FALSE(source.SelectType(cImageSource::kTypeOpenDocumentFile));
    ASSERT_EQ(cAskedQuestions::asked.size(), 1u);
    cWString expected(u"/elsewhere/moved.crvp moved to ");
    expected += PathOf(folder / "moved.crvp").GetText();
    EXPECT_EQ(cAskedQuestions::asked[0].View(), expected.View());
    EXPECT_EQ(source.Path().GetText().View(), u"/elsewhere/moved.crvp");

    cAskedQuestions::answer = true;
    {
        nBase::nUserInteraction::cWarningKeeper keeper; // the file is no project: its warning is kept here
        EXPECT_FALSE(source.SelectType(cImageSource::kTypeOpenDocumentFile));
    }
    EXPECT_TRUE(source.Path() == PathOf(folder / "moved.crvp"));
    EXPECT_EQ(source.Type(), cImageSource::kTypeFilterInput);
    EXPECT_EQ(CountOpenDocuments(), documents);
    nBase::nUserInteraction::SetYesNoHook(nullptr);
    cAskedQuestions::asked.clear();
}

TEST(ImageSourceValue, DefaultsCopiesAndStoredKeys) {
    const cImageSource plain;
    EXPECT_EQ(plain.Type(), 0);
    EXPECT_EQ(plain.PreBehaviour(), 5);
    EXPECT_EQ(plain.Behaviour(), 1);
    EXPECT_EQ(plain.PostBehaviour(), 5);
    EXPECT_DOUBLE_EQ(plain.FrameRate(), 30.0);
    EXPECT_DOUBLE_EQ(plain.PixelAspect(), 1.0);
    const cImageSource typed(cImageSource::kTypeCurrentClip);
    EXPECT_EQ(typed.PostBehaviour(), 2);

    cImageSource value(cImageSource::kTypeSpare);
    value.SetOffset(-4);
    value.SetBehaviours(2, 3, 4);
    value.SetFlips(false, true);
    value.SetTime(6.5);
    cImageSource copy(value);
    EXPECT_TRUE(copy == value);
    copy.SetOffset(1);
    EXPECT_FALSE(copy == value);
    copy = value;
    EXPECT_TRUE(copy == value);

    cConfigFile file;
    const cWString section(u"S");
    value.Save(file, section, cWString(u"x"));
    const char16_t* keys[] = {u"xtype",  u"xoffset", u"xprebehavior", u"xbehavior", u"xpostbehavior",
                              u"xflipX", u"xflipY",  u"xpath",        u"xid",       u"xlibraryid"};
    for (const char16_t* key : keys) {
        EXPECT_TRUE(file.HasKey(section, cWString(key))) << cNarrowText(key).Data();
    }
    EXPECT_EQ(file.GetString(section, cWString(u"xlibraryid"), u"").Length(), 36);
    cImageSource loaded;
    loaded.Load(file, section, cWString(u"x"));
    loaded.SetTime(6.5);
    EXPECT_TRUE(loaded == value);
    // Keys that are missing or unreadable keep what the value had.
    cConfigFile damaged;
    damaged.SetString(section, cWString(u"xoffset"), u"");
    damaged.SetString(section, cWString(u"xlibraryid"), u"not an identifier");
    cImageSource kept(value);
    EXPECT_TRUE(kept.Load(damaged, section, cWString(u"x")));
    kept.SetTime(6.5);
    EXPECT_TRUE(kept == value);
}

TEST(ImageSourceValue, MasksBecomeGreyAndTheMissingPictureIsCrossedOut) {
    cMask8Block mask(2, 2, 1);
    mask.Row(0)[0] = 0;
    mask.Row(0)[1] = 100;
    mask.Row(1)[0] = 200;
    mask.Row(1)[1] = 255;
    cRGBABlock same(2, 2);
    nImageSource::MaskToGrey(mask, same, false);
    EXPECT_EQ(same.At(1, 0), (cRGBAPixel{100, 100, 100, 255}));
    nImageSource::MaskToGrey(mask, same, true);
    EXPECT_EQ(same.At(1, 0), (cRGBAPixel{155, 155, 155, 255}));
    cRGBABlock wide(5, 3);
    nImageSource::MaskToGrey(mask, wide, false);
    EXPECT_EQ(wide.At(0, 0).r, 0);
    EXPECT_EQ(wide.At(4, 0).r, 100); // the last column takes the last source column
    EXPECT_EQ(wide.At(4, 2).r, 255);
    EXPECT_EQ(wide.At(0, 2).r, 200);

    cRGBABlock missing(20, 20);
    nImageSource::DrawMissingSource(missing, cWString(u"x"));
    const cRGBAPixel red{0, 0, 255, 255};
    EXPECT_EQ(missing.At(10, 10), red);
    EXPECT_EQ(missing.At(19, 0), red);
    EXPECT_EQ(missing.At(1, 10), red);
    EXPECT_EQ(missing.At(10, 4).a, 0);
}

} // namespace
