/*
 * Builds, fills and runs the pop-up in which a slate is edited, the editor object itself being the
 * slate under edit. Open makes the gadgets empty with Build, gives them their contents with
 * Refresh and then stays in the pop-up's loop. While it runs, SlateEditorCallback passes the
 * panel's events to HandleEvent, which sends presses to Pressed (the menus) and releases to
 * Released (toggles, text fields, file browser, colour pick). Those two write into the slate and
 * answer whether a refresh is due; Refresh then copies the slate back into the gadgets and tells
 * the owner's callback. The slate is thus the one state that counts, and the gadgets only mirror
 * it.
 */
#include "panels/slate_editor.h"

#include <utility>

#include "document/document.h"
#include "foundation/file_path.h"
#include "foundation/geometry.h"
#include "gui/file_browser.h"
#include "gui/input_state.h"
#include "gui/menu.h"
#include "gui/modal_loop.h"
#include "gui/requester.h"
#include "gui/string_gadget.h"
#include "gui/text_filter.h"
#include "image/vector_font_list.h"
#include "panels/internal/panel_window.h"

namespace {

// The pop-up's inner area, in interface units; rows are 17 units high, the labels take a third of the width.
constexpr int32_t kSlateEditorWidth = 382;
// Build uses eleven rows of 19 units and two separators of 6, 221 units in all, of which the last
// 2 are the gap below the final row. A new row or separator needs this height raised to match.
constexpr int32_t kSlateEditorHeight = 224;
constexpr int32_t kSlateEditorRow = 17;
// The distance from one row's top to the next: 17 units of gadget and 2 of gap.
constexpr int32_t kSlateEditorRowPitch = kSlateEditorRow + 2;
constexpr int32_t kSlateEditorBrowseWidth = 60;

// Texts.
constexpr uint32_t kSeTextTitle = 11003200;
constexpr uint32_t kSeTextFrame = 11003201;
constexpr uint32_t kSeTextDate = 11003202;
constexpr uint32_t kSeTextLogo = 11003203;
constexpr uint32_t kSeTextBrowse = 11003204;
constexpr uint32_t kSeTextAuthor = 11003205;
constexpr uint32_t kSeTextProjectTitle = 11003220;
constexpr uint32_t kSeTextClipName = 11003221;
constexpr uint32_t kSeTextClipNumber = 11003222;
constexpr uint32_t kSeTextDayFirst = 11003225;
constexpr uint32_t kSeTextMonthFirst = 11003226;
constexpr uint32_t kSeTextYearFirst = 11003227;
constexpr uint32_t kSeTextOverlay = 11003228;
constexpr uint32_t kSeTextBorder = 11003229;
constexpr uint32_t kSeTextLayout = 11003230;
constexpr uint32_t kSeTextSize = 11003231;
constexpr uint32_t kSeTextColors = 11003232;
constexpr uint32_t kSeTextFont = 11003233;
constexpr uint32_t kSeTextStyle = 11003234;
constexpr uint32_t kSeTextCharset = 11003235;
constexpr uint32_t kSeTextBrowseTitle = 11003249;
constexpr uint32_t kSeHelpTitle = 11003250;
constexpr uint32_t kSeHelpTitleToggle = 11003251;
constexpr uint32_t kSeHelpFrame = 11003252;
constexpr uint32_t kSeHelpDate = 11003253;
constexpr uint32_t kSeHelpDateToggle = 11003254;
constexpr uint32_t kSeHelpLogo = 11003255;
constexpr uint32_t kSeHelpLogoToggle = 11003256;
constexpr uint32_t kSeHelpBrowse = 11003257;
constexpr uint32_t kSeHelpAuthor = 11003258;
constexpr uint32_t kSeHelpAuthorToggle = 11003259;
constexpr uint32_t kSeHelpLayout = 11003260;
constexpr uint32_t kSeHelpSize = 11003261;
constexpr uint32_t kSeHelpColors = 11003262;
constexpr uint32_t kSeHelpFont = 11003263;
constexpr uint32_t kSeHelpStyle = 11003264;
constexpr uint32_t kSeHelpCharset = 11003265;
constexpr uint32_t kSeTextPercentUnit = 1050;

// The title-part menu: item n (1-based) selects the n-th set.
constexpr int32_t kSeTitlePartSets[4] = {kSlateTitleProject | kSlateTitleClipName | kSlateTitleClipCount,
                                         kSlateTitleProject | kSlateTitleClipCount,
                                         kSlateTitleProject | kSlateTitleClipName, kSlateTitleProject};
// Indexed by the date format itself: the menu in Pressed uses the position both as item identifier
// and as the value it stores, so the order here must follow the format values.
constexpr uint32_t kSeDateTexts[3] = {kSeTextDayFirst, kSeTextMonthFirst, kSeTextYearFirst};

// The date format's name; a value without one is shown day first, as it is drawn.
uint32_t SeDateText(int32_t format) {
    return format == kSlateDateMonthFirst  ? kSeTextMonthFirst
           : format == kSlateDateYearFirst ? kSeTextYearFirst
                                           : kSeTextDayFirst;
}

// A menu row; a '/' in the text (a date form, a font name) is shown as it is, not read as a submenu path.
void SeAddItem(cAIMenu& menu, const cWString& label, int32_t id, bool marked) {
    menu.AddItem(label, id, kMenuItemEscapeSlash | (marked ? kMenuItemMarked : 0), nullptr, nullptr);
}

// Pops the menu up below the gadget: the chosen identifier, or -1 when nothing was chosen.
int32_t SePopup(cAIMenu& menu, cAIRequester* requester, int32_t gadget) {
    return cAIMenu::PopupAtGadget(&menu, -1, kMenuBelow, requester, gadget);
}

// A gadget's rectangle in a row; the height is fixed, so callers choose only the place and the
// width.
cIntRect SeRect(int32_t x, int32_t y, int32_t width) {
    return cIntRect{false, x, y, width, kSlateEditorRow};
}

// The colour pick's state: the swatch that follows the pointer and the colour a click took.
struct cSlateColorPick {
    // Null leaves the pick without a swatch to repaint; the colour is still taken.
    cAIRequester* requester = nullptr;
    int32_t gadget = 0;
    // Preset by PickColor to the colour in use, and replaced only when the tracking reports a
    // nonzero state.
    uint32_t color = 0;
};

// Called by TrackPointerUntilClick with the colour under the pointer; data is the cSlateColorPick
// on PickColor's stack, so it is valid only while that call is tracking.
int32_t SlateEditorFollowPick(void* data, uint32_t color, int32_t state) {
    auto* pick = static_cast<cSlateColorPick*>(data);
    // The colour is made fully opaque whatever its top byte held: 0x00336699 becomes 0xFF336699.
    const uint32_t opaque = color | 0xFF000000u;
    if (pick->requester != nullptr)
        pick->requester->SetGadgetColor(pick->gadget, opaque, 0);
    // The swatch is repainted on each call, but the result is stored only with a nonzero state, so
    // merely moving the pointer never changes what the pick will return.
    if (state != 0)
        pick->color = opaque;
    return 1;
}

} // namespace

