#include "storyboard/storyboard_pane.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "document/color_groups.h"
#include "document/frame_scope.h"
#include "document/internal/project_test_support.h"
#include "document/internal/selection_mode_test_support.h"
#include "document/internal_clipboard.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "document/shot.h"
#include "document/storyboard_navigation.h"
#include "document/undo.h"
#include "foundation/time_code.h"
#include "foundation/user_interaction.h"
#include "gui/button.h"
#include "gui/color_scheme.h"
#include "gui/event_dispatch.h"
#include "gui/input_state.h"
#include "gui/interface_scale.h"
#include "gui/internal/screen_test_support.h"
#include "gui/menu.h"
#include "gui/multiline_text.h"
#include "gui/requester.h"
#include "image/rgba_block.h"
#include "timeline/timeline_menus.h"

namespace {

using cShot = cStoryboard::cShot;
using cDrawing = cStoryboard::cDrawing;
using P = cPanelStoryboardDrawing;

constexpr int32_t kPaneArea = 7;

// The toolkit as the program has it (modes end one another), with the feedback sounds recorded.
class cPaneNeighbours : public cSelectionModeNeighbours {
public:
    void PlayFeedbackSound(int32_t kind) override { sounds.push_back(kind); }
    std::vector<int32_t> sounds;
};

// The actions the pane runs by name, recorded (the action table lives above this library).
class cPaneMenuHooks : public nTimelineMenus::cTimelineMenuHooks {
public:
    void RunAction(const char* name) override { actions.emplace_back(name); }
    void OpenColorGroupsPanel(cLayerColorGroups& groups) override {
        (void)groups;
        ++colorEditors;
    }
    std::vector<std::string> actions;
    int32_t colorEditors = 0;
};

uint32_t PixelAt(const cRGBABlock* image, int32_t x, int32_t y) {
    const cRGBAPixel p = image->Row(y)[x];
    return (uint32_t(p.a) << 24) | (uint32_t(p.r) << 16) | (uint32_t(p.g) << 8) | p.b;
}

const cWString& PaneTestText(uint32_t id) {
    static const std::map<uint32_t, cWString> texts = {
        {9580100, cWString(u"Untitled")},     {9580106, cWString(u"Shot")},       {9580105, cWString(u"Clip")},
        {9580055, cWString(u" copy")},        {9580205, cWString(u"S%d C%d/%d")}, {9580206, cWString(u"Len ")},
        {9580210, cWString(u"Action")},       {9580211, cWString(u"Dialog")},     {9580212, cWString(u"Note")},
        {95191051, cWString(u"Colour/Label")}};
    static const cWString none;
    const auto found = texts.find(id);
    return found != texts.end() ? found->second : none;
}

// A headless screen, a window with the pane area the views attach panes to, and a real storyboard document: 64 x 32
// at 24 frames per second, shots "a b" and "c d e", each clip 2 frames long.
class StoryboardPane : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        ASSERT_TRUE(mDiskMap.IsOpen());
        InstallProjectNeighbours(&mNeighbours);
        nTimelineMenus::InstallHooks(&mMenuHooks);
        nBase::nUserInteraction::SetLocalizedTextHook(&PaneTestText);
        SetCurrentStoryboard(nullptr);
        SetActiveDocument(nullptr);
        SetUiScale(1);
        SetFrameDisplayMode(0);
        mParent = Window(0, 0, 1200, 800, kBackground);
        ASSERT_EQ(mParent->AddAreaPx(kPaneArea, 0, 0, 1200, 800), 1);

