/*
 * Runs the modal dialog that edits one custom panel element: its label, its comment and its list
 * of command lines. Edit opens the window, takes a copy of the element and enters the modal loop;
 * the callback and BuildEditor then reach the element through gEditorRun, which has to be set
 * before the first build. Changes go straight into the live element, so cancelling means writing
 * the copy back. A press on a command row first stores the typed texts in the element, because the
 * rebuild that follows deletes the gadgets and fills new ones from it.
 */
#include <algorithm>

#include "config/localisation.h"
#include "gui/layout_rect.h"
#include "gui/menu.h"
#include "gui/requester.h"
#include "gui/string_gadget.h"
#include "gui/value_requester.h"
#include "panels/custom/custom_panel.h"
#include "panels/internal/panel_window.h"

namespace {

// Gadgets of the button editor.
constexpr int32_t kEditorLabelCaption = 1;
constexpr int32_t kEditorLabelField = 2;
constexpr int32_t kEditorCommentCaption = 3;
constexpr int32_t kEditorCommentField = 4;
constexpr int32_t kEditorSeparator = 5;
constexpr int32_t kEditorLowerSeparator = 12;
constexpr int32_t kEditorOk = 13;
constexpr int32_t kEditorCancel = 14;
// Base of a range: command line i has field 1000 + i and number text 2000 + i. The callback gets
// the line index back by subtracting the base.
constexpr int32_t kEditorLineField = 1000;
constexpr int32_t kEditorLineNumber = 2000;

constexpr uint32_t kEditorFlags = 0x2020044;
// This is an event code that EditorCallback switches on, not a gadget id like the constants above.
constexpr uint32_t kEditorTypedKeys = 230;
constexpr int32_t kEditorRow = 17;
constexpr int32_t kEditorRowPitch = 19;
constexpr int32_t kEditorLabelWidth = 75;

// The size the next editor opens with: the last one's.
int32_t gEditorWidth = 300;
int32_t gEditorHeight = 350;

struct cEditorRun {
    cCustomPanelElement* element = nullptr;
    bool confirmed = false;
};
// The callback gets no element passed in, so it finds it here. A null element means no editor is
// running, and the callback then ignores the event.
cEditorRun gEditorRun;

void BuildEditor(cAIRequester* window);

// The command-line menu for line `a` (the line count for a new line at the end); false when dismissed.
bool EditCommandLineFor(cCustomPanelElement& element, int32_t a) {
    const int32_t n = element.commands.Count();
    cAIMenu menu;
    auto item = [&](uint32_t text, int32_t result) {
        menu.AddItem(GetLocalizedText(text), result, CustomPanelMenuFlags(menu), nullptr, nullptr);
    };
    item(51038, 0);
    menu.AddSeparator();
    if (a < n)
        item(51058, 10);
    item(51060, 1);
    item(9551070, 13);
    if (CustomPanelSeams().addActionsToMenu != nullptr) {
        menu.PushPath(GetLocalizedText(51063));
        CustomPanelSeams().addActionsToMenu(menu, 100000);
        menu.PopPath();
    }
    const std::vector<cCustomPanel*> panels = CustomPanelList();
    menu.PushPath(GetLocalizedText(51067));
    for (size_t i = 0; i < panels.size(); ++i) {
        // The result packs the operation and the panel index: 20000 opens, 30000 closes and 40000
        // toggles, each plus i. The decoding below relies on these bases and on the order of its
        // prefix table.
        menu.AddItem(GetLocalizedText(9551073) + panels[i]->name, 20000 + int32_t(i), CustomPanelMenuFlags(menu), nullptr,
                     nullptr);
        menu.AddItem(GetLocalizedText(9551071) + panels[i]->name, 30000 + int32_t(i), CustomPanelMenuFlags(menu), nullptr,
                     nullptr);
        menu.AddItem(GetLocalizedText(9551072) + panels[i]->name, 40000 + int32_t(i), CustomPanelMenuFlags(menu), nullptr,
                     nullptr);
    }
    menu.PopPath();
    const int32_t chosen = menu.Popup(0);
    if (chosen < 0)
        return false;
    // Taken before any change, so the requesters can start from the text of the existing line; a
    // new line starts empty.
    const cWString current = a < n ? element.commands[a] : cWString();
    auto put = [&](const cWString& line) {
        if (a >= n)
            element.commands.Append(line);
        else
            element.commands[a] = line;
    };
    auto insert = [&](const cWString& line) { element.commands.InsertAt(std::min(a, n), line, 1); };
    if (chosen == 0) {
        if (a < n)
            element.commands.RemoveRange(a, 1);
    } else if (chosen == 10) {
        insert(cWString(u"Nop:"));
    } else if (chosen == 1) {
        // Only a line that is already a Cmd: line is offered for editing, without its
        // four-character prefix: "Cmd:abc" gives "abc". Another kind of line starts with an empty
        // text, and its content is replaced only if the requester is accepted.
        cWString text = current.Length() >= 4 && current.EqualsNoCase(cWString(u"Cmd:"), 4)
                            ? cWString(current.Text() + 4)
                            : cWString();
        // RequestString signals acceptance with 0, while RequestText below does so with a true
        // result; the two tests must not be made alike.
        if (RequestString(GetLocalizedText(51060), &text) == 0)
            put(cWString(u"Cmd:") + text);
    } else if (chosen == 13) {
        const cWString prefix(u"EmbeddedTlx:");
        // The script is stored encoded after the prefix, so it is decoded for the requester and
        // encoded again on the way back.
        cWString text = current.Length() >= prefix.Length() && current.EqualsNoCase(prefix, prefix.Length())
                            ? DecodeEmbeddedScript(cWString(current.Text() + prefix.Length()))
                            : cWString();
        if (RequestText(GetLocalizedText(51060), &text))
            put(prefix + EncodeEmbeddedScript(text));
    } else if (chosen >= 100000) {
        if (CustomPanelSeams().actionNameAt != nullptr)
            put(cWString(u"Key:") + CustomPanelSeams().actionNameAt(chosen - 100000));
    } else if (chosen >= 20000 && chosen < 50000) {
        // For example, 30002 gives index 2 and, from 30002 / 10000 - 2 = 1, the prefix
        // "PanelClose:". The line stores the panel's id rather than its name or index, so renaming
        // or reordering panels does not change it.
        const size_t i = size_t(chosen % 10000);
        const char16_t* prefixes[] = {u"Panel:", u"PanelClose:", u"PanelToggle:"};
        if (i < panels.size())
            put(cWString(prefixes[chosen / 10000 - 2]) + panels[i]->id.ToString());
    }
    // True means that an item was picked, even if its requester was then cancelled and the line is
    // unchanged. The caller's rebuild is harmless in that case.
    return true;
}

void CloseEditor(cAIRequester* window, bool confirmed) {
    // Both ways out store the two fields in the element; after a cancel, Edit overwrites them with
    // its copy. The texts must be read before EndModal, while the gadgets still exist.
    gEditorRun.confirmed = confirmed;
    if (gEditorRun.element != nullptr) {
        gEditorRun.element->text = cAIRequester::GetGadgetText(window, kEditorLabelField);
        gEditorRun.element->comment = cAIRequester::GetGadgetText(window, kEditorCommentField);
    }
    cAIRequester::EndModal(window);
}

int64_t EditorCallback(cAIRequester* window, uint32_t code, void* data) {
    cCustomPanelElement* element = gEditorRun.element;
    if (element == nullptr)
        return 1;
    switch (code) {
    case kEventBounds:
        if (const auto* rect = static_cast<const cAILayoutRect*>(data)) {
            window->SetBounds(rect->x, rect->y, rect->width, rect->height);
            cIntPoint size;
            window->GetInnerSizeUnits(&size);
            // The inner size is remembered for the next editor, but never below 220 by 150. The
            // layout is then rebuilt, since gadget positions depend on the window's size.
            gEditorWidth = std::max(size.x, 220);
            gEditorHeight = std::max(size.y, 150);
            BuildEditor(window);
        }
        return 1;
    case kEventPressed:
        if (const auto* pointer = static_cast<const cAIPointerEvent*>(data);
            pointer != nullptr && pointer->gadget >= kEditorLineField &&
            pointer->gadget <= kEditorLineField + element->commands.Count()) {
            // The range test includes the row after the last line: with 3 commands, gadgets 1000
            // to 1003 count and 1003 adds a line. The fields are stored first because BuildEditor
            // would otherwise bring back the old texts.
            element->text = cAIRequester::GetGadgetText(window, kEditorLabelField);
            element->comment = cAIRequester::GetGadgetText(window, kEditorCommentField);
            if (EditCommandLineFor(*element, pointer->gadget - kEditorLineField))
                BuildEditor(window);
        }
        return 1;
    case kEventReleased: {
        const auto* pointer = static_cast<const cAIPointerEvent*>(data);
        if (pointer == nullptr)
            return 1;
        if (pointer->gadget == kEditorLabelField)
            element->text = cAIRequester::GetGadgetText(window, kEditorLabelField);
        else if (pointer->gadget == kEditorCommentField)
            element->comment = cAIRequester::GetGadgetText(window, kEditorCommentField);
        else if (pointer->gadget == kEditorOk)
            CloseEditor(window, true);
        else if (pointer->gadget == kEditorCancel)
            CloseEditor(window, false);
        return 1;
    }
    case kEditorTypedKeys:
        if (const auto* typed = static_cast<const cAITypedText*>(data); typed != nullptr && !typed->text.IsEmpty()) {
            // 13 is Enter and confirms; 27 is Escape and cancels.
            if (typed->text[0] == 13)
                CloseEditor(window, true);
            else if (typed->text[0] == 27)
                CloseEditor(window, false);
        }
        return 1;
    case kEventCloseAsked:
        CloseEditor(window, false);
        return 0;
    default:
        return 1;
    }
}

void BuildEditor(cAIRequester* window) {
    // Needs gEditorRun.element to be set: Edit does so before its call, and the callback returns
    // early when it is null.
    cCustomPanelElement& element = *gEditorRun.element;
    cAIRequester::BeginUpdate(window);
    cAIRequester::DeleteGadgets(window);
    const cIntRect r = window->GetRect(3);
    int32_t y = r.y;
    const int32_t fieldX = r.x + kEditorLabelWidth;
    const int32_t fieldWidth = std::max(r.width - kEditorLabelWidth, 10);
    window->AddText(kEditorLabelCaption, cIntRect{false, r.x, y, kEditorLabelWidth, kEditorRow}, Text(51030));
    window->AddStringGadget(kEditorLabelField, cIntRect{false, fieldX, y, fieldWidth, kEditorRow}, element.text);
    y += kEditorRowPitch;
    window->AddText(kEditorCommentCaption, cIntRect{false, r.x, y, kEditorLabelWidth, kEditorRow}, Text(51031));
    window->AddStringGadget(kEditorCommentField, cIntRect{false, fieldX, y, fieldWidth, kEditorRow}, element.comment);
    y += kEditorRowPitch;
    window->AddSeparator(kEditorSeparator, 0, cIntRect{false, r.x, y, r.width, 2}, cWString());
    y += 4;
    // Keeps 24 units free for the lower separator and the buttons. With a height of 350, rows
    // start 42 below the top and must end by 326, so 15 rows fit.
    const int32_t bottom = r.y + r.height - 24;
    const int32_t count = element.commands.Count();
    // The rows that fit: the lines from the element's scroll place on, then the row that adds a line.
    const int32_t first = std::clamp(element.scroll / kEditorRowPitch, 0, count);
    for (int32_t i = first; i <= count && y + kEditorRow <= bottom; ++i) {
        window->AddText(kEditorLineNumber + i, cIntRect{false, r.x, y, 24, kEditorRow}, Integer(i));
        const cWString shown = i < count ? DescribeCustomPanelCommand(element, element.commands[i]) : Text(51039);
        window->AddValueField(kEditorLineField + i, cIntRect{false, r.x + 26, y, r.width - 26, kEditorRow}, shown);
        y += kEditorRowPitch;
    }
    const int32_t buttonsY = r.y + r.height - kEditorRow;
    window->AddSeparator(kEditorLowerSeparator, 0, cIntRect{false, r.x, buttonsY - 4, r.width, 2}, cWString());
    window->AddActionButton(kEditorOk, cIntRect{false, r.x, buttonsY, 75, kEditorRow}, Text(1005));
    window->AddActionButton(kEditorCancel, cIntRect{false, r.x + r.width - 75, buttonsY, 75, kEditorRow},
                            Text(1006));
    cAIRequester::EndUpdate(window);
    window->Redraw();
}

} // namespace