// Copies the slate, so edits stay in the editor until the owner assigns them back; a cancelled
// edit needs no undo.
cSlateEditor::cSlateEditor(const cSlate& slate) : cSlate(slate) {}

cSlateEditor::~cSlateEditor() {
    // A pop-up still standing (its run was ended from outside) goes with the editor it reports to.
    if (mPopup.mRequester != nullptr)
        mPopup.Close();
}

// An empty callback is allowed and turns the notification off, since Refresh tests it first. Set
// it before Open to receive the first refresh too.
void cSlateEditor::SetChangedCallback(tChangedCallback callback) {
    mChangedCallback = std::move(callback);
}

// Walks the bits in a fixed order, so the text does not depend on how the set was composed. With
// the project and clip number bits set, the clip name is skipped and the result is the two names
// with one " - " between them; with no known bit set it is empty.
cWString cSlateEditor::FormatTitleParts(int32_t parts) {
    cWString text;
    const int32_t bits[3] = {kSlateTitleProject, kSlateTitleClipName, kSlateTitleClipCount};
    const uint32_t names[3] = {kSeTextProjectTitle, kSeTextClipName, kSeTextClipNumber};
    for (int32_t i = 0; i < 3; ++i) {
        if ((parts & bits[i]) == 0)
            continue;
        // The joiner goes in only once something stands before it, which keeps it from leading the
        // text when the project bit is clear.
        if (!text.IsEmpty())
            text += u" - ";
        text += Text(names[i]);
    }
    return text;
}

