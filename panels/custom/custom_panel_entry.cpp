/*
 * Gives the rest of the program its entry points to custom panels: running and listing their
 * buttons as actions, opening panels by index or document, creating them, and importing them from
 * files. Lookups go through CustomPanelList, by place in the list for panels and by identifier for
 * actions. New panels are allocated here, set up first and opened last. A panel made for a
 * document can also leave an undo record that deletes and remakes it.
 */
#include <cstdio>
#include <new>

#include "config/config_access.h"
#include "config/localisation.h"
#include "document/document.h"
#include "document/undo.h"
#include "gui/file_browser.h"
#include "gui/requester.h"
#include "panels/custom/custom_panel.h"

namespace {

cCustomPanel* PanelAt(int32_t index) {
    // An index is a place in the current list, in the same order as GetCustomPanelNames returns,
    // so it holds only while the list is unchanged. Negative or too large indices give null, which
    // the callers check.
    const auto& list = CustomPanelList();
    return index >= 0 && size_t(index) < list.size() ? list[size_t(index)] : nullptr;
}

void OpenOrRaise(cCustomPanel* panel) {
    // A panel without a window gets one before it is opened; one that has a window goes straight
    // to Open.
    if (panel->window == nullptr)
        panel->CreateWindow(2);
    panel->Open(true);
}

} // namespace

void RunCustomPanelAction(const cWString& name) {
    for (cCustomPanel* panel : CustomPanelList())
        for (size_t i = 0; i < panel->elements.size(); ++i)
            if (panel->elements[i].id.ToString().EqualsNoCase(name)) {
                // Returning at once runs the first match only, and it keeps the loops from going
                // on over lists that the element's commands may have changed.
                panel->RunElement(int32_t(i));
                return;
            }
}

void ListCustomPanelActions(cWStringList& ids) {
    ids = cWStringList();
    for (const cCustomPanel* panel : CustomPanelList())
        for (const cCustomPanelElement& element : panel->elements)
            if (element.kind == kCustomPanelButton && !element.text.IsEmpty())
                ids.Append(element.id.ToString());
}

cWString GetCustomPanelActionLabel(const cWString& name) {
    cGUID id;
    // Malformed and unset identifiers are turned away first, so an element whose own id is unset
    // can't match. The result reads like "Tools : Save", or is empty when nothing matches.
    if (!cGUID::IsValidString(name) || !id.FromString(name) || !id.IsSet())
        return cWString();
    for (const cCustomPanel* panel : CustomPanelList())
        for (const cCustomPanelElement& element : panel->elements)
            if (element.id == id)
                return panel->name + u" : " + element.text;
    return cWString();
}

bool IsDocumentCustomPanel(int32_t index) {
    const cCustomPanel* panel = PanelAt(index);
    return panel != nullptr && panel->owner != nullptr;
}

bool IsCustomPanelOpen(int32_t index) {
    const cCustomPanel* panel = PanelAt(index);
    return panel != nullptr && panel->IsOpen();
}

void GetCustomPanelNames(cWStringList& names) {
    names = cWStringList();
    for (const cCustomPanel* panel : CustomPanelList())
        names.Append(panel->name);
}

void OpenCustomPanelByIndex(int32_t index) {
    if (cCustomPanel* panel = PanelAt(index))
        panel->Open(true);
}

void NewCustomPanel() {
    if (auto* panel = new (std::nothrow) cCustomPanel())
        panel->Open(false);
}