bool EditCommandLine(cCustomPanelElement& element, int32_t a) {
    return EditCommandLineFor(element, a);
}

bool cCustomPanelElement::Edit() {
    cAIRequester* window = CreateRequesterWithOptions(cIntRect{false, 0, 0, gEditorWidth, gEditorHeight}, kEditorFlags,
                                                      GetLocalizedText(51002) + text, EditorCallback, 0, -2);
    if (window == nullptr)
        return false;
    // Must be taken before the modal loop, as the callback changes the element directly.
    const cCustomPanelElement copy = *this;
    // An editor opened while another is running takes over the shared state; the outer one gets it
    // back after the loop.
    const cEditorRun outer = gEditorRun;
    gEditorRun = cEditorRun{this, false};
    editorWindow = window;
    BuildEditor(window);
    window->ActivateGadget(kEditorLabelField);
    // Kept because the window may be gone after the loop and its address used by another one. Only
    // a valid window with the same serial is deleted.
    const int32_t serial = window->mSerial;
    cAIRequester::RunModal(window, 0);
    if (IsRequesterValid(window) && window->mSerial == serial)
        cAIRequester::Delete(window);
    // Read before the outer run is restored, which overwrites the flag.
    const bool confirmed = gEditorRun.confirmed;
    gEditorRun = outer;
    editorWindow = nullptr;
    commandListArea = nullptr;
    if (!confirmed) {
        *this = copy;
        // The assignment also brought back the window pointer the copy held, so it is cleared
        // again.
        editorWindow = nullptr;
        return false;
    }
    return true;
}
