/*
 * Builds, reads, copies and stores the two nested lists of a particle filter: emitters, and the
 * particle types inside each emitter. An element is a tree of groups without named fields, so
 * CreateItem fixes the layout by the order of its Add calls, and EmitterOf and ParticleTypeOf find
 * the parameters again by position; the two sides must change together. Copying writes one element
 * to a temporary configuration and loads it into another, with parts that must stay put saved and
 * restored around it. Changes to a list also make the filter rebuild its on-screen objects.
 */
#include "effects/particles/particle_arrays.h"

#include "config/localisation.h"
#include "document/multi_project.h"
#include "effects/filters/filter.h"
#include "effects/manipulators/meta_context.h"
#include "effects/params/parameter_angle.h"
#include "effects/params/parameter_bool.h"
#include "effects/params/parameter_color.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_enum.h"
#include "effects/params/parameter_gradient.h"
#include "effects/params/parameter_image_source.h"
#include "effects/params/parameter_integer.h"
#include "effects/params/parameter_point.h"
#include "effects/params/parameter_sequence_source.h"
#include "effects/particles/particle_filter.h"
#include "effects/particles/particle_simulation.h"
#include "effects/values/gradient.h"
#include "effects/values/image_source.h"
#include "effects/values/profile.h"
#include "effects/values/sequence_source.h"
#include "foundation/config_file.h"
#include "image/blending_modes.h"