        mDocument = new cStoryboard(64, 32, 24.0, 1.0, 0, 0, false);
        cShot* first = mDocument->GetShot(0);
        first->InsertNewDrawing(1);
        cShot* second = mDocument->InsertShot(1, true);
        second->InsertNewDrawing(1);
        second->InsertNewDrawing(2);
        for (int32_t i = 0; i < mDocument->GetDrawingCount(); ++i)
            SetLength(mDocument->GetDrawingAt(i), 2);
        mDocument->Activate();
        Clip(0)->Activate();
        FreeAllUndoRecords();
    }

    void TearDown() override {
        SetSelectionKind(kSelectionNone);
        ClearClipboard();
        // Removing the area deletes the pane windows, and each window's going away its pane (as when a view lays
        // out anew); a pane left over shows as a leak.
        if (IsRequesterValid(mParent))
            cAIRequester::RemoveAllGadgets(mParent);
        while (GetRequesterRegistry().Count() > 0)
            delete static_cast<cAIRequester*>(GetRequesterRegistry().Last());
        CloseDocumentsOpenedSince(mDocumentsBefore);
        SetFrameDisplayMode(0);
        nBase::nUserInteraction::SetLocalizedTextHook(nullptr);
        nTimelineMenus::InstallHooks(nullptr);
        InstallProjectNeighbours(nullptr);
        cRequesterScreenTest::TearDown();
    }

    static void SetLength(cDrawing* drawing, int32_t frames) {
        cLayer* layer = drawing->mContent->mCurrentLayer;
        if (frames > layer->mLastFrame + 1) {
            ASSERT_TRUE(layer->AddExposures(layer->mLastFrame, frames - 1 - layer->mLastFrame));
        }
    }

    cDrawing* Clip(int32_t index) const { return mDocument->GetDrawingAt(index); }

    // A pane of the kind for the clip, attached to the pane area and opened there, as a view does it.
    template <class tKind> tKind* MakePane(cDrawing* drawing, int32_t x = 0, int32_t y = 0) {
        auto* pane = new tKind(nullptr, drawing);
        cAIRequester* window = pane->GetWindow();

        EXPECT_NE(window, nullptr);
        EXPECT_EQ(cAIRequester::AttachChildRequester(mParent, kPaneArea, window), 1);
        window->mX = x - window->mInnerLeft;
        window->mY = y - window->mInnerTop;
        window->Open();
        return pane;
    }

    // An event of the pane's window, through its event callback.
    static int64_t Send(P* pane, uint32_t code, int32_t gadget, int32_t modifiers = 0, int32_t buttons = 1,
                        bool doubleClick = false) {
        cAIPointerEvent event;
        event.gadget = gadget;
        event.modifiers = modifiers;
        event.buttons = buttons;
        event.doubleClick = doubleClick;
        return pane->GetWindow()->SendEvent(code, &event);
    }

    static cWString Label(const P* pane, int32_t id) {
        const cAIButton* gadget = cAIRequester::FindGadget(pane->GetWindow(), id);
        return gadget != nullptr ? gadget->mLabel : cWString(u"(none)");
    }

    static cIntRect GadgetRect(const P* pane, int32_t id) {
        cIntRect rect;
        rect.empty = pane->GetWindow()->GetGadgetRect(id, &rect) != 0;
        return rect;
    }

    std::vector<bool> Selected() const {
        std::vector<bool> selected;
        for (int32_t i = 0; i < mDocument->GetDrawingCount(); ++i)
            selected.push_back(Clip(i)->IsSelected());
        return selected;
    }

    // "ab|cde": each clip's letter by its original place, shots separated.
    std::string Board() const {
        std::string text;
        for (int32_t s = 0; s < mDocument->CountShots(); ++s) {
            if (s > 0)
                text += '|';
            const cShot* shot = mDocument->GetShot(s);
            for (int32_t d = 0; d < shot->CountDrawings(); ++d) {
                const auto found = mLetters.find(shot->GetDrawing(d));
                text += found != mLetters.end() ? found->second : '+';
            }
        }
        return text;
    }
    void NameClips() {
        mLetters.clear();
        for (int32_t i = 0; i < mDocument->GetDrawingCount(); ++i)
            mLetters[Clip(i)] = char('a' + i);
    }

    const int32_t mDocumentsBefore = CountOpenDocuments();
    cScopedDiskMap mDiskMap;
    cPaneNeighbours mNeighbours;
    cPaneMenuHooks mMenuHooks;
    cAIRequester* mParent = nullptr;
    cStoryboard* mDocument = nullptr;
    std::map<const cDrawing*, char> mLetters;
};

// ---- Sizes and layout ----------------------------------------------------------------------------------------------

TEST_F(StoryboardPane, EachKindHasItsSizeAndArrangementAtBothScales) {
    // The document is 64 x 32: at the views' zoom of 0.5 the picture is 128 x 64 units.
    struct cCase {
        int32_t kind; // 0 thumbnail, 1 row, 2 column
        int32_t scale;
        int32_t width, height; // the window, units
        bool texts;
        bool textsBeside;
    };
    const cCase cases[] = {
        {0, 1, 156, 109, false, false}, {1, 1, 1000, 109, true, true}, {2, 1, 156, 500, true, false},
        {0, 2, 156, 109, false, false}, {2, 2, 156, 500, true, false},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " scale " << c.scale);
        SetUiScale(c.scale);
        P* pane = c.kind == 0   ? static_cast<P*>(MakePane<cPanelStoryboardDrawingThumbnail>(Clip(2)))
                  : c.kind == 1 ? static_cast<P*>(MakePane<cPanelStoryboardDrawingRow>(Clip(2)))
                                : static_cast<P*>(MakePane<cPanelStoryboardDrawingColumn>(Clip(2)));
        EXPECT_EQ(pane->GetThumbnailWidth(), 128 * c.scale);
        EXPECT_EQ(pane->GetThumbnailHeight(), 64 * c.scale);
        EXPECT_EQ(pane->GetWindow()->mInnerWidth, c.width * c.scale);
        EXPECT_EQ(pane->GetWindow()->mInnerHeight, c.height * c.scale);

        // The header strip at (10, 10), the picture below it, both tw + 8 wide.
        const cIntRect title = GadgetRect(pane, P::kTitleGadget);
        const cIntRect position = GadgetRect(pane, P::kPositionGadget);
        const cIntRect duration = GadgetRect(pane, P::kDurationGadget);
        const cIntRect picture = GadgetRect(pane, P::kPictureGadget);
        EXPECT_EQ(position.x, 10);
        EXPECT_EQ(position.y, 10);
        EXPECT_EQ(position.height, 17);
        EXPECT_EQ(title.x, position.x + position.width);
        EXPECT_EQ(duration.x + duration.width, 10 + 136);
        EXPECT_EQ(picture.x, 10);
        EXPECT_EQ(picture.y, 27);
        EXPECT_EQ(picture.width, 136);
        EXPECT_EQ(picture.height, 72);

        EXPECT_EQ(pane->GetWindow()->HasGadget(P::kActionField), c.texts);
        EXPECT_EQ(pane->GetWindow()->HasGadget(P::kDialogField), c.texts);
        EXPECT_EQ(pane->GetWindow()->HasGadget(P::kNoteField), c.texts);
        if (c.texts) {
            const cIntRect action = GadgetRect(pane, P::kActionLabel);
            const cIntRect dialog = GadgetRect(pane, P::kDialogLabel);
            const cIntRect note = GadgetRect(pane, P::kNoteLabel);
            if (c.textsBeside) {
                // Right of the header by 3, from its top; 40 % each of the rest for Action and Dialog.
                EXPECT_EQ(action.x, 149);
                EXPECT_EQ(action.y, 10);
                const int32_t width = 1000 - 11 - 149;
                EXPECT_EQ(action.width, int32_t(0.4 * width));
                EXPECT_EQ(dialog.x, action.x + action.width + 3);
                EXPECT_EQ(note.x, dialog.x + dialog.width + 3);
                EXPECT_EQ(GadgetRect(pane, P::kNoteField).x + GadgetRect(pane, P::kNoteField).width, 1000 - 11);
            } else {
                // Stacked 2 below the header down to 11 above the bottom.
                EXPECT_EQ(action.x, 10);
                EXPECT_EQ(action.y, 10 + 89 + 2);
                const int32_t height = 500 - 11 - 101;
                EXPECT_EQ(dialog.y, action.y + int32_t(0.4 * height));
                EXPECT_EQ(note.y, dialog.y + int32_t(0.4 * height));
                const cIntRect field = GadgetRect(pane, P::kNoteField);
                EXPECT_EQ(field.y + field.height, 500 - 11);
            }
        }
        cAIRequester::Delete(pane->GetWindow());
    }
}