// Does not return until the pop-up is done, so the caller can read the outcome right after it.
// When the window or its inner panel cannot be made it returns early, with the slate unchanged and
// the callback not called.
void cSlateEditor::Open(cAIRequester* parent, int32_t anchorId) {
    if (mPopup.Create(kSlateEditorWidth, kSlateEditorHeight, SlateEditorCallback, this) == nullptr)
        return;
    // The window can exist without its inner panel; Build and Refresh put their gadgets in that
    // panel, so the window is closed again rather than shown empty.
    if (mPopup.mContent == nullptr) {
        mPopup.Close();
        return;
    }
    // The order matters: Build creates the gadgets without values, and Refresh can only fill
    // gadgets that exist. Refresh also calls the changed callback, so a preview gets the slate
    // once before the user has edited anything.
    Build();
    Refresh();
    mPopup.OpenAtGadget(parent, anchorId, mPopup.mPlacement);
    // A pop-up that could not be placed beside the anchor (no such gadget) is not left behind.
    if (mPopup.mRequester != nullptr)
        mPopup.Close();
}

// Lays the rows out from top to bottom with y as the running position. The lambdas label and
// separator capture y by reference and use its current value, so each row must finish its gadgets
// before y moves on.
void cSlateEditor::Build() {
    cAIRequester* w = mPopup.mContent;
    const cIntRect area = w->GetRect(3);
    const int32_t left = area.x;
    const int32_t width = area.width;
    // With an inner width of 382 the label column takes 127 units (labels are drawn 125 wide,
    // leaving a gap of 2) and the fields get the remaining 255.
    const int32_t labelWidth = width / 3;
    const int32_t fieldX = left + labelWidth;
    const int32_t fieldWidth = width - labelWidth;
    int32_t y = area.y;

    // Paired with EndUpdate at the end of the method; an early return added between the two would
    // leave the update open.
    cAIRequester::BeginUpdate(w);
    // A row: its label and the help of its gadgets (those with help of their own get it afterwards).
    const auto label = [&](int32_t id, uint32_t text) { w->AddText(id, SeRect(left, y, labelWidth - 2), Text(text)); };
    const auto help = [w](std::initializer_list<int32_t> ids, uint32_t text) {
        for (const int32_t id : ids)
            w->SetGadgetHelp(id, Text(text), cWString());
    };
    const auto separator = [&](int32_t id) {
        // The line sits 1 unit down and is 2 thick, in a step of 6. With the 2 units of gap left
        // by the row above, it has 3 units free on either side.
        w->AddSeparator(id, 0, cIntRect{false, left, y + 1, width, 2}, cWString());
        y += 6;
    };

    label(kSlateEditorLayoutLabel, kSeTextLayout);
    w->AddValueField(kSlateEditorLayout, SeRect(fieldX, y, fieldWidth), cWString());
    help({kSlateEditorLayoutLabel, kSlateEditorLayout}, kSeHelpLayout);
    y += kSlateEditorRowPitch;

    label(kSlateEditorSizeLabel, kSeTextSize);
    // The field gives up 18 units on its right: 17 for the step gadget and 1 between them. The
    // step gadget reports through kEventDragStep, the field through its release.
    w->AddStringGadget(kSlateEditorSize, SeRect(fieldX, y, fieldWidth - kSlateEditorRow - 1), cWString());
    w->SetStringGadgetSuffix(kSlateEditorSize, Text(kSeTextPercentUnit));
    w->AddGadgetKind14(kSlateEditorSizeStep, SeRect(fieldX + fieldWidth - kSlateEditorRow, y, kSlateEditorRow),
                       cWString());
    help({kSlateEditorSizeLabel, kSlateEditorSize, kSlateEditorSizeStep}, kSeHelpSize);
    y += kSlateEditorRowPitch;

    label(kSlateEditorColorsLabel, kSeTextColors);
    // Integer halves with a gap: a field width of 255 gives swatches of 126. The second is placed
    // from the right edge, so the odd unit goes into the gap, here 3 wide, and the edge stays
    // aligned.
    const int32_t swatchWidth = (fieldWidth - 2) / 2;
    w->AddDragButton(kSlateEditorTextColor, SeRect(fieldX, y, swatchWidth), cWString());
    w->AddDragButton(kSlateEditorBackgroundColor, SeRect(fieldX + fieldWidth - swatchWidth, y, swatchWidth),
                     cWString());
    help({kSlateEditorColorsLabel, kSlateEditorTextColor, kSlateEditorBackgroundColor}, kSeHelpColors);
    y += kSlateEditorRowPitch;
    separator(kSlateEditorSeparator1);

    // Label gadget, value gadget, and the index of the row's entries in fontTexts and fontHelps;
    // the three tables have to be kept in step.
    const int32_t fontRows[3][3] = {{kSlateEditorFontLabel, kSlateEditorFont, 0},
                                    {kSlateEditorStyleLabel, kSlateEditorStyle, 1},
                                    {kSlateEditorCharsetLabel, kSlateEditorCharset, 2}};
    const uint32_t fontTexts[3] = {kSeTextFont, kSeTextStyle, kSeTextCharset};
    const uint32_t fontHelps[3] = {kSeHelpFont, kSeHelpStyle, kSeHelpCharset};
    for (const auto& row : fontRows) {
        label(row[0], fontTexts[row[2]]);
        w->AddValueField(row[1], SeRect(fieldX, y, fieldWidth), cWString());
        help({row[0], row[1]}, fontHelps[row[2]]);
        y += kSlateEditorRowPitch;
    }
    separator(kSlateEditorSeparator2);

    // The information bars: a toggle, then the bar's value.
    const int32_t valueX = fieldX + kSlateEditorRow + 2;
    // The value begins after the square toggle and a gap of 2, so a field of 255 leaves it 236.
    const int32_t valueWidth = fieldWidth - kSlateEditorRow - 2;
    label(kSlateEditorTitleLabel, kSeTextTitle);
    w->AddToggleGadget(kSlateEditorTitleToggle, SeRect(fieldX, y, kSlateEditorRow), cWString(), false);
    w->AddValueField(kSlateEditorTitleParts, SeRect(valueX, y, valueWidth), cWString());
    help({kSlateEditorTitleLabel, kSlateEditorTitleParts}, kSeHelpTitle);
    help({kSlateEditorTitleToggle}, kSeHelpTitleToggle);
    y += kSlateEditorRowPitch;

    label(kSlateEditorFrameLabel, kSeTextFrame);
    w->AddToggleGadget(kSlateEditorFrameToggle, SeRect(fieldX, y, kSlateEditorRow), cWString(), false);
    help({kSlateEditorFrameLabel, kSlateEditorFrameToggle}, kSeHelpFrame);
    y += kSlateEditorRowPitch;

    label(kSlateEditorDateLabel, kSeTextDate);
    w->AddToggleGadget(kSlateEditorDateToggle, SeRect(fieldX, y, kSlateEditorRow), cWString(), false);
    w->AddValueField(kSlateEditorDateFormat, SeRect(valueX, y, valueWidth), cWString());
    help({kSlateEditorDateLabel, kSlateEditorDateFormat}, kSeHelpDate);
    help({kSlateEditorDateToggle}, kSeHelpDateToggle);
    y += kSlateEditorRowPitch;

    label(kSlateEditorLogoLabel, kSeTextLogo);
    w->AddToggleGadget(kSlateEditorLogoToggle, SeRect(fieldX, y, kSlateEditorRow), cWString(), false);
    // Shares the value's width with the browse button: of 236 units the path gets 174, then come 2
    // of gap and the button's 60, ending at the same right edge as the other rows.
    w->AddStringGadget(kSlateEditorLogoPath, SeRect(valueX, y, valueWidth - kSlateEditorBrowseWidth - 2), cWString());
    w->AddDialogButton(kSlateEditorLogoBrowse,
                       SeRect(fieldX + fieldWidth - kSlateEditorBrowseWidth, y, kSlateEditorBrowseWidth),
                       Text(kSeTextBrowse));
    help({kSlateEditorLogoLabel, kSlateEditorLogoPath}, kSeHelpLogo);
    help({kSlateEditorLogoToggle}, kSeHelpLogoToggle);
    help({kSlateEditorLogoBrowse}, kSeHelpBrowse);
    y += kSlateEditorRowPitch;

    label(kSlateEditorAuthorLabel, kSeTextAuthor);
    w->AddToggleGadget(kSlateEditorAuthorToggle, SeRect(fieldX, y, kSlateEditorRow), cWString(), false);
    w->AddStringGadget(kSlateEditorAuthorField, SeRect(valueX, y, valueWidth), cWString());
    help({kSlateEditorAuthorLabel, kSlateEditorAuthorField}, kSeHelpAuthor);
    help({kSlateEditorAuthorToggle}, kSeHelpAuthorToggle);
    cAIRequester::EndUpdate(w);
}

