/*
 * Once installed, the observer gets each drawn gadget text, first compares its left and right ends
 * with the clip range, and searches the window's other gadgets only if it fits. A text that fails
 * either test is printed under its window's title, unless that pair was printed before.
 */
#include "app/text_layout_check.h"

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>

#include "foundation/wide_string.h"
#include "gui/button.h"
#include "gui/gadget_painter.h"
#include "gui/requester.h"

namespace {

std::string TextUtf8(const cWString& text) {
    return std::string(cNarrowText(text, true).View());
}

// Climbs the parent chain until a title gadget with a non-empty label turns up.
std::string WindowName(const cAIRequester* window) {
    for (const cAIRequester* w = window; w != nullptr; w = w->mParent) {
        const cAIButton* title = cAIRequester::FindGadget(const_cast<cAIRequester*>(w), cAIRequester::kTitleGadget);
        if (title != nullptr && !title->mLabel.IsEmpty())
            return TextUtf8(title->mLabel);
    }
    return "(untitled)";
}

// Corners are inclusive: a text ending at x = 50 overlaps a gadget starting at 50, but not one
// starting at 51.
bool Overlaps(int32_t ax1, int32_t ay1, int32_t ax2, int32_t ay2, const cAIButton* b) {
    return ax1 <= b->mX2 && b->mX1 <= ax2 && ay1 <= b->mY2 && b->mY1 <= ay2;
}

bool Contains(const cAIButton* outer, const cAIButton* inner) {
    return outer->mX1 <= inner->mX1 && outer->mY1 <= inner->mY1 && outer->mX2 >= inner->mX2 &&
           outer->mY2 >= inner->mY2;
}

// Another shown gadget of the window that the text runs into; a gadget that holds the text's own (a frame, a
// background) does not count.
bool OverAnother(const cGadgetTextDrawn& d) {
    const cAIRequester* w = d.requester;
    for (int32_t i = 0; i < w->mGadgets.Count(); ++i) {
        const auto* other = static_cast<const cAIButton*>(w->mGadgets[i]);
        // Hidden gadgets and those with reversed corners cover nothing. Contains tests the
        // gadget's own box, not the text's, and equal boxes count as containing.
        if (other == d.gadget || (other->mFlags & cAIButton::kHidden) != 0 || other->mX2 < other->mX1 ||
            other->mY2 < other->mY1 || Contains(other, d.gadget))
            continue;
        if (Overlaps(d.x1, d.y1, d.x2, d.y2, other))
            return true;
    }
    return false;
}

void Observe(const cGadgetTextDrawn& d) {
    if (d.requester == nullptr || d.gadget == nullptr || d.text == nullptr || d.text->IsEmpty())
        return;
    // Cut across: a text whose line is narrower than its box yet runs past either side.
    const bool cut = d.x1 < d.clipX1 || d.x2 > d.clipX2;
    if (!cut && !OverAnother(d))
        return;
    // Kept for the whole run, since redrawing reports the same text again; untitled windows share
    // one key.
    static std::set<std::pair<std::string, std::string>> named;
    std::pair<std::string, std::string> key{WindowName(d.requester), TextUtf8(*d.text)};
    if (!named.insert(key).second)
        return;
    std::fprintf(stderr, "text outside its gadget: \"%s\" \"%s\"\n", key.first.c_str(), key.second.c_str());
    std::fflush(stderr);
}

} // namespace

bool InstallTextLayoutCheckFromEnvironment() {
    // An empty value counts as unset, while any other, even "0", installs the observer.
    const char* value = std::getenv("CORVANA_TEXT_CHECK");
    if (value == nullptr || *value == '\0')
        return false;
    SetGadgetTextObserver(Observe);
    return true;
}
