#include "panels/import_footage_panel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "document/document.h"
#include "document/image_list.h"
#include "document/internal/image_store_test_support.h"
#include "document/internal/project_test_support.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "document/layers/pack_anim_parent.h"
#include "document/shot.h"
#include "formats/image_files.h"
#include "formats/movie_source.h"
#include "formats/pack_frame_source.h"
#include "formats/probe/image_format_registry.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/time_code.h"
#include "foundation/user_interaction.h"
#include "gui/internal/screen_test_support.h"
#include "gui/requester.h"
#include "gui/scroller.h"
#include "image/rgba_block.h"
#include "panels/import_footage.h"
#include "platform/testing/temp_folder.h"
#include "shell/main_window.h"

namespace {

const cWString& ImportPanelText(uint32_t identifier) {
    static std::map<uint32_t, cWString> texts;
    auto found = texts.find(identifier);
    if (found == texts.end())
        found = texts.emplace(identifier, Wide(std::to_string(identifier))).first;
    return found->second;
}

// The colour of footage frame k: opaque, every frame different.
cRGBAPixel ImportPanelFrameColour(int32_t k) {
    return cRGBAPixel{uint8_t(30 + 40 * k), uint8_t(200 - 30 * k), 90, 255};
}

bool ImportPanelSameColour(const cRGBAPixel& a, const cRGBAPixel& b) {
    return std::abs(a.r - b.r) <= 2 && std::abs(a.g - b.g) <= 2 && std::abs(a.b - b.b) <= 2 && a.a == b.a;
}

// The headless main window; a numbered PNG sequence take_0001.png .. take_0005.png of 16 x 8 pixels, each frame
// of one colour but for a transparent left column; the state of one import on it.
class ImportFootagePanelTest : public cRequesterScreenTest {
protected:
    static constexpr int32_t kFrames = 5;

    void SetUp() override {
        cRequesterScreenTest::SetUp();
        SetMainClientSize(mRecord, 1200, 800);
        mRecord->width = 1200;
        mRecord->height = 800;
        ASSERT_TRUE(mDiskMap.IsOpen());
        InstallProjectNeighbours(&mNeighbours);
        nBase::nUserInteraction::SetLocalizedTextHook(&ImportPanelText);
        SetCurrentStoryboard(nullptr);
        SetActiveDocument(nullptr);
        mOptions = ImportFootageOptions();
        ImportFootageOptions() = cImportFootageOptions();
        SetImportFootageCanAsk(nullptr);
        ASSERT_FALSE(mFolder.Path().empty());
        RegisterImageFormats();
        // The imported frames read their files through the opener the program installs.
        InstallPackSourceOpener();
        const int32_t format = GetSaveFormat();
        SetSaveFormat(kImageFormatPng);
        for (int32_t k = 0; k < kFrames; ++k) {
            cRGBABlock frame(16, 8);
            for (int32_t y = 0; y < 8; ++y)
                for (int32_t x = 0; x < 16; ++x)
                    frame.At(x, y) = x == 0 ? cRGBAPixel{0, 0, 0, 0} : ImportPanelFrameColour(k);
            char name[32];
            std::snprintf(name, sizeof(name), "/take_%04d.png", k + 1);
            cFilePath file = PathOf(mFolder.Path() + name);
            ASSERT_EQ(SaveImageInCurrentFormat(file, frame), 0);
        }
        SetSaveFormat(format);
    }
    void TearDown() override {
        delete mState;
        mState = nullptr;
        SetImportFootageCanAsk(nullptr);
        ImportFootageOptions() = mOptions;
        CloseDocumentsOpenedSince(mDocumentsBefore);
        nBase::nUserInteraction::SetLocalizedTextHook(nullptr);
        InstallProjectNeighbours(nullptr);
        nPackSources::InstallHooks(nullptr);
        cRequesterScreenTest::TearDown();
    }

    cWString First() const { return Wide(mFolder.Path() + "/take_0001.png"); }

