/*
 * Builds, fills and serves two editor lines of the effect-stack panel, one for an image source and
 * one for an image channel. CreateGadgets takes gadget ids from the context and keeps them, the
 * Show methods write the parameter's value into those gadgets, and HandleEvent compares an event's
 * gadget with the kept ids. A menu choice or a typed offset is made on a copy of the value and
 * stored only when it differs, after which Update shows the result. The offset jog works on a
 * scratch value shared by the image source editors, filled at the press, changed by each step and
 * stored at the release. Events that match no gadget here go on to the base class.
 */
#include "effects/stack_panel/image_source_editors.h"

#include <memory>

#include "config/localisation.h"
#include "effects/params/parameter_image_channel.h"
#include "effects/params/parameter_image_source.h"
#include "effects/stack_panel/internal/editor_events.h"
#include "effects/stack_panel/internal/editor_gadgets.h"
#include "foundation/wide_string.h"
#include "gui/menu.h"
#include "gui/requester.h"
#include "gui/string_gadget.h"
#include "gui/text_filter.h"
#include "image/rgba_block.h"
#include "image/scaled_blit.h"

namespace nFilterStack {

using nEditorGadgets::Box;
using nEditorGadgets::Span;
using nHierarchicalGUI::cGUIContext;

namespace {

// The rows of the right column below the source button, 19 apart.
constexpr int32_t kSourceRowStep = 19;
constexpr int32_t kThumbnailTop = 21;
// 21 + 93 = 114, so the thumbnail ends exactly at kImageSourceEditorHeight; a change of one of the
// three needs the others checked.
constexpr int32_t kThumbnailHeight = 93;
constexpr int32_t kSourceJogWidth = 21;

// The behaviour lists: 0 before the source's frames, 1 during them, 2 after them.
constexpr int32_t kListBefore = 0;
constexpr int32_t kListDuring = 1;
constexpr int32_t kListAfter = 2;
// Each list offers the numbers 0 to 5, which serve both as menu ids and as the stored behaviours.
constexpr int32_t kBehaviourChoices = 6;

// The same number can have different texts in different lists: First Frame is 4 in the list during
// the source but 5 in the one before it. A behaviour must therefore be shown with the list it
// belongs to.
uint32_t ListText(int32_t list, int32_t behaviour) {
    switch (list) {
    case kListBefore:
        return cImageSource::PreBehaviourText(behaviour);
    case kListAfter:
        return cImageSource::PostBehaviourText(behaviour);
    default:
        return cImageSource::BehaviourText(behaviour);
    }
}

// Takes the context's next free id and moves the context past it, so the order of the calls
// decides the numbering. An image source line uses 15 ids in all, the separator and the name label
// included.
int32_t TakeSourceId(cGUIContext& context) {
    const int32_t id = context.GadgetId();
    context.AddGadgetIds(1);
    return id;
}

// The top-level row of the menu whose item has the id (where the popup puts the pointer); 0 when none has.
int32_t RowOfId(cAIMenu& menu, int32_t id) {
    // The array ends at the item with a null label. Submenus are not searched.
    const cAIMenuItem* tree = menu.BuildTree();
    for (int32_t i = 0; tree != nullptr && tree[i].label != nullptr; ++i)
        if (tree[i].id == id)
            return i;
    return 0;
}

} // namespace

// ---- Image source ---------------------------------------------------------------------------------------------------

cParameterImageSourceDefaultGUI::cParameterImageSourceDefaultGUI(cGroupGUI* group, cParameterImageSource* parameter)
    : cSimpleParameterGUI<cImageSource>(group, parameter), mSource(parameter) {}

cParameterImageSourceDefaultGUI::~cParameterImageSourceDefaultGUI() = default;

// All image source editors share this one object, so whoever uses it first overwrites it with its
// own parameter's value. Drag steps and the release rely on what the jog's press put here.
cImageSource& cParameterImageSourceDefaultGUI::JogValue() {
    static cImageSource value;
    return value;
}

cParameterImageSourceDefaultGUI::cPlacement cParameterImageSourceDefaultGUI::PlaceThumbnail(int32_t pw, int32_t ph,
                                                                                            int32_t aw, int32_t ah) {
    cPlacement placement;
    // Returning the empty rectangle here also keeps the divisions below from dividing by zero.
    if (pw <= 0 || ph <= 0 || aw <= 0 || ah <= 0)
        return placement;
    // The picture's own shape picks the axis to fill. In 150 x 93, a 200 x 100 picture gets width
    // 150, height 150 * 100 / 200 = 75 and y = (93 - 75) / 2 = 9. A 100 x 200 one gets height 93,
    // width 46 and x = 52. A square picture takes the second branch: 50 x 50 becomes 93 x 93 at x
    // = 28.
    if (ph < pw) {
        placement.width = aw;
        // The product is formed in 64 bits because it can pass the 32-bit range before the
        // division. The division rounds down, so a very flat picture can end with height 0: 1000 x
        // 1 in a width of 150 gives 150 / 1000 = 0.
        placement.height = int32_t(int64_t(aw) * ph / pw);
        placement.y = (ah - placement.height) / 2;
    } else {
        placement.height = ah;
        placement.width = int32_t(int64_t(ah) * pw / ph);
        placement.x = (aw - placement.width) / 2;
    }
    return placement;
}

// Lays the line out from the context's y and columns: name label and thumbnail on the left, six
// rows of controls on the right. The buttons start with empty texts, and ShowValue fills them at
// the end.
void cParameterImageSourceDefaultGUI::CreateGadgets(cGUIContext& context) {
    SetWindow(context.Requester());
    cAIRequester* window = Window();
    const cWString help = HelpText();
    const int32_t y = context.Y();
    const int32_t c1 = context.Column(1);
    const int32_t c3 = context.Column(3);
    const int32_t c4 = context.Column(4);
    const int32_t c5 = context.Column(5);
    const cImageSource value = mSource->Value();

    mSeparatorId = AddKeySeparator(context, kImageSourceEditorHeight);
    mLabelId = AddNameLabel(context, c1, y + kEditorRowOffset, c3 - kEditorValueGap);

    mSourceButtonId = TakeSourceId(context);
    window->AddValueField(mSourceButtonId, Span(c3, c5 - kEditorValueGap, y + kEditorRowOffset, kEditorControlHeight),
                          cWString());
    window->SetGadgetHelp(mSourceButtonId, help, cWString());

    mThumbnailId = TakeSourceId(context);
    window->AddInvertedText(mThumbnailId, Span(c1, c3 - kEditorValueGap, y + kThumbnailTop, kThumbnailHeight),
                            cWString());
    window->SetGadgetHelp(mThumbnailId, help, cWString());
    // The image gets the size the window reports for the gadget's inner area, not one worked out
    // from the columns. It is handed to the gadget and no pointer is kept here; DrawThumbnail
    // fetches it back by the gadget's id. If the size can't be had or is empty, no image is set.
    int32_t areaWidth = 0;
    int32_t areaHeight = 0;
    if (cAIRequester::GetScrollAreaOffset(window, mThumbnailId, nullptr, nullptr, &areaWidth, &areaHeight) == 0 &&
        areaWidth > 0 && areaHeight > 0)
        cAIRequester::SetGadgetImage(window, mThumbnailId, new cRGBABlock(areaWidth, areaHeight), 0);

    // A label and its button on each row of the right column.
    const auto addRow = [&](int32_t row, uint32_t text, int32_t& labelId, int32_t& buttonId) {
        // Row 0 is the source button's, so row 3 lies 57 below it.
        const int32_t top = y + kEditorRowOffset + row * kSourceRowStep;
        labelId = TakeSourceId(context);
        window->AddTextAligned(labelId, Span(c3, c4 - kEditorValueGap, top, kEditorControlHeight),
                               GetLocalizedText(text), 2);
        window->SetGadgetHelp(labelId, help, cWString());
        buttonId = TakeSourceId(context);
        window->AddValueField(buttonId, Span(c4, c5 - kEditorValueGap, top, kEditorControlHeight), cWString());
        window->SetGadgetHelp(buttonId, help, cWString());
    };
    addRow(1, kTextPreBehaviourLabel, mPreBehaviourLabelId, mPreBehaviourButtonId);
    addRow(2, kTextBehaviourLabel, mBehaviourLabelId, mBehaviourButtonId);
    addRow(3, kTextPostBehaviourLabel, mPostBehaviourLabelId, mPostBehaviourButtonId);

    // Row 4 is built by hand because its right cell holds two gadgets, a text field and a jog,
    // where addRow makes a single button.
    const int32_t offsetTop = y + kEditorRowOffset + 4 * kSourceRowStep;
    mOffsetLabelId = TakeSourceId(context);
    window->AddTextAligned(mOffsetLabelId, Span(c3, c4 - kEditorValueGap, offsetTop, kEditorControlHeight),
                           GetLocalizedText(kTextOffsetLabel), 2);
    window->SetGadgetHelp(mOffsetLabelId, help, cWString());
    mOffsetJogId = TakeSourceId(context);
    // The jog covers c5 - 24 to c5 - 3 and the field ends at c5 - 28, which leaves 4 pixels
    // between them. With c5 at 540 the field ends at 512 and the jog runs from 516 to 537.
    window->AddGadgetKind14(mOffsetJogId, Box(c5 - 24, offsetTop, kSourceJogWidth, kEditorControlHeight), cWString());
    mOffsetFieldId = TakeSourceId(context);
    window->AddStringGadget(mOffsetFieldId, Span(c4, c5 - 28, offsetTop, kEditorControlHeight),
                            cWString::Format(u"%d", value.Offset()));
    window->SetGadgetHelp(mOffsetFieldId, help, cWString());

    int32_t flipLabelId = -1;
    int32_t flipButtonId = -1;
    addRow(5, kTextFlipLabel, flipLabelId, flipButtonId);
    mFlipLabelId = flipLabelId;
    mFlipButtonId = flipButtonId;

    context.AddY(kImageSourceEditorHeight);
    // Must come after the last id is taken: ShowValue tests only the source button's id before it
    // writes to the other buttons as well.
    ShowValue();
}

void cParameterImageSourceDefaultGUI::RemoveGadgets(cGUIContext& context) {
    SetWindow(context.Requester());
    // The list holds addresses, so RemoveGadgetId is given the members themselves and not copies.
    // A gadget added in CreateGadgets needs its id here too.
    for (int32_t* id : {&mLabelId, &mThumbnailId, &mSourceButtonId, &mPreBehaviourLabelId, &mPreBehaviourButtonId,
                        &mBehaviourLabelId, &mBehaviourButtonId, &mPostBehaviourLabelId, &mPostBehaviourButtonId,
                        &mOffsetLabelId, &mOffsetFieldId, &mOffsetJogId, &mFlipLabelId, &mFlipButtonId, &mSeparatorId})
        RemoveGadgetId(context, *id);
    // The same height as in CreateGadgets, so that the lines below are reached at the same y in
    // both passes.
    context.AddY(kImageSourceEditorHeight);
}

void cParameterImageSourceDefaultGUI::Update(int32_t reason) {
    cSimpleParameterGUI<cImageSource>::Update(reason);
    ShowValue();
}

// Changes only the field's text and stores nothing, which lets the jog show each step of a drag
// before the value is committed.
void cParameterImageSourceDefaultGUI::ShowOffset(int32_t offset) {
    if (Window() != nullptr && mOffsetFieldId != -1)
        cAIRequester::SetStringGadgetText(Window(), mOffsetFieldId, cWString::Format(u"%d", offset));
}

// Writes the whole stored value into the gadgets, thumbnail included. Without a window or before
// the gadgets exist it does nothing, so Update may be called at that time.
void cParameterImageSourceDefaultGUI::ShowValue() {
    cAIRequester* window = Window();
    if (window == nullptr || mSourceButtonId == -1)
        return;
    const cImageSource value = mSource->Value();
    window->SetGadgetLabelAlign(mSourceButtonId, 1, value.Name());
    window->SetGadgetLabelAlign(mPreBehaviourButtonId, 1,
                                GetLocalizedText(ListText(kListBefore, value.PreBehaviour())));
    window->SetGadgetLabelAlign(mBehaviourButtonId, 1, GetLocalizedText(ListText(kListDuring, value.Behaviour())));
    window->SetGadgetLabelAlign(mPostBehaviourButtonId, 1,
                                GetLocalizedText(ListText(kListAfter, value.PostBehaviour())));
    DrawThumbnail();
    window->SetGadgetLabelAlign(mFlipButtonId, 1,
                                GetLocalizedText(cImageSource::FlipText(value.FlipX(), value.FlipY())));
    ShowOffset(value.Offset());
}

void cParameterImageSourceDefaultGUI::DrawThumbnail() {
    cAIRequester* window = Window();
    if (window == nullptr || mThumbnailId == -1)
        return;
    cRGBABlock* thumbnail = cAIRequester::GetGadgetImage(window, mThumbnailId, false);
    if (thumbnail == nullptr)
        return;
    cImageSource value = mSource->Value();
    // The picture belongs to this function and has to be released through
    // nImageSource::DeleteImage, which the pointer does on every way out.
    std::unique_ptr<cRGBABlock, void (*)(cRGBABlock*)> picture(value.GetImage(nullptr, false, false),
                                                               nImageSource::DeleteImage);
    // Clearing first leaves the margins beside the picture transparent and removes a former
    // picture of another shape. With no picture at all, the redraw below shows an empty thumbnail.
    thumbnail->Clear();
    if (picture != nullptr) {
        const cPlacement place =
            PlaceThumbnail(picture->Width(), picture->Height(), thumbnail->Width(), thumbnail->Height());
        // A side rounded down to 0 leaves nothing to draw.
        if (place.width > 0 && place.height > 0)
            BlitFastTrilinear(picture.get(), 0, thumbnail, 0, place.x, place.y, place.width, place.height);
    }
    window->RedrawGadget(mThumbnailId);
}

// Works on a local copy, so a menu left without a choice, or a step that fails after it, leaves
// the parameter as it was.
void cParameterImageSourceDefaultGUI::ChooseSource() {
    cImageSource value = mSource->Value();
    std::unique_ptr<cAIMenu> menu(value.BuildMenu(value.Type()));
    const int32_t chosen = menu->Popup(RowOfId(*menu, value.Type()));
    // The chosen id is already in hand, so the menu is gone before ChooseLibraryImage may ask for
    // an image.
    menu.reset();
    if (chosen < 0)
        return;
    // A library image asks for the image first; without one nothing changes.
    if (!value.ChooseLibraryImage(chosen) || !value.SelectType(chosen))
        return;
    Store(value);
}

void cParameterImageSourceDefaultGUI::ChooseBehaviour(int32_t list) {
    const cImageSource current = mSource->Value();
    // Picks out the behaviour that the asked list shows now; it gets the mark and the menu opens
    // on it.
    const int32_t shown = list == kListBefore  ? current.PreBehaviour()
                          : list == kListAfter ? current.PostBehaviour()
                                               : current.Behaviour();
    cAIMenu menu;
    for (int32_t i = 0; i < kBehaviourChoices; ++i)
        menu.AddItem(GetLocalizedText(ListText(list, i)), i, (i == shown ? kMenuItemMarked : 0u) | kMenuItemNoSplit,
                     nullptr, nullptr);
    // A stored number outside 0 to 5 marks no entry, and the menu then opens on the first.
    const int32_t chosen = menu.Popup(shown >= 0 && shown < kBehaviourChoices ? shown : 0);
    if (chosen < 0)
        return;
    cImageSource& value = JogValue();
    value = current;
    // SetBehaviours takes all three at once, so the two lists not being edited pass their current
    // numbers through. Choosing 1 in the list before the source gives (1, current during, current
    // after).
    value.SetBehaviours(list == kListBefore ? chosen : current.PreBehaviour(),
                        list == kListDuring ? chosen : current.Behaviour(),
                        list == kListAfter ? chosen : current.PostBehaviour());
    Store(value);
}

void cParameterImageSourceDefaultGUI::ChooseFlip() {
    const cImageSource current = mSource->Value();
    // The menu numbers the flips as bits, 1 for x and 2 for y: 0 is no flip and 3 is both. The
    // loop below builds its texts from the same bits, and the choice is split the same way, so 2
    // stores y alone.
    const int32_t shown = (current.FlipX() ? 1 : 0) | (current.FlipY() ? 2 : 0);
    cAIMenu menu;
    for (int32_t i = 0; i < 4; ++i)
        menu.AddItem(GetLocalizedText(cImageSource::FlipText((i & 1) != 0, (i & 2) != 0)), i,
                     (i == shown ? kMenuItemMarked : 0u) | kMenuItemNoSplit, nullptr, nullptr);
    const int32_t chosen = menu.Popup(shown);
    if (chosen < 0)
        return;
    cImageSource& value = JogValue();
    value = current;
    value.SetFlips(chosen == 1 || chosen == 3, chosen == 2 || chosen == 3);
    Store(value);
}

// The common end of the menus and the typed offset. Update follows the store so that the texts and
// the thumbnail show the new value.
void cParameterImageSourceDefaultGUI::Store(const cImageSource& value) {
    // The entry already chosen, or the number already stored, is no change (and no step of the panel's history).
    if (value == mSource->Value())
        return;
    mSource->SetValueNoKey(value);
    Update(0);
}

// Returns 1 for an event it has dealt with, including a menu left without a choice, and otherwise
// the base class's answer.
int32_t cParameterImageSourceDefaultGUI::HandleEvent(cAIRequester* window, uint32_t code, void* data) {
    // Handled before anything else because here data is a cStringChangeRecord, while the drag
    // branch below reads it as a pointer event.
    if (code == kEditorEventTextEdited && data != nullptr) {
        auto* change = static_cast<cStringChangeRecord*>(data);
        // The test against -1 keeps a record without a gadget from matching a field that has not
        // been created.
        if (change->gadget != mOffsetFieldId || mOffsetFieldId == -1)
            return cSimpleParameterGUI<cImageSource>::HandleEvent(window, code, data);
        // A dot may be typed; the number is read as a whole one when entered.
        KeepSignedReal(change->text);
        return 1;
    }
    const int32_t id = EventGadget(data);
    // From here on id is at least 0, so it can't equal a member that is still -1.
    if (id < 0)
        return cSimpleParameterGUI<cImageSource>::HandleEvent(window, code, data);
    if (code == kEditorEventPressed) {
        if (id == mSourceButtonId) {
            ChooseSource();
            return 1;
        }
        if (id == mPreBehaviourButtonId || id == mBehaviourButtonId || id == mPostBehaviourButtonId) {
            ChooseBehaviour(id == mPreBehaviourButtonId ? kListBefore
                            : id == mBehaviourButtonId  ? kListDuring
                                                        : kListAfter);
            return 1;
        }
        if (id == mFlipButtonId) {
            ChooseFlip();
            return 1;
        }
        if (id == mOffsetJogId) {
            // Starts the drag from the stored value; without this the steps would add to whatever
            // the shared scratch value last held.
            JogValue() = mSource->Value();
            return 1;
        }
    }
    if (code == kEditorEventDragStep && id == mOffsetJogId) {
        cImageSource& value = JogValue();
        // Steps add up in the scratch value and the parameter stays untouched, so a whole drag
        // makes one change. From 5, a drag of 12 pixels to the left at four pixels a step shows 4,
        // 3, 2 and stores 2 at the release.
        value.SetOffset(value.Offset() + static_cast<const cAIPointerEvent*>(data)->value);
        // Clamping at each step means the next one starts from the limited value, not from a total
        // that ran past the limit.
        mSource->Clamp(value);
        ShowOffset(value.Offset());
        return 1;
    }
    if (code == kEditorEventReleased && id == mOffsetFieldId) {
        const int32_t offset = nEditorGadgets::FieldInteger(Window(), mOffsetFieldId);
        // The number is written back before Store, which returns without showing anything when the
        // value is unchanged. With 5 stored, typing 5.0 stores nothing, yet the field must read 5
        // again.
        ShowOffset(offset);
        cImageSource value = mSource->Value();
        value.SetOffset(offset);
        Store(value);
        return 1;
    }
    if (code == kEditorEventReleased && id == mOffsetJogId) {
        cImageSource& value = JogValue();
        mSource->Clamp(value);
        ShowOffset(value.Offset());
        // A drag that ends where it began (Escape takes the steps back) stores nothing.
        if (!(value == mSource->Value()))
            mSource->SetValueNoKey(value);
        return 1;
    }
    return cSimpleParameterGUI<cImageSource>::HandleEvent(window, code, data);
}

// ---- Image channel --------------------------------------------------------------------------------------------------

cParameterImageChannelDefaultGUI::cParameterImageChannelDefaultGUI(cGroupGUI* group, cParameterImageChannel* parameter)
    : cSimpleParameterGUI<cImageChannel>(group, parameter), mChannel(parameter) {}

cParameterImageChannelDefaultGUI::~cParameterImageChannelDefaultGUI() = default;

// Takes three ids: separator, name label and channel button. Unlike the image source's, the name
// label starts at column 0.
void cParameterImageChannelDefaultGUI::CreateGadgets(cGUIContext& context) {
    SetWindow(context.Requester());
    const int32_t y = context.Y() + kEditorRowOffset;
    const int32_t c3 = context.Column(3);
    mSeparatorId = AddKeySeparator(context, kEditorLineHeight);
    mLabelId = AddNameLabel(context, context.Column(0), y, c3 - kEditorValueGap);
    mChannelButtonId = TakeSourceId(context);
    Window()->AddValueField(mChannelButtonId, Span(c3, context.Column(5) - kEditorValueGap, y, kEditorControlHeight),
                            cWString());
    Window()->SetGadgetHelp(mChannelButtonId, HelpText(), cWString());
    // Needs the button's id, so it comes after the button is made.
    ShowChannel();
    context.AddY(kEditorLineHeight);
}

void cParameterImageChannelDefaultGUI::RemoveGadgets(cGUIContext& context) {
    SetWindow(context.Requester());
    RemoveGadgetId(context, mLabelId);
    RemoveGadgetId(context, mChannelButtonId);
    RemoveGadgetId(context, mSeparatorId);
    // Matches the height CreateGadgets added.
    context.AddY(kEditorLineHeight);
}

void cParameterImageChannelDefaultGUI::Update(int32_t reason) {
    cSimpleParameterGUI<cImageChannel>::Update(reason);
    ShowChannel();
}

// Does nothing until the button exists, so Update can run before CreateGadgets.
void cParameterImageChannelDefaultGUI::ShowChannel() {
    if (Window() != nullptr && mChannelButtonId != -1)
        Window()->SetGadgetLabelAlign(mChannelButtonId, 1, mChannel->Value().Name());
}

int32_t cParameterImageChannelDefaultGUI::HandleEvent(cAIRequester* window, uint32_t code, void* data) {
    // Events without a gadget give a negative id, which could equal a button id still at -1; the
    // extra test rules that out.
    if (code == kEditorEventPressed && mChannelButtonId != -1 && EventGadget(data) == mChannelButtonId) {
        const int32_t current = mChannel->Value().Kind();
        cAIMenu menu;
        for (int32_t i = 0; i < cImageChannel::kKindCount; ++i)
            menu.AddItem(GetLocalizedText(cImageChannel::LabelText(i)), i,
                         (i == current ? kMenuItemMarked : 0u) | kMenuItemNoSplit, nullptr, nullptr);
        // Menu ids are the channel kinds themselves. A kind outside the list marks no entry and
        // opens the menu on the first.
        const int32_t chosen = menu.Popup(current >= 0 && current < cImageChannel::kKindCount ? current : 0);
        // Leaving the menu gives a negative number, and choosing the current kind again is no
        // change; neither is stored.
        if (chosen >= 0 && chosen != current) {
            cImageChannel value;
            value.SetKind(chosen);
            mChannel->SetValueNoKey(value);
            Update(0);
        }
        // The press counts as handled even when nothing was chosen.
        return 1;
    }
    return cSimpleParameterGUI<cImageChannel>::HandleEvent(window, code, data);
}

void RegisterImageSourceGUIs() {
    // Each call ties an editor class to the parameter class it edits, under the editor's class
    // name as text.
    RegisterParameterGUIClass<cParameterImageSourceDefaultGUI, cParameterImageSource>(
        "cParameterImageSourceDefaultGUI");
    RegisterParameterGUIClass<cParameterImageChannelDefaultGUI, cParameterImageChannel>(
        "cParameterImageChannelDefaultGUI");
}

} // namespace nFilterStack
