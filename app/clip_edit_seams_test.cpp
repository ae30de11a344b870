// What the program installs between its clips, the toolkit and the edit commands, run on real documents: the edit
// keys typed into the toolkit reach the storyboard's clip selection and the clipboard's paste, a clip switch reaches
// every toolkit window, the field doubling marks the current image dirty in the paint context, and DEEP files record
// the size of the main screen.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/application_run.h"
#include "app/tool_seams.h"
#include "document/frame_scope.h"
#include "document/internal/project_test_support.h"
#include "document/internal_clipboard.h"
#include "document/multi_project.h"
#include "document/selection.h"
#include "document/shot.h"
#include "formats/deep_file.h"
#include "gui/event_routing.h"
#include "gui/input_modes.h"
#include "gui/internal/key_input_test_support.h"
#include "gui/requester.h"
#include "gui/toolkit_seams.h"
#include "image/compositing.h"
#include "image/image_transforms.h"
#include "image/rgba_block.h"
#include "mainwindow/key_table.h"
#include "platform/display.h"
#include "platform/display_headless.h"
#include "shell/input_queue.h"
#include "shell/main_window.h"

namespace {

using cDrawing = cStoryboard::cDrawing;

// The tool framework's main paint context, recording the areas marked dirty.
class cClipEditSeamsRecordingTools : public nToolFramework::cToolFrameworkHooks {
public:
    void AddMainDirtyRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1) override {
        dirty.push_back({x0, y0, x1, y1});
    }
    std::vector<std::vector<int32_t>> dirty;
};

// The events toolkit windows were sent, in order.
std::vector<uint32_t>* gEvents = nullptr;

int64_t RecordEvent(cAIRequester*, uint32_t code, void*) {
    if (gEvents != nullptr && (code == 110 || code == 125 || code == 126))
        gEvents->push_back(code);
    return 1;
}

class ClipEditSeams : public cProjectTest {
protected:
    void SetUp() override {
        cProjectTest::SetUp();
        auto display = std::make_unique<nPlatform::cHeadlessDisplay>(nPlatform::cHeadlessOptions{});
        mDisplay = display.get();
        SetDisplayBackend(std::move(display));
        ASSERT_NE(CreateMainWindow(), nullptr);
        ResetInputQueue();
        nToolFramework::InstallHooks(&mTools);
        nApplicationRun::InstallClipAndEditSeams();
        ApplyDefaultKeyBindings();
        SetSelectionKind(kSelectionNone);
        gEvents = &mEvents;
    }
    void TearDown() override {
        gEvents = nullptr;
        SetSelectionKind(kSelectionNone);
        ClearClipboard();
        while (GetRequesterRegistry().Count() > 0)
            delete static_cast<cAIRequester*>(GetRequesterRegistry().Last());
        ResetToolkitSeams();
        FreeKeyBindings();
        SetAddMainDirtyRectHook(nullptr);
        SetDeepDisplaySizeHook(nullptr);
        nToolFramework::InstallHooks(nullptr);
        ResetInputQueue();
        DestroyMainWindow(GetMainDisplay());
        SetDisplayBackend(nullptr);
        cProjectTest::TearDown();
    }

    // A storyboard "a b c" in one shot, each clip 2 frames long, with a current.
    cStoryboard* MakeBoard() {
        cStoryboard* document = NewDocument();
        cStoryboard::cShot* shot = document->GetShot(0);
        shot->InsertNewDrawing(1);
        shot->InsertNewDrawing(2);
        const char16_t* names[] = {u"a", u"b", u"c"};
        for (int32_t i = 0; i < 3; ++i) {
            cDrawing* drawing = document->GetDrawingAt(i);
            drawing->mContent->mName = cWString(names[i]);
            SetLength(drawing, 2);
        }
        document->Activate();
        document->GetDrawingAt(0)->Activate();
        return document;
    }

    // The clips in order, '*' after a selected one.
    static std::string Layout(const cStoryboard* document) {
        std::string text;
        for (int32_t i = 0; i < document->GetDrawingCount(); ++i) {
            const cDrawing* drawing = document->GetDrawingAt(i);
            text += (i > 0 ? " " : "") + std::string(cNarrowText(drawing->mContent->mName, true).View()) +
                    (drawing->IsSelected() ? "*" : "");
        }
        return text;
    }

    void Type(uint32_t keySym, const std::string& text, uint32_t modifiers) {
        TypeKey(*mDisplay, keySym, text, modifiers);
    }

