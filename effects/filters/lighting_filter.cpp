/*
 * Shades a clip with a user-built list of ambient, spot and targeted lights. A light is a
 * parameter group whose selection holds its light code and whose children stand in the order in
 * which CreateItem adds them. The accessors Position to Falloff, CopyItem and MakeLightRecords
 * depend on that order, so a setting added or moved in one place must be followed in the others.
 * Render turns the groups into light records once per pass and hands them to cRenderLighting.
 * On-screen handles are held in mManipulators as pairs of handle and light, while
 * mManipulatorsBuilt stops BuildManipulators from adding a second set.
 */
#include "effects/filters/lighting_filter.h"

#include <new>
#include <string>

#include "config/localisation.h"
#include "document/multi_project.h"
#include "effects/engines/light_source.h"
#include "effects/engines/render_lighting.h"
#include "effects/filters/filter_anatomy.h"
#include "effects/filters/filter_stack.h"
#include "effects/keys/key_list.h"
#include "effects/manipulators/meta_context.h"
#include "effects/manipulators/meta_handles.h"
#include "effects/manipulators/meta_path.h"
#include "effects/params/parameter_color.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_point.h"
#include "effects/params/parameter_profile.h"
#include "effects/values/profile.h"
#include "image/rgba_block.h"

namespace nFilterStack {

namespace {

constexpr uint32_t kTextLightingName = 41400;
constexpr uint32_t kTextLightingArray = 41410;
constexpr uint32_t kTextLightingSpot = 41411;
constexpr uint32_t kTextLightingAmbient = 41412;
constexpr uint32_t kTextLightingTargeted = 41413;
constexpr uint32_t kTextLightingIntensity = 41420;
constexpr uint32_t kTextLightingColour = 41421;
constexpr uint32_t kTextLightingPosition = 41422;
constexpr uint32_t kTextLightingTarget = 41423;
constexpr uint32_t kTextLightingHeight = 40623;
constexpr uint32_t kTextLightingCone = 41424;
constexpr uint32_t kTextLightingFalloff = 41425;
constexpr uint32_t kTextLightingSpotProfile = 41426;
constexpr uint32_t kTextLightingTargetedProfile = 41427;
constexpr uint32_t kTextLightingIntensityTip = 41450;
constexpr uint32_t kTextLightingColourTip = 41451;
constexpr uint32_t kTextLightingPositionTip = 41452;
constexpr uint32_t kTextLightingTargetTip = 41453;
constexpr uint32_t kTextLightingConeTip = 41454;
constexpr uint32_t kTextLightingFalloffTip = 41455;
constexpr uint32_t kTextLightingPercent = 1050;
constexpr uint32_t kTextLightingPositionLabel = 41430;
constexpr uint32_t kTextLightingTargetLabel = 41431;
constexpr int32_t kLightingElementStyle = 2;
// Starting values for a new light. CreateItem sets the allowed ranges: -1000 to 1000 for
// intensity, 0 to 10000 for height and cone.
constexpr double kLightingIntensity = 100.0;
constexpr double kLightingHeight = 100.0;
constexpr double kLightingCone = 15.0;
constexpr cRGBAPixel kLightingWhite = {255, 255, 255, 255};

// The size of the current clip, (0, 0) without one.
void LightingClipSize(int32_t& width, int32_t& height) {
    width = height = 0;
    if (const cMultiProject* clip = GetCurrentProject()) {
        width = clip->mWidth;
        height = clip->mHeight;
    }
}

// Places a new targeted light on the vertical centre line, a third of the way down, and its target
// two thirds down. A 1920 by 1080 clip gives (960, 360) and (960, 720); without a clip both points
// fall on (0, 0).
cPathPoint2D TargetedDefault(bool target) {
    int32_t w, h;
    LightingClipSize(w, h);
    return target ? cPathPoint2D{w * 0.5, (2 * h) * 0.3333333333333333, 0}
                  : cPathPoint2D{w * 0.5, h * 0.3333333333333333, 0};
}

// Unchecked cast: the caller must pass a light element, which CreateItem builds as a
// cParameterGroup.
cParameterGroup* LightElement(cParameter* element) {
    return static_cast<cParameterGroup*>(element);
}

// The index of a light's setting among its element's children by its light code (-1: the code has none).
int32_t LightChild(cParameter* element, int32_t spotIndex, int32_t targetedIndex, int32_t ambientIndex) {
    // Height, for example, passes 1 for spot, 2 for targeted and -1 for ambient: the target takes
    // child 1 of a targeted light and pushes height back by one, and an ambient light has no
    // height. LightSetting turns the -1 into a null pointer.
    switch (LightElement(element)->Selection()) {
    case cFSFLighting::kCodeTargeted: return targetedIndex;
    case cFSFLighting::kCodeSpot: return spotIndex;
    case cFSFLighting::kCodeAmbient: return ambientIndex;
    default: return -1;
    }
}

// Gives null when the index is -1 or past the last child, and also when the child found there is
// of another parameter type, so a light with too few children is reported as lacking the setting.
template <class T> T* LightSetting(cParameter* element, int32_t index) {
    if (element == nullptr || index < 0 || index >= LightElement(element)->ChildCount())
        return nullptr;
    return dynamic_cast<T*>(LightElement(element)->Child(index));
}

cFSFLighting* LightingOf(cFilter* filter) {
    return dynamic_cast<cFSFLighting*>(filter);
}

} // namespace

namespace nFSFLightingLOCAL {

cLArray::cLArray(cFilter* filter)
    : cParameterGroupArray(filter, GetLocalizedText(kTextLightingArray), 0, cWString()) {}

cLArray::~cLArray() = default;

// Fills the list on the first call and reuses it afterwards. CreateItem indexes it by kind, so the
// order must stay ambient, spot, targeted.
cWStringList cLArray::ElementTypeNames() {
    if (mKindNames.Count() == 0) {
        mKindNames.Append(GetLocalizedText(kTextLightingAmbient));
        mKindNames.Append(GetLocalizedText(kTextLightingSpot));
        mKindNames.Append(GetLocalizedText(kTextLightingTargeted));
    }
    return mKindNames;
}

// Builds one light with default settings, appends it and, if a HUD is open, gives it handles. A
// type outside the three kinds is ignored and uses up no number.
void cLArray::CreateItem(int32_t type) {
    if (type < kKindAmbient || type > kKindTargeted)
        return;
    cWString name = ElementTypeNames()[type];
    // The number comes from a running counter, not from the count of lights: after lights 1, 2 and
    // 3, deleting the third still makes the next one 4.
    const std::string number = " " + std::to_string(mNextNumber++);
    // Digits and the space are ASCII, so widening them one by one gives the right UTF-16
    // characters.
    for (char c : number)
        name += char16_t(c);
    cFilter* filter = Filter();
    auto* element = new cParameterGroup(filter, name, kLightingElementStyle, cWString());
    // Translates the kind, an index into the type list, to the light code that the rest of the
    // filter reads through Selection().
    const int32_t codes[3] = {cFSFLighting::kCodeAmbient, cFSFLighting::kCodeSpot, cFSFLighting::kCodeTargeted};
    element->SetSelection(codes[type]);
    auto intensity = [&] {
        return new cParameterBoundedDouble(filter, GetLocalizedText(kTextLightingIntensity), kLightingIntensity,
                                           -1000.0, 1000.0, false, 0, 0, GetLocalizedText(kTextLightingIntensityTip),
                                           GetLocalizedText(kTextLightingPercent), 1.0);
    };
    auto colour = [&] {
        return new cParameterColor(filter, GetLocalizedText(kTextLightingColour), &kLightingWhite, false, 0, 0,
                                   GetLocalizedText(kTextLightingColourTip));
    };
    auto position = [&](const cPathPoint2D& at, uint32_t label, uint32_t tip) {
        return new cParameterPoint2(filter, GetLocalizedText(label), at, false, 0, 0, GetLocalizedText(tip));
    };
    // Shared by height and cone, which therefore have the same limits.
    auto bounded = [&](uint32_t label, uint32_t tip, double value) {
        return new cParameterBoundedDouble(filter, GetLocalizedText(label), value, 0.0, 10000.0, false, 0, 0,
                                           GetLocalizedText(tip), cWString(), 1.0);
    };
    auto falloff = [&](uint32_t name) {
        return new cParameterProfile(filter, GetLocalizedText(kTextLightingFalloff),
                                     cProfile(GetLocalizedText(name)), true, 0, 0,
                                     GetLocalizedText(kTextLightingFalloffTip));
    };
    // The order of the Add calls is the layout that the accessors index: ambient has 2 children,
    // spot 6 and targeted 7, the extra one being the target at index 1.
    if (type == kKindAmbient) {
        element->Add(intensity());
        element->Add(colour());
    } else if (type == kKindSpot) {
        element->Add(position(CurrentClipCentre(), kTextLightingPosition, kTextLightingPositionTip));
        element->Add(bounded(kTextLightingHeight, kTextLightingPositionTip, kLightingHeight));
        element->Add(bounded(kTextLightingCone, kTextLightingConeTip, kLightingCone));
        element->Add(intensity());
        element->Add(colour());
        element->Add(falloff(kTextLightingSpotProfile));
    } else {
        element->Add(position(TargetedDefault(false), kTextLightingPosition, kTextLightingPositionTip));
        element->Add(position(TargetedDefault(true), kTextLightingTarget, kTextLightingTargetTip));
        element->Add(bounded(kTextLightingHeight, kTextLightingPositionTip, kLightingHeight));
        element->Add(bounded(kTextLightingCone, kTextLightingConeTip, kLightingCone));
        element->Add(intensity());
        element->Add(colour());
        element->Add(falloff(kTextLightingTargetedProfile));
    }
    AddItem(element, type);
    // Only the new light gets handles here. BuildManipulators would return at once if the other
    // lights' handles are already up.
    if (cFSFLighting* lighting = LightingOf(filter); lighting != nullptr && lighting->Hud() != nullptr)
        lighting->BuildLightManipulators(lighting->Hud(), element);
}

void cLArray::CopyItem(cParameter* destination, cParameter* source, int32_t type) {
    // Number of settings per kind, as added by CreateItem. The loop also stops at the shorter of
    // the two groups.
    const int32_t counts[3] = {2, 6, 7};
    if (type < kKindAmbient || type > kKindTargeted || destination == nullptr || source == nullptr)
        return;
    cParameterGroup* to = LightElement(destination);
    cParameterGroup* from = LightElement(source);
    cKeyList* fromKeys = from->Filter() != nullptr ? from->Filter()->KeyList() : nullptr;
    cKeyList* toKeys = to->Filter() != nullptr ? to->Filter()->KeyList() : nullptr;
    for (int32_t i = 0; i < counts[type] && i < to->ChildCount() && i < from->ChildCount(); ++i) {
        cParameter* target = to->Child(i);
        cParameter* origin = from->Child(i);
        // Only the destination's type is tested; the source is cast without a check. Both elements
        // must therefore be lights of the same kind, or child i would be read as the wrong
        // parameter type.
        if (auto* d = dynamic_cast<cParameterBoundedDouble*>(target))
            d->SetValue(static_cast<cParameterBoundedDouble*>(origin)->Value());
        else if (auto* p = dynamic_cast<cParameterPoint2*>(target))
            p->SetValue(static_cast<cParameterPoint2*>(origin)->Value());
        else if (auto* c = dynamic_cast<cParameterColor*>(target))
            c->SetValue(static_cast<cParameterColor*>(origin)->Value());
        else if (auto* f = dynamic_cast<cParameterProfile*>(target))
            f->SetValue(static_cast<cParameterProfile*>(origin)->Value());
        // Values are copied even if a filter or key list is absent; the keyframe tracks need both
        // lists.
        if (fromKeys == nullptr || toKeys == nullptr)
            continue;
        const cValueArray<int32_t> toIds = target->KeyTrackIds();
        const cValueArray<int32_t> fromIds = origin->KeyTrackIds();
        // Tracks are paired by position, since the same setting has separate track ids in the two
        // lights. Surplus ids on either side are left alone.
        for (int32_t k = 0; k < toIds.Count() && k < fromIds.Count(); ++k)
            toKeys->CopyTrackKeys(fromKeys, fromIds[k], toIds[k]);
        target->Refresh();
    }
}

// Handles refer to the parameters of their light, so the whole set is taken down before the light
// goes and then rebuilt for the remaining ones. The rebuild works because RemoveManipulators also
// clears mManipulatorsBuilt.
void cLArray::RemoveCurrent() {
    cFSFLighting* lighting = LightingOf(Filter());
    if (lighting != nullptr)
        lighting->RemoveManipulators(lighting->Hud());
    cParameterGroupArray::RemoveCurrent();
    if (lighting != nullptr)
        lighting->BuildManipulators(lighting->Hud());
}

void cLArray::RemoveAll() {
    cParameterGroupArray::RemoveAll();
    // With the list empty, numbering can start at 1 again without repeating a name.
    mNextNumber = 1;
}

} // namespace nFSFLightingLOCAL

const cGUID& cFSFLighting::StaticClassAUID() {
    static const cGUID id = cGUID::Parse("671caf16-c806-11d7-896b-00105aafaaab");
    return id;
}

const cGUID& cFSFLighting::StaticBinAUID() {
    static const cGUID id = cGUID::Parse("671defa2-c806-11d7-95cc-00105aafaaab");
    return id;
}

void cFSFLighting::Register() {
    RegisterFilterClassAndBin<cFSFLighting>(cWString(u"Lighting"));
}

cFSFLighting::cFSFLighting(cFilterStack* stack)
    : cFilter(stack, cWString(u"Lighting"), GetLocalizedText(kTextLightingName), true) {
    // Room for four targeted lights at four handles each, or eight spots at two; the vector still
    // grows beyond that.
    mManipulators.reserve(16);
    mLights = new nFSFLightingLOCAL::cLArray(this);
    AddParameter(mLights);
}

cFSFLighting::~cFSFLighting() = default;

// Returns null if the filter object itself cannot be allocated, so callers must check. Exceptions
// thrown inside the constructor, such as from its own allocations, still propagate.
cFilter* cFSFLighting::NewInstance() {
    return new (std::nothrow) cFSFLighting(Stack());
}

// Child 0 for both spot and targeted lights; null for an ambient light.
cParameterPoint2* cFSFLighting::Position(cParameter* element) {
    return LightSetting<cParameterPoint2>(element, LightChild(element, 0, 0, -1));
}

// Only targeted lights have a target, so other kinds give null.
cParameterPoint2* cFSFLighting::Target(cParameter* element) {
    return LightSetting<cParameterPoint2>(element, LightChild(element, -1, 1, -1));
}

cParameterBoundedDouble* cFSFLighting::Height(cParameter* element) {
    return LightSetting<cParameterBoundedDouble>(element, LightChild(element, 1, 2, -1));
}

cParameterBoundedDouble* cFSFLighting::Cone(cParameter* element) {
    return LightSetting<cParameterBoundedDouble>(element, LightChild(element, 2, 3, -1));
}

// The one accessor, with Colour, that also finds a child in an ambient light.
cParameterBoundedDouble* cFSFLighting::Intensity(cParameter* element) {
    return LightSetting<cParameterBoundedDouble>(element, LightChild(element, 3, 4, 0));
}

cParameterColor* cFSFLighting::Colour(cParameter* element) {
    return LightSetting<cParameterColor>(element, LightChild(element, 4, 5, 1));
}

cParameterProfile* cFSFLighting::Falloff(cParameter* element) {
    return LightSetting<cParameterProfile>(element, LightChild(element, 5, 6, -1));
}

bool cFSFLighting::Load(cConfigFile& file, const cFilePath& folder, const cWString& section) {
    // Numbering and handles are reset before the base class reads the stored settings, so neither
    // carries over from the lights held before.
    mLights->SetNextLightNumber(1);
    RemoveManipulators(Hud());
    return cFilter::Load(file, folder, section);
}

// Only the point parameters of spot and targeted lights are handled; for other parameters the call
// does nothing.
void cFSFLighting::ResetParameter(cParameter* parameter, int32_t a, int32_t b) {
    (void)a;
    (void)b;
    for (int32_t i = 0; i < mLights->ChildCount(); ++i) {
        cParameter* element = mLights->Child(i);
        const int32_t code = LightElement(element)->Selection();
        if (code == kCodeSpot && parameter == Position(element)) {
            Position(element)->SetValue(CurrentClipCentre());
            return;
        }
        // Resetting either end of a targeted light moves both back, so the pair returns to its
        // default layout.
        if (code == kCodeTargeted && (parameter == Position(element) || parameter == Target(element))) {
            Position(element)->SetValue(TargetedDefault(false));
            Target(element)->SetValue(TargetedDefault(true));
            return;
        }
    }
}

void cFSFLighting::Reset() {
    cFilter::Reset();
    mLights->RemoveAll();
    RemoveManipulators(Hud());
    if (cMetaHudContext* context = Hud())
        context->Redraw();
}

// Converts the lights to records in list order, leaving out those with an unknown code or a
// missing setting.
std::vector<cLightSource> cFSFLighting::MakeLightRecords() const {
    std::vector<cLightSource> records;
    for (int32_t i = 0; i < mLights->ChildCount(); ++i) {
        cParameter* element = mLights->Child(i);
        const int32_t code = LightElement(element)->Selection();
        if (code != kCodeTargeted && code != kCodeSpot && code != kCodeAmbient)
            continue;
        cParameterBoundedDouble* intensity = Intensity(element);
        cParameterColor* colour = Colour(element);
        if (intensity == nullptr || colour == nullptr)
            continue;
        cLightSource record;
        if (code == kCodeAmbient) {
            // The index passed on is the light's place in the list, not in the result. If light 1
            // of 0, 1 and 2 is skipped, the two records carry 0 and 2.
            MakeAmbientLightRecord(record, i, code, float(intensity->Value()), colour->Value());
        } else {
            cParameterPoint2* position = Position(element);
            cParameterBoundedDouble* height = Height(element);
            cParameterBoundedDouble* cone = Cone(element);
            cParameterProfile* profile = Falloff(element);
            if (position == nullptr || height == nullptr || cone == nullptr || profile == nullptr)
                continue;
            const cPathPoint2D at = position->Value();
            // The record takes half the cone setting: the default 15 becomes 7.5.
            const float half = float(cone->Value() * 0.5);
            if (code == kCodeSpot) {
                MakeSpotLightRecord(record, i, code, profile->Value(), at.x, at.y, height->Value(), half,
                                    float(intensity->Value()), colour->Value());
            } else {
                cParameterPoint2* target = Target(element);
                if (target == nullptr)
                    continue;
                const cPathPoint2D to = target->Value();
                MakeTargetedSpotLightRecord(record, i, code, profile->Value(), at.x, at.y, height->Value(), to.x,
                                            to.y, 0.0, half, float(intensity->Value()), colour->Value());
            }
        }
        records.push_back(record);
    }
    return records;
}

void cFSFLighting::Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) {
    // Blocks that are absent, empty or of unequal size end the call with the destination
    // untouched.
    if (source == nullptr || destination == nullptr || !source->HasPixels() || !destination->HasPixels() ||
        source->Width() != destination->Width() || source->Height() != destination->Height())
        return;
    // Cleared once, ahead of the loop, so that the second field pass does not wipe the first.
    destination->Clear();
    const bool fields = context.FieldMode == 1 || context.FieldMode == 2;
    int32_t field = fields ? context.FieldMode : 0;
    // Field modes 1 and 2 take two passes, starting with the field named by the mode: mode 2
    // renders field 2, then field 1. Other modes take one pass with field 0.
    for (int32_t pass = 0; pass < (fields ? 2 : 1); ++pass) {
        if (pass == 1) {
            // The second field is half a frame later: at frame 10 it uses time 10.5. The records
            // are built after this call, so moving lights are read again for that pass.
            SetTime(context.Frame + 0.5);
            field = field == 1 ? 2 : 1;
        }
        // No method is called on this object; constructing it does the rendering.
        const cRenderLighting shade(destination, source, destination, MakeLightRecords(), field, context.PixelAspect);
    }
}

