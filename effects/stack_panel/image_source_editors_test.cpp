// The image source and image channel editors, made by the editor factory for real parameters of the test filter and
// driven on the headless screen: menus opened by a press on their button and answered with the pointer, numbers
// typed into the offset field, the offset jog dragged. Each gesture stores one change (one step of the panel's
// history) or none, and the editor shows the stored value: its buttons' texts and the thumbnail's pixels.
#include "effects/stack_panel/image_source_editors.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "config/localisation.h"
#include "document/document.h"
#include "document/internal/image_store_test_support.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "document/undo.h"
#include "effects/params/parameter_image_channel.h"
#include "effects/params/parameter_image_source.h"
#include "effects/stack_panel/internal/editor_screen_test_support.h"
#include "effects/stack_panel/internal/front_window_script_test_support.h"
#include "foundation/config_file.h"
#include "foundation/internal/text_test_support.h"
#include "gui/button.h"
#include "gui/gadget_press.h"
#include "gui/modal_loop.h"
#include "image/rgba_block.h"
#include "platform/display.h"

namespace {

using namespace nFilterStack;

constexpr uint32_t kSourceFill = 0xff30a050;

struct cSourceText {
    uint32_t id;
    const char16_t* text;
};
// The texts the editors show, as the program's text file gives them.
constexpr cSourceText kSourceTexts[] = {
    {25850, u"Before"},        {25851, u"After"},         {25852, u"During"},        {25853, u"Time Offset"},
    {25870, u"None"},          {25871, u"Play"},          {25872, u"Current Frame"}, {25873, u"Loop"},
    {25874, u"Ping-Pong"},     {25875, u"Random"},        {25876, u"First Frame"},   {25877, u"Last Frame"},
    {26809, u"No Flip"},       {26810, u"Flip X"},        {26811, u"Flip Y"},        {26812, u"Flip Both Ways"},
    {26820, u"Mirror"},        {25835, u"Inverse Alpha"}, {25836, u"Alpha"},         {25837, u"Luminance"},
    {25838, u"Red"},           {25839, u"Green"},         {25840, u"Blue"},          {25855, u"Filter Input"},
    {25856, u"Current Image"}, {25865, u"Clip"},          {25753, u"Missing"},       {25864, u"Layer"},
    {25862, u"Unnamed"},
};

class ImageSourceEditorTest : public cEditorScreenTest {
protected:
    void SetUp() override {
        cEditorScreenTest::SetUp();
        SetUiScale(1);
        for (const cSourceText& t : kSourceTexts)
            SetLocalizedText(nullptr, t.id, Narrow(cWString(t.text)).c_str(), 0, cWString(t.text));
        ResetInputQueue();
        mDisplay->UseManualClock(sClock);
        ASSERT_TRUE(mDiskMap.IsOpen());
        // A screen large enough for a panel window of the panel's usual width, low enough on it that a menu opens
        // with its current entry under the pointer, and in its left half, so that menus open rightwards.
        ASSERT_TRUE(mDisplay->ResizeFrameBuffer(1280, 800));
        ASSERT_EQ(DisplayResized(mRecord), 1);
        mPanel = Window(0, 300, 620, 300, kBackground);
        mPanel->mEventCallback = CountingPanelEvent;
        mPanel->mInputHandler = cAIRequester::DispatchInput;
        mPanel->mUserData = &mGroup;
        nFrontWindowScript::Install(mDisplay);
    }
    void TearDown() override {
        nFrontWindowScript::Uninstall();
        cEditorScreenTest::TearDown();
        CloseClip();
        ResetInputQueue();
    }

    // A current clip of the size whose current image is filled with one colour.
    void OpenClip(int32_t width, int32_t height) {
        CloseClip();
        mDocument = std::make_unique<cStoryboard>(width, height, 24.0, 1.0, 0, 0);
        mClip = new cMultiProject(width, height, cWString(u"Source"), 24.0, 1.0, 0, 0, mDocument.get());
        ASSERT_NE(MakeProjectCurrent(mClip->mId), 0u);
        cRGBABlock* image = GetCurrentImage();
        ASSERT_NE(image, nullptr);
        ASSERT_EQ(image->Width(), width);
        image->Fill(&kSourceFill);
    }
    void CloseClip() {
        if (mClip != nullptr)
            cMultiProject::Close(mClip);
        mClip = nullptr;
        mDocument.reset();
        FreeAllUndoRecords();
    }