// Rewrites all the values rather than just the edited one, because one edit can touch several
// gadgets: a toggle also enables or disables its field, and a new font may bring another style and
// character set.
void cSlateEditor::Refresh() {
    cAIRequester* w = mPopup.mContent;
    // Without an inner panel only the callback below runs, so the method can be called when the
    // pop-up is not open.
    if (w != nullptr) {
        w->SetGadgetLabel(kSlateEditorLayout,
                          Text(GetLayout() == kSlateLayoutOverlay ? kSeTextOverlay : kSeTextBorder));
        // Writes back what the slate holds, not what was typed, so the field shows the size as the
        // slate reports it after SetSizePercent.
        cAIRequester::SetStringGadgetText(w, kSlateEditorSize, Integer(GetSizePercent()));
        w->SetGadgetColor(kSlateEditorTextColor, GetTextColor(), 0);
        w->SetGadgetColor(kSlateEditorBackgroundColor, GetBackgroundColor(), 0);
        const int32_t font = FindVectorFontIndex(GetFontInfo());
        // The face name comes from the slate's own font information, while the style and character
        // set names are looked up through the font's position in the list.
        w->SetGadgetLabel(kSlateEditorFont, GetFontInfo().mFaceName);
        w->SetGadgetLabel(kSlateEditorStyle, GetFontStyleName(font, GetFontInfo().mStyleFlags));
        w->SetGadgetLabel(kSlateEditorCharset, GetFontScriptName(font, GetFontInfo().mCharset));

        cAIRequester::SelectGadget(w, kSlateEditorTitleToggle, IsTitleVisible());
        w->EnableGadget(kSlateEditorTitleParts, IsTitleVisible() ? 1 : 0);
        w->SetGadgetLabel(kSlateEditorTitleParts, FormatTitleParts(GetTitleParts()));
        cAIRequester::SelectGadget(w, kSlateEditorFrameToggle, IsFrameVisible());
        cAIRequester::SelectGadget(w, kSlateEditorDateToggle, IsDateVisible());
        w->EnableGadget(kSlateEditorDateFormat, IsDateVisible() ? 1 : 0);
        w->SetGadgetLabel(kSlateEditorDateFormat, Text(SeDateText(GetDateFormat())));

        cAIRequester::SelectGadget(w, kSlateEditorLogoToggle, IsLogoVisible());
        // A path without components is shown as an empty field.
        const cFilePath& logo = GetLogoPath();
        cAIRequester::SetStringGadgetText(w, kSlateEditorLogoPath,
                                          logo.GetComponentCount() > 0 ? logo.GetText() : cWString());
        // The field of a hidden bar is both disabled and made read-only; its text stays in the
        // slate and is there again when the bar is switched back on.
        w->EnableGadget(kSlateEditorLogoPath, IsLogoVisible() ? 1 : 0);
        cAIRequester::SetStringGadgetReadOnly(w, kSlateEditorLogoPath, !IsLogoVisible());
        w->EnableGadget(kSlateEditorLogoBrowse, IsLogoVisible() ? 1 : 0);

        cAIRequester::SelectGadget(w, kSlateEditorAuthorToggle, IsAuthorVisible());
        cAIRequester::SetStringGadgetText(w, kSlateEditorAuthorField, GetAuthorText());
        w->EnableGadget(kSlateEditorAuthorField, IsAuthorVisible() ? 1 : 0);
        cAIRequester::SetStringGadgetReadOnly(w, kSlateEditorAuthorField, !IsAuthorVisible());
    }
    // Comes last, when gadgets and slate agree. The callback runs inside the event that caused the
    // refresh, and must not call Refresh itself, which would recurse.
    if (mChangedCallback)
        mChangedCallback(*this);
}