TEST_F(StoryboardPane, TheWindowGoingAwayDeletesThePaneAndAResizeLaysItOutAgain) {
    auto* pane = MakePane<cPanelStoryboardDrawingColumn>(Clip(0));
    cAIRequester* window = pane->GetWindow();
    window->SetBounds(window->mX + window->mInnerLeft, window->mY + window->mInnerTop, 156, 300);
    const cIntRect field = GadgetRect(pane, P::kNoteField);
    EXPECT_EQ(field.y + field.height, 300 - 11);
    // The window's deletion takes the pane with it (ASan would report the pane leaking or used after).
    EXPECT_EQ(cAIRequester::Delete(window), 1);
    EXPECT_FALSE(IsRequesterValid(window));
}

// ---- Texts ---------------------------------------------------------------------------------------------------------

TEST_F(StoryboardPane, PositionAndDurationTexts) {
    // Shot 2 gets 5 clips; its third clip is "2-3/5".
    mDocument->GetShot(1)->InsertNewDrawing(3);
    mDocument->GetShot(1)->InsertNewDrawing(4);
    cDrawing* third = mDocument->GetShot(1)->GetDrawing(2);
    SetLength(third, 36);
    auto* pane = MakePane<cPanelStoryboardDrawingThumbnail>(third);
    EXPECT_EQ(pane->GetPositionText(false), cWString(u"2-3/5"));
    EXPECT_EQ(Label(pane, P::kPositionGadget), cWString(u"2-3/5"));
    EXPECT_EQ(pane->GetDurationText(), cWString(u"36"));
    EXPECT_EQ(Label(pane, P::kDurationGadget), cWString(u"36"));

    // 36 frames at 24 per second are 00:00:01:12: the empty groups go while 6 characters remain.
    SetFrameDisplayMode(1);
    EXPECT_EQ(pane->GetDurationText(), cWString(u"01:12"));

    third->SetAction(cWString(u"runs"));
    third->SetDialog(cWString(u"hello"));
    third->SetNote(cWString(u"n"));
    EXPECT_EQ(pane->GetPositionText(true), cWString(u"S2 C3/5\nLen 01:12\n") + third->GetTitle(true) +
                                               cWString(u"\nAction:\nruns\nDialog:\nhello\nNote:\nn\n"));
}

TEST_F(StoryboardPane, ADamagedPositionFormatFillsOnlyItsNumbers) {
    nBase::nUserInteraction::SetLocalizedTextHook([](uint32_t id) -> const cWString& {
        static const cWString format(u"%s %d %n %d %d %d");
        return id == 9580205 ? format : PaneTestText(id);
    });
    auto* pane = MakePane<cPanelStoryboardDrawingThumbnail>(Clip(1));
    const cWString text = pane->GetPositionText(true);
    EXPECT_EQ(cWString(text.Text(), 17), cWString(u"%s 1 %n 2 2 %d\nLe"));
}

TEST_F(StoryboardPane, TooltipsOfTheHeaderAndTextsGiveTheLongPosition) {
    auto* pane = MakePane<cPanelStoryboardDrawingColumn>(Clip(3));
    for (const int32_t id : {P::kTitleGadget, P::kPositionGadget, P::kDurationGadget, P::kPictureGadget}) {
        Send(pane, 219, id);
        const cAIButton* gadget = cAIRequester::FindGadget(pane->GetWindow(), id);
        ASSERT_NE(gadget, nullptr);
        // The picture has no tooltip: the pointer resting there plays the clip.
        EXPECT_EQ(gadget->mHelp, id == P::kPictureGadget ? cWString() : pane->GetPositionText(true)) << id;
    }
}

// ---- Drawing -------------------------------------------------------------------------------------------------------