    // Builds the group's lines with the columns of a panel 620 wide: the thumbnail spans column 1 (24) to column
    // 3 - 4 (174), 150 wide. The height taken.
    int32_t BuildLines() {
        nHierarchicalGUI::cGUIContext context(mPanel, kFirstId, 0);
        std::vector<int32_t> columns{4, 24, 48, 178, 300, 540, 544};
        context.SetColumns(columns);
        mGroup.CreateGadgets(context);
        mBuilt = true;
        mNextId = context.GadgetId();
        return context.Y();
    }
    void RemoveLines() {
        nHierarchicalGUI::cGUIContext context(mPanel, kFirstId, 0);
        std::vector<int32_t> columns{4, 24, 48, 178, 300, 540, 544};
        context.SetColumns(columns);
        mGroup.RemoveGadgets(context);
        mBuilt = false;
    }

    cParameterImageSource* AddSource(const cImageSource& value) {
        auto* source = new cParameterImageSource(&mFilter, cWString(u"Matte"), value, false, 0, 0, cWString(u"Matte"));
        mFilter.AddParameter(source);
        return source;
    }

    // A press on the menu button with the pointer put at its middle; the queued pointer input then chooses the row
    // `rows` below the row the menu opens under the pointer (its current entry), or Escape leaves the menu.
    void Menu(int32_t id, const int32_t* rows) {
        ResetInputQueue();
        int32_t px = 0;
        int32_t py = 0;
        ASSERT_EQ(mPanel->GadgetToScreen(id, 5, 8, &px, &py), 1);
        if (rows != nullptr) {
            const int32_t x = px + 30;
            const int32_t y = py + *rows * 17;
            for (int32_t i = 0; i < 2; ++i) {
                mDisplay->PushMotion(x, y);
                mDisplay->PushButton(nPlatform::kButtonLeft, true, x, y);
                mDisplay->PushButton(nPlatform::kButtonLeft, false, x, y);
            }
        }
        mDisplay->PushKey(nPlatform::kKeyEscape, true, "\x1b");
        mDisplay->PushKey(nPlatform::kKeyEscape, false);
        PressGadgetAt(mPanel, id, 5, 8);
        ResetInputQueue();
    }
    // The jog dragged `pixels` sideways (four pixels a step) with the left button, pressed where the jog shows on
    // the screen and routed as a user's press is. The move, Escape (when asked) and the release come one at a time
    // while the drag waits for input, as a user's hand gives them.
    void Jog(int32_t id, int32_t pixels, bool escape) {
        ResetInputQueue();
        int32_t x = 0;
        int32_t y = 0;
        ASSERT_EQ(mPanel->GadgetToScreen(id, 10, 8, &x, &y), 1);
        sClock += 100000;
        mDisplay->UseManualClock(sClock);
        mDisplay->PushMotion(x, y);
        mDisplay->PushButton(nPlatform::kButtonLeft, true, x, y);
        for (int32_t i = 0; i < 100 && PollInput(0) != kPollLeftPressed; ++i) {
        }
        ASSERT_EQ(GetInputState().leftDown, 1);
        nPlatform::cHeadlessDisplay* display = mDisplay;
        gLaterInput.push_back([=] { display->PushMotion(x + pixels, y); });
        if (escape)
            gLaterInput.push_back([=] {
                display->PushKey(nPlatform::kKeyEscape, true, "\x1b");
                display->PushKey(nPlatform::kKeyEscape, false);
            });
        gLaterInput.push_back([=] { display->PushButton(nPlatform::kButtonLeft, false, x + pixels, y); });
        cAIButton* gadget = cAIRequester::FindGadget(mPanel, id);
        ASSERT_NE(gadget, nullptr);
        gDragPasses = 0;
        gGivenAtPass = 0;
        AddIdleCallback(cCallbackFunctor{GiveLaterInput, nullptr, nullptr}, true);
        HandleGadgetPress(mPanel, gadget, kGadgetPressLeft);
        RemoveIdleCallback(cCallbackFunctor{GiveLaterInput, nullptr, nullptr});
        EXPECT_TRUE(gLaterInput.empty());
        gLaterInput.clear();
        for (int32_t i = 0; i < 100 && PollInput(0) != kPollNothing; ++i) {
        }
        ResetInputQueue();
    }
    // Each pass of the drag's loop asks the window whether to wait (216): one piece of input a pass.
    static int64_t CountingPanelEvent(cAIRequester* requester, uint32_t code, void* data) {
        if (code == 216)
            ++gDragPasses;
        return PanelEvent(requester, code, data);
    }
    static void GiveLaterInput(void*) {
        if (gLaterInput.empty() || gDragPasses == gGivenAtPass)
            return;
        gGivenAtPass = gDragPasses;
        const std::function<void()> next = gLaterInput.front();
        gLaterInput.erase(gLaterInput.begin());
        next();
    }
    static inline std::vector<std::function<void()>> gLaterInput;
    static inline int32_t gDragPasses = 0;
    static inline int32_t gGivenAtPass = 0;