cMetaHudContext* cFSFLighting::CreateHudContext() {
    auto* context = new cMetaHudContext(this);
    mManipulators.clear();
    // Without clearing the flag, BuildManipulators would return early and the new context would
    // get no handles.
    mManipulatorsBuilt = false;
    BuildManipulators(context);
    return context;
}

void cFSFLighting::BuildManipulators(cMetaContext* context) {
    if (mManipulatorsBuilt)
        return;
    // The first light already sets mManipulatorsBuilt, but BuildLightManipulators does not test
    // it, so the loop still reaches the later lights.
    for (int32_t i = 0; i < mLights->ChildCount(); ++i)
        if (auto* element = dynamic_cast<cParameterGroup*>(mLights->Child(i)))
            BuildLightManipulators(context, element);
}

// Adds one light's handles to a HUD context. Any other context, or null, is ignored and leaves
// mManipulatorsBuilt as it was.
void cFSFLighting::BuildLightManipulators(cMetaContext* context, cParameterGroup* element) {
    if (dynamic_cast<cMetaHudContext*>(context) == nullptr || element == nullptr)
        return;
    // Captures the filter by pointer, so the handles must not be used after the filter is gone.
    const tMetaCallable begin = [this](cMetaObject& object) { SelectLightOfManipulator(object); };
    // Each handle goes both to the context and into mManipulators, which RemoveManipulators and
    // SelectLightOfManipulator search later.
    auto add = [&](cMetaObject* object) {
        context->AddMetaObject(object);
        mManipulators.emplace_back(object, element);
    };
    auto path = [&](cParameter* point, const cWString& label) {
        auto* handle = new cMetaPath(point, label, 0, begin);
        handle->SetEnabled(1);
        add(handle);
    };
    auto suffixed = [&](uint32_t text) {
        cWString label = element->Name();
        label += u" ";
        label += GetLocalizedText(text);
        return label;
    };
    switch (element->Selection()) {
    case kCodeSpot:
        path(Position(element), element->Name());
        add(new cMetaRadius(Position(element), Cone(element), begin, 1.0));
        break;
    case kCodeTargeted:
        path(Position(element), suffixed(kTextLightingPositionLabel));
        path(Target(element), suffixed(kTextLightingTargetLabel));
        add(new cMetaLine(Position(element), Target(element), begin, 0));
        // The cone radius is attached to the target here, but to the position for a spot light.
        add(new cMetaRadius(Target(element), Cone(element), begin, 1.0));
        break;
    default: break;
    }
    // Set for ambient lights too, although they add no handles, so the flag can be true while
    // mManipulators is empty.
    mManipulatorsBuilt = true;
}

// Detaches each recorded handle from the HUD and deletes the object handed back. The list is then
// emptied, as its pointers are no longer valid.
void cFSFLighting::RemoveManipulators(cMetaContext* context) {
    if (mManipulatorsBuilt)
        if (auto* hud = dynamic_cast<cMetaHudContext*>(context))
            for (const auto& [object, element] : mManipulators)
                delete hud->RemoveMetaObject(object);
    mManipulators.clear();
    mManipulatorsBuilt = false;
}

// Makes the light that owns the given handle the current one in the list. An unknown handle, or
// one whose light has left the list, changes nothing.
void cFSFLighting::SelectLightOfManipulator(cMetaObject& object) {
    for (const auto& [handle, element] : mManipulators) {
        if (handle != &object)
            continue;
        // The index is looked up by pointer on each call because removing a light shifts those
        // after it.
        for (int32_t i = 0; i < mLights->ChildCount(); ++i)
            if (mLights->Child(i) == element) {
                mLights->SetValue(i);
                mLights->NotifyChanged(0);
                return;
            }
        return;
    }
}

} // namespace nFilterStack
