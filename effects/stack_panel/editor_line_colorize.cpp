/*
 * Edits a line colouring value in one panel line of variable height: rows of colour sets with a
 * swatch per tone, then rows of destinations that give a line colour, a tone type and a range.
 * CreateGadgets lays the rows out from the value and records the gadget ids in lists, and
 * HandleEvent finds the row of an event by searching those lists. Edits change a copy of the value
 * and hand it whole to Commit. Update then rebuilds the line, so ids and row positions hold just
 * until the next rebuild. The two Check methods decide which colours get a warning button.
 */
#include "effects/stack_panel/editor_line_colorize.h"

#include <algorithm>
#include <memory>

#include "config/localisation.h"
#include "effects/params/parameter_line_colorize.h"
#include "effects/stack_panel/editor_color.h"
#include "effects/stack_panel/internal/editor_events.h"
#include "effects/stack_panel/internal/editor_gadgets.h"
#include "foundation/color_space.h"
#include "foundation/user_interaction.h"
#include "gui/interface_scale.h"
#include "gui/menu.h"
#include "gui/modal_loop.h"
#include "gui/requester.h"
#include "gui/string_gadget.h"
#include "gui/text_filter.h"
#include "image/rgba_block.h"

namespace nFilterStack {

using nHierarchicalGUI::cGUIContext;

namespace {

constexpr uint32_t kTextLcePrevious = 11063231;
constexpr uint32_t kTextLceNext = 11063234;
constexpr uint32_t kTextLceAddSet = 11063235;
constexpr uint32_t kTextLceAddDestination = 11063236;
constexpr uint32_t kTextLceSetName = 11063237;
constexpr uint32_t kTextLceDark = 11063238;
constexpr uint32_t kTextLceNormal = 11063239;
constexpr uint32_t kTextLceLight = 11063240;
constexpr uint32_t kTextLceRange = 11063241;
// These message texts are format strings whose arguments are fixed by the callers: this one takes
// a set id, the two-row text two numbers, the same-tones text three type names and the
// tone-is-line text one. A translation has to keep the matching placeholders.
constexpr uint32_t kTextLceOneSet = 11063242;
constexpr uint32_t kTextLceTwoRows = 11063243;
constexpr uint32_t kTextLceSameTones = 11063244;
constexpr uint32_t kTextLceTonesLabel = 11063245;
constexpr uint32_t kTextLceTonesCount = 11063246;
constexpr uint32_t kTextLceSameDestination = 11063253;
constexpr uint32_t kTextLceToneIsLine = 11063254;

constexpr int32_t kLceToggleWidth = 21;
constexpr int32_t kLceGap = 3;
constexpr int32_t kLceIdWidth = 17;
constexpr int32_t kLceWarningWidth = 17;
constexpr int32_t kLceDeleteWidth = 17;
// Measured from the line's right edge to the button's left edge: 17 units of button leave 3 free
// beside it.
constexpr int32_t kLceDeleteFromRight = 20;
constexpr int32_t kLceSwatchWidth = 51;
constexpr int32_t kLceArrowWidth = 17;
constexpr int32_t kLceTypeWidth = 102;
constexpr int32_t kLceRangeWidth = 34;
constexpr int32_t kLceDragWidth = 21;

using nEditorGadgets::Box;
using nEditorGadgets::Span;

cWString LceText(uint32_t id) {
    return GetLocalizedText(id);
}

// The data must be a pointer event or null. Text edit events carry a different record, so
// HandleEvent deals with them before it calls this.
int32_t LceEventGadget(void* data) {
    return data != nullptr ? static_cast<const cAIPointerEvent*>(data)->gadget : -1;
}

int32_t LceIndexOf(const std::vector<int32_t>& ids, int32_t id) {
    const auto found = std::find(ids.begin(), ids.end(), id);
    return found == ids.end() ? -1 : int32_t(found - ids.begin());
}

cRGBABlock* LceIcon(const char16_t* name) {
    return LoadIconCopy(cWString(name));
}

// The screen pick's state: the swatch that follows the pointer and the last colour under it.
struct cLceSwatchPick {
    cAIRequester* window;
    int32_t swatchId;
    // Starts as the swatch's present colour, so a pick that ends before the pointer has reported a
    // colour yields that one.
    uint32_t last;
};

int32_t LceFollowPick(void* userData, uint32_t color, int32_t state) {
    (void)state;
    auto& pick = *static_cast<cLceSwatchPick*>(userData);
    // Alpha is forced to opaque because the warning checks compare whole 32-bit values: the same
    // red with another alpha would not count as equal.
    pick.last = color | 0xFF000000u;
    ShowColorSwatch(pick.window, pick.swatchId, ArgbPixel(pick.last), false);
    return 1;
}

// The opaque colours of a new set: the hue and saturation of pure blue at lightnesses from 0.25 to 0.75.
cColorSetValue LceNewSet(int32_t tones) {
    double h = 0.0;
    double s = 0.0;
    double l = 0.0;
    RGBToHSL(0.0, 0.0, 1.0, &h, &s, &l);
    cColorSetValue set;
    set.active = true;
    for (int32_t k = 0; k < tones; ++k) {
        // Three tones get 0.25, 0.5 and 0.75, and five get steps of 0.125. A single tone takes
        // 0.5, which also avoids a division by zero.
        const double lightness = tones > 1 ? k * 0.5 / (tones - 1) + 0.25 : 0.5;
        double r = 0.0;
        double g = 0.0;
        double b = 0.0;
        HSLToRGB(h, s, lightness, &r, &g, &b);
        // The clamp keeps rounding errors of the conversion out of the neighbouring channels, and
        // the cast rounds down: 0.5 becomes 127.
        const uint32_t rr = uint32_t(std::clamp(r, 0.0, 1.0) * 255.0);
        const uint32_t gg = uint32_t(std::clamp(g, 0.0, 1.0) * 255.0);
        const uint32_t bb = uint32_t(std::clamp(b, 0.0, 1.0) * 255.0);
        set.AddColor(0xFF000000u | rr << 16 | gg << 8 | bb);
    }
    return set;
}

} // namespace

cParameterGUILineColorizeEnhanced::cParameterGUILineColorizeEnhanced(cGroupGUI* group,
                                                                     cParameterLineColorizeEnhanced* parameter)
    : cSimpleParameterGUI<cLineColorizeEnhancedValue>(group, parameter), mSetting(parameter) {
    // The same lists appear in RemoveGadgets. A new id list has to be added there too, or its
    // gadgets stay in the window after a rebuild. The 16 is just reserved space, not a limit on
    // rows.
    for (std::vector<int32_t>* list :
         {&mSetCheckIds, &mHeaderIds, &mSetIdLabelIds, &mWarningIds, &mSetSwatchIds, &mSetDeleteIds,
          &mDestinationCheckIds, &mDestinationSwatchIds, &mDestinationArrowIds, &mTypeFieldIds, &mRangeLabelIds,
          &mRangeFieldIds, &mRangeDragIds, &mDestinationDeleteIds})
        list->reserve(16);
}

cParameterGUILineColorizeEnhanced::~cParameterGUILineColorizeEnhanced() = default;

// Each set and each destination adds one row, whether active or not, and the fixed part covers the
// other rows and the separator. Two sets and one destination give three row steps plus the fixed
// height. The number of tones has no effect, as they share the width of a row.
int32_t cParameterGUILineColorizeEnhanced::Height() const {
    const cLineColorizeEnhancedValue* value = mSetting->ValueAddress();
    return kRowStep * (value->ColorSetCount() + value->DestinationCount()) + kFixedHeight;
}

cWString cParameterGUILineColorizeEnhanced::TypeName(int32_t type) const {
    return TypeName(type, mSetting->ValueAddress()->ColorsPerSet());
}

cWString cParameterGUILineColorizeEnhanced::TypeName(int32_t type, int32_t colorsPerSet) {
    if (type == kLineToneBefore)
        return LceText(kTextLcePrevious);
    if (type == kLineToneAfter)
        return LceText(kTextLceNext);
    // Names count outwards from the middle tone. With 3 tones, types 0, 1 and 2 are dark 1, normal
    // and light 1. With 4 the middle is index 1, so there is one dark tone and two light ones, up
    // to light 2 for type 3.
    const int32_t middle = (colorsPerSet - 1) / 2;
    if (type < middle)
        return LceText(kTextLceDark) + cWString::Format(u"%d", middle - type);
    if (type > middle)
        return LceText(kTextLceLight) + cWString::Format(u"%d", type - middle);
    return LceText(kTextLceNormal);
}

uint32_t cParameterGUILineColorizeEnhanced::UsedTypes() const {
    uint32_t used = 0;
    // The bounds on the type keep the shift defined, as a 32-bit value can't be shifted by a
    // negative amount or by 32 and more. Inactive destinations set no bit, so a tone that just
    // they use raises no warning.
    for (const cDestinationValue& destination : mSetting->ValueAddress()->Destinations())
        if (destination.active && destination.type >= 0 && destination.type < 32)
            used |= 1u << destination.type;
    return used;
}

namespace {

// The name of the type a warning is about: the lowest tone index below the count, else the previous or next tone.
cWString LceFlaggedTypeName(uint32_t flagged, int32_t count, int32_t colorsPerSet) {
    for (int32_t t = 0; t < count && t < 20; ++t)
        if ((flagged & (1u << t)) != 0)
            return cParameterGUILineColorizeEnhanced::TypeName(t, colorsPerSet);
    if ((flagged & (1u << kLineToneBefore)) != 0)
        return LceText(kTextLcePrevious);
    return LceText(kTextLceNext);
}

// The bits of the tone indices 0 ... count - 1.
uint32_t LceToneBits(int32_t count) {
    uint32_t bits = 0;
    // A count of 3 gives binary 111. The cap of 20 keeps the shift in range however many colours a
    // set holds.
    for (int32_t t = 0; t < count && t < 20; ++t)
        bits |= 1u << t;
    return bits;
}

} // namespace

// Looks for a colour that makes the choice of tone ambiguous for the types in use, and stops at
// the first clash, so a swatch has at most one warning. The order is the same set, other active
// sets, then line colours. The message is written just when the result is true. With no type in
// use, or with an inactive set, nothing is reported.
bool cParameterGUILineColorizeEnhanced::CheckSetColor(int32_t setIndex, int32_t tone, uint32_t usedTypes,
                                                      cWString& message) const {
    const cLineColorizeEnhancedValue& value = *mSetting->ValueAddress();
    if (usedTypes == 0 || setIndex < 0 || setIndex >= value.ColorSetCount())
        return false;
    const cColorSetValue& set = value.ColorSets()[size_t(setIndex)];
    const int32_t count = set.ColorCount();
    if (!set.active || tone < 0 || tone >= count)
        return false;
    const int32_t perSet = value.ColorsPerSet();
    const uint32_t x = set.colors[size_t(tone)];
    // Another tone of the same set.
    for (int32_t j = 0; j < count; ++j) {
        if (j == tone || set.colors[size_t(j)] != x)
            continue;
        // Within one set, equal tones don't disturb a destination that names a fixed tone, since
        // that gives the same result from either match. That leaves the previous and next types,
        // whose result depends on which of the two positions was matched.
        uint32_t excused = LceToneBits(count);
        // Equal tones 0 and 1 are accepted for the previous type, and the last two for the next
        // type. In a set of three, equal tones 0 and 2 are still flagged when either of those
        // types is in use.
        if (std::min(tone, j) == 0 && std::max(tone, j) == 1)
            excused |= 1u << kLineToneBefore;
        if (std::min(tone, j) == count - 2 && std::max(tone, j) == count - 1)
            excused |= 1u << kLineToneAfter;
        const uint32_t flagged = usedTypes & ~excused;
        if (flagged == 0)
            continue;
        message = cWString::Format(LceText(kTextLceOneSet).Text(), set.id) +
                  cWString::Format(LceText(kTextLceSameTones).Text(), TypeName(j).Text(), TypeName(tone).Text(),
                                   LceFlaggedTypeName(flagged, count, perSet).Text());
        return true;
    }
    // The same colour in another active set.
    for (int32_t s = 0; s < value.ColorSetCount(); ++s) {
        const cColorSetValue& other = value.ColorSets()[size_t(s)];
        if (s == setIndex || !other.active)
            continue;
        for (int32_t k = 0; k < other.ColorCount(); ++k) {
            if (other.colors[size_t(k)] != x)
                continue;
            // Across two sets, a fixed tone is excused just when the shared colour sits at that
            // same index in both. If both have it at index 1, type 1 passes but type 2 is flagged,
            // because each set would supply its own tone 2.
            uint32_t excused = 0;
            if (k == tone && k < 20)
                excused |= 1u << k;
            // Two first tones are excused for the previous type and two last tones for the next
            // type. The last position is taken from each set's own count, so sets of different
            // lengths can still match there.
            if (k == 0 && tone == 0)
                excused |= 1u << kLineToneBefore;
            if (k == other.ColorCount() - 1 && tone == count - 1)
                excused |= 1u << kLineToneAfter;
            const uint32_t flagged = usedTypes & ~excused;
            if (flagged == 0)
                continue;
            message = cWString::Format(LceText(kTextLceTwoRows).Text(), set.id, other.id) +
                      cWString::Format(LceText(kTextLceSameTones).Text(), TypeName(tone).Text(), TypeName(k).Text(),
                                       LceFlaggedTypeName(flagged, count, perSet).Text());
            return true;
        }
    }
    // A line colour that is recoloured.
    for (int32_t n = 0; n < value.DestinationCount(); ++n) {
        // An equal line colour is reported whatever the destination's type is, as the colour would
        // be both a tone to look up and a line to recolour.
        const cDestinationValue& destination = value.Destinations()[size_t(n)];
        if (!destination.active || destination.color != x)
            continue;
        message = cWString::Format(LceText(kTextLceTwoRows).Text(), set.id, n) +
                  cWString::Format(LceText(kTextLceToneIsLine).Text(), TypeName(tone).Text());
        return true;
    }
    return false;
}

// The destination's side of the check. A clash with a tone of an active set is reported before a
// second active destination of the same colour, and the first hit ends the search. Inactive rows
// are neither warned about nor counted against others.
bool cParameterGUILineColorizeEnhanced::CheckDestination(int32_t index, cWString& message) const {
    const cLineColorizeEnhancedValue& value = *mSetting->ValueAddress();
    if (index < 0 || index >= value.DestinationCount())
        return false;
    const cDestinationValue& destination = value.Destinations()[size_t(index)];
    if (!destination.active)
        return false;
    for (int32_t s = 0; s < value.ColorSetCount(); ++s) {
        const cColorSetValue& set = value.ColorSets()[size_t(s)];
        if (!set.active)
            continue;
        const int32_t j = set.IndexOf(destination.color);
        if (j < 0)
            continue;
        message = cWString::Format(LceText(kTextLceTwoRows).Text(), set.id, s) +
                  cWString::Format(LceText(kTextLceToneIsLine).Text(), TypeName(j).Text());
        return true;
    }
    for (int32_t n = 0; n < value.DestinationCount(); ++n) {
        const cDestinationValue& other = value.Destinations()[size_t(n)];
        if (n != index && other.active && other.color == destination.color) {
            message = LceText(kTextLceSameDestination);
            return true;
        }
    }
    return false;
}

// Ids are taken one after another from the context, and counting them here lets RemoveGadgets step
// over exactly as many. An id taken past this method would make that count wrong.
int32_t cParameterGUILineColorizeEnhanced::TakeId(cGUIContext& context) {
    const int32_t id = context.GadgetId();
    context.AddGadgetIds(1);
    ++mBuiltIds;
    return id;
}

// Builds the rows from top to bottom and appends to the id lists in row order, so an index in a
// per-row list is also the row's index in the value. The lists have to be empty on entry, which
// RemoveGadgets sees to. The height is stored now because the value may have changed by the time
// the gadgets are removed.
void cParameterGUILineColorizeEnhanced::CreateGadgets(cGUIContext& context) {
    SetWindow(context.Requester());
    cAIRequester* window = Window();
    const cLineColorizeEnhancedValue value = mSetting->Value();
    const int32_t perSet = value.ColorsPerSet();
    const int32_t left = context.Column(0);
    const int32_t valueLeft = context.Column(4);
    const int32_t right = context.Column(5);
    const int32_t top = context.Y();
    const int32_t height = Height();
    mBuiltIds = 0;
    mBuiltHeight = height;

    mSeparatorId = TakeId(context);
    window->AddSeparator(mSeparatorId, 1, Box(right, top, 1, height), cWString());

    int32_t row = top + kEditorRowOffset;
    mColorsPerSetLabelId = TakeId(context);
    window->AddTextAligned(mColorsPerSetLabelId, Span(left, valueLeft - 4, row, kRowHeight),
                           LceText(kTextLceTonesLabel), 2);
    mColorsPerSetFieldId = TakeId(context);
    window->AddValueField(mColorsPerSetFieldId, Span(valueLeft, right - 4, row, kRowHeight), cWString());
    window->SetGadgetLabelAlign(mColorsPerSetFieldId, 1, cWString::Format(LceText(kTextLceTonesCount).Text(), perSet));

    row += kRowStep;
    mAddSetId = TakeId(context);
    window->AddActionButton(mAddSetId, Span(left, valueLeft, row, kRowHeight), LceText(kTextLceAddSet));

    // Worked out once for the whole build, as it walks the destinations and would otherwise do so
    // for each swatch.
    const uint32_t used = UsedTypes();
    // The tone columns between the set id labels and the delete buttons.
    const int32_t idLeft = left + kLceToggleWidth + kLceGap;
    const int32_t areaLeft = idLeft + kLceIdWidth + kLceGap;
    const int32_t deleteLeft = right - kLceDeleteFromRight;
    const int32_t areaWidth = deleteLeft - 4 - areaLeft;
    std::vector<int32_t> columnX;
    std::vector<int32_t> columnWidth;
    {
        int32_t x = areaLeft;
        const int32_t spread = areaWidth - kLceGap * (perSet - 1);
        for (int32_t k = 0; k < perSet; ++k) {
            const int32_t w = SpreadRemainder(spread, perSet, k);
            columnX.push_back(x);
            columnWidth.push_back(w);
            x += w + kLceGap;
        }
    }
    row += kRowStep;
    for (int32_t k = 0; k < perSet; ++k) {
        const int32_t id = TakeId(context);
        window->AddTextAligned(id, Box(columnX[size_t(k)], row, columnWidth[size_t(k)], kRowHeight), TypeName(k), 1);
        mHeaderIds.push_back(id);
    }

    for (int32_t s = 0; s < value.ColorSetCount(); ++s) {
        row += kRowStep;
        const cColorSetValue& set = value.ColorSets()[size_t(s)];
        const int32_t check = TakeId(context);
        window->AddToggleGadget(check, Box(left, row, kLceToggleWidth, kRowHeight), cWString(), set.active);
        mSetCheckIds.push_back(check);
        const int32_t label = TakeId(context);
        window->AddTextAligned(label, Box(idLeft, row, kLceIdWidth, kRowHeight), cWString::Format(u"%d", set.id), 1);
        mSetIdLabelIds.push_back(label);
        // Tones beyond the columns are kept in the value but not shown.
        for (int32_t k = 0; k < set.ColorCount() && k < perSet; ++k) {
            int32_t x = columnX[size_t(k)];
            int32_t w = columnWidth[size_t(k)];
            cWString message;
            // The warning button takes its 17 units and a gap of 1 from the swatch's own column,
            // so the headers above still line up. The swatch keeps a width of at least 1 in a
            // narrow panel.
            if (CheckSetColor(s, k, used, message)) {
                const int32_t warning = TakeId(context);
                window->AddActionButton(warning, Box(x, row, kLceWarningWidth, kRowHeight), cWString());
                cAIRequester::SetGadgetImage(window, warning, LceIcon(u"Warning.dip"), 0);
                window->SetGadgetHelp(warning, message, cWString());
                mWarningIds.push_back(warning);
                // Kept in step with the warning ids, which sets and destinations share: the
                // position of an id gives the message to show on a click.
                mWarningMessages.push_back(message);
                x += kLceWarningWidth + 1;
                w -= kLceWarningWidth + 1;
            }
            const int32_t swatch = TakeId(context);
            window->AddStatButton(swatch, Box(x, row, std::max(w, 1), kRowHeight), cWString());
            ShowColorSwatch(window, swatch, ArgbPixel(set.colors[size_t(k)]), false);
            mSetSwatchIds.push_back(swatch);
            // A swatch's position in its list doesn't give the row, as sets may hold different
            // numbers of colours. The set and tone are therefore stored beside the id and have to
            // be added together with it.
            mSetSwatchTones.emplace_back(s, k);
        }
        const int32_t remove = TakeId(context);
        window->AddActionButton(remove, Box(deleteLeft, row, kLceDeleteWidth, kRowHeight), cWString());
        cAIRequester::SetGadgetImage(window, remove, LceIcon(u"SystemClose.dip"), 0);
        mSetDeleteIds.push_back(remove);
    }

    // The separator takes 4 units between the sets and the destinations.
    const int32_t separatorTop = row + kRowHeight + 1;
    mHorizontalSeparatorId = TakeId(context);
    window->AddSeparator(mHorizontalSeparatorId, 0, Span(left, right, separatorTop, 2), cWString());
    row = separatorTop + 2 + 2 + kEditorRowOffset;

    mAddDestinationId = TakeId(context);
    window->AddActionButton(mAddDestinationId, Span(left, valueLeft, row, kRowHeight), LceText(kTextLceAddDestination));
    for (int32_t d = 0; d < value.DestinationCount(); ++d) {
        row += kRowStep;
        const cDestinationValue& destination = value.Destinations()[size_t(d)];
        const int32_t check = TakeId(context);
        window->AddToggleGadget(check, Box(left, row, kLceToggleWidth, kRowHeight), cWString(), destination.active);
        mDestinationCheckIds.push_back(check);
        int32_t x = left + kLceToggleWidth + kLceGap;
        int32_t swatchWidth = kLceSwatchWidth;
        cWString message;
        if (CheckDestination(d, message)) {
            const int32_t warning = TakeId(context);
            window->AddActionButton(warning, Box(x, row, kLceWarningWidth, kRowHeight), cWString());
            cAIRequester::SetGadgetImage(window, warning, LceIcon(u"Warning.dip"), 0);
            window->SetGadgetHelp(warning, message, cWString());
            mWarningIds.push_back(warning);
            mWarningMessages.push_back(message);
            // The warning and the shortened swatch, 17 and 34, add up to the usual 51, so the
            // arrow and type field stay in line with rows that have no warning.
            x += kLceWarningWidth;
            swatchWidth = kLceSwatchWidth - kLceWarningWidth;
        }
        const int32_t swatch = TakeId(context);
        window->AddStatButton(swatch, Box(x, row, swatchWidth, kRowHeight), cWString());
        ShowColorSwatch(window, swatch, ArgbPixel(destination.color), false);
        mDestinationSwatchIds.push_back(swatch);
        x += swatchWidth + kLceGap;
        const int32_t arrow = TakeId(context);
        window->AddTextAligned(arrow, Box(x, row, kLceArrowWidth, kRowHeight), cWString(u"=>"), 1);
        mDestinationArrowIds.push_back(arrow);
        x += kLceArrowWidth + kLceGap;
        const int32_t type = TakeId(context);
        window->AddValueField(type, Box(x, row, kLceTypeWidth, kRowHeight), cWString());
        window->SetGadgetLabelAlign(type, 1, TypeName(destination.type));
        mTypeFieldIds.push_back(type);
        x += kLceTypeWidth + kLceGap;
        // The range gadgets are placed from the right: the drag gadget begins 44 units before the
        // line's right edge and the field 81 before it. The label gets what is left after the type
        // field, and at least 1 unit, so its width never turns negative.
        const int32_t dragLeft = deleteLeft - kLceGap - kLceDragWidth;
        const int32_t fieldLeft = dragLeft - kLceGap - kLceRangeWidth;
        const int32_t label = TakeId(context);
        window->AddTextAligned(label, Span(x, std::max(x + 1, fieldLeft - 4), row, kRowHeight), LceText(kTextLceRange),
                               2);
        mRangeLabelIds.push_back(label);
        const int32_t field = TakeId(context);
        window->AddStringGadget(field, Box(fieldLeft, row, kLceRangeWidth, kRowHeight),
                                cWString::Format(u"%d", destination.range));
        mRangeFieldIds.push_back(field);
        const int32_t drag = TakeId(context);
        window->AddGadgetKind14(drag, Box(dragLeft, row, kLceDragWidth, kRowHeight), cWString());
        mRangeDragIds.push_back(drag);
        const int32_t remove = TakeId(context);
        window->AddActionButton(remove, Box(deleteLeft, row, kLceDeleteWidth, kRowHeight), cWString());
        cAIRequester::SetGadgetImage(window, remove, LceIcon(u"SystemClose.dip"), 0);
        mDestinationDeleteIds.push_back(remove);
    }
    context.AddY(height);
}

// An id of -1 means no gadget is held. The id is forgotten even without a window, so a second call
// does nothing.
void cParameterGUILineColorizeEnhanced::RemoveHeld(int32_t& id) {
    if (id != -1 && Window() != nullptr)
        Window()->RemoveGadget(id);
    id = -1;
}

void cParameterGUILineColorizeEnhanced::RemoveHeld(std::vector<int32_t>& ids) {
    for (int32_t& id : ids)
        RemoveHeld(id);
    ids.clear();
}

// Takes down what CreateGadgets built and empties the lists, ready for the next build.
void cParameterGUILineColorizeEnhanced::RemoveGadgets(cGUIContext& context) {
    SetWindow(context.Requester());
    for (int32_t* id : {&mSeparatorId, &mColorsPerSetFieldId, &mColorsPerSetLabelId, &mAddSetId,
                        &mHorizontalSeparatorId, &mAddDestinationId})
        RemoveHeld(*id);
    for (std::vector<int32_t>* list :
         {&mSetCheckIds, &mHeaderIds, &mSetIdLabelIds, &mWarningIds, &mSetSwatchIds, &mSetDeleteIds,
          &mDestinationCheckIds, &mDestinationSwatchIds, &mDestinationArrowIds, &mTypeFieldIds, &mRangeLabelIds,
          &mRangeFieldIds, &mRangeDragIds, &mDestinationDeleteIds})
        RemoveHeld(*list);
    // These two run parallel to the swatch and warning ids, so they are emptied with them. Left
    // over entries would pair new gadgets with old tones or messages.
    mSetSwatchTones.clear();
    mWarningMessages.clear();
    // The context moves on by the stored count and height, not by new ones: after a set is added,
    // Height() already includes a row that was never built, and the lines below would be looked
    // for in the wrong place.
    context.AddGadgetIds(mBuiltIds);
    context.AddY(mBuiltHeight);
    mBuiltIds = 0;
    mBuiltHeight = 0;
}

// The edits made here and in the menus end in this call with a complete value, so the callers
// change a copy and never the parameter's own data.
void cParameterGUILineColorizeEnhanced::Commit(const cLineColorizeEnhancedValue& value) {
    mSetting->SetValueNoKey(value);
}

// Follows the pointer over the screen with the swatch as a preview. A result of 1 accepts the last
// colour seen. Any other result paints the old colour back and leaves the output unwritten, so
// callers must test the return value first. The pick record lives on the stack and is valid just
// during the tracking call.
bool cParameterGUILineColorizeEnhanced::PickOnSwatch(int32_t swatchId, uint32_t current, uint32_t* picked) {
    cLceSwatchPick pick{Window(), swatchId, current};
    if (TrackPointerUntilClick(&LceFollowPick, &pick) == 1) {
        *picked = pick.last;
        ShowColorSwatch(Window(), swatchId, ArgbPixel(pick.last), false);
        return true;
    }
    ShowColorSwatch(Window(), swatchId, ArgbPixel(current), false);
    return false;
}

void cParameterGUILineColorizeEnhanced::ShowColorsPerSetMenu() {
    const int32_t current = mSetting->ValueAddress()->ColorsPerSet();
    cAIMenu menu;
    for (int32_t n = 3; n <= 5; ++n)
        menu.AddItem(cWString::Format(LceText(kTextLceTonesCount).Text(), n), n, n == current ? kMenuItemMarked : 0,
                     nullptr, nullptr);
    // Items carry the tone count as their id, while the starting entry is a position: 4 tones mean
    // position 1. The clamp covers a value whose count lies outside 3 to 5.
    const int32_t chosen = menu.Popup(std::clamp(current - 3, 0, 2));
    // A result that is none of the items leaves the value alone.
    if (chosen < 3 || chosen > 5)
        return;
    cLineColorizeEnhancedValue value = mSetting->Value();
    value.SetColorsPerSet(chosen);
    Commit(value);
}

void cParameterGUILineColorizeEnhanced::ShowTypeMenu(int32_t destination) {
    cLineColorizeEnhancedValue value = mSetting->Value();
    if (destination < 0 || destination >= value.DestinationCount())
        return;
    const int32_t current = value.Destinations()[size_t(destination)].type;
    const int32_t perSet = value.ColorsPerSet();
    cAIMenu menu;
    // The menu runs from darker to lighter: previous tone, the indices 0 to count - 1, next tone.
    // The list also serves to check the answer, since the ids of the first and last entries don't
    // follow on from the indices.
    std::vector<int32_t> order;
    order.push_back(kLineToneBefore);
    for (int32_t t = 0; t < perSet; ++t)
        order.push_back(t);
    order.push_back(kLineToneAfter);
    // A destination may still hold a tone the present count no longer offers, such as type 4 with
    // 3 tones. No item is marked then and the menu starts at its first entry.
    int32_t currentIndex = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        const int32_t type = order[i];
        if (type == current)
            currentIndex = int32_t(i);
        menu.AddItem(TypeName(type), type, type == current ? kMenuItemMarked : 0, nullptr, nullptr);
    }
    const int32_t chosen = menu.Popup(currentIndex);
    if (std::find(order.begin(), order.end(), chosen) == order.end())
        return;
    cDestinationValue changed = value.Destinations()[size_t(destination)];
    changed.type = chosen;
    value.SetDestination(destination, changed);
    Commit(value);
}