TEST_F(StoryboardPane, TheBackgroundIsTheColourLabelRaisedForTheCurrentClip) {
    mDocument->GetColorGroups()->SetColor(3, 0xFF306090u);
    Clip(1)->SetColorIdx(3);
    Clip(0)->SetColorIdx(3);
    auto* other = MakePane<cPanelStoryboardDrawingThumbnail>(Clip(1), 0, 0);
    auto* current = MakePane<cPanelStoryboardDrawingThumbnail>(Clip(0), 200, 0);
    // A middle point of the pane's right margin, clear of gadgets and marks.
    const int32_t x = other->GetWindow()->mInnerWidth - 5;
    const int32_t y = other->GetWindow()->mInnerHeight / 2;
    EXPECT_EQ(PixelAt(other->GetWindow()->mBackBuffer, x, 60), 0xFF306090u);
    EXPECT_EQ(PixelAt(current->GetWindow()->mBackBuffer, 5, y), 0xFF5080B0u);

    // The highlight of a drag target, and back.
    other->SetHighlight(true);
    EXPECT_EQ(PixelAt(other->GetWindow()->mBackBuffer, x, 60), GetSchemeColor(34) | 0xFF000000u);
    other->SetHighlight(false);
    EXPECT_EQ(PixelAt(other->GetWindow()->mBackBuffer, x, 60), 0xFF306090u);
}

TEST_F(StoryboardPane, ShotMarksCutTheOuterCornersOfEachShot) {
    // Clips 0 and 1 form shot 1 (first and last), clip 3 is the middle of shot 2; a shot of one clip has both.
    mDocument->InsertShot(2, true);
    const uint32_t view = P::ViewBackgroundColor();
    struct cCase {
        int32_t clip;
        bool start, end;
    };
    const cCase cases[] = {{0, true, false}, {1, false, true}, {3, false, false}, {5, true, true}};
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.clip);
        auto* pane = MakePane<cPanelStoryboardDrawingThumbnail>(Clip(c.clip));
        const cRGBABlock* image = pane->GetWindow()->mBackBuffer;
        const int32_t w = pane->GetWindow()->mInnerWidth;
        const int32_t h = pane->GetWindow()->mInnerHeight;
        const uint32_t paneColor = pane->GetWindow()->mBackgroundColor;
        EXPECT_EQ(pane->GetWindow()->HasGadget(P::kStartStripe), c.start);
        EXPECT_EQ(pane->GetWindow()->HasGadget(P::kEndStripe), c.end);
        // The stripe along the left (right) edge and the cut corners at its ends, in the view's colour.
        EXPECT_EQ(PixelAt(image, 1, h / 2), c.start ? view : paneColor);
        EXPECT_EQ(PixelAt(image, 4, 3), c.start ? view : paneColor);
        EXPECT_EQ(PixelAt(image, 4, h - 4), c.start ? view : paneColor);
        EXPECT_EQ(PixelAt(image, w - 2, h / 2), c.end ? view : paneColor);
        EXPECT_EQ(PixelAt(image, w - 5, 3), c.end ? view : paneColor);
        EXPECT_EQ(PixelAt(image, w - 5, h - 4), c.end ? view : paneColor);
        cAIRequester::Delete(pane->GetWindow());
    }
}

TEST_F(StoryboardPane, CornerImagesFollowTheirKind) {
    const uint32_t pane = 0xFF808080u;
    const uint32_t view = P::ViewBackgroundColor();
    const uint32_t light = 0xFFC0C0C0u;
    const uint32_t dark = 0xFF404040u;
    // Row 2 of each kind (n = 10): which pixels are the view's colour, which the edge and which stay clear.
    struct cCase {
        int32_t kind;
        const char* row2; // v view, l light, d dark, . clear
    };
    const cCase cases[] = {{0, "vvvvvvvl.."}, {1, "..lvvvvvvv"}, {2, ".......dvv"}, {3, "vvd......."}};
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.kind);
        cRGBABlock* image = P::MakeCornerImage(pane, c.kind);
        ASSERT_EQ(image->Width(), 10);
        std::string row;
        for (int32_t x = 0; x < 10; ++x) {
            const uint32_t p = PixelAt(image, x, 2);
            row += p == view ? 'v' : p == light ? 'l' : p == dark ? 'd' : p == 0 ? '.' : '?';
        }
        EXPECT_EQ(row, c.row2);
        delete image;
    }
}

TEST_F(StoryboardPane, TheHeaderShowsItsTextsAndTheSelectionColours) {
    mDocument->GetColorGroups()->SetColor(2, 0xFF204020u);
    Clip(1)->SetColorIdx(2);
    auto* pane = MakePane<cPanelStoryboardDrawingThumbnail>(Clip(1));
    const cRGBABlock* image = pane->GetWindow()->mBackBuffer;
    // Text is drawn in the position box: its pixels are not all of one colour.
    const cIntRect box = GadgetRect(pane, P::kPositionGadget);
    std::map<uint32_t, int32_t> colours;
    for (int32_t y = box.y + 2; y < box.y + box.height - 2; ++y)
        for (int32_t x = box.x + 2; x < box.x + box.width - 2; ++x)
            ++colours[PixelAt(image, x, y)];
    EXPECT_GE(colours.size(), 2u);
    EXPECT_EQ(Label(pane, P::kTitleGadget), Clip(1)->GetTitle(true));
    EXPECT_FALSE(cAIRequester::GetGadgetColor(pane->GetWindow(), P::kTitleGadget) == 0xFFDC3232u);

    // The current clip's title is red; a selected clip's header boxes take the selection colour.
    auto* current = MakePane<cPanelStoryboardDrawingThumbnail>(Clip(0), 200, 0);
    EXPECT_EQ(cAIRequester::GetGadgetColor(current->GetWindow(), P::kTitleGadget), 0xFFDC3232u);
    SetSelectionKind(6);
    Clip(1)->Select();
    pane->Layout();
    EXPECT_EQ(cAIRequester::GetGadgetColor(pane->GetWindow(), P::kPositionGadget), GetSchemeColor(34));
    EXPECT_EQ(cAIRequester::GetGadgetColor(pane->GetWindow(), P::kTitleGadget), GetSchemeColor(34));

    // A hidden clip's title is greyed.
    EXPECT_TRUE(pane->GetWindow()->IsGadgetEnabled(P::kTitleGadget));
    Clip(1)->SetHidden(true);
    pane->Layout();
    EXPECT_FALSE(pane->GetWindow()->IsGadgetEnabled(P::kTitleGadget));
}

