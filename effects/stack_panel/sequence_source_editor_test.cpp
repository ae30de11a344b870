// The sequence source editor, made by the editor factory for a parameter of a filter in the panel's stack and built in
// a panel window on the headless screen: its rows for each kind and editor style, the source and handle menus
// answered with the pointer, the file chooser and the unsaved-clip question answered in their own windows, and the
// handle placed by hand through the preview's canvas tool, which routes the canvas pointer to the editor's context.
#include "effects/stack_panel/sequence_source_editor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "config/localisation.h"
#include "document/document.h"
#include "document/internal/image_store_test_support.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "document/undo.h"
#include "effects/filters/filter_stack.h"
#include "effects/params/parameter_sequence_source.h"
#include "effects/stack_panel/internal/editor_screen_test_support.h"
#include "effects/stack_panel/internal/front_window_script_test_support.h"
#include "effects/stack_panel/stack_gui.h"
#include "effects/stack_panel/stack_preview_tool.h"
#include "formats/codecs/png_file.h"
#include "formats/probe/image_file_cache.h"
#include "formats/probe/image_format_registry.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/user_interaction.h"
#include "gui/button.h"
#include "gui/internal/key_input_test_support.h"
#include "gui/messages.h"
#include "gui/modal_loop.h"
#include "image/rgba_block.h"
#include "platform/display.h"
#include "platform/testing/temp_folder.h"
#include "shell/input_queue.h"

namespace {

using namespace nFilterStack;

namespace nScript = nFrontWindowScript;

constexpr int32_t kSeqFirstId = 1;

struct cSeqText {
    uint32_t id;
    const char16_t* text;
};
constexpr cSeqText kSeqTexts[] = {
    {25710, u"Centre"},
    {25711, u"Top Left"},
    {25712, u"Top Right"},
    {25713, u"Bottom Left"},
    {25714, u"Bottom Right"},
    {25715, u"Left"},
    {25716, u"Right"},
    {25717, u"Top"},
    {25718, u"Bottom"},
    {25719, u"Place on Canvas"},
    {25720, u"Handle"},
    {25721, u"Browse..."},
    {25898, u"Choose an Image File"},
    {25896, u"Soft Spot"},
    {25897, u"Image File..."},
    {9525863, u"Open Projects"},
    {25865, u"Clip"},
    {25804, u"This clip has not been saved to a file yet. Use it anyway?"},
    {1001, u"Yes"},
    {1002, u"No"},
};

// A PNG of width x height in one colour.
std::string WriteSeqPng(const std::string& path, int32_t width, int32_t height, uint32_t colour) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    cRGBABlock image(width, height);
    image.Fill(&colour);
    EXPECT_EQ(SavePng32(PathOf(path), &image, 6), 1);
    return path;
}

// The panel's root: it lays the group out in the window and builds it again on a relayout.
class cSeqPanelRoot : public nHierarchicalGUI::cGUITopReverse {
public:
    explicit cSeqPanelRoot(cAIRequester* window) : mWindow(window) {}
    ~cSeqPanelRoot() override { RemoveAllGadgets(); }
    void CreateAllGadgets() override {
        nHierarchicalGUI::cGUIContext context(mWindow, kSeqFirstId, 0);
        Columns(context);
        CreateGadgets(context);
        height = context.Y();
        ids = context.GadgetId() - kSeqFirstId;
        built = true;
        ++builds;
    }
    void RemoveAllGadgets() override {
        if (!built)
            return;
        nHierarchicalGUI::cGUIContext context(mWindow, kSeqFirstId, 0);
        Columns(context);
        RemoveGadgets(context);
        built = false;
    }
    static void Columns(nHierarchicalGUI::cGUIContext& context) {
        std::vector<int32_t> columns{4, 24, 48, 178, 300, 540, 544};
        context.SetColumns(columns);
    }
    int32_t HandleEvent(cAIRequester* requester, uint32_t code, void* data) override {
        return cGUIGroup::HandleEvent(requester, code, data);
    }

    cAIRequester* mWindow;
    bool built = false;
    int32_t builds = 0;
    int32_t height = 0;
    int32_t ids = 0;
};