    // A clip numbering its frames from the start frame, in a document of its own.
    cMultiProject* Clip(int32_t startFrame) {
        auto* document = new cStoryboard(64, 32, 25.0, 1.0, 0, startFrame, false);
        document->Activate();
        return document->GetShot(0)->GetDrawing(0)->GetContent();
    }

    // The state with the sequence loaded and the window built, not modal.
    void Open(cMultiProject* clip = nullptr, cXSheetSource* source = nullptr) {
        mState = new cPanelImportFootage;
        mState->targetClip = clip;
        mState->xsheetSource = source;
        ASSERT_TRUE(mState->SetFootage(First()));
        mState->Build();
        ASSERT_NE(mState->requester, nullptr);
    }

    void Send(uint32_t code, int32_t id, int32_t value = 0) {
        cAIPointerEvent event;
        event.gadget = id;
        event.value = value;
        mState->OnEvent(mState->requester, code, &event);
    }
    void Type(int32_t id, const char16_t* text) {
        cAIRequester::SetStringGadgetText(mState->requester, id, cWString(text));
        Send(201, id);
    }
    void Scroll(int32_t position) {
        cAIScrollEvent event;
        event.gadget = kImportFootageScroller;
        event.valueX = position;
        mState->OnEvent(mState->requester, 214, &event);
    }
    void Key(int32_t keyCode, const char16_t* text = u"") {
        cAITypedText typed{cWString(text), 0, keyCode};
        mState->OnEvent(mState->requester, 230, &typed);
    }
    std::string Field(int32_t id) const { return Narrow(cAIRequester::GetGadgetText(mState->requester, id)); }
    std::string Label(int32_t id) const {
        const cAIButton* gadget = cAIRequester::FindGadget(mState->requester, id);
        return gadget != nullptr ? Narrow(gadget->mLabel) : std::string();
    }
    int32_t ScrollerTotal() const {
        int32_t total = 0, visible = 0, position = 0;
        mState->requester->GetScrollerValues(kImportFootageScroller, &total, &visible, &position);
        return total;
    }
    const cRGBABlock* Picture() const {
        return cAIRequester::GetGadgetImage(mState->requester, kImportFootagePreview, false);
    }
    cRGBAPixel PictureCentre() const {
        const cRGBABlock* picture = Picture();
        return picture->At(picture->Width() / 2, picture->Height() / 2);
    }