TEST_F(StoryboardPane, ThePictureComesAtTheTickAndAHiddenClipShowsDarkAndCrossedOut) {
    // The clip's picture: its content filled with one colour.
    cDrawing* clip = Clip(1);
    auto* pane = MakePane<cPanelStoryboardDrawingThumbnail>(clip);
    EXPECT_TRUE(pane->IsThumbnailPending());
    pane->GetWindow()->SendEvent(211, nullptr);
    EXPECT_FALSE(pane->IsThumbnailPending());
    const cRGBABlock* picture = cAIRequester::GetGadgetImage(pane->GetWindow(), P::kPictureGadget, false);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->Width(), 128);
    EXPECT_EQ(picture->Height(), 64);
    const uint32_t plain = PixelAt(picture, 100, 10);
    EXPECT_EQ(plain >> 24, 0xFFu);

    mDocument->HideDrawing(clip, true);
    pane->Layout();
    picture = cAIRequester::GetGadgetImage(pane->GetWindow(), P::kPictureGadget, false);
    ASSERT_NE(picture, nullptr);
    // A quarter of every byte, and black on the diagonals.
    const uint32_t dim = PixelAt(picture, 100, 10);
    for (int32_t shift = 0; shift < 32; shift += 8)
        EXPECT_EQ((dim >> shift) & 0xFF, ((plain >> shift) & 0xFF) * 64 >> 8) << shift;
    // Points on the two lines (their edges are smoothed): black over the dimmed picture.
    for (const uint32_t p : {PixelAt(picture, 32, 16), PixelAt(picture, 127 - 32, 16)}) {
        EXPECT_GE(p >> 24, 0xC0u);
        EXPECT_LT(std::max({(p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF}), 0x20u);
    }
}

TEST_F(StoryboardPane, ThePictureShowsTheCameraPath) {
    // Two keys: the frame at the start in green, at the end in red, the trails of the frame's corners in blue.
    cCameraPath& path = Clip(1)->GetContent()->mCameraPath;
    path.mPoints = {{16, 10, 0, 1}, {44, 20, 0, 1}};
    auto* pane = MakePane<cPanelStoryboardDrawingThumbnail>(Clip(1));
    pane->GetWindow()->SendEvent(211, nullptr);
    const cRGBABlock* picture = cAIRequester::GetGadgetImage(pane->GetWindow(), P::kPictureGadget, false);
    ASSERT_NE(picture, nullptr);
    const double scale = double(picture->Width()) / 64;
    // A point on a line (the middle of a frame's left edge, the middle of the path), in the picture.
    const auto at = [&](cPoint2D a, cPoint2D b) {
        return PixelAt(picture, int32_t((a.x + b.x) / 2 * scale), int32_t((a.y + b.y) / 2 * scale));
    };
    const auto channel = [](uint32_t p, int32_t shift) { return int32_t((p >> shift) & 0xFF); };
    cPoint2D first[4];
    cPoint2D last[4];
    path.GetFrameCorners(0, first);
    path.GetFrameCorners(1, last);
    const uint32_t green = at(first[3], first[0]);
    EXPECT_GT(channel(green, 8), channel(green, 16) + 40) << std::hex << green;
    const uint32_t red = at(last[1], last[2]);
    EXPECT_GT(channel(red, 16), channel(red, 8) + 40) << std::hex << red;
    // A quarter of the way along the trail of the frame's bottom-right corner: the bluest pixel there, the trail
    // being two pixels wide.
    const cPoint2D onTrail = (first[2] + (first[2] + (last[2] - first[2]) * 0.5)) * 0.5;
    uint32_t blue = 0;
    for (int32_t dy = -1; dy <= 1; ++dy)
        for (int32_t dx = -1; dx <= 1; ++dx) {
            const uint32_t p = PixelAt(picture, int32_t(onTrail.x * scale) + dx, int32_t(onTrail.y * scale) + dy);
            if (channel(p, 0) - channel(p, 16) > channel(blue, 0) - channel(blue, 16))
                blue = p;
        }
    EXPECT_GT(channel(blue, 0), channel(blue, 16) + 40) << std::hex << blue;
}

TEST_F(StoryboardPane, HoverPlaysTheClipThroughItsCameraAndLeavingPutsThePictureBack) {
    // A camera twice as wide as high for a 64 x 32 document: the preview fills the 128 x 64 box.
    mDocument->GetCamera().width = 80;
    mDocument->GetCamera().height = 20;
    auto* pane = MakePane<cPanelStoryboardDrawingThumbnail>(Clip(1));
    // h = max(64, 20 / 80 x 128) stays 64; the preview is 128 x 32.
    pane->GetWindow()->SendEvent(130, nullptr);
    EXPECT_TRUE(pane->IsHovering());
    pane->GetWindow()->SendEvent(211, nullptr);
    const cRGBABlock* frame = cAIRequester::GetGadgetImage(pane->GetWindow(), P::kPictureGadget, false);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->Width(), 128);
    EXPECT_EQ(frame->Height(), 32);
    EXPECT_EQ(PixelAt(frame, 5, 5) >> 24, 0xFFu);
    EXPECT_TRUE(pane->IsThumbnailPending());

    // After leaving, the preview runs on for the grace time, then the static picture returns.
    pane->GetWindow()->SendEvent(131, nullptr);
    EXPECT_FALSE(pane->IsHovering());
    pane->GetWindow()->SendEvent(211, nullptr);
    EXPECT_EQ(cAIRequester::GetGadgetImage(pane->GetWindow(), P::kPictureGadget, false)->Height(), 32);
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    pane->GetWindow()->SendEvent(211, nullptr);
    EXPECT_EQ(cAIRequester::GetGadgetImage(pane->GetWindow(), P::kPictureGadget, false)->Height(), 64);
    EXPECT_FALSE(pane->IsThumbnailPending());
}