// Handles the gadgets that open a menu on the press. True means a value was chosen and stored,
// even if it equals the old one; false means the slate was left alone and no refresh follows.
bool cSlateEditor::Pressed(int32_t gadget) {
    cAIRequester* w = mPopup.mContent;
    cAIMenu menu;
    switch (gadget) {
    case kSlateEditorTitleParts: {
        if (!IsTitleVisible())
            return false;
        // Identifiers run from 1 to 4 here, one above the table index, so the choice is lowered by
        // 1 again below. The mark needs an exact match: a slate whose parts form none of the four
        // sets shows no marked item.
        for (int32_t i = 0; i < 4; ++i)
            SeAddItem(menu, FormatTitleParts(kSeTitlePartSets[i]), i + 1, kSeTitlePartSets[i] == GetTitleParts());
        const int32_t chosen = SePopup(menu, w, gadget);
        if (chosen < 1 || chosen > 4)
            return false;
        SetTitleParts(kSeTitlePartSets[chosen - 1]);
        return true;
    }
    case kSlateEditorDateFormat: {
        if (!IsDateVisible())
            return false;
        for (int32_t i = 0; i < 3; ++i)
            SeAddItem(menu, Text(kSeDateTexts[i]), i, i == GetDateFormat());
        const int32_t chosen = SePopup(menu, w, gadget);
        // The identifier is the format itself, from 0 to 2; the -1 of a dismissed menu fails this
        // test.
        if (chosen < 0 || chosen > 2)
            return false;
        SetDateFormat(chosen);
        return true;
    }
    case kSlateEditorLayout: {
        SeAddItem(menu, Text(kSeTextOverlay), kSlateLayoutOverlay, GetLayout() == kSlateLayoutOverlay);
        SeAddItem(menu, Text(kSeTextBorder), kSlateLayoutBorder, GetLayout() == kSlateLayoutBorder);
        const int32_t chosen = SePopup(menu, w, gadget);
        // Compared with both layout values instead of a range, since these identifiers are the
        // layout constants themselves.
        if (chosen != kSlateLayoutOverlay && chosen != kSlateLayoutBorder)
            return false;
        SetLayout(chosen);
        return true;
    }
    case kSlateEditorFont: {
        const int32_t count = GetVectorFontCount();
        for (int32_t i = 0; i < count; ++i)
            SeAddItem(menu, GetFontFamilyName(i), i, GetFontFamilyName(i) == GetFontInfo().mFaceName);
        const int32_t chosen = SePopup(menu, w, gadget);
        if (chosen < 0 || chosen >= count)
            return false;
        // Replaces the whole font information with the list's entry, so the style and character
        // set chosen for the previous font are not carried over.
        SetFontInfo(GetVectorFontInfo(chosen));
        return true;
    }
    case kSlateEditorStyle:
    case kSlateEditorCharset: {
        const int32_t font = FindVectorFontIndex(GetFontInfo());
        // Styles and character sets are listed per font; for a font that is not in the list there
        // is nothing to offer, and no menu opens.
        if (font < 0)
            return false;
        // Both gadgets share one path: the flag picks the list, the current value and the field
        // that is written.
        const bool style = gadget == kSlateEditorStyle;
        const int32_t count = style ? GetVectorFontStyleCount(font) : GetVectorFontScriptCount(font);
        const int32_t current = style ? GetFontInfo().mStyleFlags : GetFontInfo().mCharset;
        for (int32_t i = 0; i < count; ++i) {
            // The identifier is the position i, not this value, which serves only for the mark.
            // That keeps the range test on the choice simple; the value is looked up again from
            // the position afterwards.
            const int32_t value = style ? GetVectorFontStyleFlags(font, i) : GetVectorFontScriptCharset(font, i);
            SeAddItem(menu, style ? GetVectorFontStyle(font, i) : GetVectorFontScript(font, i), i, value == current);
        }
        const int32_t chosen = SePopup(menu, w, gadget);
        if (chosen < 0 || chosen >= count)
            return false;
        // Works on a copy, so the other fields of the font stay as they are: a new style keeps the
        // face and the character set, and the reverse.
        nWindowingSystem::cVectorialFontInfo info = GetFontInfo();
        if (style)
            info.mStyleFlags = GetVectorFontStyleFlags(font, chosen);
        else
            info.mCharset = GetVectorFontScriptCharset(font, chosen);
        SetFontInfo(info);
        return true;
    }
    default:
        return false;
    }
}

