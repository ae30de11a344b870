/*
 * Implements six wipe filters for the filter stack: blind, slide, rotary, block, classic and page
 * turn. The shared base builds the direction and progress parameters, each filter adds its own,
 * and Render hands their current values to a drawing engine. Whole frames are drawn in one pass;
 * interlaced output is drawn once per field, with the filter's time moved on by half a frame
 * before the second. Parameter values therefore have to be read inside each pass, after the time
 * has been set. The interlaced paths also depend on the context's work image and leave the
 * destination as it was when that image is absent or of another size.
 */
#include "effects/filters/wipe_filters.h"

#include <memory>
#include <new>

#include "config/localisation.h"
#include "effects/engines/engine.h"
#include "effects/engines/wipe_blind.h"
#include "effects/engines/wipe_block.h"
#include "effects/engines/wipe_classic.h"
#include "effects/engines/wipe_page_turn.h"
#include "effects/engines/wipe_rotary.h"
#include "effects/engines/wipe_slide.h"
#include "effects/filters/filter_anatomy.h"
#include "effects/filters/filter_stack.h"
#include "effects/params/parameter_bool.h"
#include "effects/params/parameter_color.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_enum.h"
#include "effects/params/parameter_gradient.h"
#include "effects/params/parameter_group.h"
#include "effects/params/parameter_integer.h"
#include "effects/params/parameter_point.h"
#include "effects/values/gradient.h"
#include "image/rgba_block.h"