    const int32_t mDocumentsBefore = CountOpenDocuments();
    cScopedDiskMap mDiskMap;
    cProjectNeighbours mNeighbours;
    cTempFolder mFolder;
    cImportFootageOptions mOptions;
    cPanelImportFootage* mState = nullptr;
};

// The window shows what was read from the file, the preview the chosen file's frame at its size in the middle of the
// picture over the grey checkerboard (light at the top left), and the scroller walks the frames.
TEST_F(ImportFootagePanelTest, TheWindowShowsTheFootageAndItsPreviewFollowsTheScroller) {
    Open();
    EXPECT_EQ(Field(kImportFootagePath), Narrow(First()));
    EXPECT_EQ(Field(kImportFootageName), "take_0001");
    EXPECT_EQ(Label(kImportFootageWidth), "16");
    EXPECT_EQ(Label(kImportFootageHeight), "8");
    EXPECT_EQ(Field(kImportFootageAspect), "1.000");
    EXPECT_EQ(Field(kImportFootageMarkIn), "0");
    EXPECT_EQ(Field(kImportFootageMarkOut), "4");
    EXPECT_EQ(Field(kImportFootageFrame), "0");
    EXPECT_EQ(ScrollerTotal(), kFrames);

    const cRGBABlock* picture = Picture();
    ASSERT_NE(picture, nullptr);
    ASSERT_GT(picture->Width(), 16);
    EXPECT_TRUE(ImportPanelSameColour(PictureCentre(), ImportPanelFrameColour(0)));
    EXPECT_TRUE(ImportPanelSameColour(picture->At(0, 0), cRGBAPixel{192, 192, 192, 255}));
    EXPECT_TRUE(ImportPanelSameColour(picture->At(8, 0), cRGBAPixel{64, 64, 64, 255}));
    // The footage's transparent column lets the checker show through.
    const int32_t left = (picture->Width() - 16) / 2;
    const int32_t top = (picture->Height() - 8) / 2;
    const cRGBAPixel column = picture->At(left, top);
    EXPECT_TRUE(column.r == 192 || column.r == 64) << int(column.r);

    Scroll(3);
    EXPECT_EQ(mState->currentFrame, 3);
    EXPECT_EQ(Field(kImportFootageFrame), "3");
    EXPECT_TRUE(ImportPanelSameColour(PictureCentre(), ImportPanelFrameColour(3)));
    // A typed frame beyond the footage stands on the last one.
    Type(kImportFootageFrame, u"77");
    EXPECT_EQ(mState->currentFrame, 4);
    EXPECT_TRUE(ImportPanelSameColour(PictureCentre(), ImportPanelFrameColour(4)));
}

// Frame texts count from the clip's start frame; typed ones read back, held to the footage's frames, in the plain
// and the time-code display.
TEST_F(ImportFootagePanelTest, FrameTextsCountFromTheClipsStartFrame) {
    struct sCase {
        const char16_t* typed;
        int32_t start;
        int32_t mode;
        int32_t expected;
    };
    const sCase cases[] = {
        {u"101", 100, 0, 1},       {u"100", 100, 0, 0},       {u"99", 100, 0, 0},        {u"-3", 0, 0, 0},
        {u"abc", 0, 0, 0},         {u"abc", -5, 0, 4},        {u"9", 0, 0, 4},           {u"", 0, 0, 0},
        {u"00:00:00:02", 0, 1, 2}, {u"00:00:01:00", 0, 1, 4}, {u"00:00:00:03", 1, 1, 2}, {u"2", 0, 1, 2},
    };
    for (const sCase& c : cases)
        EXPECT_EQ(ImportFootageFrameIndex(cWString(c.typed), c.start, 25.0, c.mode, kFrames), c.expected)
            << Narrow(cWString(c.typed)) << " from " << c.start << " mode " << c.mode;
    // No frames at all still gives a frame to stand on.
    EXPECT_EQ(ImportFootageFrameIndex(cWString(u"12"), 0, 25.0, 0, 0), 0);
    for (const int32_t mode : {0, 1})
        for (int32_t i = 0; i < kFrames; ++i)
            EXPECT_EQ(ImportFootageFrameIndex(ImportFootageFrameText(i, 90, 25.0, mode), 90, 25.0, mode, kFrames), i);
    EXPECT_EQ(Narrow(ImportFootageFrameText(2, 100, 25.0, 0)), "102");

    // The window's mark fields use the clip's numbering; a typed mark-out below mark-in takes mark-in down with it.
    Open(Clip(100));
    EXPECT_EQ(Field(kImportFootageMarkIn), "100");
    EXPECT_EQ(Field(kImportFootageMarkOut), "104");
    Type(kImportFootageMarkIn, u"103");
    EXPECT_EQ(mState->markIn, 3);
    Type(kImportFootageMarkOut, u"101");
    EXPECT_EQ(mState->markOut, 1);
    EXPECT_EQ(mState->markIn, 1);
    EXPECT_EQ(Field(kImportFootageMarkIn), "101");
    // Set In at a frame past mark-out takes mark-out up with it; Set Out below mark-in takes mark-in down.
    Scroll(3);
    Send(201, kImportFootageSetIn);
    EXPECT_EQ(mState->markIn, 3);
    EXPECT_EQ(mState->markOut, 3);
    Scroll(0);
    Send(201, kImportFootageSetOut);
    EXPECT_EQ(mState->markIn, 0);
    EXPECT_EQ(mState->markOut, 0);
    EXPECT_EQ(Field(kImportFootageMarkOut), "100");
}

// Typed angles are truncated to quarter turns toward 0 and held to a half turn either way, and the preview turns with
// them; the knob gathers five degrees a step and shows its angle truncated, but only the release sets the rotation.
TEST_F(ImportFootagePanelTest, RotationKeepsQuarterTurnsAndTheKnobSetsItOnRelease) {
    Open();
    const std::pair<const char16_t*, int32_t> typed[] = {{u"95", 90}, {u"-300", -180}, {u"89", 0},
                                                         {u"abc", 0}, {u"270", 180},   {u"-90", -90}};
    for (const auto& [text, expected] : typed) {
        Type(kImportFootageRotation, text);
        EXPECT_EQ(mState->rotation, expected) << Narrow(cWString(text));
        EXPECT_EQ(Field(kImportFootageRotation), std::to_string(expected));
    }
    // The preview turns with the rotation: the 16 x 8 frame stands upright on a quarter turn.
    const cRGBABlock* picture = Picture();
    const int32_t cx = picture->Width() / 2;
    const int32_t cy = picture->Height() / 2;
    for (const int32_t angle : {0, 90, 180, -90}) {
        Type(kImportFootageRotation, Wide(std::to_string(angle)).Text());
        const bool upright = angle % 180 != 0;
        EXPECT_EQ(ImportPanelSameColour(picture->At(cx, cy - 6), ImportPanelFrameColour(0)), upright) << angle;
        EXPECT_EQ(ImportPanelSameColour(picture->At(cx + 6, cy), ImportPanelFrameColour(0)), !upright) << angle;
    }

    Type(kImportFootageRotation, u"0");
    Send(200, kImportFootageRotationKnob);
    Send(212, kImportFootageRotationKnob, 10);
    EXPECT_EQ(Field(kImportFootageRotation), "0");
    Send(212, kImportFootageRotationKnob, 10);
    EXPECT_EQ(Field(kImportFootageRotation), "90");
    EXPECT_EQ(mState->rotation, 0);
    Send(212, kImportFootageRotationKnob, 100);
    EXPECT_EQ(Field(kImportFootageRotation), "180");
    Send(201, kImportFootageRotationKnob);
    EXPECT_EQ(mState->rotation, 180);
}

// Typed rate and aspect that do not read as numbers become the smallest values allowed; the aspect is stored as the
// inverse of what is shown.
TEST_F(ImportFootagePanelTest, TypedRateAndAspectAreHeldToTheirRanges) {
    Open();
    Type(kImportFootageRate, u"fast");
    EXPECT_DOUBLE_EQ(mState->source->mFrameRate, 0.1);
    EXPECT_EQ(Field(kImportFootageRate), "0.100");
    Type(kImportFootageRate, u"500");
    EXPECT_DOUBLE_EQ(mState->source->mFrameRate, 100.0);
    Type(kImportFootageAspect, u"0");
    EXPECT_DOUBLE_EQ(mState->source->mPixelAspect, 10.0);
    EXPECT_EQ(Field(kImportFootageAspect), "0.100");
    Type(kImportFootageAspect, u"0.9");
    EXPECT_NEAR(mState->source->mPixelAspect, 1.0 / 0.9, 1e-12);
    EXPECT_EQ(Field(kImportFootageAspect), "0.900");
}

// Interlaced footage has two scroller positions a frame; the arrow keys step one field and stay at the ends, and a
// progressive footage steps one frame whatever the clip's start frame.
TEST_F(ImportFootagePanelTest, ArrowKeysStepFieldsOfInterlacedFootageAndStopAtTheEnds) {
    Open(Clip(100));
    Key(0x27);
    EXPECT_EQ(mState->currentFrame, 1);
    EXPECT_EQ(Field(kImportFootageFrame), "101");
    Key(0x25);
    Key(0x25);
    EXPECT_EQ(mState->currentFrame, 0);
    // Key releases do not step.
    Key(0x27 | 0x20000);
    EXPECT_EQ(mState->currentFrame, 0);

    mState->source->mFieldOrder = 1;
    mState->Refresh();
    EXPECT_EQ(ScrollerTotal(), 2 * kFrames);
    Scroll(2 * kFrames - 1);
    EXPECT_EQ(mState->currentFrame, kFrames - 1);
    EXPECT_EQ(mState->currentField, 1);
    Key(0x27);
    EXPECT_EQ(mState->currentFrame, kFrames - 1);
    EXPECT_EQ(mState->currentField, 1);
    Key(0x25);
    EXPECT_EQ(mState->currentFrame, kFrames - 1);
    EXPECT_EQ(mState->currentField, 0);
    Key(0x25);
    EXPECT_EQ(mState->currentFrame, kFrames - 2);
    EXPECT_EQ(mState->currentField, 1);
}

// Interlaced footage shows one field of the frame, the other field's rows rebuilt from it: the field the scroller
// stands on, the first one by the footage's field order.
TEST_F(ImportFootagePanelTest, InterlacedFootageShowsOneFieldAtATime) {
    const cRGBAPixel rows[2] = {{250, 20, 20, 255}, {20, 20, 250, 255}};
    cRGBABlock frame(16, 8);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 16; ++x)
            frame.At(x, y) = rows[y % 2];
    const int32_t format = GetSaveFormat();
    SetSaveFormat(kImageFormatPng);
    cFilePath file = PathOf(mFolder.Path() + "/laced.png");
    ASSERT_EQ(SaveImageInCurrentFormat(file, frame), 0);
    SetSaveFormat(format);
    mState = new cPanelImportFootage;
    ASSERT_TRUE(mState->SetFootage(Wide(mFolder.Path() + "/laced.png")));
    mState->Build();
    ASSERT_NE(mState->requester, nullptr);