// ---- Clicks --------------------------------------------------------------------------------------------------------

TEST_F(StoryboardPane, ClicksOnThePictureSelectAndMakeCurrent) {
    auto* a = MakePane<cPanelStoryboardDrawingThumbnail>(Clip(0), 0, 0);
    auto* b = MakePane<cPanelStoryboardDrawingThumbnail>(Clip(1), 200, 0);
    auto* d = MakePane<cPanelStoryboardDrawingThumbnail>(Clip(3), 400, 0);
    constexpr uint32_t kRelease = 201;

    // A plain click on another clip makes it current and selects nothing; on the current clip it selects it.
    Send(b, kRelease, P::kPictureGadget);
    EXPECT_EQ(mDocument->GetCurrentDrawing(), Clip(1));
    EXPECT_EQ(Selected(), (std::vector<bool>{false, false, false, false, false}));
    Send(b, kRelease, P::kPictureGadget);
    EXPECT_EQ(Selected(), (std::vector<bool>{false, true, false, false, false}));

    // Ctrl adds the current clip and the clicked one, which becomes current.
    Send(d, kRelease, P::kPictureGadget, 2);
    EXPECT_EQ(mDocument->GetCurrentDrawing(), Clip(3));
    EXPECT_EQ(Selected(), (std::vector<bool>{false, true, false, true, false}));

    // Shift selects the range from the current clip.
    Send(a, kRelease, P::kPictureGadget, 1);
    EXPECT_EQ(mDocument->GetCurrentDrawing(), Clip(0));
    EXPECT_EQ(Selected(), (std::vector<bool>{true, true, true, true, false}));

    // A plain click keeps only the clicked clip's selection.
    Send(a, kRelease, P::kPictureGadget);
    EXPECT_EQ(Selected(), (std::vector<bool>{true, false, false, false, false}));

    // A Ctrl press toggles the clip.
    Send(d, 200, P::kPictureGadget, 2);
    EXPECT_EQ(Selected(), (std::vector<bool>{true, false, false, true, false}));
    Send(d, 200, P::kPictureGadget, 2);
    EXPECT_EQ(Selected(), (std::vector<bool>{true, false, false, false, false}));

    // Double-click on the picture opens the layer panel's timeline.
    Send(d, 200, P::kPictureGadget, 0, 1, true);
    EXPECT_EQ(mMenuHooks.actions, (std::vector<std::string>{"OpenTimeLinePanel"}));
}

TEST_F(StoryboardPane, ClicksOnTheTitleAndTheEmptyPart) {
    auto* b = MakePane<cPanelStoryboardDrawingRow>(Clip(1), 0, 0);
    auto* e = MakePane<cPanelStoryboardDrawingRow>(Clip(4), 0, 200);
    // Release on the title: makes current; with Shift the range from the old current clip; with Ctrl it is selected.
    Send(e, 201, P::kTitleGadget, 1);
    EXPECT_EQ(mDocument->GetCurrentDrawing(), Clip(4));
    EXPECT_EQ(Selected(), (std::vector<bool>{true, true, true, true, true}));
    SetSelectionKind(kSelectionNone);
    Send(b, 201, P::kTitleGadget, 2);
    EXPECT_EQ(mDocument->GetCurrentDrawing(), Clip(1));
    EXPECT_EQ(Selected(), (std::vector<bool>{false, true, false, false, false}));

    // Ctrl on the empty part: the whole shot, and again: none of it.
    Send(e, 118, 0, 2);
    EXPECT_EQ(Selected(), (std::vector<bool>{false, true, true, true, true}));
    Send(e, 118, 0, 2);
    EXPECT_EQ(Selected(), (std::vector<bool>{false, true, false, false, false}));
    // A plain press clears the selection; a double-click selects every clip.
    Send(e, 118, 0);
    EXPECT_EQ(Selected(), (std::vector<bool>{false, false, false, false, false}));
    Send(e, 118, 0, 0, 1, true);
    EXPECT_EQ(Selected(), (std::vector<bool>{true, true, true, true, true}));
}

TEST_F(StoryboardPane, ADoubleClickOnTheEmptyPartSelectsEveryClipThroughTheToolkit) {
    mDisplay->UseManualClock(1000000);
    auto* pane = MakePane<cPanelStoryboardDrawingThumbnail>(Clip(1));
    cAIRequester* window = pane->GetWindow();
    // A point of the pane's margin, right of the header: no gadget there.
    int32_t x = 0;
    int32_t y = 0;
    window->LocalToScreen(window->mInnerLeft + window->mInnerWidth - 6, window->mInnerTop + 60, &x, &y);
    cInputState& state = GetInputState();
    state.windowX = x;
    state.windowY = y;
    SetSelectionKind(6);
    Clip(2)->Select();
    // The first press ends the clip selection; the second, a moment later, is a double-click.
    cAIRequester::DispatchInput(window, nullptr, kAIInputFramePress);
    EXPECT_EQ(Selected(), (std::vector<bool>{false, false, false, false, false}));
    mDisplay->AdvanceClock(100);
    cAIRequester::DispatchInput(window, nullptr, kAIInputFramePress);
    EXPECT_EQ(Selected(), (std::vector<bool>{true, true, true, true, true}));
}