    std::string Label(int32_t id) const {
        const cAIButton* gadget = cAIRequester::FindGadget(mPanel, id);
        return gadget != nullptr ? Narrow(gadget->mLabel) : "(none)";
    }
    std::string Field(int32_t id) const { return Narrow(cAIRequester::GetGadgetText(mPanel, id)); }
    static std::string Text(uint32_t id) { return Narrow(GetLocalizedText(id)); }
    // 0xAARRGGBB of the thumbnail's pixel.
    uint32_t Thumb(const cParameterImageSourceDefaultGUI& editor, int32_t x, int32_t y) const {
        const cRGBABlock* image = cAIRequester::GetGadgetImage(mPanel, editor.ThumbnailId(), false);
        if (image == nullptr || x >= image->Width() || y >= image->Height())
            return 1;
        const cRGBAPixel p = image->At(x, y);
        return (uint32_t(p.a) << 24) | (uint32_t(p.r) << 16) | (uint32_t(p.g) << 8) | p.b;
    }

    cScopedDiskMap mDiskMap;
    std::unique_ptr<cStoryboard> mDocument;
    cMultiProject* mClip = nullptr;
};

// Every gesture of the image source editor: what it stores, what the editor then shows, and how many changes reach
// the filter (one per gesture that changes the value; a cancelled menu, Escape on the jog and the like store none).
TEST_F(ImageSourceEditorTest, EachGestureStoresOneChangeAndTheEditorShowsIt) {
    OpenClip(200, 100);
    cParameterImageSource* source = AddSource(cImageSource());
    auto* editor = MakeEditor<cParameterImageSourceDefaultGUI>(source);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(BuildLines(), kImageSourceEditorHeight);
    EXPECT_EQ(mNextId - kFirstId, 15);
    EXPECT_EQ(editor->KeyId(), -1) << "no key buttons";
    EXPECT_EQ(Label(editor->SourceButtonId()), "Filter Input");
    EXPECT_EQ(Label(editor->PreBehaviourButtonId()), Text(25876)) << "held before the source: its first frame";
    EXPECT_EQ(Field(editor->OffsetFieldId()), "0");

    struct cGesture {
        const char* name;
        std::function<void()> act;
        std::function<bool(const cImageSource&)> stored;
        int32_t shownId;
        std::string shown;
        int32_t changes;
    };
    const int32_t down1 = 1;
    const int32_t up4 = -4;
    const int32_t up1 = -1;
    const int32_t up2 = -2;
    const int32_t zero = 0;
    const int32_t down3 = 3;
    const cGesture gestures[] = {
        {"before: current frame", [&] { Menu(editor->PreBehaviourButtonId(), &up4); },
         [](const cImageSource& v) { return v.PreBehaviour() == 1; }, editor->PreBehaviourButtonId(), Text(25872), 1},
        {"during: first frame", [&] { Menu(editor->BehaviourButtonId(), &down3); },
         [](const cImageSource& v) { return v.Behaviour() == 4 && v.PreBehaviour() == 1; }, editor->BehaviourButtonId(),
         Text(25876), 1},
        {"after: ping-pong", [&] { Menu(editor->PostBehaviourButtonId(), &up2); },
         [](const cImageSource& v) { return v.PostBehaviour() == 3; }, editor->PostBehaviourButtonId(), Text(25874), 1},
        {"after: menu left with Escape", [&] { Menu(editor->PostBehaviourButtonId(), nullptr); },
         [](const cImageSource& v) { return v.PostBehaviour() == 3; }, editor->PostBehaviourButtonId(), Text(25874), 0},
        {"flip both ways", [&] { Menu(editor->FlipButtonId(), &down3); },
         [](const cImageSource& v) { return v.FlipX() && v.FlipY(); }, editor->FlipButtonId(), Text(26812), 1},
        {"flip vertically", [&] { Menu(editor->FlipButtonId(), &up1); },
         [](const cImageSource& v) { return !v.FlipX() && v.FlipY(); }, editor->FlipButtonId(), Text(26811), 1},
        {"flip vertically chosen again", [&] { Menu(editor->FlipButtonId(), &zero); },
         [](const cImageSource& v) { return !v.FlipX() && v.FlipY(); }, editor->FlipButtonId(), Text(26811), 0},
        {"offset typed with a dot", [&] { TypeInto(mPanel, editor->OffsetFieldId(), u"1.5"); },
         [](const cImageSource& v) { return v.Offset() == 1; }, editor->OffsetFieldId(), "1", 1},
        {"negative offset typed", [&] { TypeInto(mPanel, editor->OffsetFieldId(), u"-12"); },
         [](const cImageSource& v) { return v.Offset() == -12; }, editor->OffsetFieldId(), "-12", 1},
        {"offset beyond 32 bits held at the largest",
         [&] { TypeInto(mPanel, editor->OffsetFieldId(), u"99999999999"); },
         [](const cImageSource& v) { return v.Offset() == INT32_MAX; }, editor->OffsetFieldId(), "2147483647", 1},
        {"offset typed back", [&] { TypeInto(mPanel, editor->OffsetFieldId(), u"5"); },
         [](const cImageSource& v) { return v.Offset() == 5; }, editor->OffsetFieldId(), "5", 1},
        {"the same offset entered again", [&] { TypeInto(mPanel, editor->OffsetFieldId(), u"5.0"); },
         [](const cImageSource& v) { return v.Offset() == 5; }, editor->OffsetFieldId(), "5", 0},
        {"jog three steps left", [&] { Jog(editor->OffsetJogId(), -12, false); },
         [](const cImageSource& v) { return v.Offset() == 2; }, editor->OffsetFieldId(), "2", 1},
        {"jog dragged right, then Escape", [&] { Jog(editor->OffsetJogId(), 20, true); },
         [](const cImageSource& v) { return v.Offset() == 2; }, editor->OffsetFieldId(), "2", 0},
        {"source: current image", [&] { Menu(editor->SourceButtonId(), &down1); },
         [](const cImageSource& v) { return v.Type() == cImageSource::kTypeCurrentImage && v.Offset() == 2; },
         editor->SourceButtonId(), "Current Image", 1},
        {"source: menu left with Escape", [&] { Menu(editor->SourceButtonId(), nullptr); },
         [](const cImageSource& v) { return v.Type() == cImageSource::kTypeCurrentImage; }, editor->SourceButtonId(),
         "Current Image", 0},
        {"source: back to the filter input", [&] { Menu(editor->SourceButtonId(), &up1); },
         [](const cImageSource& v) { return v.Type() == cImageSource::kTypeFilterInput; }, editor->SourceButtonId(),
         "Filter Input", 1},
    };
    for (const cGesture& g : gestures) {
        SCOPED_TRACE(g.name);
        const size_t before = mFilter.edited.size();
        g.act();
        EXPECT_TRUE(g.stored(source->Value()));
        EXPECT_EQ(g.shownId == editor->OffsetFieldId() ? Field(g.shownId) : Label(g.shownId), g.shown);
        EXPECT_EQ(mFilter.edited.size() - before, size_t(g.changes));
    }
}

// The source menu's submenus: a layer of the current clip chosen in its submenu becomes the source, named after the
// layer, and the thumbnail shows its picture.
TEST_F(ImageSourceEditorTest, ALayerChosenInItsSubmenuBecomesTheSource) {
    OpenClip(200, 100);
    cParameterImageSource* source = AddSource(cImageSource());
    auto* editor = MakeEditor<cParameterImageSourceDefaultGUI>(source);
    ASSERT_NE(editor, nullptr);
    BuildLines();
    // The fixed kinds take rows 0 to 6; the layers' submenu is row 7.
    nFrontWindowScript::RunWithSteps({nFrontWindowScript::HoldOnRow(7), nFrontWindowScript::ReleaseOnRow(0)},
                                     [&] { PressGadgetAt(mPanel, editor->SourceButtonId(), 5, 8); });
    EXPECT_EQ(source->Value().Type(), cImageSource::kTypeLayer);
    EXPECT_EQ(source->Value().LayerId(), mClip->mCurrentLayer->mId);
    EXPECT_EQ(mFilter.edited.size(), 1u);
    const std::string expected = "Layer " + Narrow(mClip->mCurrentLayer->mName);
    EXPECT_EQ(Label(editor->SourceButtonId()), expected);
    EXPECT_EQ(Narrow(source->Value().Name()), expected);
}

// The thumbnail shows the source's picture over the whole width or height of the gadget, proportions kept and centred,
// on transparent ground; a change of the source from elsewhere (a script, a preset) redraws it.
TEST_F(ImageSourceEditorTest, TheThumbnailFitsThePictureAndFollowsTheSource) {
    // The thumbnail is 150 x 93.
    struct cCase {
        int32_t width;
        int32_t height;
        int32_t x, y, w, h; // where the picture shows
    };
    const cCase cases[] = {{200, 100, 0, 9, 150, 75}, {100, 200, 52, 0, 46, 93}, {50, 50, 28, 0, 93, 93}};
    for (const cCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        OpenClip(c.width, c.height);
        cParameterImageSource* source = AddSource(cImageSource(cImageSource::kTypeCurrentImage));
        auto* editor = MakeEditor<cParameterImageSourceDefaultGUI>(source);
        ASSERT_NE(editor, nullptr);
        BuildLines();
        const cRGBABlock* image = cAIRequester::GetGadgetImage(mPanel, editor->ThumbnailId(), false);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->Width(), 150);
        EXPECT_EQ(image->Height(), 93);
        const int32_t midX = c.x + c.w / 2;
        const int32_t midY = c.y + c.h / 2;
        EXPECT_EQ(Thumb(*editor, midX, c.y), kSourceFill);
        EXPECT_EQ(Thumb(*editor, midX, c.y + c.h - 1), kSourceFill);
        EXPECT_EQ(Thumb(*editor, c.x, midY), kSourceFill);
        EXPECT_EQ(Thumb(*editor, c.x + c.w - 1, midY), kSourceFill);
        if (c.y > 0) {
            EXPECT_EQ(Thumb(*editor, midX, c.y - 1), 0u);
            EXPECT_EQ(Thumb(*editor, midX, c.y + c.h), 0u);
        }
        if (c.x > 0) {
            EXPECT_EQ(Thumb(*editor, c.x - 1, midY), 0u);
            EXPECT_EQ(Thumb(*editor, c.x + c.w, midY), 0u);
        }
        // Shown on the screen where the gadget is.
        int32_t sx = 0;
        int32_t sy = 0;
        ASSERT_EQ(mPanel->GadgetToScreen(editor->ThumbnailId(), midX, midY, &sx, &sy), 1);
        EXPECT_EQ(Screen(sx, sy), kSourceFill & 0xffffff);

        // The current image changes and the value is set again from elsewhere: the thumbnail follows.
        const uint32_t blue = 0xff2020c0;
        GetCurrentImage()->Fill(&blue);
        source->SetValue(cImageSource(cImageSource::kTypeCurrentImage));
        EXPECT_EQ(Thumb(*editor, midX, midY), blue);

        RemoveLines();
        mGroup.DeleteParameterGUIs();
    }
}