    // Progressive: both fields, row by row.
    const cRGBABlock* picture = Picture();
    const int32_t cx = picture->Width() / 2;
    const int32_t cy = picture->Height() / 2;
    EXPECT_FALSE(ImportPanelSameColour(picture->At(cx, cy), picture->At(cx, cy + 1)));

    std::vector<cRGBAPixel> shown;
    for (const int32_t order : {1, 2}) {
        mState->source->mFieldOrder = order;
        for (const int32_t field : {0, 1}) {
            Scroll(field);
            ASSERT_EQ(mState->currentField, field);
            EXPECT_TRUE(ImportPanelSameColour(picture->At(cx, cy), picture->At(cx, cy + 1)))
                << "order " << order << " field " << field;
            EXPECT_TRUE(ImportPanelSameColour(picture->At(cx, cy), rows[0]) ||
                        ImportPanelSameColour(picture->At(cx, cy), rows[1]));
            shown.push_back(picture->At(cx, cy));
        }
    }
    // Field order 1 starts on the field of the odd rows.
    EXPECT_TRUE(ImportPanelSameColour(shown[0], rows[1]));
    EXPECT_FALSE(ImportPanelSameColour(shown[0], shown[1])) << "the two fields differ";
    EXPECT_TRUE(ImportPanelSameColour(shown[0], shown[3])) << "the other order starts on the other field";
    EXPECT_TRUE(ImportPanelSameColour(shown[1], shown[2]));
}