// Handles what takes effect on release. True asks for a refresh; text fields and the browse button
// of a hidden bar answer false and leave the slate unchanged.
bool cSlateEditor::Released(cAIRequester* requester, int32_t gadget) {
    switch (gadget) {
    case kSlateEditorTitleToggle:
        // The toggles flip the slate's flag and do not read the gadget's state; the refresh that
        // follows selects the gadget from the flag, which keeps the two from drifting apart.
        SetTitleVisible(!IsTitleVisible());
        return true;
    case kSlateEditorFrameToggle:
        SetFrameVisible(!IsFrameVisible());
        return true;
    case kSlateEditorDateToggle:
        SetDateVisible(!IsDateVisible());
        return true;
    case kSlateEditorLogoToggle:
        SetLogoVisible(!IsLogoVisible());
        return true;
    case kSlateEditorAuthorToggle:
        SetAuthorVisible(!IsAuthorVisible());
        return true;
    case kSlateEditorLogoPath:
        if (!IsLogoVisible())
            return false;
        SetLogoPath(cFilePath(cAIRequester::GetGadgetText(requester, gadget)));
        return true;
    case kSlateEditorLogoBrowse: {
        if (!IsLogoVisible())
            return false;
        cFileBrowser browser;
        browser.SetTitle(Text(kSeTextBrowseTitle));
        // The browser starts at the logo's path, or at the current storyboard's path when no logo
        // is set. With no storyboard either, it gets an empty text.
        cWString start = GetLogoPath().GetComponentCount() > 0 ? GetLogoPath().GetText() : cWString();
        if (start.IsEmpty()) {
            if (cStoryboard* document = GetCurrentStoryboard(); document != nullptr)
                start = document->GetPath().GetText();
        }
        browser.SetDirectory(start);
        if (browser.Run(1))
            SetLogoPath(cFilePath(browser.GetPath()));
        // Refreshed also when the browser was cancelled.
        return true;
    }
    case kSlateEditorAuthorField:
        if (!IsAuthorVisible())
            return false;
        SetAuthorText(cAIRequester::GetGadgetText(requester, gadget));
        return true;
    case kSlateEditorSize:
        // The text is parsed as a decimal number and then replaced by the refresh with the size
        // the slate reports.
        SetSizePercent(int32_t(ParseSignedDecimal(cAIRequester::GetGadgetText(requester, gadget).Text())));
        return true;
    case kSlateEditorTextColor:
    case kSlateEditorBackgroundColor:
        return PickColor(gadget);
    default:
        return false;
    }
}