namespace nFilterStack {

namespace {

// The kText numbers here are text ids that the constructors look up through GetLocalizedText when
// a filter is created.
constexpr uint32_t kTextWipeDirection = 42510;
constexpr uint32_t kTextWipeDirectionTip = 42550;
constexpr uint32_t kTextWipeProgress = 42535;
constexpr uint32_t kTextWipeProgressTip = 42552;
constexpr uint32_t kTextWipePercent = 1050;
// Progress is a percentage, which Fraction scales to the range 0 to 1 for the engines.
constexpr double kWipeProgressMaximum = 100.0;

constexpr uint32_t kTextBlindType = 42530;
// This is the first of a run of labels: the constructor adds the type's value to it, so the texts
// must stay consecutive and in the order of the engine's types.
constexpr uint32_t kTextBlindFirstType = 42531;
constexpr uint32_t kTextBlindTypeTip = 42551;
constexpr uint32_t kTextBlindCount = 42536;
constexpr uint32_t kTextBlindCountTip = 42553;
constexpr int32_t kBlindDefaultCount = 5;
constexpr uint32_t kTextRotaryReverse = 42543;
constexpr uint32_t kTextRotaryReverseTip = 42560;
constexpr uint32_t kTextBlockColumns = 42537;
constexpr uint32_t kTextBlockRows = 42538;
constexpr uint32_t kTextBlockColumnsTip = 42554;
constexpr uint32_t kTextBlockRowsTip = 42555;
constexpr int32_t kBlockDefaultCells = 5;
constexpr uint32_t kTextClassicBorderWidth = 42539;
constexpr uint32_t kTextClassicSoftness = 42540;
constexpr uint32_t kTextClassicColour = 42541;
constexpr uint32_t kTextClassicCentre = 42542;
constexpr uint32_t kTextClassicBorderWidthTip = 42556;
constexpr uint32_t kTextClassicSoftnessTip = 42557;
constexpr uint32_t kTextClassicColourTip = 42558;
constexpr uint32_t kTextClassicCentreTip = 42559;
constexpr int32_t kClassicDefaultBand = 5;
constexpr uint32_t kTextPageTurnBack = 42545;
constexpr uint32_t kTextPageTurnBackTip = 42565;
constexpr uint32_t kTextPageTurnNoBack = 42546;
constexpr uint32_t kTextPageTurnPlainBack = 42547;
constexpr uint32_t kTextPageTurnGradientBack = 42548;
constexpr uint32_t kTextPageTurnColourTip = 42566;
constexpr uint32_t kTextPageTurnGradientTip = 42567;
// The back pages' groups: a plain group's editor style.
constexpr int32_t kPageTurnPageStyle = 2;
// This is the number of colours in the table for the back of the page; the array in RenderFrame
// and the call that evaluates the gradient must agree on it.
constexpr int32_t kPageTurnTableSize = 256;

// The direction entries of the wipes, in the order the panel lists them, with their labels.
constexpr int32_t kSideValues[] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
// Labels are paired with kSideValues by position, so value 0 shows text 42511 and value 8 shows
// 42519. The constructors pass the count 9 separately; it must not exceed the length of either
// array.
constexpr uint32_t kSideLabels[] = {42511, 42512, 42513, 42514, 42515, 42516, 42517, 42518, 42519};
// The rotary wipe names its first four pivots the other way round within each pair.
constexpr uint32_t kRotaryLabels[] = {42512, 42511, 42514, 42513, 42515, 42516, 42517, 42518, 42519};
// The list order differs from the numeric order: the fifth entry is value 6 with text 42515, while
// value 4 comes thirteenth with text 42524. The engine receives the value and not the position, so
// an entry must be moved in both arrays together.
constexpr int32_t kClassicValues[] = {0, 1, 2, 3, 6, 7, 8, 9, 12, 13, 14, 15, 4, 5, 10, 11};
constexpr uint32_t kClassicLabels[] = {42511, 42512, 42513, 42514, 42515, 42516, 42517, 42518,
                                       42520, 42521, 42522, 42523, 42524, 42525, 42526, 42527};
// The last two values are swapped against their positions: the third entry is value 3 with text
// 42517, the fourth value 2 with text 42518.
constexpr int32_t kPageTurnValues[] = {0, 1, 3, 2};
constexpr uint32_t kPageTurnLabels[] = {42515, 42516, 42517, 42518};

// The components run blue, green, red, alpha, which is why the third and fourth are the ones at
// 255.
const cRGBAPixel kOpaqueRed{0, 0, 255, 255};

// Each Render tests this before anything else and returns with the destination untouched when it
// fails. The copies and engines behind it rely on both images having pixels and equal sizes.
bool WipeImagesFit(const cRGBABlock* source, const cRGBABlock* destination) {
    return source != nullptr && destination != nullptr && source->HasPixels() && destination->HasPixels() &&
           source->Width() == destination->Width() && source->Height() == destination->Height();
}

// The context's work image when it has the frame's size.
cRGBABlock* WipeWorkImage(cFilterRenderContext& context, const cRGBABlock* destination) {
    // A null result covers both a missing image and one of the wrong size, so callers need a
    // single test before they start on the fields.
    cRGBABlock* work = context.WorkImage();
    if (work == nullptr || work->Width() != destination->Width() || work->Height() != destination->Height())
        return nullptr;
    return work;
}

// The rectangle is taken from the destination alone, so the source must be at least as large;
// WipeImagesFit or an image made to the work size ensures that.
void CopyWhole(const cRGBABlock* source, cRGBABlock* destination) {
    source->CopyRectTo(0, 0, destination, 0, 0, destination->Width(), destination->Height());
}

// Interlaced output cutting into the work image: each field's rows are copied into it, cut with the values of the
// field's time, and copied to the destination. The second field renders half a frame later.
void WipeFieldsInWork(cFilter& filter, cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context,
                      const std::function<void(cRGBABlock* work)>& cut) {
    // The work image is checked before the time is changed or a row written, so giving up here
    // leaves both the filter and the destination as they were.
    cRGBABlock* work = WipeWorkImage(context, destination);
    if (work == nullptr)
        return;
    // The field mode names the field that comes first in time: mode 1 gives the order 1, 2 and
    // mode 2 gives 2, 1.
    const int32_t first = context.FieldMode;
    const int32_t second = first == 1 ? 2 : 1;
    for (int32_t field : {first, second}) {
        // The first field uses the time the filter already has, and the second moves it on: frame
        // 10 renders at 10 and then 10.5. The time is not put back afterwards, so the first field
        // has to be finished by then.
        if (field == second)
            filter.SetTime(double(context.Frame) + 0.5);
        // Passing the field as the last argument writes just that field's rows into the work
        // image, where passing 0 rebuilds a whole picture.
        source->DeinterlaceTo(field, work, field);
        cut(work);
        // Just this field's rows reach the destination, so the second pass leaves the rows of the
        // first in place.
        work->DeinterlaceTo(field, destination, field);
    }
}

// Interlaced output rendering from a whole deinterlaced frame: each field's picture is rebuilt in a temporary image
// from its own rows, rendered from there into the work image, and that field's rows go to the destination.
void WipeFieldsFromFrame(cFilter& filter, cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context,
                         const std::function<void(const cRGBABlock* from, cRGBABlock* work)>& render) {
    cRGBABlock* work = WipeWorkImage(context, destination);
    if (work == nullptr)
        return;
    // The work image receives the result, so the rebuilt picture needs an image of its own. A
    // failed allocation, of the object or of its pixels, ends the render before the destination is
    // touched.
    std::unique_ptr<cRGBABlock> frame(new (std::nothrow) cRGBABlock(work->Width(), work->Height(), 1));
    if (!frame || !frame->HasPixels())
        return;
    const int32_t first = context.FieldMode;
    const int32_t second = first == 1 ? 2 : 1;
    for (int32_t field : {first, second}) {
        if (field == second)
            filter.SetTime(double(context.Frame) + 0.5);
        // The last argument 0 fills all rows from the one field, so an engine that moves pixels
        // between rows does not mix in the other field.
        source->DeinterlaceTo(field, frame.get(), 0);
        render(frame.get(), work);
        work->DeinterlaceTo(field, destination, field);
    }
}

// Values of the field mode other than 1 and 2 take the whole-frame path.
bool Interlaced(const cFilterRenderContext& context) {
    return context.FieldMode == 1 || context.FieldMode == 2;
}

} // namespace

// --- What the wipes share -----------------------------------------------------------------------------------------

cWipeFilter::cWipeFilter(cFilterStack* stack, const char16_t* registeredName, uint32_t displayNameId,
                         int32_t defaultDirection, const int32_t* values, const uint32_t* labelIds,
                         int32_t entryCount, bool progressNow)
    : cFilter(stack, cWString(registeredName), GetLocalizedText(displayNameId), true) {
    // Values and names are collected in step, so entry i of one belongs to entry i of the other,
    // and the parameter stores the value rather than the index.
    cValueArray<int32_t> entries;
    cWStringList names;
    for (int32_t i = 0; i < entryCount; ++i) {
        entries.Append(values[i]);
        names.Append(GetLocalizedText(labelIds[i]));
    }
    mDirection = new cParameterEnum<int32_t>(this, GetLocalizedText(kTextWipeDirection), defaultDirection, entries,
                                             names, 0, GetLocalizedText(kTextWipeDirectionTip));
    AddParameter(mDirection);
    // A filter that wants a parameter of its own between direction and progress passes false and
    // calls AddProgress itself, as the blind wipe does for its type.
    if (progressNow)
        AddProgress();
}

// Every wipe's constructor has to get here exactly once, directly or through the base, because
// Fraction and ResetWipe use mProgress without a null test.
void cWipeFilter::AddProgress() {
    mProgress = new cParameterBoundedDouble(this, GetLocalizedText(kTextWipeProgress), 0.0, 0.0, kWipeProgressMaximum,
                                            false, 0, 0, GetLocalizedText(kTextWipeProgressTip),
                                            GetLocalizedText(kTextWipePercent), 1.0);
    AddParameter(mProgress);
}

// The value is read afresh on each call, so after SetTime the second field gets its own progress.
// A progress of 37.5 gives 0.375.
double cWipeFilter::Fraction() const {
    return mProgress->Value() * 0.01;
}

int32_t cWipeFilter::DirectionValue() const {
    return mDirection->Value();
}

// The starting direction differs between the wipes, so the derived Reset passes it in, and it
// should be the default its constructor uses. Parameters added by the derived class are left to
// that class.
void cWipeFilter::ResetWipe(int32_t direction) {
    cFilter::Reset();
    mDirection->SetValue(direction);
    mProgress->SetValue(0.0);
}

// --- Blind ---------------------------------------------------------------------------------------------------------

const cGUID& cFSFWipeBlind::StaticClassAUID() {
    // The text is parsed on the first call and the same object is returned from then on, so the
    // reference stays valid for callers; the other id functions work the same way.
    static const cGUID id = cGUID::Parse("6744ecf6-c806-11d7-88ce-00105aafaaab");
    return id;
}

const cGUID& cFSFWipeBlind::StaticBinAUID() {
    static const cGUID id = cGUID::Parse("6745c28e-c806-11d7-887e-00105aafaaab");
    return id;
}

void cFSFWipeBlind::Register() {
    // The name must match the one the constructor passes to the base class, which holds for each
    // wipe here.
    RegisterFilterClassAndBin<cFSFWipeBlind>(cWString(u"WipeBlind"));
}

// The base is told not to add the progress yet, so the order of the parameters becomes direction,
// type, progress, number of blinds.
cFSFWipeBlind::cFSFWipeBlind(cFilterStack* stack)
    : cWipeFilter(stack, u"WipeBlind", 42500, cRenderWipeBlind::kMiddle, kSideValues, kSideLabels, 9, false) {
    cValueArray<int32_t> types;
    cWStringList names;
    // The loop includes both ends and counts upwards, so the types between kCut and kSqueeze must
    // have consecutive values. Each value is also the offset of its label from
    // kTextBlindFirstType.
    for (int32_t type = cRenderWipeBlind::kCut; type <= cRenderWipeBlind::kSqueeze; ++type) {
        types.Append(type);
        names.Append(GetLocalizedText(kTextBlindFirstType + uint32_t(type)));
    }
    mType = new cParameterEnum<int32_t>(this, GetLocalizedText(kTextBlindType), cRenderWipeBlind::kCut, types, names, 0,
                                        GetLocalizedText(kTextBlindTypeTip));
    AddParameter(mType);
    AddProgress();
    // The range starts at 1, so the engine is not asked for zero blinds.
    mBlinds = new cParameterBoundedInteger(this, GetLocalizedText(kTextBlindCount), kBlindDefaultCount, 1, 100, true, 0,
                                           0, GetLocalizedText(kTextBlindCountTip), cWString());
    AddParameter(mBlinds);
}

cFSFWipeBlind::~cFSFWipeBlind() = default;

cFilter* cFSFWipeBlind::NewInstance() {
    // The new filter belongs to the same stack but starts with default settings; the values of
    // this one are not carried over. The result is null when the object cannot be allocated.
    return new (std::nothrow) cFSFWipeBlind(Stack());
}

void cFSFWipeBlind::Reset() {
    ResetWipe(cRenderWipeBlind::kMiddle);
    mType->SetValue(cRenderWipeBlind::kCut);
    mBlinds->SetValue(kBlindDefaultCount);
}

// Draws the blinds for one picture, either the whole frame or one rebuilt field, with the
// parameter values of the filter's current time. The two images must be different, since the
// destination is overwritten before the engine reads the picture.
void cFSFWipeBlind::RenderBlinds(const cRGBABlock* picture, cRGBABlock* destination) {
    // The squeeze starts from an empty image, so the places it does not draw stay cleared; the
    // other types start from the full picture and change it.
    if (mType->Value() == cRenderWipeBlind::kSqueeze)
        destination->Clear();
    else
        CopyWhole(picture, destination);
    // The drawing happens in the constructor; the object is not used afterwards.
    cRenderWipeBlind blinds(destination, picture, Fraction(), DirectionValue(), mBlinds->Value(), mType->Value());
}

void cFSFWipeBlind::Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) {
    if (!WipeImagesFit(source, destination))
        return;
    if (!Interlaced(context)) {
        RenderBlinds(source, destination);
        return;
    }
    // Each field's picture is rebuilt in the work image, its blinds rendered into a result image, and its rows
    // taken from there.
    cRGBABlock* work = WipeWorkImage(context, destination);
    if (work == nullptr)
        return;
    // The work image holds the input here, so the result needs an image of its own, and
    // RenderBlinds would otherwise wipe out its own source.
    std::unique_ptr<cRGBABlock> result(new (std::nothrow) cRGBABlock(work->Width(), work->Height(), 1));
    if (!result || !result->HasPixels())
        return;
    const int32_t first = context.FieldMode;
    const int32_t second = first == 1 ? 2 : 1;
    for (int32_t field : {first, second}) {
        if (field == second)
            SetTime(double(context.Frame) + 0.5);
        source->DeinterlaceTo(field, work, 0);
        // The result image is cleared or copied over in full by RenderBlinds, so nothing of the
        // first field remains in it for the second.
        RenderBlinds(work, result.get());
        result->DeinterlaceTo(field, destination, field);
    }
}