bool gImportPanelYes = false;
int32_t gImportPanelQuestions = 0;
bool ImportPanelAnswer(const cWString&, const cWString&, const cWString&) {
    ++gImportPanelQuestions;
    return gImportPanelYes;
}

// The menus' choices: the split level reads the footage again and drops what was edited; PNG footage takes the
// colour limited to its alpha only when the user agrees; the rate, aspect and field order menus set their value.
TEST_F(ImportFootagePanelTest, MenuChoicesSetTheFootageValues) {
    Open();
    nBase::nUserInteraction::SetYesNoHook(&ImportPanelAnswer);
    ASSERT_EQ(mState->source->mFormatCode, kImageFormatPng);
    const int32_t mode = mState->source->mAlphaLoadMode;
    ASSERT_NE(mode, 1);
    gImportPanelYes = false;
    ChooseImportFootageMenuItem(*mState, kImportFootageAlpha, 1);
    EXPECT_EQ(gImportPanelQuestions, 1);
    EXPECT_EQ(mState->source->mAlphaLoadMode, mode);
    gImportPanelYes = true;
    ChooseImportFootageMenuItem(*mState, kImportFootageAlpha, 1);
    EXPECT_EQ(gImportPanelQuestions, 2);
    EXPECT_EQ(mState->source->mAlphaLoadMode, 1);
    EXPECT_EQ(Label(kImportFootageAlpha), "3046");
    ChooseImportFootageMenuItem(*mState, kImportFootageAlpha, 3);
    EXPECT_EQ(gImportPanelQuestions, 2) << "only mode 1 asks";
    EXPECT_EQ(Label(kImportFootageAlpha), "3050");
    nBase::nUserInteraction::SetYesNoHook(nullptr);

    ChooseImportFootageMenuItem(*mState, kImportFootageRateMenu, 2);
    EXPECT_DOUBLE_EQ(mState->source->mFrameRate, 12.5);
    EXPECT_EQ(Field(kImportFootageRate), "12.500");
    ChooseImportFootageMenuItem(*mState, kImportFootageAspectMenu, 1);
    EXPECT_EQ(Field(kImportFootageAspect), "0.900");
    ChooseImportFootageMenuItem(*mState, kImportFootageFieldOrder, 2);
    EXPECT_EQ(mState->source->mFieldOrder, 2);
    EXPECT_EQ(Label(kImportFootageFieldOrder), "3037");
    EXPECT_EQ(ScrollerTotal(), 2 * kFrames);

    Type(kImportFootageMarkIn, u"2");
    Type(kImportFootageName, u"renamed");
    EXPECT_EQ(mState->name, cWString(u"renamed"));
    ChooseImportFootageMenuItem(*mState, kImportFootageSplit, 2);
    EXPECT_EQ(ImportFootageOptions().splitShots, 2);
    EXPECT_EQ(Label(kImportFootageSplit), "95193064");
    EXPECT_DOUBLE_EQ(mState->source->mFrameRate, 24.0) << "the edited rate goes";
    EXPECT_EQ(mState->source->mFieldOrder, 0);
    EXPECT_EQ(mState->markIn, 0);
    EXPECT_EQ(Field(kImportFootageName), "take_0001");
    EXPECT_EQ(Field(kImportFootageRate), "24.000");
}