// The placement in the thumbnail of the sizes the panel's own columns give (150 x 93).
TEST(ImageSourceThumbnailTest, PicturesFitTheWholeWidthOrHeight) {
    struct cCase {
        int32_t pw, ph, x, y, w, h;
    };
    const cCase cases[] = {{200, 100, 0, 9, 150, 75}, {100, 200, 52, 0, 46, 93}, {0, 0, 0, 0, 0, 0}};
    for (const cCase& c : cases) {
        const auto p = cParameterImageSourceDefaultGUI::PlaceThumbnail(c.pw, c.ph, 150, 93);
        EXPECT_EQ(p.x, c.x) << c.pw << "x" << c.ph;
        EXPECT_EQ(p.y, c.y) << c.pw << "x" << c.ph;
        EXPECT_EQ(p.width, c.w) << c.pw << "x" << c.ph;
        EXPECT_EQ(p.height, c.h) << c.pw << "x" << c.ph;
    }
}

// A clip that is not open: the source button names it crossed out ("(*)") and the thumbnail shows the crossed-out
// picture; the editor still works on the rest of the value.
TEST_F(ImageSourceEditorTest, AMissingClipIsNamedAndShownCrossedOut) {
    OpenClip(64, 48);
    cConfigFile file;
    const cWString section(u"S");
    file.SetInt(section, cWString(u"type"), cImageSource::kTypeClip);
    file.SetString(section, cWString(u"path"), cWString(u"/nowhere/Gone"));
    cImageSource missing;
    ASSERT_TRUE(missing.Load(file, section, cWString()));
    cParameterImageSource* source = AddSource(missing);
    auto* editor = MakeEditor<cParameterImageSourceDefaultGUI>(source);
    ASSERT_NE(editor, nullptr);
    BuildLines();
    EXPECT_EQ(Label(editor->SourceButtonId()), "Clip (*)Gone");
    // The 75 x 75 picture over the thumbnail's height, centred: x 28 to 120, with red bands along its edges.
    const uint32_t red = 0xffff0000;
    EXPECT_EQ(Thumb(*editor, 29, 46), red);
    EXPECT_EQ(Thumb(*editor, 74, 1), red);
    EXPECT_EQ(Thumb(*editor, 119, 46), red);
    EXPECT_EQ(Thumb(*editor, 24, 46), 0u);
    TypeInto(mPanel, editor->OffsetFieldId(), u"4");
    EXPECT_EQ(source->Value().Offset(), 4);
    EXPECT_EQ(source->Value().Type(), cImageSource::kTypeClip);
    EXPECT_EQ(Label(editor->SourceButtonId()), "Clip (*)Gone");
}