// Draws nothing; keeps what the handle context draws.
class cSeqOverlay : public cHudContext {
public:
    struct cLine {
        cPoint2D from;
        cPoint2D to;
        uint32_t color;
    };
    void DrawLine(const cPoint2D& from, const cPoint2D& to, const cHudStyle& style) override {
        lines.push_back({from, to, style.mColor});
    }
    void DrawWarpedImage(const cRGBABlock& image, const cPoint2D& p1, const cPoint2D& p2, const cPoint2D& p3,
                         const cPoint2D& p4, double opacity) override {
        warped.push_back({image.Width(), image.Height(), p1, p2, p3, p4, opacity});
    }
    struct cWarp {
        int32_t width, height;
        cPoint2D p1, p2, p3, p4;
        double opacity;
    };
    std::vector<cLine> lines;
    std::vector<cWarp> warped;
};

class SequenceSourceEditorTest : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        SetUiScale(1);
        ASSERT_TRUE(mDisplay->ResizeFrameBuffer(1280, 800));
        ASSERT_EQ(DisplayResized(mRecord), 1);
        for (const cSeqText& t : kSeqTexts)
            SetLocalizedText(nullptr, t.id, Narrow(cWString(t.text)).c_str(), 0, cWString(t.text));
        RegisterImageFormats();
        ClearImageFileInfoCache();
        ResetInputQueue();
        mDisplay->UseManualClock(100000);
        nScript::Install(mDisplay);

        ASSERT_TRUE(mDiskMap.IsOpen());
        mDocument = std::make_unique<cStoryboard>(1920, 1080, 24.0, 1.0, 0, 0);
        mClip = new cMultiProject(1920, 1080, cWString(u"Unsaved"), 24.0, 1.0, 0, 0, mDocument.get());
        ASSERT_NE(MakeProjectCurrent(mClip->mId), 0u);
        mModel = cStackGUI::Create();
        mFilter = new nParameterTest::cTestFilter;
        mModel->Stack()->AddFilter(mFilter);

        mPanel = Window(0, 300, 620, 300, kBackground);
        mPanel->mEventCallback = SeqPanelEvent;
        mPanel->mInputHandler = cAIRequester::DispatchInput;
        mPanel->mUserData = this;
        mRoot = std::make_unique<cSeqPanelRoot>(mPanel);
        mGroup = new cEditorTestGroup;
        mRoot->AddLine(mGroup, false);
        mPicture = WriteSeqPng(mFolder.Path() + "/sprites/spark.png", 640, 480, 0xffffc000);
        mOther = WriteSeqPng(mFolder.Path() + "/sprites/other.png", 32, 16, 0xff00c0ff);
    }
    void TearDown() override {
        nScript::Uninstall();
        mRoot.reset();
        cStackGUI::Destroy();
        cMultiProject::Close(mClip);
        mDocument.reset();
        FreeAllUndoRecords();
        nBase::nUserInteraction::SetYesNoHook(nullptr);
        nBase::nUserInteraction::SetWarningHook(nullptr);
        nBase::nUserInteraction::SetErrorHook(nullptr);
        nBase::nUserInteraction::SetChoiceHook(nullptr);
        nBase::nUserInteraction::SetTextHook(nullptr);
        ClearImageFileInfoCache();
        ResetInputQueue();
        cRequesterScreenTest::TearDown();
    }

    static int64_t SeqPanelEvent(cAIRequester* requester, uint32_t code, void* data) {
        auto* test = static_cast<SequenceSourceEditorTest*>(requester->mUserData);
        return test != nullptr && test->mRoot ? test->mRoot->HandleEvent(requester, code, data) : 1;
    }

    // The factory's editor for a new parameter of the value and style, built in the panel.
    cParameterSequenceSourceDefaultGUI* Make(const cSequenceSource& value, int32_t style) {
        mSprite = new cParameterSequenceSource(mFilter, cWString(u"Sprite"), value, style, cWString(u"Sprite"));
        mFilter->AddParameter(mSprite);
        auto* editor = dynamic_cast<cParameterSequenceSourceDefaultGUI*>(MakeParameterGUI(mGroup, mSprite));
        EXPECT_NE(editor, nullptr);
        if (editor == nullptr)
            return nullptr;
        mGroup->AddLine(editor, false);
        mRoot->CreateAllGadgets();
        return editor;
    }
    cSequenceSource FileSource(const std::string& path) const {
        cSequenceSource value;
        value.Set(cSequenceSource::kTypeFile, 0, 0, Wide(path), false);
        return value;
    }
    static cWString Wide(const std::string& text) { return MultiByteToWString(text.c_str(), 1); }

    // A press (a release) on the editor's button; the steps answer the windows that open.
    void PressButton(int32_t id, std::vector<nScript::tWindowStep> steps) {
        nScript::RunWithSteps(std::move(steps), [&] { PressGadgetAt(mPanel, id, 5, 8); });
    }
    void ReleaseButton(int32_t id, std::vector<nScript::tWindowStep> steps) {
        nScript::RunWithSteps(std::move(steps), [&] { ReleaseGadget(mPanel, id); });
    }
    // A canvas pointer event at a clip point with the first button down or up, as the preview's tool takes it.
    void Canvas(double x, double y, bool down) {
        cPenEvent event{};
        event.buttons = down ? 1u : 0u;
        event.x = x;
        event.y = y;
        PreviewTool().PointerEvent(event, mOverlay, 1920, 1080);
    }

    std::string Label(int32_t id) const {
        const cAIButton* gadget = cAIRequester::FindGadget(mPanel, id);
        return gadget != nullptr ? Narrow(gadget->mLabel) : "(none)";
    }
    int32_t Top(int32_t id) const {
        int32_t x = 0;
        int32_t y = 0;
        mPanel->GetGadgetPositionUnits(id, &x, &y);
        return y;
    }
    std::vector<double> HotSpot() const {
        double x = 0.0;
        double y = 0.0;
        double third = 0.0;
        mSprite->ValueAddress()->GetHotSpot(x, y, third);
        return {x, y, third};
    }

    cScopedDiskMap mDiskMap;
    std::unique_ptr<cStoryboard> mDocument;
    cMultiProject* mClip = nullptr;
    cStackGUI* mModel = nullptr;
    nParameterTest::cTestFilter* mFilter = nullptr;
    cParameterSequenceSource* mSprite = nullptr;
    cAIRequester* mPanel = nullptr;
    std::unique_ptr<cSeqPanelRoot> mRoot;
    cEditorTestGroup* mGroup = nullptr;
    cSeqOverlay mOverlay;
    cTempFolder mFolder;
    std::string mPicture;
    std::string mOther;
};