// --- Slide --------------------------------------------------------------------------------------------------------

const cGUID& cFSFWipeSlide::StaticClassAUID() {
    static const cGUID id = cGUID::Parse("674bd444-c806-11d7-98b3-00105aafaaab");
    return id;
}

const cGUID& cFSFWipeSlide::StaticBinAUID() {
    static const cGUID id = cGUID::Parse("674caa40-c806-11d7-8c72-00105aafaaab");
    return id;
}

void cFSFWipeSlide::Register() {
    RegisterFilterClassAndBin<cFSFWipeSlide>(cWString(u"WipeSlide"));
}

// The slide adds no parameters: direction and progress from the base are all it uses.
cFSFWipeSlide::cFSFWipeSlide(cFilterStack* stack)
    : cWipeFilter(stack, u"WipeSlide", 42505, nRender8::cWipeSlide::kShrink, kSideValues, kSideLabels, 9) {}

cFSFWipeSlide::~cFSFWipeSlide() = default;

cFilter* cFSFWipeSlide::NewInstance() {
    return new (std::nothrow) cFSFWipeSlide(Stack());
}

void cFSFWipeSlide::Reset() {
    ResetWipe(nRender8::cWipeSlide::kShrink);
}

void cFSFWipeSlide::Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) {
    if (!WipeImagesFit(source, destination))
        return;
    if (!Interlaced(context)) {
        // The destination goes to the engine without the source being copied into it first, unlike
        // in the rotary, block and classic wipes.
        nRender8::RenderWipeSlide(destination, source, Fraction(), DirectionValue());
        return;
    }
    // Progress and direction are read inside the callback, so the second field gets the values of
    // half a frame later. Reading them before the call would freeze both fields at one time.
    WipeFieldsFromFrame(*this, source, destination, context, [this](const cRGBABlock* from, cRGBABlock* work) {
        nRender8::RenderWipeSlide(work, from, Fraction(), DirectionValue());
    });
}

