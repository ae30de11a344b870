/*
 * Shows a key list as one line of text per track and keeps those lines current. OpenKeyListEditor
 * makes the window, fills its rows and enters it in gEditors; ListChanged, set as the list's
 * change hook, then finds the windows on that list and rewrites them.
 */
#include "panels/key_list_editor.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "effects/keys/key_list.h"
#include "foundation/geometry.h"
#include "foundation/wide_string.h"
#include "gui/requester.h"

namespace {

constexpr int32_t kWidth = 300;
constexpr int32_t kRowHeight = 14;
// Key times listed in a row at most.
constexpr int32_t kTimesShown = 6;

cWString Narrow(const char* text) {
    return text != nullptr ? MultiByteToWString(text, 1) : cWString();
}

std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// "name: n keys at t1 t2 ...".
cWString RowText(cKeyList& list, int32_t id) {
    const int32_t count = list.KeyCount(id);
    std::string text = list.TrackName(id) != nullptr ? list.TrackName(id) : std::string();
    text += ": " + std::to_string(count) + (count == 1 ? " key" : " keys");
    for (int32_t i = 0; i < count && i < kTimesShown; ++i)
        text += (i == 0 ? " at " : " ") + Number(list.KeyTime(id, i));
    if (count > kTimesShown)
        text += " ...";
    return Narrow(text.c_str());
}

// The open editors, so that a change of a list shows in its windows.
struct cEditorWindow {
    cAIRequester* window;
    int32_t serial;
    cKeyList* list;
};
std::vector<cEditorWindow> gEditors;

// Drops the windows that are gone. The serial is compared too, because a new window can lie at the
// address of a deleted one.
void PurgeEditors() {
    std::erase_if(gEditors, [](const cEditorWindow& entry) {
        return !IsRequesterValid(entry.window) || entry.window->mSerial != entry.serial;
    });
}

void ListChanged(cKeyList* list, int32_t id) {
    (void)id;
    PurgeEditors();
    // The loop runs over a copy, so a change of gEditors during a refresh can't upset it.
    for (const cEditorWindow& entry : std::vector<cEditorWindow>(gEditors))
        if (entry.list == list)
            RefreshKeyListEditor(entry.window, list);
}

} // namespace

cAIRequester* OpenKeyListEditor(int32_t x, int32_t top, cKeyList* list, int32_t flags, tKeyListEditorEvents events) {
    (void)flags;
    const cWString title = list != nullptr ? Narrow(list->name) : cWString();
    cAIRequester* window =
        CreateRequester(cIntRect{false, x, top, kWidth, kKeyListEditorRows * kRowHeight + 4}, 0, title, events);
    if (window == nullptr)
        return nullptr;
    for (int32_t i = 0; i < kKeyListEditorRows; ++i)
        window->AddText(kKeyListEditorFirstRow + i, cIntRect{false, 2, 2 + i * kRowHeight, kWidth - 4, kRowHeight},
                        cWString());
    RefreshKeyListEditor(window, list);
    PurgeEditors();
    if (list != nullptr) {
        // A second editor on the same list finds ListChanged already set and is served through its
        // own entry here.
        gEditors.push_back({window, window->mSerial, list});
        // The rows follow the list's changes, unless the list already reports them to someone else.
        if (list->changeHook == nullptr)
            list->changeHook = ListChanged;
    }
    return window;
}

void RefreshKeyListEditor(cAIRequester* window, cKeyList* list) {
    if (window == nullptr)
        return;
    for (int32_t i = 0; i < kKeyListEditorRows; ++i) {
        // An id of 0 stands for no track, which blanks the row and so removes the text of a track
        // that has gone.
        const int32_t id = list != nullptr ? list->TrackIdAt(i) : 0;
        window->SetGadgetLabel(kKeyListEditorFirstRow + i, id != 0 ? RowText(*list, id) : cWString());
    }
}