namespace nFilterStack {

namespace {

constexpr int32_t kParticleGroupStyle = 2;
constexpr int32_t kParticleTabsStyle = 8;
constexpr int32_t kParticleCurveStyle = 41;
constexpr uint32_t kTextParticlePercent = 1050;
constexpr uint32_t kTextParticleDegrees = 1051;
constexpr uint32_t kTextParticleSeconds = 42705;
constexpr uint32_t kTextParticleRate = 42706;
// Used only in temporary configurations that live for one copy, so these names cannot clash with
// the keys of a saved project.
const cWString kCopySection(u"Copy");
const cWString kCopyPrefix(u"E_");

cWString PText(uint32_t id) {
    return GetLocalizedText(id);
}

// A null group, an index out of range and a member of another type all give null. Lookups can
// therefore be chained through nested groups without a check at each level, and Complete tells at
// the end whether something was absent.
template <class T> T* Member(cParameter* group, int32_t index) {
    if (group == nullptr || index < 0 || index >= GroupMemberCount(group))
        return nullptr;
    return dynamic_cast<T*>(GroupMember(group, index));
}

// The flag here says animated, while the parameter's constructor takes the opposite, hence the
// negation. A unit of 0 means no unit text.
cParameterBoundedDouble* Bounded(cFilter* filter, uint32_t name, uint32_t tip, double value, double minimum,
                                 double maximum, bool animated, uint32_t unit) {
    return new cParameterBoundedDouble(filter, PText(name), value, minimum, maximum, !animated, 0, 0, PText(tip),
                                       unit != 0 ? PText(unit) : cWString(), 1.0);
}

// The tab group's place in an emitter of the kind.
int32_t EmitterTabsIndex(int32_t kind) {
    // The place equals the number of parameters CreateItem adds before the tabs: position and
    // orientation make 2 for a point, a length makes 3 for a line, an image source alone makes 1,
    // and width and height make 4 for an ellipse or a rectangle.
    switch (kind) {
    case eEmitterPoint:
        return 2;
    case eEmitterLine:
        return 3;
    case eEmitterImage:
        return 1;
    default:
        return 4;
    }
}

// One element's whole saved form copied into another of the same layout: values, keys, names and sub-arrays.
void CopyThroughSave(cParameter* destination, cParameter* source) {
    // Save and Load must be given the same section and prefix, or the destination would find none
    // of the source's keys.
    cConfigFile file;
    source->Save(file, kCopySection, kCopyPrefix);
    destination->Load(file, kCopySection, kCopyPrefix);
}

// Keeps one parameter's saved form over a copy that must not change it.
class cKeptParameter {
public:
    // Saves at construction and loads back at destruction, so the object's scope has to enclose
    // the copy and the parameter has to outlive it. A null parameter makes both steps do nothing.
    explicit cKeptParameter(cParameter* parameter) : mParameter(parameter) {
        if (mParameter != nullptr)
            mParameter->Save(mFile, kCopySection, kCopyPrefix);
    }
    ~cKeptParameter() {
        if (mParameter != nullptr)
            mParameter->Load(mFile, kCopySection, kCopyPrefix);
    }
    cKeptParameter(const cKeptParameter&) = delete;
    cKeptParameter& operator=(const cKeptParameter&) = delete;

private:
    cParameter* mParameter;
    cConfigFile mFile;
};

// Old objects are removed before new ones are built, so repeated calls do not pile up duplicates.
// With rebuild false they stay removed until a later call. Filters of another kind are left alone.
void TellParticleFilter(cFilter* filter, bool rebuild) {
    if (auto* particles = dynamic_cast<cFSFParticles*>(filter)) {
        particles->RemoveMetaObjects(particles->Hud());
        if (rebuild)
            particles->BuildMetaObjects(particles->Hud());
    }
}

// The counter moves on with every name given: at 1 the name ends in " 1" and the next one in " 2".
// Removing a single element does not turn it back, so a new default name does not repeat an
// earlier one from the same count.
cWString CountedName(const cWString& name, int32_t& counter) {
    return name + cWString::Format(u" %d", counter++);
}

// The names of the elements also under "<prefix><i>-Name".
void SaveElementNames(const cParameterGroupArray& array, cConfigFile& file, const cWString& section,
                      const cWString& prefix) {
    // With the prefix "E_" the first element's name is stored under "E_0-Name".
    for (int32_t i = 0; i < array.ChildCount(); ++i)
        file.SetString(section, prefix + cWString::Format(u"%d-Name", i), array.Child(i)->Name());
}

void LoadElementNames(cParameterGroupArray& array, cConfigFile& file, const cWString& section, const cWString& prefix) {
    // The elements must exist already, so this runs after the base load. An absent entry gives
    // back the current name, and an empty one is ignored so that no element ends up nameless.
    for (int32_t i = 0; i < array.ChildCount(); ++i) {
        cParameter* element = array.Child(i);
        const cWString name = file.GetString(section, prefix + cWString::Format(u"%d-Name", i), element->Name());
        if (!name.IsEmpty())
            element->SetName(name);
    }
}

} // namespace

// Position, orientation, length, width, height and image are not checked, since which of them
// exist depends on the emitter's kind. A complete emitter may still hold null in those.
bool cEmitterParameters::Complete() const {
    for (cParameterBoundedDouble* m : multipliers)
        if (m == nullptr)
            return false;
    return group != nullptr && tabs != nullptr && emitting != nullptr && preRoll != nullptr && direction != nullptr &&
           spread != nullptr && onTop != nullptr && types != nullptr;
}

// The tabs need no check of their own: the curves and the image are looked up inside them and
// would be null without them.
bool cParticleTypeParameters::Complete() const {
    for (cParameterBoundedDoubleVariation* c : curves)
        if (c == nullptr)
            return false;
    return group != nullptr && oneAtATime != nullptr && follow != nullptr && rate != nullptr && life != nullptr &&
           fixedPositions != nullptr && align != nullptr && image != nullptr && antialias != nullptr &&
           animation != nullptr && paintMode != nullptr && colouring != nullptr && tint != nullptr &&
           gradient != nullptr && gradientMode != nullptr && gradientAmount != nullptr && imageRate != nullptr;
}

cEmitterParameters EmitterOf(cParameter* element) {
    cEmitterParameters e;
    e.group = dynamic_cast<cParameterGroup*>(element);
    if (e.group == nullptr)
        return e;
    // The group's selection holds the kind that CreateItem stored there, and it decides which
    // members are expected at the positions below.
    e.kind = e.group->Selection();
    if (e.kind == eEmitterImage) {
        e.image = Member<cParameterImageSource>(e.group, 0);
    } else {
        e.position = Member<cParameterPoint3>(e.group, 0);
        e.orientation = Member<cParameterAngle>(e.group, 1);
        if (e.kind == eEmitterLine)
            e.length = Member<cParameterBoundedDouble>(e.group, 2);
        if (e.kind == eEmitterEllipse || e.kind == eEmitterRectangle) {
            e.width = Member<cParameterBoundedDouble>(e.group, 2);
            e.height = Member<cParameterBoundedDouble>(e.group, 3);
        }
    }
    e.tabs = Member<cParameterGroupEnum>(e.group, EmitterTabsIndex(e.kind));
    cParameter* emission = Member<cParameter>(e.tabs, 0);
    e.emitting = Member<cParameterBool>(emission, 0);
    e.preRoll = Member<cParameterBoundedDouble>(emission, 1);
    e.direction = Member<cParameterAngle>(emission, 2);
    e.spread = Member<cParameterBoundedDouble>(emission, 3);
    // The ten multipliers take places 4 to 13 of the emission page, which puts the next switch at
    // 14.
    for (int32_t i = 0; i < 10; ++i)
        e.multipliers[i] = Member<cParameterBoundedDouble>(emission, 4 + i);
    e.onTop = Member<cParameterBool>(emission, 14);
    // The particle types are the only member of the second page, as a nested array.
    e.types = Member<nFSFParticlesLOCAL::cPA_Array>(Member<cParameter>(e.tabs, 1), 0);
    return e;
}

// Mirrors the order of the Add calls in cPA_Array::CreateItem. An element that is not a group
// gives a structure of nulls, which Complete reports as incomplete.
cParticleTypeParameters ParticleTypeOf(cParameter* element) {
    cParticleTypeParameters t;
    t.group = dynamic_cast<cParameterGroup*>(element);
    if (t.group == nullptr)
        return t;
    t.oneAtATime = Member<cParameterBool>(t.group, 0);
    t.follow = Member<cParameterBoundedDouble>(t.group, 1);
    t.rate = Member<cParameterBoundedDoubleVariation>(t.group, 2);
    t.life = Member<cParameterBoundedDoubleVariation>(t.group, 3);
    t.fixedPositions = Member<cParameterBoundedInteger>(t.group, 4);
    t.tabs = Member<cParameterGroupEnum>(t.group, 5);
    cParameter* motion = Member<cParameter>(t.tabs, 0);
    cParameter* image = Member<cParameter>(t.tabs, 1);
    for (int32_t i = 0; i < 8; ++i)
        t.curves[i] = Member<cParameterBoundedDoubleVariation>(motion, i);
    t.align = Member<cParameterBool>(motion, 8);
    t.image = Member<cParameterSequenceSource>(image, 0);
    t.antialias = Member<cParameterBool>(image, 1);
    t.animation = Member<cParameterEnumA>(image, 2);
    t.paintMode = Member<cParameterEnumA>(image, 3);
    t.colouring = Member<cParameterGroupEnum>(image, 4);
    // Page 0 of the colouring group is empty, so the tint is looked up on page 1 and the gradient
    // with its settings on page 2.
    t.tint = Member<cParameterColorAlpha>(Member<cParameter>(t.colouring, 1), 0);
    cParameter* gradient = Member<cParameter>(t.colouring, 2);
    t.gradient = Member<cParameterGradient>(gradient, 0);
    t.gradientMode = Member<cParameterEnumA>(gradient, 1);
    t.gradientAmount = Member<cParameterBoundedDouble>(gradient, 2);
    t.imageRate = Member<cParameterBoundedDouble>(image, 5);
    return t;
}

namespace nFSFEmittersLOCAL {

cEM_Array::cEM_Array(cFilter* filter) : cParameterGroupArray(filter, PText(42712), 0, PText(42801)) {}

cEM_Array::~cEM_Array() = default;

cWStringList cEM_Array::ElementTypeNames() {
    // The names are fetched on the first request and kept. Text 42730 + kind also names a new
    // element of that kind, so the order of these texts has to follow the kind numbers.
    if (mKindNames.Count() == 0)
        for (uint32_t kind = 0; kind < 4; ++kind)
            mKindNames.Append(PText(42730 + kind));
    return mKindNames;
}

cEmitterParameters cEM_Array::Emitter(int32_t index) const {
    // An index out of range gives an empty result whose Complete is false, so callers can test
    // that in place of the index.
    if (index < 0 || index >= ChildCount())
        return {};
    return EmitterOf(Child(index));
}

// An unknown kind creates nothing and leaves the counter alone. The order in which members are
// added below is the layout EmitterOf relies on; a parameter inserted in the middle shifts every
// later position.
void cEM_Array::CreateItem(int32_t type) {
    if (type < eEmitterPoint || type > eEmitterImage)
        return;
    cFilter* filter = Filter();
    auto* element = new cParameterGroup(filter, CountedName(PText(42730 + uint32_t(type)), mCounter),
                                        kParticleGroupStyle, cWString());
    // EmitterOf reads the kind back from this selection, so it has to be set even though the group
    // shows no choice of its own here.
    element->SetSelection(type);
    if (type == eEmitterImage) {
        element->Add(new cParameterImageSource(filter, PText(42740), cImageSource(0), false, 0, 0, PText(42815)));
    } else {
        const cMultiProject* clip = GetCurrentProject();
        // A new emitter starts in the middle of the picture: a project of 1920 by 1080 gives 960,
        // 540 and depth 0. Without a current project it starts at the origin.
        const cPathPoint3D centre{clip != nullptr ? clip->mWidth * 0.5 : 0.0,
                                  clip != nullptr ? clip->mHeight * 0.5 : 0.0, 0.0};
        element->Add(new cParameterPoint3(filter, PText(42735), centre, false, 0, 0, PText(42810)));
        element->Add(new cParameterAngle(filter, PText(42736), 0.0, false, 0, 0, PText(42811)));
        if (type == eEmitterLine)
            element->Add(Bounded(filter, 42737, 42812, 50, 0, 10000, true, 0));
        if (type == eEmitterEllipse || type == eEmitterRectangle) {
            element->Add(Bounded(filter, 42738, 42813, 50, 0, 10000, true, 0));
            element->Add(Bounded(filter, 42739, 42814, 50, 0, 10000, true, 0));
        }
    }
    auto* tabs = new cParameterGroupEnum(filter, PText(42712), 0, kParticleTabsStyle, PText(42820));
    auto* emission = new cParameterGroup(filter, PText(42745), kParticleGroupStyle, cWString());
    tabs->Add(emission);
    emission->Add(new cParameterBool(filter, PText(42746), true, false, 0, 0, PText(42821)));
    emission->Add(Bounded(filter, 42747, 42822, 0, 0, 100, false, kTextParticleSeconds));
    emission->Add(new cParameterAngle(filter, PText(42748), 0.0, false, 0, 0, PText(42823)));
    emission->Add(Bounded(filter, 42749, 42824, 359, 0, 359, true, kTextParticleDegrees));
    // Names run from 42750 to 42759 and tips from 42825 to 42834 in step. Each multiplier starts
    // at 100 percent, which is neutral.
    for (uint32_t i = 0; i < 10; ++i)
        emission->Add(Bounded(filter, 42750 + i, 42825 + i, 100, 0, 10000, true, kTextParticlePercent));
    emission->Add(new cParameterBool(filter, PText(42760), false, true, 0, 0, PText(42835)));
    auto* typesPage = new cParameterGroup(filter, PText(42765), kParticleGroupStyle, cWString());
    tabs->Add(typesPage);
    typesPage->Add(new nFSFParticlesLOCAL::cPA_Array(filter));
    element->Add(tabs);
    // The element is handed to the array only when its tree is finished, and the filter is told
    // after that, so the rebuild finds a complete new emitter.
    AddItem(element, type);
    TellParticleFilter(filter, true);
}

void cEM_Array::CopyItem(cParameter* destination, cParameter* source, int32_t type) {
    const cEmitterParameters to = EmitterOf(destination);
    const cEmitterParameters from = EmitterOf(source);
    // Both elements must be complete and of the requested kind, since different kinds have
    // different layouts. Otherwise the destination stays as it was.
    if (!to.Complete() || !from.Complete() || to.kind != type || from.kind != type)
        return;
    // The saved form includes the open tab page, so the destination's own page is noted here and
    // set again after the copy.
    const int32_t page = to.tabs->Value();
    {
        // The destination's emitting switch and its keys survive the copy: they are loaded back
        // when this block ends.
        const cKeptParameter emitting(to.emitting);
        // The copy appends the source's types after the destination's own: the destination's are kept.
        cConfigFile kept;
        to.types->Save(kept, kCopySection, kCopyPrefix);
        CopyThroughSave(destination, source);
        to.types->Load(kept, kCopySection, kCopyPrefix);
    }
    to.tabs->SetValue(page);
    destination->SetName(source->Name());
    // A destination with type A and a source with types B and C ends with A, B, C. This comes
    // after the destination's own list is back, because that load would otherwise work on the
    // appended types too.
    to.types->AppendCopies(*from.types);
}

void cEM_Array::RemoveCurrent() {
    // The on-screen objects go before the element they may stand for is removed, and are built
    // again from the elements that remain.
    TellParticleFilter(Filter(), false);
    cParameterGroupArray::RemoveCurrent();
    TellParticleFilter(Filter(), true);
}

void cEM_Array::RemoveAll() {
    cParameterGroupArray::RemoveAll();
    // With the list empty no earlier name can be repeated, so numbering starts at 1 again.
    mCounter = 1;
}

bool cEM_Array::Load(cConfigFile& file, const cWString& section, const cWString& prefix) {
    const bool loaded = cParameterGroupArray::Load(file, section, prefix);
    // The base load creates the elements, so the names can only be applied after it. They do not
    // affect the result returned.
    LoadElementNames(*this, file, section, prefix);
    return loaded;
}

bool cEM_Array::Save(cConfigFile& file, const cWString& section, const cWString& prefix) {
    SaveElementNames(*this, file, section, prefix);
    return cParameterGroupArray::Save(file, section, prefix);
}

} // namespace nFSFEmittersLOCAL

namespace nFSFParticlesLOCAL {

cPA_Array::cPA_Array(cFilter* filter) : cParameterGroupArray(filter, PText(42765), 0, PText(42840)) {}

cPA_Array::~cPA_Array() = default;

cWStringList cPA_Array::ElementTypeNames() {
    if (mKindNames.Count() == 0)
        mKindNames.Append(PText(42766));
    return mKindNames;
}

cParticleTypeParameters cPA_Array::Type(int32_t index) const {
    if (index < 0 || index >= ChildCount())
        return {};
    return ParticleTypeOf(Child(index));
}

// There is a single kind of particle type, numbered 0. As with the emitters, the order of the Add
// calls is the layout that ParticleTypeOf reads by position.
void cPA_Array::CreateItem(int32_t type) {
    if (type != 0)
        return;
    cFilter* filter = Filter();
    auto* element = new cParameterGroup(filter, CountedName(PText(42766), mCounter), kParticleGroupStyle, cWString());
    element->SetSelection(0);
    element->Add(new cParameterBool(filter, PText(42784), false, true, 0, 0, PText(42845)));
    element->Add(Bounded(filter, 42785, 42846, 0, 0, 10000, true, kTextParticlePercent));
    // The second number of the pair is the variation; rate and life both start with none.
    element->Add(new cParameterBoundedDoubleVariation(filter, PText(42786), cDoubleVariation{50, 0}, cProfile(0), 0,
                                                      10000, false, 0, 0, PText(42847), PText(kTextParticleRate)));
    element->Add(new cParameterBoundedDoubleVariation(filter, PText(42787), cDoubleVariation{2, 0}, cProfile(0), 0,
                                                      10000, false, 0, 0, PText(42848), PText(kTextParticleSeconds)));
    element->Add(
        new cParameterBoundedInteger(filter, PText(42788), 0, 0, 10000, false, 0, 0, PText(42849), cWString()));
    auto* tabs = new cParameterGroupEnum(filter, PText(42766), 0, kParticleTabsStyle, PText(42855));
    auto* motion = new cParameterGroup(filter, PText(42745), kParticleGroupStyle, cWString());
    tabs->Add(motion);
    struct cCurve {
        uint32_t name;
        double value;
        int32_t preset;
        double minimum, maximum;
        uint32_t unit;
    };
    // Row i becomes curve i of the motion page and takes tip 42860 + i, so reordering the rows
    // changes which curve every reader by index gets. The sixth row, for example, starts at 100
    // within 0 to 100 and shows a percent unit.
    const cCurve curves[8] = {
        {42752, 50, 11, 0, 1000, 0},       {42753, 100, 11, 0, 10000, 0},
        {42754, 30, 11, -10000, 10000, 0}, {42755, 100, 11, 0, 10000, 0},
        {42756, 0, 11, 0, 10000, 0},       {42757, 100, 1, 0, 100, kTextParticlePercent},
        {42758, 0, 10, 0, 10000, 0},       {42759, 0, 10, -100000, 100000, kTextParticleDegrees},
    };
    for (uint32_t i = 0; i < 8; ++i) {
        const cCurve& c = curves[i];
        motion->Add(new cParameterBoundedDoubleVariation(
            filter, PText(c.name), cDoubleVariation{c.value, 0}, cProfile(c.preset), c.minimum, c.maximum, true, 0,
            kParticleCurveStyle, PText(42860 + i), c.unit != 0 ? PText(c.unit) : cWString()));
    }
    motion->Add(new cParameterBool(filter, PText(42791), false, true, 0, 0, PText(42868)));
    auto* image = new cParameterGroup(filter, PText(42790), kParticleGroupStyle, cWString());
    tabs->Add(image);
    image->Add(new cParameterSequenceSource(filter, PText(42792), ParticleImageDefault(), 0, PText(42870)));
    image->Add(new cParameterBool(filter, PText(42793), false, true, 0, 0, PText(42871)));
    {
        cValueArray<int32_t> values;
        cWStringList names;
        // The position in this table is the value the parameter stores, and the entry is its
        // label: value 5 shows text 42772. New entries belong at the end, or files saved earlier
        // would select another animation.
        const uint32_t texts[11] = {42776, 42777, 42778, 42779, 42780, 42772, 42771, 42770, 42781, 42775, 42782};
        for (int32_t v = 0; v < 11; ++v) {
            values.Append(v);
            names.Append(PText(texts[v]));
        }
        image->Add(new cParameterEnum<cRenderParticle::cParticleImage::eAnimType>(
            filter, PText(42794), cRenderParticle::cParticleImage::kAnimOverLife, values, names, 0, PText(42872)));
    }
    {
        cValueArray<int32_t> values;
        // Values are simply positions in the list of names, so that list has to keep the order of
        // the blending mode numbers.
        const cWStringList& names = GetBlendingModeDisplayNames();
        for (int32_t v = 0; v < names.Count(); ++v)
            values.Append(v);
        image->Add(
            new cParameterEnum<eBlendingModesRGBA>(filter, PText(42795), kBlendColor, values, names, 0, PText(42873)));
    }
    // The three pages are alternatives: an empty one for no colouring, then the tint, then the
    // gradient. The first is selected for a new type.
    auto* colouring = new cParameterGroupEnum(filter, PText(42796), 0, 0, PText(42874));
    colouring->Add(new cParameterGroup(filter, PText(42797), kParticleGroupStyle, cWString()));
    auto* tint = new cParameterGroup(filter, PText(42798), kParticleGroupStyle, cWString());
    const cRGBAPixel white{255, 255, 255, 255};
    tint->Add(new cParameterColorAlpha(filter, PText(42798), &white, true, 0, 0, PText(42875)));
    colouring->Add(tint);
    auto* gradient = new cParameterGroup(filter, PText(42799), kParticleGroupStyle, cWString());
    gradient->Add(new cParameterGradient(filter, PText(42799), cGradient(0), true, 0, 0, PText(42876)));
    {
        cValueArray<int32_t> values;
        cWStringList names;
        // Values 0 to 5 take the labels 42770 to 42775 in order.
        for (int32_t v = 0; v < 6; ++v) {
            values.Append(v);
            names.Append(PText(42770 + uint32_t(v)));
        }
        gradient->Add(new cParameterEnum<cRenderParticle::eGradientMode>(
            filter, PText(42767), cRenderParticle::kGradientAlongLife, values, names, 0, PText(42877)));
    }
    gradient->Add(Bounded(filter, 42757, 42878, 100, 0, 100, false, 0));
    colouring->Add(gradient);
    image->Add(colouring);
    // The lower limit of 0.01 keeps the rate above zero.
    image->Add(Bounded(filter, 11042794, 11042872, 30, 0.01, 1000, false, 0));
    element->Add(tabs);
    AddItem(element, 0);
    TellParticleFilter(filter, true);
}

void cPA_Array::CopyItem(cParameter* destination, cParameter* source, int32_t type) {
    const cParticleTypeParameters to = ParticleTypeOf(destination);
    const cParticleTypeParameters from = ParticleTypeOf(source);
    if (type != 0 || !to.Complete() || !from.Complete())
        return;
    // The page is read before the copy for the same reason as with emitters: loading the source's
    // saved form brings the source's page along.
    const int32_t page = to.tabs->Value();
    {
        // The destination keeps its own antialias setting, which is loaded back at the end of this
        // block.
        const cKeptParameter antialias(to.antialias);
        CopyThroughSave(destination, source);
    }
    to.tabs->SetValue(page);
    destination->SetName(source->Name());
}

// Adds copies at the end and leaves existing types alone. Unlike CopyItem, this passes on only the
// current value of each parameter, through SetValue, and no saved form. Every copy goes through
// CreateItem, so it also advances the name counter and makes the filter rebuild its objects.
void cPA_Array::AppendCopies(cPA_Array& source) {
    for (int32_t i = 0; i < source.ChildCount(); ++i) {
        CreateItem(0);
        // CreateItem returns nothing, so the new element is picked up as the last child.
        const cParticleTypeParameters to = Type(ChildCount() - 1);
        const cParticleTypeParameters from = source.Type(i);
        // An incomplete pair is skipped, and the element just created keeps its default values and
        // name.
        if (!to.Complete() || !from.Complete())
            continue;
        to.oneAtATime->SetValue(from.oneAtATime->Value());
        to.follow->SetValue(from.follow->Value());
        to.rate->SetValue(from.rate->Value());
        to.life->SetValue(from.life->Value());
        to.fixedPositions->SetValue(from.fixedPositions->Value());
        for (int32_t c = 0; c < 8; ++c) {
            to.curves[c]->SetValue(from.curves[c]->Value());
            // The variation's profile is held apart from the curve's value, so setting the value
            // alone would leave the default profile in place.
            to.curves[c]->VariationProfile() = from.curves[c]->VariationProfile();
        }
        to.align->SetValue(from.align->Value());
        to.image->SetValue(from.image->Value());
        to.antialias->SetValue(from.antialias->Value());
        to.animation->SetValue(from.animation->Value());
        to.paintMode->SetValue(from.paintMode->Value());
        to.colouring->SetValue(from.colouring->Value());
        to.tint->SetValue(from.tint->Value());
        to.gradient->SetValue(from.gradient->Value());
        to.gradientMode->SetValue(from.gradientMode->Value());
        to.gradientAmount->SetValue(from.gradientAmount->Value());
        to.imageRate->SetValue(from.imageRate->Value());
        // Replaces the numbered name that CreateItem gave, so a copy carries the same name as its
        // source.
        to.group->SetName(from.group->Name());
    }
}

void cPA_Array::RemoveCurrent() {
    // Same order as for emitters: take the objects down, remove the element, then build them for
    // what is left.
    TellParticleFilter(Filter(), false);
    cParameterGroupArray::RemoveCurrent();
    TellParticleFilter(Filter(), true);
}

void cPA_Array::RemoveAll() {
    cParameterGroupArray::RemoveAll();
    mCounter = 1;
}

bool cPA_Array::Load(cConfigFile& file, const cWString& section, const cWString& prefix) {
    const bool loaded = cParameterGroupArray::Load(file, section, prefix);
    // Names are matched to elements by index, which holds only once the base load has put the
    // elements in place.
    LoadElementNames(*this, file, section, prefix);
    return loaded;
}

bool cPA_Array::Save(cConfigFile& file, const cWString& section, const cWString& prefix) {
    // The names go under keys of their own beside what the base writes; the result returned is the
    // base's alone.
    SaveElementNames(*this, file, section, prefix);
    return cParameterGroupArray::Save(file, section, prefix);
}

} // namespace nFSFParticlesLOCAL

} // namespace nFilterStack