// The rows of each kind and style: the file rows only for a file source, the handle row only without style 44; the
// editor is 76 high with the handle row and 57 without, whatever the kind.
TEST_F(SequenceSourceEditorTest, TheRowsFollowTheKindAndTheStyle) {
    struct cCase {
        const char* name;
        bool file;
        int32_t style;
        int32_t height;
        int32_t ids;
        int32_t handleTop; // -1: no handle row
    };
    const cCase cases[] = {
        {"spot", false, 0, 76, 5, 21},
        {"file", true, 0, 76, 7, 59},
        {"spot, style 44", false, 44, 57, 3, -1},
        {"file, style 44", true, 44, 57, 5, -1},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto* editor = Make(c.file ? FileSource(mPicture) : cSequenceSource(), c.style);
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(mRoot->height, c.height);
        EXPECT_EQ(mRoot->ids, c.ids);
        EXPECT_EQ(editor->KeyId(), -1);
        EXPECT_EQ(Top(editor->SourceButtonId()), 2);
        EXPECT_EQ(Label(editor->SourceButtonId()), c.file ? "Image File..." : "Soft Spot");
        EXPECT_EQ(editor->BrowseButtonId() != -1, c.file);
        if (c.file) {
            EXPECT_EQ(Top(editor->BrowseButtonId()), 21);
            EXPECT_EQ(Label(editor->BrowseButtonId()), "Browse...");
            EXPECT_EQ(Top(editor->PathFieldId()), 40);
            EXPECT_EQ(Narrow(cAIRequester::GetGadgetText(mPanel, editor->PathFieldId())), mPicture);
        }
        EXPECT_EQ(editor->HandleButtonId() != -1, c.handleTop >= 0);
        if (c.handleTop >= 0) {
            EXPECT_EQ(Top(editor->HandleButtonId()), c.handleTop);
            EXPECT_EQ(Top(editor->HandleLabelId()), c.handleTop);
            EXPECT_EQ(Label(editor->HandleButtonId()), "Centre");
            EXPECT_EQ(Label(editor->HandleLabelId()), "Handle");
        }
        mRoot->RemoveAllGadgets();
        mGroup->DeleteParameterGUIs();
    }
}

