/*
 * Builds the panel rows for gradient and font parameters and turns pointer events on them into
 * stored values. The gradient row paints a swatch into a gadget image; releasing the pointer on it
 * opens an editor made by an installed function, whose callbacks come back here to repaint, store
 * the value or mark the window closed. The font rows keep nothing but gadget ids and the
 * parameter: texts and menus are worked out afresh from the value, and a menu choice is a list
 * position turned back into a changed value. Gadget ids start at -1, which the drawing code takes
 * as not built yet, so an update may arrive before the gadgets exist.
 */
#include "effects/stack_panel/gradient_font_editors.h"

#include <memory>
#include <vector>

#include "config/localisation.h"
#include "effects/params/parameter_font.h"
#include "effects/params/parameter_gradient.h"
#include "effects/stack_panel/internal/editor_events.h"
#include "effects/stack_panel/internal/editor_rows.h"
#include "foundation/not_available.h"
#include "gui/menu.h"
#include "gui/requester.h"
#include "image/rgba_block.h"
#include "image/vector_font_list.h"

namespace nFilterStack {

using nEditorRows::At;
using nEditorRows::TakeId;
using nEditorRows::Through;
using nHierarchicalGUI::cGUIContext;

namespace {

// Shared by all gradient editors and null until a maker is installed. OpenEditor reads it at each
// click that needs a new window, so a later change leaves windows already made as they are.
tGradientParameterEditorMaker gGradientEditorMaker = nullptr;

constexpr uint32_t kSwatchWhite = 0xffffffff;
constexpr uint32_t kSwatchBlack = 0xff000000;
constexpr int32_t kSwatchSquare = 4;
// Three rows of 19 make the 57 of kHeight in the header; a change to one needs the same change to
// the other.
constexpr int32_t kFontRowStep = 19;
// Font names may hold '/': a menu item is always one item.
constexpr uint32_t kFontItemFlags = kMenuItemNoSplit;

// Opens a menu (owned) on an item and hands the chosen id on; a closed menu chooses nothing.
template <class tChoose> void PopupFontMenu(cAIMenu* menu, int32_t current, tChoose choose) {
    // The menu stays alive until the choice has been carried out, and is deleted on a cancel as
    // well. A null menu, as the style and script builders return for an unlisted family, ends here
    // without a call.
    std::unique_ptr<cAIMenu> owned(menu);
    if (owned)
        choose(owned->Popup(current));
}

} // namespace

// ---- Gradient -------------------------------------------------------------------------------------------------------

cGradientParameterEditor::~cGradientParameterEditor() = default;

void SetGradientParameterEditorMaker(tGradientParameterEditorMaker maker) {
    gGradientEditorMaker = maker;
}

cParameterGradientDefaultGUI::cParameterGradientDefaultGUI(cGroupGUI* group, cParameterGradient* parameter)
    : cSimpleParameterGUI<cGradient>(group, parameter), mGradient(parameter) {}

cParameterGradientDefaultGUI::~cParameterGradientDefaultGUI() = default;

// Keeps at most one editor window: a click makes it when there is none and shows the existing one
// otherwise.
void cParameterGradientDefaultGUI::OpenEditor() {
    // The closed callback runs inside the editor's own code, so it just sets the flag; the
    // deletion waits until here, where no call into the old window is under way.
    if (mEditorClosed) {
        mEditor.reset();
        mEditorClosed = false;
    }
    if (!mEditor && gGradientEditorMaker != nullptr) {
        // The editor works directly on the parameter's gradient and its callbacks hold a plain
        // `this`. Both hold up because mEditor is a member and is destroyed together with this
        // object; handing the window to another owner would break that.
        mEditor.reset(gGradientEditorMaker(
            mGradient->ValueAddress(), [this] { DrawSwatch(); },
            [this] {
                // The value was edited in place: setting it (a copy, never itself) tells the filter and the preview.
                const cGradient edited = *mGradient->ValueAddress();
                mGradient->SetValueNoKey(edited);
            },
            [this] { mEditorClosed = true; }));
    }
    if (mEditor)
        mEditor->Show();
    else
        ShowNotAvailableYet(cWString(kGradientPanelName));
}

void cParameterGradientDefaultGUI::CreateGadgets(cGUIContext& context) {
    SetWindow(context.Requester());
    cAIRequester* window = Window();
    const int32_t row = context.Y() + kEditorRowOffset;
    // Column 3 splits label and swatch; the 4 units taken off each right edge keep a gap before
    // the next column.
    const int32_t c3 = context.Column(3);
    const cWString help = HelpText();
    mSeparatorId = TakeId(context);
    window->AddSeparator(mSeparatorId, 1, At(context.Column(5), context.Y(), 1, kEditorLineHeight), cWString());
    mLabelId = TakeId(context);
    window->AddTextAligned(mLabelId, Through(context.Column(0), c3 - 4, row, kEditorControlHeight), mGradient->Name(),
                           2);
    window->SetGadgetHelp(mLabelId, help, cWString());
    mSwatchId = TakeId(context);
    window->AddInvertedText(mSwatchId, Through(c3, context.Column(5) - 4, row, kEditorControlHeight), cWString());
    // The image must match the size the gadget really got, so it is asked for after the gadget is
    // added. If no size comes back, no image is set, and DrawSwatch finds nothing to paint and
    // returns.
    int32_t width = 0;
    int32_t height = 0;
    if (cAIRequester::GetGadgetSize(window, mSwatchId, &width, &height) != 0 && width > 0 && height > 0)
        cAIRequester::SetGadgetImage(window, mSwatchId, new cRGBABlock(width, height), 0);
    window->SetGadgetHelp(mSwatchId, help, cWString());
    // Comes after the image is attached, because DrawSwatch paints into that image.
    DrawSwatch();
    context.AddY(kEditorLineHeight);
}

// Moves the context by the same kEditorLineHeight that CreateGadgets added, so both walks over the
// panel agree on where the next line starts.
void cParameterGradientDefaultGUI::RemoveGadgets(cGUIContext& context) {
    SetWindow(context.Requester());
    RemoveGadgetId(context, mSeparatorId);
    RemoveGadgetId(context, mLabelId);
    RemoveGadgetId(context, mSwatchId);
    context.AddY(kEditorLineHeight);
}

// Reads the parameter's own gradient, which is also what the editor window changes, so the swatch
// follows an edit before it has been stored through SetValueNoKey.
void cParameterGradientDefaultGUI::DrawSwatch() {
    cAIRequester* window = Window();
    if (window == nullptr || mSwatchId == -1)
        return;
    cRGBABlock* image = cAIRequester::GetGadgetImage(window, mSwatchId, false);
    if (image == nullptr || !image->HasPixels() || image->Width() <= 0)
        return;
    image->Fill(&kSwatchWhite);
    const int32_t width = image->Width();
    // The pixels carry the gradient's opacity (premultiplied), so the checkerboard shows where it is transparent.
    std::vector<cRGBAPixel> samples(size_t(width) + 1);
    // The gradient runs along x alone, so one row is computed and copied to each line of the
    // image. A swatch 100 wide gets a buffer of 101 pixels, of which the first 100 are copied.
    mGradient->ValueAddress()->EvaluateTable(nullptr, samples.data(), width);
    for (int32_t y = 0; y < image->Height(); ++y)
        CopyPixels32(image->Row(y), samples.data(), width);
    // Has to follow the row copies: the squares are blended with the pixels already there, and
    // copying afterwards would overwrite them.
    image->CompositeOnCheckerboard(kSwatchBlack, kSwatchWhite, kSwatchSquare);
    window->RedrawGadget(mSwatchId);
}

int32_t cParameterGradientDefaultGUI::HandleEvent(cAIRequester* window, uint32_t code, void* data) {
    const int32_t id = EventGadget(data);
    // The negative test comes first because mSwatchId is itself -1 before the gadgets are built,
    // and an event without a gadget must not match it.
    if (id < 0 || id != mSwatchId)
        return cSimpleParameterGUI<cGradient>::HandleEvent(window, code, data);
    // The press is taken but does nothing; the window opens on the release.
    if (code == kEditorEventPressed)
        return 1;
    if (code == kEditorEventReleased) {
        OpenEditor();
        return 1;
    }
    return cSimpleParameterGUI<cGradient>::HandleEvent(window, code, data);
}

// Brings swatch and open window up to date after a change from elsewhere. Editor() gives null once
// the user has closed the window, so a window waiting for deletion is not refreshed.
void cParameterGradientDefaultGUI::Update(int32_t reason) {
    cSimpleParameterGUI<cGradient>::Update(reason);
    DrawSwatch();
    if (cGradientParameterEditor* editor = Editor())
        editor->Refresh();
}

// ---- Font -----------------------------------------------------------------------------------------------------------

cParameterFontDefaultGUI::cParameterFontDefaultGUI(cGroupGUI* group, cParameterFont* parameter)
    : cSimpleParameterGUI<nWindowingSystem::cVectorialFontInfo>(group, parameter), mFont(parameter) {}

cParameterFontDefaultGUI::~cParameterFontDefaultGUI() = default;

// Gives an unnamed font its real family name by creating the font once and asking it. The result
// is a copy, so the parameter keeps its empty name; if no font can be created, the name stays
// empty here too.
nWindowingSystem::cVectorialFontInfo cParameterFontDefaultGUI::ShownFont() const {
    nWindowingSystem::cVectorialFontInfo font = mFont->Value();
    if (font.mFaceName.IsEmpty()) {
        if (std::unique_ptr<nWindowingSystem::cTTFont> drawn(font.CreateFont()); drawn != nullptr)
            font.mFaceName = drawn->GetFamilyName();
    }
    return font;
}

// For an unnamed value each call creates a font again through ShownFont, so keep the index in a
// local when it is needed more than once.
int32_t cParameterFontDefaultGUI::FamilyIndex() const {
    return FindVectorFontIndex(ShownFont());
}

cWString cParameterFontDefaultGUI::FamilyText() const {
    return ShownFont().mFaceName;
}

// Takes the font once and uses it for both the family lookup and the flags; going through
// FamilyIndex would resolve the name a second time. A family missing from the list gives an empty
// text.
cWString cParameterFontDefaultGUI::StyleText() const {
    const nWindowingSystem::cVectorialFontInfo font = ShownFont();
    const int32_t family = FindVectorFontIndex(font);
    return family >= 0 ? GetFontStyleName(family, font.mStyleFlags) : cWString();
}

cWString cParameterFontDefaultGUI::ScriptText() const {
    const nWindowingSystem::cVectorialFontInfo font = ShownFont();
    const int32_t family = FindVectorFontIndex(font);
    return family >= 0 ? GetFontScriptName(family, font.mCharset) : cWString();
}

// Row k: separator at column 5, label from column 0 to column 3 - 4, value field from column 3 to column 5 - 4.
void cParameterFontDefaultGUI::AddRow(cGUIContext& context, int32_t row, const cWString& label, int32_t& separatorId,
                                      int32_t& labelId, int32_t& fieldId) {
    // The ids go out through references, so one routine fills the three sets of members. The value
    // field is made empty; ShowFields writes its text later.
    cAIRequester* window = Window();
    const int32_t top = context.Y();
    // Rows 0, 1 and 2 lie 0, 19 and 38 below the first one. All are measured from the same context
    // Y, so the caller must not advance it between rows.
    const int32_t y = top + kEditorRowOffset + kFontRowStep * row;
    const int32_t c3 = context.Column(3);
    const cWString help = HelpText();
    // The separators of the second and third rows start at the rows' tops 2 below the first line.
    const int32_t separatorTop = row == 0 ? top : top + kEditorRowOffset + kFontRowStep * row;
    separatorId = TakeId(context);
    window->AddSeparator(separatorId, 1, At(context.Column(5), separatorTop, 1, kEditorLineHeight), cWString());
    labelId = TakeId(context);
    window->AddTextAligned(labelId, Through(context.Column(0), c3 - 4, y, kEditorControlHeight), label, 2);
    window->SetGadgetHelp(labelId, help, cWString());
    fieldId = TakeId(context);
    window->AddValueField(fieldId, Through(c3, context.Column(5) - 4, y, kEditorControlHeight), cWString());
    window->SetGadgetHelp(fieldId, help, cWString());
}

void cParameterFontDefaultGUI::CreateGadgets(cGUIContext& context) {
    // Must come before the rows, since AddRow takes its window from Window().
    SetWindow(context.Requester());
    AddRow(context, 0, mFont->Name(), mFamilySeparatorId, mLabelId, mFamilyFieldId);
    AddRow(context, 1, GetLocalizedText(kTextFontStyle), mStyleSeparatorId, mStyleLabelId, mStyleFieldId);
    AddRow(context, 2, GetLocalizedText(kTextFontScript), mScriptSeparatorId, mScriptLabelId, mScriptFieldId);
    // Only the fields: building the panel is no edit of the parameter.
    ShowFields();
    context.AddY(kHeight);
}

void cParameterFontDefaultGUI::RemoveGadgets(cGUIContext& context) {
    SetWindow(context.Requester());
    // Three ids for each of the three rows. A gadget added to AddRow needs its id in this list
    // too, or it stays behind in the window.
    for (int32_t* id : {&mFamilySeparatorId, &mLabelId, &mFamilyFieldId, &mStyleSeparatorId, &mStyleLabelId,
                        &mStyleFieldId, &mScriptSeparatorId, &mScriptLabelId, &mScriptFieldId})
        RemoveGadgetId(context, *id);
    context.AddY(kHeight);
}

void cParameterFontDefaultGUI::Update(int32_t reason) {
    cSimpleParameterGUI<nWindowingSystem::cVectorialFontInfo>::Update(reason);
    ShowFields();
}

// Only writes texts to gadgets and never touches the value. It can run at any time: without a
// window or with ids still -1 it leaves the fields alone.
void cParameterFontDefaultGUI::ShowFields() {
    cAIRequester* window = Window();
    if (window == nullptr)
        return;
    if (mFamilyFieldId != -1)
        window->SetGadgetLabelAlign(mFamilyFieldId, 1, FamilyText());
    if (mStyleFieldId != -1)
        window->SetGadgetLabelAlign(mStyleFieldId, 1, StyleText());
    if (mScriptFieldId != -1)
        window->SetGadgetLabelAlign(mScriptFieldId, 1, ScriptText());
}

cAIMenu* cParameterFontDefaultGUI::BuildFamilyMenu() const {
    auto* menu = new cAIMenu();
    // The item id is the font's index in the list, which ChooseFamily uses unchanged. No entry is
    // marked here.
    for (int32_t i = 0; i < GetVectorFontCount(); ++i)
        menu->AddItem(GetFontFamilyName(i), i, kFontItemFlags, nullptr, nullptr);
    return menu;
}

cAIMenu* cParameterFontDefaultGUI::BuildStyleMenu() const {
    const int32_t family = FamilyIndex();
    // Styles are listed per family, so without a listed family there is nothing to offer; null
    // keeps the menu from opening.
    if (family < 0)
        return nullptr;
    auto* menu = new cAIMenu();
    const int32_t style = mFont->Value().mStyleFlags;
    for (int32_t i = 0; i < GetVectorFontStyleCount(family); ++i) {
        // The id is the position and the mark comes from comparing flags: if the style at position
        // 2 has the value's flags, item 2 is marked. When none agrees, the menu has no mark.
        const uint32_t marked = GetVectorFontStyleFlags(family, i) == style ? kMenuItemMarked : 0;
        menu->AddItem(GetVectorFontStyle(family, i), i, kFontItemFlags | marked, nullptr, nullptr);
    }
    return menu;
}

cAIMenu* cParameterFontDefaultGUI::BuildScriptMenu() const {
    const int32_t family = FamilyIndex();
    if (family < 0)
        return nullptr;
    auto* menu = new cAIMenu();
    const int32_t charset = mFont->Value().mCharset;
    // Works like the style menu, with the charset in place of the style flags.
    for (int32_t i = 0; i < GetVectorFontScriptCount(family); ++i) {
        const uint32_t marked = GetVectorFontScriptCharset(family, i) == charset ? kMenuItemMarked : 0;
        menu->AddItem(GetVectorFontScript(family, i), i, kFontItemFlags | marked, nullptr, nullptr);
    }
    return menu;
}

// A new family comes with its own script and style.
void cParameterFontDefaultGUI::ChooseFamily(int32_t item) {
    // A cancelled menu arrives as a negative item and ends here, before anything is stored.
    if (item < 0 || item >= GetVectorFontCount())
        return;
    mFont->SetValueNoKey(GetVectorFontInfo(item));
    Update(0);
}

void cParameterFontDefaultGUI::ChooseStyle(int32_t item) {
    // The item is a position within one family's styles, so the family is looked up again and the
    // position checked against that family's count.
    const int32_t family = FamilyIndex();
    if (item < 0 || family < 0 || item >= GetVectorFontStyleCount(family))
        return;
    // Starts from ShownFont and not from the raw value, so choosing a style for the unnamed
    // default font also stores the family name it resolved to.
    nWindowingSystem::cVectorialFontInfo font = ShownFont();
    font.mStyleFlags = GetVectorFontStyleFlags(family, item);
    mFont->SetValueNoKey(font);
    Update(0);
}

void cParameterFontDefaultGUI::ChooseScript(int32_t item) {
    const int32_t family = FamilyIndex();
    if (item < 0 || family < 0 || item >= GetVectorFontScriptCount(family))
        return;
    // Family and style are carried over and only the charset changes; as with a style, an unnamed
    // family becomes a named one.
    nWindowingSystem::cVectorialFontInfo font = ShownFont();
    font.mCharset = GetVectorFontScriptCharset(family, item);
    mFont->SetValueNoKey(font);
    Update(0);
}

int32_t cParameterFontDefaultGUI::HandleEvent(cAIRequester* window, uint32_t code, void* data) {
    const int32_t id = EventGadget(data);
    // Fields react to the press, unlike the swatch. Unbuilt fields have id -1, so negative ids are
    // passed to the base class before any comparison.
    if (code != kEditorEventPressed || id < 0)
        return cSimpleParameterGUI<nWindowingSystem::cVectorialFontInfo>::HandleEvent(window, code, data);
    if (id == mFamilyFieldId) {
        PopupFontMenu(BuildFamilyMenu(), 0, [this](int32_t item) { ChooseFamily(item); });
        // The event counts as handled even if the menu was cancelled or never opened.
        return 1;
    }
    if (id == mStyleFieldId) {
        PopupFontMenu(BuildStyleMenu(), 0, [this](int32_t item) { ChooseStyle(item); });
        return 1;
    }
    if (id == mScriptFieldId) {
        PopupFontMenu(BuildScriptMenu(), 0, [this](int32_t item) { ChooseScript(item); });
        return 1;
    }
    return cSimpleParameterGUI<nWindowingSystem::cVectorialFontInfo>::HandleEvent(window, code, data);
}

void RegisterGradientAndFontParameterGUIs() {
    // The names are plain strings, so renaming a class does not rename its registration.
    RegisterParameterGUIClass<cParameterGradientDefaultGUI, cParameterGradient>("cParameterGradientDefaultGUI");
    RegisterParameterGUIClass<cParameterFontDefaultGUI, cParameterFont>("cParameterFontDefaultGUI");
}

} // namespace nFilterStack
