/*
 * Runs a modal window that lets the user edit a scheme name and a file path, and leaves the
 * outcome in public members. The constructor fills name and path, Run builds the gadgets and
 * blocks, and HandleEvent copies edits back into the members as gadgets are released. Name and
 * path change even if the user then cancels, so result must be read before they are used.
 */
#include "panels/color_scheme_save_dialog.h"

#include <algorithm>
#include <filesystem>

#include "config/config_access.h"
#include "foundation/geometry.h"
#include "gui/file_browser.h"
#include "gui/requester.h"
#include "panels/internal/panel_window.h"

namespace {

constexpr uint32_t kCsTitle = 10083007;
constexpr uint32_t kCsName = 10083008;
constexpr uint32_t kCsFile = 10083009;
constexpr uint32_t kCsSave = 10083010;
constexpr uint32_t kCsCancel = 10083011;

cIntRect CsBox(int32_t x, int32_t y, int32_t width, int32_t height) {
    return cIntRect{false, x, y, std::max(width, 1), std::max(height, 1)};
}

// Applied to each path that comes in, from the configuration, typed or browsed, so path has the
// ini extension at all times.
cFilePath CsWithIni(const cWString& text) {
    cFilePath file(text);
    file.SetExtensionName(cWString(u"ini"));
    return file;
}

int64_t CsEvent(cAIRequester* window, uint32_t code, void* data) {
    auto* dialog = static_cast<cPanelColorSchemeSave*>(cAIRequester::GetUserData(window));
    return dialog != nullptr ? dialog->HandleEvent(window, code, data) : 1;
}

} // namespace

cPanelColorSchemeSave::cPanelColorSchemeSave(const cWString& schemeName) : name(schemeName) {
    std::error_code error;
    // The overload with an error code doesn't throw; on failure an empty folder is used. With the
    // folder /work and the name Dark, the default becomes /work/Dark.ini once the extension is
    // set.
    const std::filesystem::path here = std::filesystem::current_path(error);
    const cFilePath byDefault = cFilePath::Combine(cFilePath(MultiByteToWString(error ? "" : here.c_str(), 1)), name);
    path = CsWithIni(GetConfigString(cWString(u"Main"), cWString(u"ColorPath"), byDefault.GetText()));
}

cPanelColorSchemeSave::~cPanelColorSchemeSave() {
    if (window != nullptr) {
        // Detached first, so that events during deletion don't reach a dialog being destroyed.
        cAIRequester::SetUserData(window, nullptr);
        cAIRequester::Delete(window);
    }
}

void cPanelColorSchemeSave::Run() {
    if (window != nullptr)
        return;
    window = CreateChildRequester(CsBox(0, 0, 573, 68), 0x2000010, Text(kCsTitle), CsEvent);
    if (window == nullptr)
        return;
    // Must precede the modal loop, or CsEvent would find no dialog and the buttons would do
    // nothing.
    cAIRequester::SetUserData(window, this);
    window->Open();
    const cIntRect r = window->GetRect(3);
    int32_t y = r.y;
    window->AddTextAligned(1, CsBox(r.x, y, 85, 17), Text(kCsName), kAlignRight);
    window->AddStringGadget(2, CsBox(r.x + 88, y, r.width - 88, 17), name);
    y += 19;
    window->AddTextAligned(3, CsBox(r.x, y, 85, 17), Text(kCsFile), kAlignRight);
    // The width leaves room for the 34 pixel browse button and a gap of 4 before it.
    window->AddStringGadget(4, CsBox(r.x + 88, y, r.width - 88 - 34 - 4, 17), path.GetText());
    window->AddActionButton(5, CsBox(r.x + r.width - 34, y, 34, 17), cWString(u"..."));
    y += 19;
    window->AddSeparator(6, 0, CsBox(r.x, y, r.width, 2), cWString());
    y += 4;
    window->AddActionButton(7, CsBox(r.x, y, 75, 17), Text(kCsSave));
    window->AddActionButton(8, CsBox(r.x + r.width - 75, y, 75, 17), Text(kCsCancel));
    window->Redraw();
    cAIRequester::RunModal(window, 0);
}

int64_t cPanelColorSchemeSave::HandleEvent(cAIRequester* w, uint32_t code, void* data) {
    const auto* pointer = static_cast<const cAIPointerEvent*>(data);
    if (code == kEventDeleted) {
        // Keeps the destructor from deleting the window a second time and lets Run be called
        // again.
        window = nullptr;
        return 1;
    }
    if (code != kEventReleased || pointer == nullptr)
        return 1;
    switch (pointer->gadget) {
    case 2:
        name = cAIRequester::GetGadgetText(w, 2);
        cAIRequester::SetStringGadgetText(w, 2, name);
        return 1;
    case 4:
        path = CsWithIni(cAIRequester::GetGadgetText(w, 4));
        // Written back so that the field shows the path really stored, with its extension.
        cAIRequester::SetStringGadgetText(w, 4, path.GetText());
        return 1;
    case 5: {
        cFileBrowser browser;
        browser.SetDirectory(path.GetText());
        // A cancelled browser leaves the path unchanged.
        if (browser.Run(0)) {
            path = CsWithIni(browser.GetPath());
            cAIRequester::SetStringGadgetText(w, 4, path.GetText());
        }
        return 1;
    }
    case 7:
    case 8:
        // Set before the window is deleted, because that deletion ends Run. The fields aren't read
        // again here: name and path hold what their last release stored.
        result = pointer->gadget == 7;
        cAIRequester::Delete(w);
        return 1;
    default:
        return 1;
    }
}
