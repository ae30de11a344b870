/*
 * Draws the list of colour replacers as rows of gadgets and turns clicks, typed names and colour
 * picks into edits of that list. CreateGadgets hands out ids from one consecutive block and notes
 * them in lists, and HandleEvent searches those lists to get from a gadget id back to a row. An
 * edit then copies the parameter's value, changes the copy and passes it to Store. The change
 * comes back as Update, whose new layout goes through RemoveGadgets and CreateGadgets. Row numbers
 * and gadget ids therefore hold for one build, and code that outlives a build, such as a running
 * source pick, must look its row up again.
 */
#include "effects/stack_panel/editor_multi_color_replacer.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "effects/filters/filter.h"
#include "effects/params/parameter_multi_color_replacer.h"
#include "effects/values/gradient.h"
#include "foundation/geometry.h"
#include "foundation/user_interaction.h"
#include "gui/cursor_shapes.h"
#include "gui/interface_scale.h"
#include "gui/internal/toolkit_codes.h"
#include "gui/menu.h"
#include "gui/modal_loop.h"
#include "gui/requester.h"
#include "image/rgba_block.h"

namespace nFilterStack {

namespace {

using nBase::nUserInteraction::LocalizedText;

// Ids every row reserves, in this order, whether or not it makes the gadget.
enum : int32_t {
    kSlotToggle,
    kSlotIdLabel,
    kSlotWarning,
    kSlotSource,
    kSlotArrow,
    kSlotDestination,
    kSlotQuestion,
    kSlotName,
    kSlotDelete,
    // The number of slots, so it stays last; a new slot goes in before it and widens every row's
    // block of ids.
    kSlotsPerRow
};

constexpr int32_t kReplacerWaitCursor = 2;
// Destination k of the menu gets id 1000 + k, so any result below this value means that no
// destination was chosen.
constexpr int32_t kReplacerMenuFirstItem = 1000;
constexpr int32_t kReplacerMenuSwatch = 17;

cIntRect ReplacerRect(int32_t x, int32_t y, int32_t width, int32_t height) {
    cIntRect rect;
    rect.Set(x, y, width, height);
    return rect;
}

// The top byte is forced to 255, so a swatch is painted opaque whatever alpha the stored colour
// has.
cRGBAPixel ReplacerPixel(uint32_t color) {
    return ArgbPixel(color | 0xFF000000u);
}

// The destination swatch's screen pick: the swatch follows the colour under the pointer.
struct cDestinationTrack {
    cAIRequester* window;
    int32_t swatchId;
    // The latest colour reported, already opaque. PickDestination stores it after the tracking
    // loop has ended.
    uint32_t last;
};

// Callback of TrackPointerUntilClick; userData must point to a cDestinationTrack. The colour is
// recorded and shown before the phase is looked at, so the one that comes with phase 2 counts as
// well.
int32_t TrackDestinationColor(void* userData, uint32_t color, int32_t phase) {
    auto& track = *static_cast<cDestinationTrack*>(userData);
    track.last = color | 0xFF000000u;
    ShowColorSwatch(track.window, track.swatchId, ReplacerPixel(track.last), false);
    return phase == 2 ? 0 : 1;
}

// A menu swatch of the colour (the menu only shows it; the caller keeps it).
std::unique_ptr<cRGBABlock> ReplacerMenuSwatch(uint32_t color) {
    auto image = std::make_unique<cRGBABlock>(kReplacerMenuSwatch, kReplacerMenuSwatch);
    const uint32_t fill = color | 0xFF000000u;
    image->Fill(&fill);
    return image;
}

} // namespace

// Example: blue 20, green 20, red 100 with alpha 128 becomes red 199, green 39, blue 39, which
// packs to 0xFFC72727.
uint32_t ReplacerColorOfPixel(cRGBAPixel premultiplied) {
    const cRGBAPixel straight = StraightOpaqueColor(premultiplied);
    return 0xFF000000u | (uint32_t(straight.r) << 16) | (uint32_t(straight.g) << 8) | uint32_t(straight.b);
}

// The search stops at the first match in list order and puts both list positions, counted from 0,
// into the message. With rows 0, 1 and 2 on one colour, row 0 reports 0 and 1, while row 2 reports
// 2 and 0. The message may be null when just the answer is wanted.
bool CheckReplacerRow(const cMultiColorReplacerValue& value, int32_t row, cWString* message) {
    const cColorReplacerValue* replacer = value.At(row);
    if (replacer == nullptr || !replacer->IsApplicable()) {
        return false;
    }
    for (int32_t j = 0; j < value.Count(); ++j) {
        // All 32 bits are compared, alpha included. The source colours this editor stores have
        // alpha 0xFF, so among them equal RGB is enough for a match.
        if (j != row && value.At(j)->SourceColor() == replacer->SourceColor()) {
            if (message != nullptr) {
                *message = cWString::Format(LocalizedText(kTextSameSourceColor).Text(), row, j) +
                           LocalizedText(kTextSameSourceColorAdvice);
            }
            return true;
        }
    }
    return false;
}

cParameterGUIMultiColorReplacer::cParameterGUIMultiColorReplacer(cGroupGUI* group,
                                                                 cParameterMultiColorReplacer* parameter)
    : cSimpleParameterGUI<cMultiColorReplacerValue>(group, parameter), mReplacer(parameter),
      mPick(parameter->Filter(), EditorPickHost(this)) {
    // Capturing the filter's input lasts as long as this editor, not as long as one pick, so the
    // end of a pick must leave the capture mode as it is.
    mPick.SetKeepsCapture(true);
    // Releases the source swatch when a pick ends. The id is looked up in the current list first,
    // because the rows may have been rebuilt or removed since the pick began.
    mPick.onEnded = [this](int32_t gadgetId) {
        if (Window() != nullptr && gadgetId != -1 && RowOf(mSourceIds, gadgetId) >= 0) {
            cAIRequester::SelectGadget(Window(), gadgetId, false);
        }
    };
    if (cFilter* filter = parameter->Filter()) {
        filter->SetCaptureMode(cFilter::kCaptureInput);
    }
}

cParameterGUIMultiColorReplacer::~cParameterGUIMultiColorReplacer() {
    // The callback goes first, so that stopping the pick cannot call back into an editor that is
    // being destroyed. The capture mode is dropped last, when no pick needs the input any more.
    mPick.onEnded = nullptr;
    mPick.Stop();
    if (cFilter* filter = mReplacer->Filter()) {
        filter->SetCaptureMode(cFilter::kCaptureNone);
    }
}

int32_t cParameterGUIMultiColorReplacer::RowOf(const std::vector<int32_t>& ids, int32_t id) {
    // Lists hold -1 for a row without that gadget, so a negative id must not be searched for: in
    // {-1, 105} it would be found as row 0.
    if (id < 0) {
        return -1;
    }
    const auto found = std::find(ids.begin(), ids.end(), id);
    return found == ids.end() ? -1 : int32_t(found - ids.begin());
}

void cParameterGUIMultiColorReplacer::CreateGadgets(nHierarchicalGUI::cGUIContext& context) {
    SetWindow(context.Requester());
    cAIRequester* window = context.Requester();
    const cMultiColorReplacerValue value = mReplacer->Value();
    const int32_t n = value.Count();
    const cWString help = HelpText();
    const int32_t top = context.Y();
    const int32_t left = context.Column(0);
    const int32_t valueColumn = context.Column(4);
    const int32_t right = context.Column(5);
    const int32_t firstId = context.GadgetId();

    // Four replacers give 19 * 4 + 19 = 95, the last 19 being the add button's row. The separator
    // spans this whole height.
    mBuiltHeight = LineHeight(n);
    mSeparatorId = firstId;
    window->AddSeparator(mSeparatorId, 1, ReplacerRect(right, top, 1, mBuiltHeight), cWString());
    mAddId = firstId + 1;
    window->AddActionButton(mAddId,
                            ReplacerRect(left, top + kEditorRowOffset, valueColumn - left, kEditorControlHeight),
                            LocalizedText(kTextAddColorReplacer));
    window->SetGadgetHelp(mAddId, help, cWString());

    for (int32_t i = 0; i < n; ++i) {
        const cColorReplacerValue& replacer = *value.At(i);
        // The separator and the add button take the first two ids. With firstId 100, row 1 starts
        // at 100 + 2 + 9 = 111 and its source swatch is 114, whichever optional gadgets the rows
        // have.
        const int32_t base = firstId + 2 + i * kSlotsPerRow;
        const int32_t y = top + kEditorRowOffset + kReplacerRowStep * (i + 1);
        const auto place = [y](int32_t x, int32_t width) { return ReplacerRect(x, y, width, kEditorControlHeight); };
        const auto helped = [&](int32_t id) { window->SetGadgetHelp(id, help, cWString()); };

        const int32_t toggle = base + kSlotToggle;
        // The toggle shows whether the replacer applies, not its active flag: an active one with
        // two destinations is drawn as off.
        window->AddToggleGadget(toggle, place(left, 21), cWString(), replacer.IsApplicable());
        helped(toggle);
        mToggleIds.push_back(toggle);

        const int32_t label = base + kSlotIdLabel;
        window->AddTextAligned(label, place(left + 24, 34), cWString::Format(u"%d", replacer.Id()), 2);
        helped(label);
        mIdLabelIds.push_back(label);

        cWString message;
        const int32_t source = base + kSlotSource;
        // A warned row splits the swatch's 34 into a warning button and a swatch of 17 each. Both
        // forms end at left + 95, so the arrow and everything after it stay in place.
        if (CheckReplacerRow(value, i, &message)) {
            const int32_t warning = base + kSlotWarning;
            window->AddActionButton(warning, place(left + 61, 17), cWString());
            if (cRGBABlock* icon = LoadIconCopy(cWString(u"Warning.dip"))) {
                cAIRequester::SetGadgetImage(window, warning, icon, 0);
            } else {
                window->SetGadgetLabel(warning, cWString(u"!"));
            }
            // Id and message are added together, so a position in mWarningIds is also the position
            // in mWarnings. It is not the row number.
            mWarningIds.push_back(warning);
            mWarnings.push_back(message);
            window->AddStatButton(source, place(left + 78, 17), cWString());
        } else {
            window->AddStatButton(source, place(left + 61, 34), cWString());
        }
        helped(source);
        ShowColorSwatch(window, source, ReplacerPixel(replacer.SourceColor()), false);
        // A sample stores a new value while its pick is still running, which rebuilds the rows.
        // The fresh swatch has to be selected again to keep showing the pick.
        if (mPick.IsRunning() && mPick.Context()->GadgetId() == source) {
            cAIRequester::SelectGadget(window, source, true);
        }
        mSourceIds.push_back(source);

        const int32_t arrow = base + kSlotArrow;
        // The whole gap between the swatches: 17 would cut the arrow's head off in the interface font.
        window->AddTextAligned(arrow, place(left + 96, 21), cWString(u"=>"), 1);
        helped(arrow);
        mArrowIds.push_back(arrow);

        // No destination at all also leads to the "?" field. Each branch adds -1 to the other
        // list, which keeps a position in either list equal to the row number.
        if (replacer.DestinationCount() == 1) {
            const int32_t destination = base + kSlotDestination;
            window->AddStatButton(destination, place(left + 118, 34), cWString());
            helped(destination);
            ShowColorSwatch(window, destination, ReplacerPixel(replacer.DestinationAt(0)), false);
            mDestinationIds.push_back(destination);
            mQuestionIds.push_back(-1);
        } else {
            const int32_t question = base + kSlotQuestion;
            window->AddValueField(question, place(left + 118, 34), cWString(u"?"));
            helped(question);
            mQuestionIds.push_back(question);
            mDestinationIds.push_back(-1);
        }

        const int32_t name = base + kSlotName;
        // The field fills the space up to 24 before the right edge, where the delete button needs
        // its room. In a very narrow panel the width is held at 1 instead of going to zero or
        // below.
        window->AddStringGadget(name, place(left + 155, std::max(right - 24 - (left + 155), 1)), replacer.Name());
        helped(name);
        mNameIds.push_back(name);

        const int32_t remove = base + kSlotDelete;
        window->AddButton(remove, place(right - 20, 17), cWString(), 0);
        if (cRGBABlock* icon = LoadIconCopy(cWString(u"SystemClose.dip"))) {
            cAIRequester::SetGadgetImage(window, remove, icon, 0);
        }
        helped(remove);
        mDeleteIds.push_back(remove);
    }
    // Counts the reserved ids, not the gadgets made: four rows take 2 + 4 * 9 = 38, even where a
    // row has no warning or no "?" field.
    mBuiltIds = 2 + n * kSlotsPerRow;
    context.AddGadgetIds(mBuiltIds);
    context.AddY(mBuiltHeight);
}

void cParameterGUIMultiColorReplacer::RemoveGadgets(nHierarchicalGUI::cGUIContext& context) {
    SetWindow(context.Requester());
    cAIRequester* window = context.Requester();
    const auto remove = [window](int32_t id) {
        // The lists contain -1 placeholders, and the separator and add button are -1 when nothing
        // is built.
        if (id != -1 && window != nullptr) {
            window->RemoveGadget(id);
        }
    };
    remove(mSeparatorId);
    remove(mAddId);
    for (const std::vector<int32_t>* ids : {&mToggleIds, &mIdLabelIds, &mWarningIds, &mSourceIds, &mArrowIds,
                                            &mDestinationIds, &mQuestionIds, &mNameIds, &mDeleteIds}) {
        std::for_each(ids->begin(), ids->end(), remove);
    }
    mSeparatorId = -1;
    mAddId = -1;
    for (std::vector<int32_t>* ids : {&mToggleIds, &mIdLabelIds, &mWarningIds, &mSourceIds, &mArrowIds,
                                      &mDestinationIds, &mQuestionIds, &mNameIds, &mDeleteIds}) {
        ids->clear();
    }
    mWarnings.clear();
    // The value may already differ from what is on the screen. After a third replacer is added,
    // the old line still accounts for 2 + 2 * 9 = 20 ids and a height of 57.
    context.AddGadgetIds(mBuiltIds);
    context.AddY(mBuiltHeight);
    // Zeroed so that a second removal without a build in between moves the context by nothing.
    mBuiltIds = 0;
    mBuiltHeight = 0;
}

// Callers make this their last step, since the change can rebuild the rows and make the ids and
// row numbers they hold stale.
void cParameterGUIMultiColorReplacer::Store(const cMultiColorReplacerValue& value) {
    mReplacer->SetValueNoKey(value);
}

void cParameterGUIMultiColorReplacer::Update(int32_t reason) {
    cParameterGUI::Update(reason);
    Relayout();
}

// The pen colour becomes both source and destination, so a new replacer maps a colour to itself
// until one side is edited. Pressing the button twice with the same pen makes two active rows with
// one source, and both then show a warning.
void cParameterGUIMultiColorReplacer::AddReplacer() {
    cMultiColorReplacerValue value = mReplacer->Value();
    const cRGBAPixel pen = nGradient::Hooks().GetAPenColor();
    const uint32_t color = 0xFF000000u | (uint32_t(pen.r) << 16) | (uint32_t(pen.g) << 8) | uint32_t(pen.b);
    cColorReplacerValue replacer;
    replacer.SetActive(true);
    replacer.SetSourceColor(color);
    replacer.SetDestination(color);
    value.AddColorReplacer(replacer, LocalizedText(kTextColorReplacerNameFormat));
    Store(value);
}

void cParameterGUIMultiColorReplacer::ToggleRow(int32_t row) {
    cMultiColorReplacerValue value = mReplacer->Value();
    const cColorReplacerValue* current = value.At(row);
    if (current == nullptr) {
        return;
    }
    // Without exactly one destination the replacer cannot apply, so switching it is refused and
    // the value stays untouched.
    if (current->DestinationCount() != 1) {
        // The toggle showed the click; it shows the value again.
        if (Window() != nullptr && row < int32_t(mToggleIds.size())) {
            cAIRequester::SelectGadget(Window(), mToggleIds[size_t(row)], false);
        }
        nBase::nUserInteraction::WarningDefaultButton(LocalizedText(kTextReplacerNotToggleable));
        return;
    }
    cColorReplacerValue replacer = *current;
    replacer.SetActive(!replacer.IsActive());
    value.SetColorReplacer(row, replacer);
    Store(value);
}

void cParameterGUIMultiColorReplacer::ShowDestinationMenu(int32_t row) {
    const cMultiColorReplacerValue value = mReplacer->Value();
    const cColorReplacerValue* replacer = value.At(row);
    if (replacer == nullptr) {
        return;
    }
    // Declared before the menu, so the images are destroyed after it. The menu gets plain pointers
    // to them, which stay valid while the vector grows because only the unique_ptrs move.
    std::vector<std::unique_ptr<cRGBABlock>> swatches;
    cAIMenu menu;
    for (int32_t k = 0; k < replacer->DestinationCount(); ++k) {
        const uint32_t color = replacer->DestinationAt(k);
        swatches.push_back(ReplacerMenuSwatch(color));
        menu.AddItem(cWString::Format(u"RGB: %d %d %d", int32_t(color >> 16 & 0xFF), int32_t(color >> 8 & 0xFF),
                                      int32_t(color & 0xFF)),
                     kReplacerMenuFirstItem + k, 0, nullptr, swatches.back().get());
    }
    const int32_t chosen = menu.Popup(0);
    // Anything outside the item ids, as when the menu is left with Escape, changes nothing. 1001
    // would be the second destination.
    if (chosen < kReplacerMenuFirstItem || chosen - kReplacerMenuFirstItem >= replacer->DestinationCount()) {
        return;
    }
    cMultiColorReplacerValue changed = value;
    cColorReplacerValue edited = *replacer;
    // The chosen colour replaces the whole list of destinations, so the next build shows a swatch
    // in place of the "?" and the toggle can be used.
    edited.SetDestination(replacer->DestinationAt(chosen - kReplacerMenuFirstItem));
    changed.SetColorReplacer(row, edited);
    Store(changed);
}

void cParameterGUIMultiColorReplacer::PickDestination(int32_t row) {
    const cMultiColorReplacerValue value = mReplacer->Value();
    const cColorReplacerValue* replacer = value.At(row);
    if (replacer == nullptr || Window() == nullptr) {
        return;
    }
    // Reached from a click on a destination swatch, which exists only where there is exactly one
    // destination, so this id is not -1 and DestinationAt(0) is there to read.
    const int32_t swatch = mDestinationIds[size_t(row)];
    cDestinationTrack track{Window(), swatch, replacer->DestinationAt(0)};
    // Runs until the pick is over. Meanwhile the callback repaints only the swatch; the value is
    // written once, after a result of 1, so the whole pick is a single edit.
    if (TrackPointerUntilClick(&TrackDestinationColor, &track) != 1) {
        // A cancelled pick leaves the value; the swatch shows it again.
        ShowColorSwatch(Window(), swatch, ReplacerPixel(replacer->DestinationAt(0)), false);
        cAIRequester::SelectGadget(Window(), swatch, false);
        return;
    }
    cMultiColorReplacerValue changed = value;
    cColorReplacerValue edited = *replacer;
    edited.SetDestination(track.last);
    changed.SetColorReplacer(row, edited);
    Store(changed);
}

void cParameterGUIMultiColorReplacer::StartSourcePick(int32_t row) {
    const int32_t swatch = mSourceIds[size_t(row)];
    int32_t cursor = 0;
    PushCursor(cursor, kReplacerWaitCursor);
    // The pick goes on after this method returns, and its samples arrive later through the lambda.
    // It passes on the gadget id instead of the row, which is looked up anew for each sample.
    mPick.Start(
        this, swatch, [this](cRGBAPixel pixel, int32_t gadgetId, int32_t) { OnSourcePicked(pixel, gadgetId); },
        cCanvasPick::eKind::kSourceColorAlpha);
    PopCursor(cursor);
    // The swatch is selected only if the pick really started; onEnded releases it again.
    if (Window() != nullptr && mPick.IsRunning()) {
        cAIRequester::SelectGadget(Window(), swatch, true);
    }
}

void cParameterGUIMultiColorReplacer::OnSourcePicked(cRGBAPixel pixel, int32_t gadgetId) {
    const int32_t row = RowOf(mSourceIds, gadgetId);
    cMultiColorReplacerValue value = mReplacer->Value();
    const cColorReplacerValue* current = value.At(row);
    if (current == nullptr) {
        return;
    }
    const uint32_t color = ReplacerColorOfPixel(pixel);
    if (current->SourceColor() == color) {
        return; // the pointer rests on the same colour: nothing changes
    }
    cColorReplacerValue replacer = *current;
    replacer.SetSourceColor(color);
    value.SetColorReplacer(row, replacer);
    Store(value);
}

int32_t cParameterGUIMultiColorReplacer::HandleEvent(cAIRequester* window, uint32_t code, void* data) {
    if (code != kEventGadgetDown && code != kEventGadgetUp) {
        return cParameterGUI::HandleEvent(window, code, data);
    }
    const int32_t id = EventGadget(data);
    if (id < 0) {
        return cParameterGUI::HandleEvent(window, code, data);
    }
    // Only the "?" field acts on the press, opening its menu at once. The other gadgets act on the
    // release further down.
    if (code == kEventGadgetDown) {
        if (const int32_t row = RowOf(mQuestionIds, id); row >= 0) {
            ShowDestinationMenu(row);
            return 1;
        }
        // The swatches and buttons hold the press, so the toolkit follows it to its release.
        if (id == mAddId || RowOf(mSourceIds, id) >= 0 || RowOf(mDestinationIds, id) >= 0 ||
            RowOf(mDeleteIds, id) >= 0 || RowOf(mWarningIds, id) >= 0 || RowOf(mToggleIds, id) >= 0) {
            return 1;
        }
        // A press on a name field is left to the base class; its text is read when the release
        // code arrives for it.
        return cParameterGUI::HandleEvent(window, code, data);
    }
    if (id == mAddId) {
        AddReplacer();
        return 1;
    }
    if (const int32_t row = RowOf(mDeleteIds, id); row >= 0) {
        cMultiColorReplacerValue value = mReplacer->Value();
        value.RemoveColorReplacer(row);
        Store(value);
        return 1;
    }
    if (const int32_t row = RowOf(mSourceIds, id); row >= 0) {
        StartSourcePick(row);
        return 1;
    }
    if (const int32_t row = RowOf(mDestinationIds, id); row >= 0) {
        PickDestination(row);
        return 1;
    }
    if (const int32_t row = RowOf(mToggleIds, id); row >= 0) {
        ToggleRow(row);
        return 1;
    }
    if (const int32_t row = RowOf(mNameIds, id); row >= 0) {
        cMultiColorReplacerValue value = mReplacer->Value();
        if (const cColorReplacerValue* current = value.At(row)) {
            const cWString name = cAIRequester::GetGadgetText(window, id);
            // Leaving the field with the same text stores nothing, so it causes no rebuild and no
            // change to record.
            if (name != current->Name()) {
                cColorReplacerValue replacer = *current;
                replacer.SetName(name);
                value.SetColorReplacer(row, replacer);
                Store(value);
            }
        }
        return 1;
    }
    // Here the result is a position among the warned rows: with rows 0 and 2 warned, row 2's
    // button gives 1, which is the right index into mWarnings.
    if (const int32_t row = RowOf(mWarningIds, id); row >= 0) {
        nBase::nUserInteraction::WarningDefaultButton(mWarnings[size_t(row)]);
        return 1;
    }
    // The "?" field did its work on the press, and the labels and arrows have none, so their
    // release is just taken as handled.
    if (RowOf(mQuestionIds, id) >= 0 || RowOf(mIdLabelIds, id) >= 0 || RowOf(mArrowIds, id) >= 0) {
        return 1;
    }
    return cParameterGUI::HandleEvent(window, code, data);
}

void RegisterMultiColorReplacerGUI() {
    RegisterParameterGUIClass<cParameterGUIMultiColorReplacer, cParameterMultiColorReplacer>(
        "cParameterGUIMultiColorReplacer");
}

} // namespace nFilterStack