// --- Rotary -------------------------------------------------------------------------------------------------------

const cGUID& cFSFWipeRotary::StaticClassAUID() {
    static const cGUID id = cGUID::Parse("674a22a2-c806-11d7-80d2-00105aafaaab");
    return id;
}

const cGUID& cFSFWipeRotary::StaticBinAUID() {
    static const cGUID id = cGUID::Parse("674af592-c806-11d7-85a6-00105aafaaab");
    return id;
}

void cFSFWipeRotary::Register() {
    RegisterFilterClassAndBin<cFSFWipeRotary>(cWString(u"WipeRotary"));
}

// The values are those of the other side wipes but the labels come from kRotaryLabels, so value 0
// shows text 42512 here and 42511 elsewhere.
cFSFWipeRotary::cFSFWipeRotary(cFilterStack* stack)
    : cWipeFilter(stack, u"WipeRotary", 42504, nRender8::cWipeRotary::kCentre, kSideValues, kRotaryLabels, 9) {
    mReverse = new cParameterBool(this, GetLocalizedText(kTextRotaryReverse), false, true, 0, 0,
                                  GetLocalizedText(kTextRotaryReverseTip));
    AddParameter(mReverse);
}

cFSFWipeRotary::~cFSFWipeRotary() = default;

cFilter* cFSFWipeRotary::NewInstance() {
    return new (std::nothrow) cFSFWipeRotary(Stack());
}

