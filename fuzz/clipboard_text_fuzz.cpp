// fuzz-deps: corvana_gui corvana_shell corvana_image corvana_platform
// Other programs put anything on the clipboard. The first byte picks what the bytes are offered as (UTF-8 text,
// "image/bmp", or both); the clipboard of the headless main window then holds them. The text is read as the program
// reads it and pasted into an editable multi-line text, which must then hold exactly that text in place of what it
// held; the image is measured and pasted into a small image.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "foundation/wide_string.h"
#include "fuzz/headless_setup.h"
#include "gui/interface_text.h"
#include "gui/multiline_text.h"
#include "gui/requester.h"
#include "gui/toolkit_seams.h"
#include "image/rgba_block.h"
#include "platform/display_headless.h"
#include "shell/clipboard.h"
#include "shell/main_window.h"
#include "shell/screen_output.h"

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

constexpr int32_t kTextId = 7;

int64_t Accept(cAIRequester*, uint32_t, void*) {
    return 1;
}

struct cFixture {
    nPlatform::cHeadlessDisplay* display = nullptr;
    cAIRequester* parent = nullptr;

    cFixture() {
        auto made = std::make_unique<nPlatform::cHeadlessDisplay>(FuzzHeadlessOptions());
        display = made.get();
        display->UseManualClock(1000);
        SetDisplayBackend(std::move(made));
        cDisplayRecord* record = CreateMainWindow();
        Check(record != nullptr);
        Check(DisplayResized(record) == 1);
        Check(InitTextRenderer());
        parent = new cAIRequester();
        parent->mX = 20;
        parent->mY = 20;
        parent->mWidth = parent->mInnerWidth = 400;
        parent->mHeight = parent->mInnerHeight = 300;
        parent->mFlags |= cAIRequester::kFrameless;
        parent->mEventCallback = Accept;
        parent->Open();
        Check(parent->AddMultiLineTextPx(kTextId, 10, 10, 200, 100, cWString(u"before"), true) == 1);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > (1u << 16))
        return 0;
    static cFixture* fixture = new cFixture();
    const uint8_t kind = data[0] % 3;
    const std::vector<uint8_t> bytes(data + 1, data + size);
    std::vector<nPlatform::cClipboardItem> items;
    if (kind != 1)
        items.push_back({nPlatform::kClipboardText, bytes});
    if (kind != 0)
        items.push_back({nPlatform::kClipboardBMP, bytes});
    Check(fixture->display->SetClipboard(items));

    const cWString text = GetClipboardText();
    cAIGadgetMultiLineText* area = cAIGadgetMultiLineText::Find(fixture->parent, kTextId);
    Check(area != nullptr);
    area->SetText(cWString(u"before"));
    area->SetCaretOffset(0, false);
    area->SetCaretOffset(6, true);
    area->RunContextCommand(cAIGadgetMultiLineText::kMenuPaste);
    if (kind != 1)
        Check(area->GetText().View() == text.View());

    int32_t width = 0;
    int32_t height = 0;
    (void)GetClipboardImageSize(width, height);
    cRGBABlock image(16, 8);
    (void)PasteClipboardIntoImage(&image);
    return 0;
}