namespace {

constexpr uint32_t kTextNewDocumentPanel = 10551010;

// A panel made for the project is a change of the project: one undo step, which deletes the panel and makes it
// again (under its identifier and name, for the same project).
class cNewDocumentPanelUndo : public cUndoInterface {
public:
    cNewDocumentPanelUndo(cStoryboard* document, const cCustomPanel& panel)
        : cUndoInterface(GetLocalizedText(kTextNewDocumentPanel)), mDocument(document), mId(panel.id),
          mName(panel.name) {}
    int64_t MemorySize() override { return int64_t(sizeof *this); }
    int32_t Undo() override {
        // If the panel has already been deleted, the lookup gives null and the delete does
        // nothing.
        delete FindCustomPanel(mId);
        return 1;
    }
    int32_t Redo() override {
        // The check prevents a second panel with the same identifier. The new panel takes its id,
        // name and owner from the record before it is opened; the name is the one it had when the
        // record was made.
        if (FindCustomPanel(mId) == nullptr) {
            if (auto* panel = new (std::nothrow) cCustomPanel()) {
                panel->id = mId;
                panel->name = mName;
                panel->owner = mDocument;
                panel->Open(true);
            }
        }
        return 1;
    }

private:
    cStoryboard* mDocument;
    cGUID mId;
    cWString mName;
};

} // namespace

void NewDocumentCustomPanel(cStoryboard* document) {
    if (auto* panel = new (std::nothrow) cCustomPanel()) {
        panel->owner = document;
        // A step is recorded only while the document's own history is the current one, so it can't
        // land in another history. A record that was not pushed has no other owner and is deleted
        // here.
        if (document != nullptr && GetCurrentUndoHistory() == document->GetUndoHistory()) {
            auto* record = new cNewDocumentPanelUndo(document, *panel);
            if (!record->WasPushed())
                delete record;
        }
        panel->Open(true);
    }
}

void OpenAllCustomPanels() {
    // Walks a copy, so the loop is not disturbed if opening a panel changes the list.
    const std::vector<cCustomPanel*> panels = CustomPanelList();
    for (cCustomPanel* panel : panels)
        OpenOrRaise(panel);
}

void OpenDocumentCustomPanels(cStoryboard* document) {
    const std::vector<cCustomPanel*> panels = CustomPanelList();
    // Panels that belong to no document have a null owner, so without the null test a null
    // document would open all of those.
    for (cCustomPanel* panel : panels)
        if (panel->owner == document && document != nullptr)
            OpenOrRaise(panel);
}

namespace {

// The one chooser of panel files that the main menu's import and the panel menu's imports share: made on first use
// with the filter of the command that made it, starting where the last choice was.
cFileBrowser* gPanelFileChooser = nullptr;

} // namespace

bool ChooseCustomPanelFile(const char16_t* filter, cFilePath& path) {
    if (gPanelFileChooser == nullptr) {
        gPanelFileChooser = new (std::nothrow) cFileBrowser();
        if (gPanelFileChooser == nullptr)
            return false;
        gPanelFileChooser->SetPattern(cWString(filter), cWString(filter));
        // The last choice is kept in the configuration, so a chooser made anew still starts there.
        const cWString start = GetConfigString(cWString(u"ToolBox"), cWString(u"Path"), cWString());
        if (!start.IsEmpty())
            gPanelFileChooser->SetDirectory(start);
    }
    // On failure or cancel, path and the stored setting stay as they were.
    if (!gPanelFileChooser->Run(1))
        return false;
    const cWString chosen = gPanelFileChooser->GetPath();
    SetConfigString(cWString(u"ToolBox"), cWString(u"Path"), chosen);
    path = cFilePath(chosen);
    return true;
}

void FreeCustomPanelFileChooser() {
    delete gPanelFileChooser;
    // Cleared so that the next choice makes a new chooser, with that command's filter.
    gPanelFileChooser = nullptr;
}

void ImportCustomPanelFile() {
    cFilePath path;
    if (!ChooseCustomPanelFile(u"*.bin;*.crvx", path))
        return;
    // The extension is accepted with or without its dot, in any case. Packages go to the installer
    // hook and make no panel here; without a hook the import ends silently.
    if (path.GetExtension().EqualsNoCase(u".crvx") || path.GetExtension().EqualsNoCase(u"crvx")) {
        if (CustomPanelSeams().installPackage != nullptr)
            CustomPanelSeams().installPackage(path);
        return;
    }
    auto* panel = new (std::nothrow) cCustomPanel();
    if (panel == nullptr)
        return;
    // The panel is opened only after a successful load; on failure it is still ours to delete.
    if (!LoadCustomPanelFile(panel, path, true)) {
        delete panel;
        return;
    }
    panel->Open(false);
}