// Each target shows its own options; choosing the shown one again keeps the gadgets, -1 rebuilds them, and a target
// outside the five is shown and stored as the new project. Without a window the choice is only stored.
TEST_F(ImportFootagePanelTest, EachTargetShowsItsOwnOptions) {
    const std::vector<int32_t> all = {kImportFootageStretchSize, kImportFootageCorrectAspect, kImportFootageStretchRate,
                                      kImportFootageInterpolate, kImportFootageSingleFrame,   kImportFootageAudio,
                                      kImportFootageSplit,       kImportFootageOutputInfo};
    const std::map<int32_t, std::vector<int32_t>> shown = {
        {0, {kImportFootageAudio, kImportFootageSingleFrame, kImportFootageSplit, kImportFootageOutputInfo}},
        {1,
         {kImportFootageStretchSize, kImportFootageCorrectAspect, kImportFootageStretchRate, kImportFootageInterpolate,
          kImportFootageAudio, kImportFootageSingleFrame}},
        {2,
         {kImportFootageStretchSize, kImportFootageCorrectAspect, kImportFootageStretchRate, kImportFootageInterpolate,
          kImportFootageAudio, kImportFootageSingleFrame}},
        {3,
         {kImportFootageCorrectAspect, kImportFootageStretchRate, kImportFootageInterpolate, kImportFootageSingleFrame,
          kImportFootageOutputInfo}},
        {4, {kImportFootageStretchSize}},
    };
    auto expectShown = [&](int32_t target) {
        const std::vector<int32_t>& wanted = shown.at(target);
        for (const int32_t id : all) {
            const bool expected = std::find(wanted.begin(), wanted.end(), id) != wanted.end();
            EXPECT_EQ(mState->requester->HasGadget(id), expected) << "target " << target << " gadget " << id;
        }
    };

    cPanelImportFootage closed;
    closed.SetTab(2);
    EXPECT_EQ(ImportFootageOptions().tab, 2);
    closed.SetTab(9);
    EXPECT_EQ(ImportFootageOptions().tab, 0);

    Open();
    EXPECT_TRUE(mState->requester->HasGadget(kImportFootageTarget));
    EXPECT_TRUE(mState->requester->HasGadget(kImportFootagePreload));
    expectShown(0);
    for (const int32_t target : {1, 2, 3, 4, 0}) {
        mState->SetTab(target);
        EXPECT_EQ(ImportFootageOptions().tab, target);
        expectShown(target);
    }
    // The target choice reaches the same rule.
    struct {
        int32_t gadget;
        int32_t index;
    } choice{kImportFootageTarget, 3};
    mState->OnEvent(mState->requester, 215, &choice);
    EXPECT_EQ(ImportFootageOptions().tab, 3);
    expectShown(3);

    // The same target again leaves the gadgets as they are; -1 builds them anew from the options.
    cAIRequester::SelectGadget(mState->requester, kImportFootageSingleFrame, true);
    mState->SetTab(3);
    EXPECT_TRUE(mState->requester->IsGadgetSelected(kImportFootageSingleFrame));
    mState->SetTab(-1);
    EXPECT_FALSE(mState->requester->IsGadgetSelected(kImportFootageSingleFrame));
    // A toggle flips its option and shows it.
    Send(201, kImportFootageSingleFrame);
    EXPECT_TRUE(ImportFootageOptions().singleFrame);
    EXPECT_TRUE(mState->requester->IsGadgetSelected(kImportFootageSingleFrame));

    mState->SetTab(7);
    EXPECT_EQ(ImportFootageOptions().tab, 0);
    expectShown(0);
}