// Lets the user take a colour with a click while the swatch previews the one under the pointer.
// One body serves both swatches; the gadget decides which colour is read and written. True means a
// colour was stored.
bool cSlateEditor::PickColor(int32_t gadget) {
    const bool text = gadget == kSlateEditorTextColor;
    cSlateColorPick pick{mPopup.mContent, gadget, text ? GetTextColor() : GetBackgroundColor()};
    // The pick starts from a click on the swatch; a button still down must not count as the click
    // that takes the colour.
    WaitUntilButtonsUp();
    const int32_t picked = TrackPointerUntilClick(&SlateEditorFollowPick, &pick);
    // Zero means the pick ended without a colour. Tracking repainted only the swatch and the slate
    // still holds the old colour, so the getters below can restore it.
    if (picked == 0) {
        // The swatch goes back to the colour it showed.
        if (pick.requester != nullptr)
            pick.requester->SetGadgetColor(gadget, text ? GetTextColor() : GetBackgroundColor(), 0);
        // A key arrives as its key event and then its character; the pick ends on the first, and the rest of the
        // Escape or Space that ended it is the pick's too: the pop-up must not take it as its own Escape.
        while (PollInput(0) != kPollNothing) {
        }
        // Cleared after the polling, not before it: the events polled above may leave their
        // character and key stored, and these two calls discard them.
        TakeTypedText();
        TakeLastKey();
        return false;
    }
    if (text)
        SetTextColor(pick.color);
    else
        SetBackgroundColor(pick.color);
    return true;
}