// The handle menu lists the kinds 0 to 4, 6 to 9, then 5; a choice other than 5 stores the handle at once.
TEST_F(SequenceSourceEditorTest, TheHandleMenuPutsTheHandleOnThePicture) {
    auto* editor = Make(FileSource(mPicture), 0);
    ASSERT_NE(editor, nullptr);
    struct cCase {
        int32_t row; // in the menu; -1: Escape (choosing the kind already stored stores nothing either)
        int32_t mode;
        double x, y;
        const char* shown;
        int32_t changes;
    };
    const cCase cases[] = {
        {2, 2, 640, 0, "Top Right", 1}, {4, 4, 0, 480, "Bottom Left", 1}, {8, 9, 320, 480, "Bottom", 1},
        {-1, 9, 320, 480, "Bottom", 0}, {8, 9, 320, 480, "Bottom", 0},    {5, 6, 0, 240, "Left", 1},
        {0, 0, 320, 240, "Centre", 1},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.shown);
        const size_t before = mFilter->edited.size();
        if (c.row >= 0)
            PressButton(editor->HandleButtonId(), {nScript::ChooseRow(c.row)});
        else
            PressButton(editor->HandleButtonId(), {nScript::PressKey(nPlatform::kKeyEscape, "\x1b")});
        EXPECT_EQ(mSprite->ValueAddress()->HotSpotMode(), c.mode);
        EXPECT_EQ(HotSpot(), (std::vector<double>{c.x, c.y, 0.0}));
        EXPECT_EQ(Label(editor->HandleButtonId()), c.shown);
        EXPECT_EQ(mFilter->edited.size() - before, size_t(c.changes));
        EXPECT_EQ(editor->HandleContext(), nullptr);
    }
}