// The output size of a new project or brush: the footage's own size, or on a quarter turn its displayed height as
// the width and its width narrowed by the aspect as the height, each truncated.
TEST_F(ImportFootagePanelTest, OutputSizeTurnsWithTheFootage) {
    struct sCase {
        int32_t width, height;
        double aspect;
        int32_t rotation;
        int32_t expectedWidth, expectedHeight;
    };
    const sCase cases[] = {
        {1920, 1080, 1.0, 0, 1920, 1080},
        {1920, 1080, 1.0, 90, 1080, 1920},
        {1920, 1080, 1.0, -90, 1080, 1920},
        {1920, 1080, 1.0, 180, 1920, 1080},
        {720, 480, 1.111, 0, 720, 480},
        {720, 480, 1.111, 90, 533, 648},
        {720, 576, 0.9372071227741331, -180, 720, 576},
        {720, 576, 0.9372071227741331, 90, 539, 768},
    };
    cMovieSource record;
    cPanelImportFootage state;
    int32_t width = -1, height = -1;
    state.GetOutputSize(width, height);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
    state.source = &record;
    for (const sCase& c : cases) {
        record.mWidth = c.width;
        record.mHeight = c.height;
        record.mPixelAspect = c.aspect;
        state.rotation = c.rotation;
        state.GetOutputSize(width, height);
        EXPECT_EQ(width, c.expectedWidth) << c.width << "x" << c.height << " at " << c.rotation;
        EXPECT_EQ(height, c.expectedHeight) << c.width << "x" << c.height << " at " << c.rotation;
    }
    state.source = nullptr;
}

// The preview keeps a frame's size while it fits and scales a larger one down into the area, keeping proportions.
TEST_F(ImportFootagePanelTest, ThePreviewFitsLargeFramesIntoItsArea) {
    struct sCase {
        double w, h;
        int32_t expectedWidth, expectedHeight;
    };
    const sCase cases[] = {{16, 8, 16, 8},       {399.5, 299.9, 399, 299}, {400, 10, 400, 10},  {800, 300, 400, 150},
                           {300, 600, 150, 300}, {1000, 1, 400, 1},        {400, 300, 400, 300}};
    for (const sCase& c : cases) {
        int32_t width = 0, height = 0;
        FitImportFootagePreview(c.w, c.h, 400, 300, width, height);
        EXPECT_EQ(width, c.expectedWidth) << c.w << "x" << c.h;
        EXPECT_EQ(height, c.expectedHeight) << c.w << "x" << c.h;
    }
}