// The single entry for the panel's events. Handlers only report whether they changed something, so
// there is one Refresh per event, made after the change is complete.
int64_t cSlateEditor::HandleEvent(cAIRequester* requester, uint32_t code, void* data) {
    // The cast is made before the code is known and is meaningful only for the pointer events; a
    // text edit passes a different record through the same data, which its case casts for itself.
    const auto* pointer = static_cast<const cAIPointerEvent*>(data);
    bool changed = false;
    switch (code) {
    case kEventTextEdited:
        // Filters the size field while the user types, by editing the text in the record. The
        // slate is not touched and no refresh follows, which would overwrite a half-typed number;
        // the value is taken in Released.
        if (auto* change = static_cast<cStringChangeRecord*>(data);
            change != nullptr && change->gadget == kSlateEditorSize)
            KeepDigits(change->text);
        break;
    case kEventPressed:
        changed = pointer != nullptr && Pressed(pointer->gadget);
        break;
    case kEventReleased:
        changed = pointer != nullptr && Released(requester, pointer->gadget);
        break;
    case kEventDragStep:
        if (pointer != nullptr && pointer->gadget == kSlateEditorSizeStep) {
            // The step is relative to the slate's size, not to the text in the field: at 40
            // percent a value of 5 asks for 45. The refresh after it updates the field and the
            // preview during the drag.
            SetSizePercent(GetSizePercent() + pointer->value);
            changed = true;
        }
        break;
    default:
        break;
    }
    if (changed)
        Refresh();
    return 1;
}

int64_t SlateEditorCallback(cAIRequester* requester, uint32_t code, void* data) {
    // The user data is the editor that Open passed to Create, so the editor has to outlive the
    // window; its destructor closes a pop-up that is still open.
    auto* editor = static_cast<cSlateEditor*>(cAIRequester::GetUserData(requester));
    return editor != nullptr ? editor->HandleEvent(requester, code, data) : 0;
}