// "Place on Canvas": nothing is stored until the release on the canvas; the handle follows the pointer over the
// picture centred on the 1920 x 1080 clip, the release stores it, and the preview is off again as it was before.
TEST_F(SequenceSourceEditorTest, AHandlePlacedOnTheCanvasIsStoredOnTheRelease) {
    auto* editor = Make(FileSource(mPicture), 0);
    ASSERT_NE(editor, nullptr);
    ASSERT_FALSE(mModel->IsPreviewOn());
    struct cCase {
        double pressX, pressY, releaseX, releaseY;
        double hx, hy;
    };
    for (const cCase& c : {cCase{100, 100, 960, 540, 320, 240}, cCase{700, 700, 640, 300, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << c.releaseX << "," << c.releaseY);
        const size_t before = mFilter->edited.size();
        const std::string shownBefore = Label(editor->HandleButtonId());
        PressButton(editor->HandleButtonId(), {nScript::ChooseRow(9)});
        ASSERT_NE(editor->HandleContext(), nullptr);
        EXPECT_EQ(PreviewTool().Context(), editor->HandleContext());
        EXPECT_TRUE(mModel->IsPreviewOn());
        EXPECT_EQ(mFilter->edited.size(), before) << "nothing stored before the release";
        EXPECT_EQ(Label(editor->HandleButtonId()), shownBefore);

        Canvas(c.pressX, c.pressY, true);
        Canvas((c.pressX + c.releaseX) / 2, (c.pressY + c.releaseY) / 2, true);
        EXPECT_EQ(mFilter->edited.size(), before);
        Canvas(c.releaseX, c.releaseY, false);

        EXPECT_EQ(mFilter->edited.size(), before + 1);
        EXPECT_EQ(mSprite->ValueAddress()->HotSpotMode(), cSequenceSource::kHotSpotUser);
        EXPECT_EQ(HotSpot(), (std::vector<double>{c.hx, c.hy, 0.0}));
        EXPECT_EQ(Label(editor->HandleButtonId()), "Place on Canvas");
        EXPECT_EQ(editor->HandleContext(), nullptr);
        EXPECT_FALSE(PreviewTool().HasPushedContext());
        EXPECT_FALSE(mModel->IsPreviewOn()) << "the preview is back to off";
    }
}

// While placing, the context shows the picture centred on the clip, framed in white, and a red cross through the
// handle; a move without a press changes nothing.
TEST_F(SequenceSourceEditorTest, ThePlacementShowsThePictureAndTheHandlesCross) {
    auto* editor = Make(FileSource(mPicture), 0);
    ASSERT_NE(editor, nullptr);
    PressButton(editor->HandleButtonId(), {nScript::ChooseRow(9)});
    ASSERT_NE(editor->HandleContext(), nullptr);
    Canvas(10, 10, false);
    Canvas(800, 400, true);
    PreviewTool().DrawFeedback(mOverlay, 1920, 1080);
    ASSERT_EQ(mOverlay.warped.size(), 1u);
    const cSeqOverlay::cWarp& warp = mOverlay.warped[0];
    EXPECT_EQ(warp.width, 640);
    EXPECT_EQ(warp.height, 480);
    EXPECT_EQ(warp.p1, (cPoint2D{640, 300}));
    EXPECT_EQ(warp.p2, (cPoint2D{1280, 300}));
    EXPECT_EQ(warp.p3, (cPoint2D{1280, 780}));
    EXPECT_EQ(warp.p4, (cPoint2D{640, 780}));
    EXPECT_EQ(warp.opacity, 1.0);
    ASSERT_EQ(mOverlay.lines.size(), 6u);
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(mOverlay.lines[size_t(i)].color, 0xffffffffu) << i;
    EXPECT_EQ(mOverlay.lines[0].from, (cPoint2D{640, 300}));
    EXPECT_EQ(mOverlay.lines[2].from, (cPoint2D{1280, 780}));
    // The cross through (800, 400): the handle is (160, 100) on the picture.
    EXPECT_EQ(mOverlay.lines[4].color, 0xffff0000u);
    EXPECT_EQ(mOverlay.lines[4].from, (cPoint2D{800, -100000}));
    EXPECT_EQ(mOverlay.lines[4].to, (cPoint2D{800, 100000}));
    EXPECT_EQ(mOverlay.lines[5].from, (cPoint2D{-100000, 400}));
    EXPECT_EQ(mFilter->edited.size(), 0u);
}

// A placement that does not end with a release stores nothing: the panel switching the preview off takes the context
// away (and a new placement can begin), and so does the removal of the editor's gadgets, which puts the preview back
// as it was.
TEST_F(SequenceSourceEditorTest, APlacementTakenAwayStoresNothing) {
    auto* editor = Make(FileSource(mPicture), 0);
    ASSERT_NE(editor, nullptr);
    PressButton(editor->HandleButtonId(), {nScript::ChooseRow(9)});
    ASSERT_NE(editor->HandleContext(), nullptr);
    Canvas(100, 100, true);
    mModel->SetPreview(false);
    EXPECT_EQ(editor->HandleContext(), nullptr);
    EXPECT_FALSE(PreviewTool().HasPushedContext());
    EXPECT_EQ(mSprite->ValueAddress()->HotSpotMode(), cSequenceSource::kHotSpotCentre);

    // Again, with the preview on beforehand; the editor's gadgets go while the button is held on the canvas.
    mModel->SetPreview(true);
    PressButton(editor->HandleButtonId(), {nScript::ChooseRow(9)});
    ASSERT_NE(editor->HandleContext(), nullptr);
    Canvas(100, 100, true);
    mRoot->RemoveAllGadgets();
    EXPECT_EQ(editor->HandleContext(), nullptr);
    EXPECT_FALSE(PreviewTool().HasPushedContext());
    EXPECT_TRUE(mModel->IsPreviewOn());
    EXPECT_EQ(mSprite->ValueAddress()->HotSpotMode(), cSequenceSource::kHotSpotCentre);
    EXPECT_EQ(mFilter->edited.size(), 0u);
}

// The source menu's file entry asks for the file and makes the source a file source, with the browse and path rows;
// browsing then changes the file and keeps the kind; a cancelled chooser changes nothing; the spot entry drops the
// file rows again.
TEST_F(SequenceSourceEditorTest, ChoosingAFileAddsTheFileRowsAndBrowsingKeepsTheKind) {
    auto* editor = Make(cSequenceSource(), 0);
    ASSERT_NE(editor, nullptr);
    PressButton(editor->SourceButtonId(), {nScript::ChooseRow(1), nScript::TypeAndEnter(mPicture)});
    EXPECT_EQ(mSprite->ValueAddress()->Type(), cSequenceSource::kTypeFile);
    EXPECT_EQ(Narrow(mSprite->ValueAddress()->FileName()), mPicture);
    EXPECT_EQ(mSprite->ValueAddress()->GetWidth(), 640);
    EXPECT_EQ(mFilter->edited.size(), 1u);
    ASSERT_NE(editor->BrowseButtonId(), -1) << "the panel was built again with the file rows";
    EXPECT_EQ(mRoot->height, 76);
    EXPECT_EQ(Narrow(cAIRequester::GetGadgetText(mPanel, editor->PathFieldId())), mPicture);
    EXPECT_EQ(Top(editor->HandleButtonId()), 59);

    // Browse: the chooser starts at the file; another file of the folder is chosen by its name.
    ReleaseButton(editor->BrowseButtonId(), {nScript::TypeAndEnter("other.png")});
    EXPECT_EQ(mSprite->ValueAddress()->Type(), cSequenceSource::kTypeFile);
    EXPECT_EQ(Narrow(mSprite->ValueAddress()->FileName()), mOther);
    EXPECT_EQ(Narrow(cAIRequester::GetGadgetText(mPanel, editor->PathFieldId())), mOther);
    EXPECT_EQ(mFilter->edited.size(), 2u);

    ReleaseButton(editor->BrowseButtonId(), {nScript::PressKey(nPlatform::kKeyEscape, "\x1b")});
    EXPECT_EQ(Narrow(mSprite->ValueAddress()->FileName()), mOther);
    EXPECT_EQ(mFilter->edited.size(), 2u);

    PressButton(editor->SourceButtonId(), {nScript::ChooseRow(0)});
    EXPECT_EQ(mSprite->ValueAddress()->Type(), cSequenceSource::kTypeSpot);
    EXPECT_EQ(editor->BrowseButtonId(), -1);
    EXPECT_EQ(Label(editor->SourceButtonId()), "Soft Spot");
    EXPECT_EQ(mFilter->edited.size(), 3u);
}

// A clip that was never saved asks first: No keeps the source, Yes takes the clip.
TEST_F(SequenceSourceEditorTest, AnUnsavedClipAsksBeforeItIsTaken) {
    InstallMessageWindowHooks();
    auto* editor = Make(cSequenceSource(), 0);
    ASSERT_NE(editor, nullptr);
    const nScript::tWindowStep openClips = nScript::HoldOnRow(2);
    const nScript::tWindowStep firstClip = nScript::ReleaseOnRow(0);
    PressButton(editor->SourceButtonId(), {openClips, firstClip, nScript::PressKey(nPlatform::kKeyEscape, "\x1b")});
    EXPECT_EQ(mSprite->ValueAddress()->Type(), cSequenceSource::kTypeSpot);
    EXPECT_EQ(mFilter->edited.size(), 0u);

    PressButton(editor->SourceButtonId(), {openClips, firstClip, nScript::PressKey(nPlatform::kKeyReturn, "\r")});
    EXPECT_EQ(mSprite->ValueAddress()->Type(), cSequenceSource::kTypeClip);
    EXPECT_EQ(mSprite->ValueAddress()->ClipId(), int32_t(mClip->mId));
    EXPECT_EQ(Label(editor->SourceButtonId()), "Clip Unsaved");
    EXPECT_EQ(mFilter->edited.size(), 1u);
}

} // namespace