void cFSFWipeRotary::Reset() {
    ResetWipe(nRender8::cWipeRotary::kCentre);
    mReverse->SetValue(false);
}

void cFSFWipeRotary::Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) {
    if (!WipeImagesFit(source, destination))
        return;
    // The image must already hold the picture or the field's rows when this runs. The parameters
    // are read on each call, which lets the same lambda serve both fields at their own times.
    auto cut = [&](cRGBABlock* image) {
        nRender8::RenderWipeRotary(image, source, Fraction(), DirectionValue(), mReverse->Value(),
                                   context.PixelAspect);
    };
    if (!Interlaced(context)) {
        CopyWhole(source, destination);
        cut(destination);
        return;
    }
    cRGBABlock* work = WipeWorkImage(context, destination);
    if (work == nullptr)
        return;
    // The first field is cut in the work image, the second straight in the destination; the first field's rows
    // then go over it.
    const int32_t first = context.FieldMode;
    const int32_t second = first == 1 ? 2 : 1;
    source->DeinterlaceTo(first, work, first);
    cut(work);
    // The first field must be cut before this line, because its progress belongs to the earlier
    // time.
    SetTime(double(context.Frame) + 0.5);
    source->DeinterlaceTo(second, destination, second);
    cut(destination);
    // This copy has to come last: the second cut worked on the whole destination and may have
    // changed the first field's rows. With field mode 1, field 1 ends up from the work image and
    // field 2 from the cut in the destination.
    work->DeinterlaceTo(first, destination, first);
}