TEST_F(StoryboardPane, TheDurationHidesTheClipUndoably) {
    auto* pane = MakePane<cPanelStoryboardDrawingThumbnail>(Clip(2));
    Send(pane, 201, P::kDurationGadget);
    EXPECT_TRUE(Clip(2)->IsHidden());
    Send(pane, 201, P::kDurationGadget);
    EXPECT_FALSE(Clip(2)->IsHidden());
    ASSERT_TRUE(CanUndo());
    UndoLastChange();
    EXPECT_TRUE(Clip(2)->IsHidden());
}

TEST_F(StoryboardPane, EditedTextsAreStoredUnlessTheStoryboardIsLocked) {
    auto* pane = MakePane<cPanelStoryboardDrawingColumn>(Clip(2));
    struct cCase {
        int32_t field;
        const cWString& (cDrawing::*get)() const;
    };
    const cCase cases[] = {{P::kActionField, &cDrawing::GetAction},
                           {P::kDialogField, &cDrawing::GetDialog},
                           {P::kNoteField, &cDrawing::GetNote}};
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.field);
        cAIGadgetMultiLineText* field = cAIGadgetMultiLineText::Find(pane->GetWindow(), c.field);
        ASSERT_NE(field, nullptr);
        EXPECT_TRUE(field->mEditable);
        field->SetText(cWString(u"typed"));
        field->EndInput();
        EXPECT_EQ((Clip(2)->*c.get)(), cWString(u"typed"));
    }
    // Locked: the fields are read-only and an end of editing stores nothing.
    mDocument->SetLocked(true);
    pane->Layout();
    cAIGadgetMultiLineText* note = cAIGadgetMultiLineText::Find(pane->GetWindow(), P::kNoteField);
    ASSERT_NE(note, nullptr);
    EXPECT_FALSE(note->mEditable);
    note->SetText(cWString(u"other"));
    note->EndInput();
    EXPECT_EQ(Clip(2)->GetNote(), cWString(u"typed"));
}

TEST_F(StoryboardPane, ATitlePressOnALockedStoryboardOnlyBeeps) {
    mDocument->SetLocked(true);
    auto* pane = MakePane<cPanelStoryboardDrawingThumbnail>(Clip(2));
    Send(pane, 200, P::kTitleGadget);
    EXPECT_EQ(mNeighbours.sounds, (std::vector<int32_t>{2}));
    EXPECT_EQ(mDocument->GetCurrentDrawing(), Clip(0));
}

// ---- The context menu ----------------------------------------------------------------------------------------------

// The menu's ids and whether each is disabled ('-') or ticked ('x').
std::map<int32_t, char> MenuStates(cAIMenu& menu) {
    std::map<int32_t, char> states;
    for (int32_t i = 0; i < menu.mCount; ++i) {
        const cAIMenuItem& item = menu.mItems[i];
        if (item.id == kMenuSeparatorId)
            continue;
        states[item.id] = (item.flags & kMenuItemDisabled) != 0 ? '-' : (item.flags & kMenuItemMarked) != 0 ? 'x' : '+';
    }
    return states;
}

TEST_F(StoryboardPane, TheMenuOfALockedStoryboardOffersHidingSelectionAndCopyingOnly) {
    auto* pane = MakePane<cPanelStoryboardDrawingThumbnail>(Clip(1));
    ASSERT_TRUE(CopySelectedDrawings(mDocument)); // an empty clip list of kind 6
    struct cCase {
        bool locked;
        bool selection;
        std::map<int32_t, char> states;
    };
    const std::map<int32_t, char> unlocked = {
        {11, '+'},  {90, '+'},  {111, '+'},  {112, '+'},  {113, '+'},  {114, '+'},  {121, '+'}, {122, '+'},
        {123, '+'}, {124, '+'}, {210, '+'},  {220, '+'},  {225, '+'},  {230, '+'},  {240, '-'}, {241, '-'},
        {250, '+'}, {251, '+'}, {1000, 'x'}, {1001, '+'}, {1012, '+'}, {1014, '+'}, {261, '-'}};
    std::map<int32_t, char> selecting = unlocked;
    selecting[240] = selecting[241] = selecting[261] = '+';
    const std::map<int32_t, char> locked = {{11, '-'},  {90, '+'},  {111, '-'}, {112, '-'},  {113, '-'},
                                            {114, '-'}, {121, '-'}, {122, '-'}, {123, '-'},  {124, '-'},
                                            {210, '+'}, {220, '+'}, {225, '+'}, {230, '+'},  {240, '-'},
                                            {241, '+'}, {250, '-'}, {251, '-'}, {1000, '-'}, {261, '+'}};
    const cCase cases[] = {{false, false, unlocked}, {false, true, selecting}, {true, true, locked}};
    for (const cCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.locked << c.selection);
        mDocument->SetLocked(c.locked);
        SetSelectionKind(c.selection ? 6 : 0);
        cAIMenu menu;
        pane->BuildContextMenu(menu);
        std::map<int32_t, char> states = MenuStates(menu);
        for (int32_t g = 2; g < 12; ++g)
            states.erase(1000 + g);
        EXPECT_EQ(states, c.states);
    }
    // Hidden: the hide item is ticked; the colour items sit in their submenu.
    mDocument->SetLocked(false);
    Clip(1)->SetHidden(true);
    cAIMenu menu;
    pane->BuildContextMenu(menu);
    EXPECT_EQ(MenuStates(menu)[90], 'x');
    for (int32_t i = 0; i < menu.mCount; ++i) {
        if (menu.mItems[i].id == 1003) {
            EXPECT_EQ(cWString(menu.mItems[i].label->Text(), 13), cWString(u"Colour\x1FLabel/"));
        }
    }
}

