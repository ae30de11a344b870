/*
 * Shows the versions of the last update check in a modal window, with the link and the entries of
 * the chosen one. Open makes the window, ties the panel to it as user data, lets Build fill it and
 * runs it; events come back through the static OnEvent, which finds the panel again in the user
 * data. A new choice or a new size makes Build replace all gadgets. The model is borrowed, and its
 * sections are looked up by index at each use, so a list that has become shorter gives no section
 * instead of a stale pointer.
 */
#include "panels/update/changelog_panel.h"

#include <algorithm>
#include <string>

#include "config/localisation.h"
#include "foundation/wide_string_list.h"
#include "gui/interface_scale.h"
#include "gui/layout_rect.h"
#include "gui/requester.h"
#include "panels/update/change_log.h"
#include "platform/display.h"
#include "shell/desktop_services.h"

namespace {

constexpr uint32_t kChangelogTitle = 11074200;
constexpr uint32_t kChangelogFlags = 0x2000050;
constexpr int32_t kChangelogX = 160;
constexpr int32_t kChangelogY = 150;
constexpr int32_t kChangelogWidth = 1146;
constexpr int32_t kChangelogHeight = 729;
// Smallest size in interface units; OnEvent scales both values before comparing them with a window
// rectangle.
constexpr int32_t kChangelogMinWidth = 191;
constexpr int32_t kChangelogMinHeight = 134;
constexpr int32_t kChangelogRowHeight = 19;
constexpr uint32_t kChangelogLinkAlign = 0x100;

// The section the panel shows, or null when a later check left none.
const cChangeLogSection* ShownSection(const cChangeLog& model, int32_t selected) {
    const auto& sections = model.Sections();
    return selected >= 0 && selected < int32_t(sections.size()) ? &sections[size_t(selected)] : nullptr;
}

} // namespace

cPanelChangelog::cPanelChangelog(cChangeLog* model) : mModel(model) {}

cPanelChangelog::~cPanelChangelog() {
    // The window asks its panel before it goes: the panel stays attached while the window is deleted.
    if (mRequester != nullptr)
        cAIRequester::Delete(mRequester);
}

cWString cPanelChangelog::EntriesText(const cChangeLog& model, int32_t section) {
    cWString text;
    const cChangeLogSection* shown = ShownSection(model, section);
    if (shown == nullptr)
        return text;
    for (const cChangeLogEntry& entry : shown->entries) {
        text += entry.title;
        text += u"\n";
        // The underline has as many signs as the title has characters: "Fill" gives "====". An
        // empty title gives an empty underline, but its line breaks stay.
        text += cWString(u"=").Repeat(entry.title.Length());
        text += u"\n\n";
        text += entry.description;
        text += u"\n\n";
    }
    return text;
}

void cPanelChangelog::Open() {
    if (mRequester != nullptr)
        return;
    mRequester = CreateChildRequesterAt(kChangelogX, kChangelogY, kChangelogWidth, kChangelogHeight, kChangelogFlags,
                                        GetLocalizedText(kChangelogTitle), &cPanelChangelog::OnEvent);
    if (mRequester == nullptr)
        return;
    // Must come before Build and Open: an event that finds no panel in the user data is answered
    // with 0 and does nothing.
    cAIRequester::SetUserData(mRequester, this);
    Build();
    mRequester->Open();
    // The window can be deleted during the modal run, and its address may then belong to another
    // window. The serial noted here tells the two apart before the deletion below.
    const int32_t serial = mRequester->mSerial;
    cAIRequester* window = mRequester;
    cAIRequester::RunModal(window, 0);
    // A run ended by the program's quit request leaves the window: it goes with the panel.
    if (mRequester != nullptr && IsRequesterValid(window) && window->mSerial == serial)
        cAIRequester::Delete(window);
}