// --- Block --------------------------------------------------------------------------------------------------------

const cGUID& cFSFWipeBlock::StaticClassAUID() {
    static const cGUID id = cGUID::Parse("7050067c-2355-4eb1-96ff-6ebaea6cd94c");
    return id;
}

const cGUID& cFSFWipeBlock::StaticBinAUID() {
    static const cGUID id = cGUID::Parse("b3f66ade-efbf-4144-9c66-fc3ef3f3f3c6");
    return id;
}

void cFSFWipeBlock::Register() {
    RegisterFilterClassAndBin<cFSFWipeBlock>(cWString(u"WipeBlock"));
}

cFSFWipeBlock::cFSFWipeBlock(cFilterStack* stack)
    : cWipeFilter(stack, u"WipeBlock", 42501, nRender8::cWipeBlock::kRandom, kSideValues, kSideLabels, 9) {
    // Columns and rows both run from 1 to 200, so the grid has at least one cell and at most
    // 40,000.
    mColumns = new cParameterBoundedInteger(this, GetLocalizedText(kTextBlockColumns), kBlockDefaultCells, 1, 200, true,
                                            0, 0, GetLocalizedText(kTextBlockColumnsTip), cWString());
    AddParameter(mColumns);
    mRows = new cParameterBoundedInteger(this, GetLocalizedText(kTextBlockRows), kBlockDefaultCells, 1, 200, true, 0,
                                         0, GetLocalizedText(kTextBlockRowsTip), cWString());
    AddParameter(mRows);
    // The engine keeps its own copy of the grid and direction, so a change to any of these three
    // has to reach it. It does not exist yet at this point, which OnGridChanged allows for.
    for (cParameter* parameter : {static_cast<cParameter*>(mColumns), static_cast<cParameter*>(mRows),
                                  static_cast<cParameter*>(Direction())})
        parameter->SetChangeCallback([this](int32_t) { OnGridChanged(); });
    // A new filter starts with a shuffled order of its cells.
    mEngine = std::make_unique<nRender8::cWipeBlock>(DirectionValue(), mColumns->Value(), mRows->Value());
}

cFSFWipeBlock::~cFSFWipeBlock() {
    // The callbacks reach the engine: they go before it does.
    mColumns->ClearChangeCallback();
    mRows->ClearChangeCallback();
    Direction()->ClearChangeCallback();
    // The engine is released explicitly, after the last callback is gone, while the parameters
    // still exist.
    mEngine.reset();
}

cFilter* cFSFWipeBlock::NewInstance() {
    return new (std::nothrow) cFSFWipeBlock(Stack());
}

void cFSFWipeBlock::OnGridChanged() {
    // A change can arrive before the constructor has made the engine; it is then built from the
    // current values anyway.
    if (!mEngine)
        return;
    // The direction is stored before SetGrid is called, so the grid is set up with the new
    // direction in place.
    mEngine->mDirection = DirectionValue();
    mEngine->SetGrid(mColumns->Value(), mRows->Value());
}

// The engine is not reset here directly: the new direction, columns and rows reach it through
// their change callbacks.
void cFSFWipeBlock::Reset() {
    ResetWipe(nRender8::cWipeBlock::kRandom);
    mColumns->SetValue(kBlockDefaultCells);
    mRows->SetValue(kBlockDefaultCells);
}

void cFSFWipeBlock::Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) {
    if (!WipeImagesFit(source, destination) || !mEngine)
        return;
    // The same engine object serves both fields and later frames, so the order of the cells it
    // holds carries over from one render to the next. Progress and direction are read anew on each
    // call.
    auto cut = [&](cRGBABlock* image) {
        nRender8::RenderWipeBlock(mEngine.get(), image, source, Fraction(), DirectionValue());
    };
    if (!Interlaced(context)) {
        CopyWhole(source, destination);
        cut(destination);
        return;
    }
    WipeFieldsInWork(*this, source, destination, context, cut);
}

// --- Classic ------------------------------------------------------------------------------------------------------

const cGUID& cFSFWipeClassic::StaticClassAUID() {
    static const cGUID id = cGUID::Parse("674696c8-c806-11d7-9e3c-00105aafaaab");
    return id;
}

const cGUID& cFSFWipeClassic::StaticBinAUID() {
    static const cGUID id = cGUID::Parse("6747685a-c806-11d7-9d18-00105aafaaab");
    return id;
}