// Escape closes the window without an import; Enter imports into the chosen target and closes it.
TEST_F(ImportFootagePanelTest, EscapeCancelsAndEnterImportsAsANewProject) {
    Open();
    Key(0, u"\x1b");
    EXPECT_EQ(mState->requester, nullptr);
    EXPECT_FALSE(mState->imported);
    delete mState;
    mState = nullptr;

    const int32_t before = CountOpenDocuments();
    Open();
    Key(0, u"\r");
    EXPECT_EQ(mState->requester, nullptr);
    EXPECT_TRUE(mState->imported);
    ASSERT_EQ(CountOpenDocuments(), before + 1);
    cMultiProject* clip = GetCurrentProject();
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->mWidth, 16);
    EXPECT_EQ(clip->mHeight, 8);
    ASSERT_NE(clip->mCurrentLayer, nullptr);
    ASSERT_NE(clip->mCurrentLayer->GetShownList(), nullptr);
    EXPECT_EQ(clip->mCurrentLayer->GetShownList()->Count(), kFrames);
    // The frames hold the files' pictures.
    cRGBABlock frame(16, 8);
    ASSERT_EQ(clip->mCurrentLayer->GetShownList()->GetImage(&frame, 1), 1);
    EXPECT_EQ(frame.At(1, 1), ImportPanelFrameColour(1));
}

// Without anyone to answer, the entries import at once with the stored choices: a sequence the opener hands over
// becomes a new project of all its frames, and an x-sheet source takes the file's full range without rotation.
TEST_F(ImportFootagePanelTest, WithoutAnAnswerTheEntriesImportAtOnce) {
    cMultiProject* clip = Clip(0);
    cXSheetSource source;
    source.mType = cXSheetSource::kTypeVideo;
    source.mVideoPath = Wide(mFolder.Path() + "/take_0003.png");
    source.mVideoRotation = 90;
    source.mVideoIn = 2;
    EXPECT_TRUE(OpenImportFootageForSource(clip, &source));
    EXPECT_EQ(source.mVideoIn, 0);
    EXPECT_EQ(source.mVideoOut, kFrames - 1);
    EXPECT_EQ(source.mVideoRotation, 0);
    // A source naming no file has nothing to import.
    cXSheetSource missing;
    missing.mVideoPath = Wide(mFolder.Path() + "/none.png");
    EXPECT_FALSE(OpenImportFootageForSource(clip, &missing));

    // The x-sheet's target is not kept for the opener's import: a new project of every frame.
    const int32_t before = CountOpenDocuments();
    EXPECT_TRUE(OpenFootageImportPanel(PathOf(Narrow(First())), clip, 0));
    ASSERT_EQ(CountOpenDocuments(), before + 1);
    cMultiProject* made = GetCurrentProject();
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made, clip);
    ASSERT_NE(made->mCurrentLayer, nullptr);
    ASSERT_NE(made->mCurrentLayer->GetShownList(), nullptr);
    EXPECT_EQ(made->mCurrentLayer->GetShownList()->Count(), kFrames);
}

// For an x-sheet source the window shows neither the target choice nor the preload toggle, and its import only
// stores the choice into the source.
TEST_F(ImportFootagePanelTest, AnXSheetSourceWindowOnlyStoresTheChoice) {
    cXSheetSource source;
    source.mType = cXSheetSource::kTypeVideo;
    ImportFootageOptions().tab = kImportTargetXSheetSource;
    const int32_t before = CountOpenDocuments();
    Open(nullptr, &source);
    EXPECT_FALSE(mState->requester->HasGadget(kImportFootageTarget));
    EXPECT_FALSE(mState->requester->HasGadget(kImportFootagePreload));
    EXPECT_TRUE(mState->requester->HasGadget(kImportFootageStretchSize));
    Type(kImportFootageMarkIn, u"1");
    Type(kImportFootageRotation, u"-90");
    Send(201, kImportFootageImport);
    EXPECT_TRUE(mState->imported);
    EXPECT_EQ(mState->requester, nullptr);
    EXPECT_EQ(CountOpenDocuments(), before);
    EXPECT_EQ(Narrow(source.mVideoPath), Narrow(First()));
    EXPECT_EQ(source.mVideoIn, 1);
    EXPECT_EQ(source.mVideoOut, kFrames - 1);
    EXPECT_EQ(source.mVideoRotation, -90);
}

} // namespace