TEST_F(StoryboardPane, MenuRowsEditTheStoryboard) {
    NameClips();
    struct cCase {
        int32_t clip; // the pane's clip, by its original place
        int32_t id;
        const char* board;
    };
    const cCase cases[] = {
        {1, 111, "ab+|cde"},  {1, 112, "a+b|cde"},  {1, 113, "a|cde"}, {3, 114, "ab|cd+e"},
        {3, 121, "ab|cde|+"}, {3, 122, "ab|+|cde"}, {3, 123, "ab"},    {0, 124, "ab|++|cde"},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.id);
        cDrawing* clip = Clip(c.clip);
        auto* pane = MakePane<cPanelStoryboardDrawingThumbnail>(clip);
        pane->RunContextMenuItem(c.id);
        EXPECT_EQ(Board(), c.board);
        // Every edit is one undo step.
        UndoLastChange();
        EXPECT_EQ(Board(), "ab|cde");
        EXPECT_FALSE(CanUndo());
        cAIRequester::Delete(pane->GetWindow());
    }
    // New clips and shots become current.
    auto* pane = MakePane<cPanelStoryboardDrawingThumbnail>(Clip(1));
    pane->RunContextMenuItem(111);
    EXPECT_EQ(mDocument->GetCurrentDrawing(), Clip(2));
}

TEST_F(StoryboardPane, MenuRowsSelectHideAndColour) {
    mDocument->GetColorGroups()->SetColor(4, 0xFF102030u);
    Clip(0)->SetColorIdx(4);
    Clip(3)->SetColorIdx(4);
    auto* pane = MakePane<cPanelStoryboardDrawingThumbnail>(Clip(3));
    pane->RunContextMenuItem(210);
    EXPECT_EQ(Selected(), (std::vector<bool>{false, false, false, true, false}));
    pane->RunContextMenuItem(220);
    EXPECT_EQ(Selected(), (std::vector<bool>{false, false, true, true, true}));
    SetSelectionKind(kSelectionNone);
    pane->RunContextMenuItem(225);
    EXPECT_EQ(Selected(), (std::vector<bool>{true, false, false, true, false}));
    pane->RunContextMenuItem(230);
    EXPECT_EQ(Selected(), (std::vector<bool>{true, true, true, true, true}));

    // A colour chosen on a selected clip goes to every selected clip.
    pane->RunContextMenuItem(1007);
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(Clip(i)->GetColorIdx(), 7) << i;
    // Without the selection only this clip changes, and the pane takes the new colour at once.
    SetSelectionKind(kSelectionNone);
    pane->RunContextMenuItem(1004);
    EXPECT_EQ(Clip(3)->GetColorIdx(), 4);
    EXPECT_EQ(Clip(2)->GetColorIdx(), 7);
    EXPECT_EQ(pane->GetWindow()->mBackgroundColor, 0xFF102030u);
    EXPECT_EQ(PixelAt(pane->GetWindow()->mBackBuffer, pane->GetWindow()->mInnerWidth - 5, 60), 0xFF102030u);
    pane->RunContextMenuItem(1014);
    EXPECT_EQ(mMenuHooks.colorEditors, 1);

    // Hiding, undoably.
    pane->RunContextMenuItem(90);
    EXPECT_TRUE(Clip(3)->IsHidden());
    UndoLastChange();
    EXPECT_FALSE(Clip(3)->IsHidden());
}

TEST_F(StoryboardPane, MenuClipboardRows) {
    NameClips();
    auto* pane = MakePane<cPanelStoryboardDrawingThumbnail>(Clip(3));
    // Without the clip selection the clipboard rows do nothing.
    pane->RunContextMenuItem(241);
    pane->RunContextMenuItem(240);
    EXPECT_TRUE(mMenuHooks.actions.empty());
    pane->RunContextMenuItem(210);
    pane->RunContextMenuItem(241);
    pane->RunContextMenuItem(240);
    EXPECT_EQ(mMenuHooks.actions, (std::vector<std::string>{"Copy", "Cut"}));

    // Paste after the current clip: the copy of d goes in after a.
    ASSERT_TRUE(CopySelectedDrawings(mDocument));
    SetSelectionKind(kSelectionNone);
    ASSERT_EQ(mDocument->GetCurrentDrawing(), Clip(0));
    pane->RunContextMenuItem(251);
    EXPECT_EQ(Board(), "a+b|cde");

    // A new project from the selection.
    const int32_t open = CountOpenDocuments();
    pane->RunContextMenuItem(261);
    EXPECT_EQ(CountOpenDocuments(), open);
    SetSelectionKind(6);
    pane->GetDrawing()->Select();
    pane->RunContextMenuItem(261);
    EXPECT_EQ(CountOpenDocuments(), open + 1);
}

} // namespace