void cFSFWipeClassic::Register() {
    RegisterFilterClassAndBin<cFSFWipeClassic>(cWString(u"WipeClassic"));
}

cFSFWipeClassic::cFSFWipeClassic(cFilterStack* stack)
    : cWipeFilter(stack, u"WipeClassic", 42502, nRender8::cWipeClassic::kFromLeft, kClassicValues, kClassicLabels,
                  16) {
    // Border width and softness may both be 0, up to 1000, and share the same default of 5.
    mBorderWidth = new cParameterBoundedInteger(this, GetLocalizedText(kTextClassicBorderWidth), kClassicDefaultBand, 0,
                                                1000, false, 0, 0, GetLocalizedText(kTextClassicBorderWidthTip),
                                                cWString());
    AddParameter(mBorderWidth);
    mSoftness = new cParameterBoundedInteger(this, GetLocalizedText(kTextClassicSoftness), kClassicDefaultBand, 0,
                                             1000, false, 0, 0, GetLocalizedText(kTextClassicSoftnessTip), cWString());
    AddParameter(mSoftness);
    mColour = new cParameterColor(this, GetLocalizedText(kTextClassicColour), &kOpaqueRed, false, 0, 0,
                                  GetLocalizedText(kTextClassicColourTip));
    AddParameter(mColour);
    // The default centre depends on the clip that is current when the filter is created, so it is
    // worked out here instead of being a constant.
    mCentre = new cParameterPoint2(this, GetLocalizedText(kTextClassicCentre), CurrentClipCentre(), false, 0, 0,
                                   GetLocalizedText(kTextClassicCentreTip));
    AddParameter(mCentre);
}

cFSFWipeClassic::~cFSFWipeClassic() = default;

cFilter* cFSFWipeClassic::NewInstance() {
    return new (std::nothrow) cFSFWipeClassic(Stack());
}

void cFSFWipeClassic::ResetParameter(cParameter* parameter, int32_t a, int32_t b) {
    (void)a;
    (void)b;
    // The centre is the one parameter whose default follows the clip, so it is computed again; a
    // call for another parameter changes nothing.
    if (parameter == mCentre)
        mCentre->SetValue(CurrentClipCentre());
}

void cFSFWipeClassic::Reset() {
    ResetWipe(nRender8::cWipeClassic::kFromLeft);
    mBorderWidth->SetValue(kClassicDefaultBand);
    mSoftness->SetValue(kClassicDefaultBand);
    mColour->SetValue(kOpaqueRed);
    // The centre is taken from the clip that is current now, which may differ from the one the
    // filter was created in.
    mCentre->SetValue(CurrentClipCentre());
}

// Cuts the wipe into an image that already holds the picture or the rows of one field. All
// settings are read at the filter's current time, so it has to be called after SetTime.
void cFSFWipeClassic::Cut(cRGBABlock* image, cRGBABlock* source, double pixelAspect) {
    const cPathPoint2D centre = mCentre->Value();
    // The engine takes the colour by address, so it is held in a local that lives until the call
    // returns.
    const cRGBAPixel colour = mColour->Value();
    // Each coordinate of the centre is converted with the image's own extent, x with the width and
    // y with the height.
    nRender8::RenderWipeClassic(image, source, Fraction(), DirectionValue(), &colour, mBorderWidth->Value(),
                                mSoftness->Value(), nRender8::EnginePosition(centre.x, image->Width()),
                                nRender8::EnginePosition(centre.y, image->Height()), pixelAspect);
}

void cFSFWipeClassic::Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) {
    if (!WipeImagesFit(source, destination))
        return;
    if (!Interlaced(context)) {
        CopyWhole(source, destination);
        Cut(destination, source, context.PixelAspect);
        return;
    }
    // The work image holds the rows of one field, while the engine still gets the full source as
    // its second picture for both fields.
    WipeFieldsInWork(*this, source, destination, context,
                     [&](cRGBABlock* work) { Cut(work, source, context.PixelAspect); });
}

// --- Page turn ----------------------------------------------------------------------------------------------------

const cGUID& cFSFWipePageTurn::StaticClassAUID() {
    static const cGUID id = cGUID::Parse("674d8000-c806-11d7-9507-00105aafaaab");
    return id;
}

const cGUID& cFSFWipePageTurn::StaticBinAUID() {
    static const cGUID id = cGUID::Parse("674e53a4-c806-11d7-83b8-00105aafaaab");
    return id;
}