// Text edits come first, then presses and drag steps, and last the releases, which make most of
// the changes. What isn't recognised goes to the base class. Each branch returns right after its
// commit, because a rebuild makes the id and the row index it worked with invalid.
int32_t cParameterGUILineColorizeEnhanced::HandleEvent(cAIRequester* window, uint32_t code, void* data) {
    if (code == kEditorEventTextEdited && data != nullptr) {
        auto* change = static_cast<cStringChangeRecord*>(data);
        if (LceIndexOf(mRangeFieldIds, change->gadget) < 0)
            return cSimpleParameterGUI<cLineColorizeEnhancedValue>::HandleEvent(window, code, data);
        // Filters the text while it is being typed. The limits of 0 and 255 are applied when the
        // entry ends.
        KeepSignedInteger(change->text);
        return 1;
    }
    const int32_t id = LceEventGadget(data);
    if (id < 0)
        return cSimpleParameterGUI<cLineColorizeEnhancedValue>::HandleEvent(window, code, data);

    if (code == kEditorEventPressed) {
        if (const int32_t d = LceIndexOf(mTypeFieldIds, id); d >= 0) {
            ShowTypeMenu(d);
            return 1;
        }
        if (const int32_t d = LceIndexOf(mRangeDragIds, id); d >= 0) {
            // A drag starts from the stored range, not from text left in the field. One running
            // value serves all rows, so a press has to set it before the steps of a new drag
            // arrive.
            sDragRange = std::clamp(mSetting->ValueAddress()->Destinations()[size_t(d)].range, 0, 255);
            return 1;
        }
        // The swatches hold the press: the toolkit follows it to the release, which picks.
        if (LceIndexOf(mSetSwatchIds, id) >= 0 || LceIndexOf(mDestinationSwatchIds, id) >= 0)
            return 1;
    }
    if (code == kEditorEventDragStep) {
        if (const int32_t d = LceIndexOf(mRangeDragIds, id); d >= 0) {
            // The clamp acts at each step, so overshoot isn't saved up: from 250, a step of 10
            // gives 255, and a step back of 5 gives 250 at once. Steps change just the field's
            // text, which avoids a commit, and a rebuild of the gadget being dragged, in the
            // middle of the drag.
            sDragRange = std::clamp(sDragRange + static_cast<const cAIPointerEvent*>(data)->value, 0, 255);
            cAIRequester::SetStringGadgetText(Window(), mRangeFieldIds[size_t(d)], cWString::Format(u"%d", sDragRange));
            return 1;
        }
    }
    if (code != kEditorEventReleased)
        return cSimpleParameterGUI<cLineColorizeEnhancedValue>::HandleEvent(window, code, data);

    // The branches below work on this copy, so one that ends without a commit, such as a cancelled
    // pick, leaves the parameter as it was.
    cLineColorizeEnhancedValue value = mSetting->Value();
    if (id == mAddSetId && id != -1) {
        value.AddColorSet(LceNewSet(value.ColorsPerSet()), LceText(kTextLceSetName));
        Commit(value);
        return 1;
    }
    if (id == mAddDestinationId && id != -1) {
        // A new destination starts active, as opaque blue with the previous tone and a range of 0.
        value.AddDestination(cDestinationValue(0xFF0000FFu, kLineToneBefore, 0, true));
        Commit(value);
        return 1;
    }
    if (id == mColorsPerSetFieldId && id != -1) {
        ShowColorsPerSetMenu();
        return 1;
    }
    if (const int32_t s = LceIndexOf(mSetDeleteIds, id); s >= 0) {
        value.RemoveColorSet(s);
        Commit(value);
        return 1;
    }
    if (const int32_t d = LceIndexOf(mDestinationDeleteIds, id); d >= 0) {
        value.RemoveDestination(d);
        Commit(value);
        return 1;
    }
    if (const int32_t i = LceIndexOf(mSetSwatchIds, id); i >= 0) {
        // The stored pair leads from the swatch to its set and tone. The set is changed as a whole
        // copy, so tones beyond the visible columns are kept.
        const auto [s, k] = mSetSwatchTones[size_t(i)];
        cColorSetValue set = value.ColorSets()[size_t(s)];
        uint32_t picked = 0;
        if (PickOnSwatch(id, set.colors[size_t(k)], &picked)) {
            set.SetColor(k, picked);
            value.SetColorSet(s, set);
            Commit(value);
        }
        return 1;
    }
    if (const int32_t d = LceIndexOf(mDestinationSwatchIds, id); d >= 0) {
        cDestinationValue destination = value.Destinations()[size_t(d)];
        uint32_t picked = 0;
        if (PickOnSwatch(id, destination.color, &picked)) {
            destination.color = picked;
            value.SetDestination(d, destination);
            Commit(value);
        }
        return 1;
    }
    if (const int32_t s = LceIndexOf(mSetCheckIds, id); s >= 0) {
        cColorSetValue set = value.ColorSets()[size_t(s)];
        set.active = !set.active;
        value.SetColorSet(s, set);
        Commit(value);
        return 1;
    }
    if (const int32_t d = LceIndexOf(mDestinationCheckIds, id); d >= 0) {
        cDestinationValue destination = value.Destinations()[size_t(d)];
        destination.active = !destination.active;
        value.SetDestination(d, destination);
        Commit(value);
        return 1;
    }
    if (const int32_t d = LceIndexOf(mRangeFieldIds, id); d >= 0) {
        // The limited number is written back so that field and value agree: an entry of 300 is
        // shown and stored as 255, and -5 as 0.
        const int32_t range = std::clamp(nEditorGadgets::FieldInteger(Window(), id), 0, 255);
        cAIRequester::SetStringGadgetText(Window(), id, cWString::Format(u"%d", range));
        cDestinationValue destination = value.Destinations()[size_t(d)];
        destination.range = range;
        value.SetDestination(d, destination);
        Commit(value);
        return 1;
    }
    if (const int32_t d = LceIndexOf(mRangeDragIds, id); d >= 0) {
        cAIRequester::SetStringGadgetText(Window(), mRangeFieldIds[size_t(d)], cWString::Format(u"%d", sDragRange));
        cDestinationValue destination = value.Destinations()[size_t(d)];
        // The release stores the range gathered during the drag, so a whole drag makes a single
        // commit. A press and release without a step commits the starting range.
        destination.range = sDragRange;
        value.SetDestination(d, destination);
        Commit(value);
        return 1;
    }
    if (const int32_t w = LceIndexOf(mWarningIds, id); w >= 0) {
        nBase::nUserInteraction::WarningDefaultButton(mWarningMessages[size_t(w)]);
        return 1;
    }
    return cSimpleParameterGUI<cLineColorizeEnhancedValue>::HandleEvent(window, code, data);
}

// A change may add rows, alter the height or raise and clear warnings, so the line is rebuilt
// instead of patched. The id count is above zero just while gadgets are in place, which keeps a
// line that isn't built from being laid out.
void cParameterGUILineColorizeEnhanced::Update(int32_t reason) {
    cSimpleParameterGUI<cLineColorizeEnhancedValue>::Update(reason);
    // The gadgets mirror the value: a built line is laid out again.
    if (mBuiltIds > 0 && Window() != nullptr)
        Relayout();
}

void RegisterLineColorizeEnhancedGUI() {
    // The name is a plain string that doesn't follow the class, so a rename has to be made in both
    // places.
    RegisterParameterGUIClass<cParameterGUILineColorizeEnhanced, cParameterLineColorizeEnhanced>(
        "cParameterGUILineColorizeEnhanced");
}

} // namespace nFilterStack