// The channel menu: each choice stores the channel with its own name and the button shows it; Escape stores nothing.
TEST_F(ImageSourceEditorTest, TheChannelMenuStoresTheChannelAndItsName) {
    auto* channel = new cParameterImageChannel(&mFilter, cWString(u"Channel"), cImageChannel(cImageChannel::kLuminance),
                                               0, cWString(u"Channel"));
    mFilter.AddParameter(channel);
    auto* editor = MakeEditor<cParameterImageChannelDefaultGUI>(channel);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(BuildLines(), kEditorLineHeight);
    EXPECT_EQ(mNextId - kFirstId, 3);
    EXPECT_EQ(Label(editor->ChannelButtonId()), "Luminance");
    struct cChoice {
        int32_t rows; // below the current entry; 99: Escape
        int32_t kind;
        const char* shown;
        int32_t changes;
    };
    const cChoice choices[] = {
        {2, cImageChannel::kGreen, "Green", 1}, {99, cImageChannel::kGreen, "Green", 0},
        {0, cImageChannel::kGreen, "Green", 0}, {-4, cImageChannel::kInverseAlpha, "Inverse Alpha", 1},
        {5, cImageChannel::kBlue, "Blue", 1},
    };
    for (const cChoice& c : choices) {
        SCOPED_TRACE(c.shown);
        const size_t before = mFilter.edited.size();
        Menu(editor->ChannelButtonId(), c.rows == 99 ? nullptr : &c.rows);
        EXPECT_EQ(channel->Value().Kind(), c.kind);
        EXPECT_EQ(Narrow(channel->Value().Name()), c.shown);
        EXPECT_EQ(Label(editor->ChannelButtonId()), c.shown);
        EXPECT_EQ(mFilter.edited.size() - before, size_t(c.changes));
    }
}

} // namespace