void cPanelChangelog::Build() {
    if (mRequester == nullptr)
        return;
    cAIRequester::BeginUpdate(mRequester);
    // Everything is made anew instead of adjusted, because the link row exists only for a version
    // with a link and shifts the text under it.
    cAIRequester::RemoveAllGadgets(mRequester);
    const cIntRect inner = mRequester->GetRect(3);
    cIntRect row{false, inner.x, inner.y, inner.width, kChangelogRowHeight};
    cWStringList versions;
    for (const cChangeLogSection& section : mModel->Sections())
        versions.Append(section.version);
    mRequester->AddChoiceList(kVersionList, row, versions, mSelected);
    const cChangeLogSection* shown = ShownSection(*mModel, mSelected);
    if (shown != nullptr && !shown->link.IsEmpty()) {
        // The link takes a row of 19 and a gap of 2; without a link the entries start those 21
        // units higher.
        row.y += row.height + 2;
        mRequester->AddText(kLinkGadget, row, cWString());
        mRequester->SetGadgetLabelAlign(kLinkGadget, kChangelogLinkAlign, shown->link);
        mRequester->SetGadgetUserValue(kLinkGadget, 3);
    }
    row.y += row.height + 2;
    // The text gets the height that is left, held at 0 when the window is too low for the rows
    // above it.
    row.height = std::max(inner.y + inner.height - row.y, 0);
    mRequester->AddMultiLineText(kEntriesArea, row, EntriesText(*mModel, mSelected), false);
    cAIRequester::EndUpdate(mRequester);
}

int64_t cPanelChangelog::OnEvent(cAIRequester* requester, uint32_t code, void* data) {
    auto* panel = static_cast<cPanelChangelog*>(cAIRequester::GetUserData(requester));
    if (panel == nullptr)
        return 0;
    switch (code) {
    case 101:
        // The window is going. Forgetting it here keeps the destructor and the end of Open from
        // deleting it a second time, and lets Open make a new one.
        panel->mRequester = nullptr;
        CloseUpdateNotification();
        break;
    case 105:
        if (const auto* rect = static_cast<const cAILayoutRect*>(data))
            requester->SetBounds(rect->x, rect->y, rect->width, rect->height);
        break;
    case 107:
        // The proposed size is raised in place, through the data pointer: 10 by 10 comes back as
        // the scaled 191 by 134.
        if (auto* rect = static_cast<cAILayoutRect*>(data)) {
            rect->width = std::max(rect->width, UiScale(kChangelogMinWidth));
            rect->height = std::max(rect->height, UiScale(kChangelogMinHeight));
        }
        break;
    case 123:
        panel->Build();
        break;
    case 201:
        if (const auto* pointer = static_cast<const cAIPointerEvent*>(data);
            pointer != nullptr && pointer->gadget == kLinkGadget) {
            // The section is looked up again at the click. Its link comes from the server's reply
            // and goes to the shell only when it is a web address; other links do nothing.
            if (const cChangeLogSection* shown = ShownSection(*panel->mModel, panel->mSelected)) {
                const std::string address(cNarrowText(shown->link, true).View());
                if (nPlatform::IsWebAddress(address))
                    OpenWithShell(shown->link);
            }
        }
        break;
    case 215:
        if (const auto* pointer = static_cast<const cAIPointerEvent*>(data);
            pointer != nullptr && pointer->gadget == kVersionList) {
            // The list was filled in section order, so the chosen position is also the section's
            // index.
            panel->mSelected = pointer->value;
            panel->Build();
        }
        break;
    case 230:
        // 13 is Enter and 27 is Escape. The deletion runs inside the window's own event, so
        // neither the window nor the panel may be used after it.
        if (const auto* typed = static_cast<const cAITypedText*>(data);
            typed != nullptr && !typed->text.IsEmpty() && (typed->text[0] == 13 || typed->text[0] == 27)) {
            cAIRequester::Delete(requester);
        }
        break;
    default:
        break;
    }
    return 1;
}