    nPlatform::cHeadlessDisplay* mDisplay = nullptr;
    cClipEditSeamsRecordingTools mTools;
    std::vector<uint32_t> mEvents;
};

TEST_F(ClipEditSeams, EditKeysWorkOnTheStoryboardClipSelection) {
    using nPlatform::kModifierControl;
    cStoryboard* document = MakeBoard();
    SetSelectionKind(kSelectionClips);
    ASSERT_EQ(GetInputModeKind(), kSelectionClips) << "the clip selection is the toolkit's input mode";

    Type('a', "\x01", kModifierControl);
    EXPECT_EQ(Layout(document), "a* b* c*");

    SetSelectionKind(kSelectionNone);
    SetSelectionKind(kSelectionClips);
    document->GetDrawingAt(1)->Select();
    Type('c', "\x03", kModifierControl);
    ASSERT_EQ(GetClipboardKind(), kClipboardKindStoryboardClips);
    EXPECT_EQ(Layout(document), "a b* c") << "a copy changes nothing";

    // The paste goes into the current document before its current clip (a), in place of the selected clip (b).
    Type('v', "\x16", kModifierControl);
    EXPECT_EQ(Layout(document), "b a c");

    // Delete and Cut remove the selected clips; Cut copies them first.
    ClearClipboard();
    SetSelectionKind(kSelectionClips);
    document->GetDrawingAt(2)->Select();
    Type(0xFFFF, "\x7f", 0);
    EXPECT_EQ(Layout(document), "b a");
    SetSelectionKind(kSelectionClips);
    document->GetDrawingAt(0)->Select();
    Type('x', "\x18", kModifierControl);
    EXPECT_EQ(Layout(document), "a");
    EXPECT_EQ(GetClipboardKind(), kClipboardKindStoryboardClips);
}

TEST_F(ClipEditSeams, ClipSwitchesReachEveryToolkitWindow) {
    cAIRequester* first = CreateRequesterEx(60, 40, 10, 10, 0, u"One", RecordEvent, 0, 0);
    cAIRequester* second = CreateRequesterEx(60, 40, 90, 10, 0, u"Two", RecordEvent, 0, 0);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    cStoryboard* document = MakeBoard();
    cMultiProject* a = document->GetDrawingAt(0)->mContent;
    cMultiProject* b = document->GetDrawingAt(1)->mContent;
    ASSERT_TRUE(a->Activate());
    mEvents.clear();
    ASSERT_TRUE(b->Activate());
    // The previous clip deactivates (125), the new one is current (110) and refreshed (126): each to both windows.
    EXPECT_EQ(mEvents, (std::vector<uint32_t>{125, 125, 110, 110, 126, 126}));
}

TEST_F(ClipEditSeams, FieldDoublingMarksTheCurrentImageDirty) {
    cStoryboard* document = MakeBoard();
    (void)document;
    cRGBABlock* current = GetCurrentImage();
    ASSERT_NE(current, nullptr);
    cRGBABlock odd(current->Width(), current->Height(), 0);
    current->DoubleFieldsInCurrent(&odd, current);
    ASSERT_EQ(mTools.dirty.size(), 1u);
    EXPECT_EQ(mTools.dirty[0], (std::vector<int32_t>{0, 0, current->Width(), current->Height()}));
}

TEST_F(ClipEditSeams, DeepFilesRecordTheMainScreenSize) {
    const cDisplayRecord* screen = GetMainDisplay();
    ASSERT_NE(screen, nullptr);
    cRGBABlock image(5, 3, 1);
    char path[] = "/tmp/corvana_deep_XXXXXX";
    const int descriptor = mkstemp(path);
    ASSERT_GE(descriptor, 0);
    close(descriptor);
    ASSERT_EQ(SaveDeepImage(path, &image), 0);
    unsigned char header[24] = {};
    FILE* file = std::fopen(path, "rb");
    ASSERT_NE(file, nullptr);
    const size_t read = std::fread(header, 1, sizeof header, file);
    std::fclose(file);
    std::remove(path);
    ASSERT_EQ(read, sizeof header);
    ASSERT_EQ(std::string(reinterpret_cast<const char*>(header + 12), 4), "DGBL");
    EXPECT_EQ(header[20] << 8 | header[21], screen->width);
    EXPECT_EQ(header[22] << 8 | header[23], screen->height);
    EXPECT_NE(screen->width, 5);
}

} // namespace