void cFSFWipePageTurn::Register() {
    RegisterFilterClassAndBin<cFSFWipePageTurn>(cWString(u"WipePageTurn"));
}

cFSFWipePageTurn::cFSFWipePageTurn(cFilterStack* stack)
    : cWipeFilter(stack, u"WipePageTurn", 42506, nRender8::cWipePageTurn::kTopLeft, kPageTurnValues, kPageTurnLabels,
                  4) {
    // The value of this group is the index of the chosen page: 0 no back, 1 a plain colour, 2 a
    // gradient. RenderFrame tests these numbers, so the pages must be added in this order.
    mBack = new cParameterGroupEnum(this, GetLocalizedText(kTextPageTurnBack), 0, 0,
                                    GetLocalizedText(kTextPageTurnBackTip));
    AddParameter(mBack);
    // The first page has no parameters of its own, but it has to be there so that plain and
    // gradient get the indices 1 and 2.
    mBack->Add(new cParameterGroup(this, GetLocalizedText(kTextPageTurnNoBack), kPageTurnPageStyle, cWString()));
    auto* plain = new cParameterGroup(this, GetLocalizedText(kTextPageTurnPlainBack), kPageTurnPageStyle, cWString());
    mBack->Add(plain);
    mColour = new cParameterColor(this, GetLocalizedText(kTextPageTurnPlainBack), &kOpaqueRed, false, 0, 0,
                                  GetLocalizedText(kTextPageTurnColourTip));
    // The colour is added to its page and not through AddParameter, so it sits under the plain
    // back; the gradient is handled the same way below.
    plain->Add(mColour);
    auto* shaded =
        new cParameterGroup(this, GetLocalizedText(kTextPageTurnGradientBack), kPageTurnPageStyle, cWString());
    mBack->Add(shaded);
    mGradient = new cParameterGradient(this, GetLocalizedText(kTextPageTurnGradientBack), cGradient(0), true, 0, 0,
                                       GetLocalizedText(kTextPageTurnGradientTip));
    shaded->Add(mGradient);
}

cFSFWipePageTurn::~cFSFWipePageTurn() = default;

cFilter* cFSFWipePageTurn::NewInstance() {
    return new (std::nothrow) cFSFWipePageTurn(Stack());
}

// Colour and gradient are both reset whichever page was chosen, so switching pages later does not
// bring back an old setting.
void cFSFWipePageTurn::Reset() {
    ResetWipe(nRender8::cWipePageTurn::kTopLeft);
    mBack->SetValue(0);
    mGradient->SetValue(cGradient(0));
    mColour->SetValue(kOpaqueRed);
}

// Draws the page turn for a whole frame or for one rebuilt field, with the back chosen at the
// filter's current time. Source and destination must be separate images of one size.
void cFSFWipePageTurn::RenderFrame(const cRGBABlock* source, cRGBABlock* destination) {
    // With page 0 no branch below fills the table, so the engine gets entries that are all zero,
    // alpha included.
    cRGBAPixel table[kPageTurnTableSize] = {};
    if (mBack->Value() == 1) {
        const cRGBAPixel colour = mColour->Value();
        // A plain back is a table with the same colour in each of its 256 entries, so the engine
        // needs no separate case for it.
        for (cRGBAPixel& entry : table)
            entry = colour;
    } else if (mBack->Value() == 2) {
        // The table is evaluated from a local gradient, and it is built anew for each frame or
        // field, so an animated gradient follows the time.
        cGradient gradient = mGradient->Value();
        gradient.EvaluateTable(nullptr, table, kPageTurnTableSize);
    }
    // The source is copied first because the engine draws the turning page into a destination that
    // already shows the picture.
    CopyWhole(source, destination);
    nRender8::PageTurn(destination, source, Fraction(), DirectionValue(), table);
}

void cFSFWipePageTurn::Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) {
    if (!WipeImagesFit(source, destination))
        return;
    if (!Interlaced(context)) {
        RenderFrame(source, destination);
        return;
    }
    // The turn moves pixels across rows, so each field is first rebuilt to a full picture.
    // RenderFrame then fills the whole work image, and nothing of the first field is left for the
    // second.
    WipeFieldsFromFrame(*this, source, destination, context,
                        [this](const cRGBABlock* from, cRGBABlock* work) { RenderFrame(from, work); });
}

} // namespace nFilterStack
