/*
 * Builds a lens flare from a list of glows, streaks and images and draws it over the clip, with
 * canvas handles for editing it. The parameter tree is the one source of state: each draw turns
 * its current values into a fresh engine, renders it and discards it, so nothing carries over
 * between fields or frames. Children of an element are found by their index, so creation, copying
 * and engine building share one child order. The handles keep pointers to the elements' parameters
 * and are matched to elements by their place in the handle list, so changes to the element list
 * and to the handles have to go together.
 */
#include "effects/motion/lens_flare_filter.h"

#include <memory>
#include <new>

#include "config/config_manager.h"
#include "config/localisation.h"
#include "document/multi_project.h"
#include "effects/filters/filter_anatomy.h"
#include "effects/filters/filter_stack.h"
#include "effects/manipulators/meta_context.h"
#include "effects/manipulators/meta_handles.h"
#include "effects/manipulators/meta_path.h"
#include "effects/params/parameter_angle.h"
#include "effects/params/parameter_color.h"
#include "effects/params/parameter_copy.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_gradient.h"
#include "effects/params/parameter_image_source.h"
#include "effects/params/parameter_integer.h"
#include "effects/params/parameter_point.h"
#include "effects/params/parameter_profile.h"
#include "effects/params/parameter_sequence_source.h"
#include "effects/values/image_source.h"
#include "effects/values/sequence_source.h"
#include "image/blending_modes.h"
#include "image/rgba_block.h"

namespace nFilterStack {

namespace {

// Pi / 180. Angle parameters hold degrees and the engine is given radians, so 90 becomes about
// 1.5708.
constexpr double kFlareDegree = 0.017453292519943295;
constexpr int32_t kFlareGroupStyle = 2;
constexpr int32_t kFlarePercentStyle = 5;
constexpr int32_t kFlareSequenceStyle = 44;
// The elements' shape choices: as the main shape, a disc, a polygon.
constexpr int32_t kShapeAsMain = 0;
// Counts for a glow's own shape choice. The main shape has no "as main" entry, so there the
// polygon is choice 1, not 2.
constexpr int32_t kShapePolygon = 2;

using nFSFLensFlareLOCAL::cLFArray;

cWString FlareText(uint32_t id) {
    return GetLocalizedText(id);
}

// Scales blue, green and red by alpha, adding 127 before the division to round to the nearest
// value. With alpha 128 a channel of 200 gives (25600 + 127) / 255 = 100; alpha 255 leaves the
// channel as it was and alpha 0 makes it 0. Alpha itself is kept.
cRGBAPixel Premultiplied(const cRGBAPixel& p) {
    auto scale = [&](uint8_t c) { return uint8_t((uint32_t(c) * p.a + 127) / 255); };
    return cRGBAPixel{scale(p.b), scale(p.g), scale(p.r), p.a};
}

// The elements' children in their kinds.
template <class tParameter> tParameter* FlareChild(cParameterGroup* element, int32_t index) {
    // Gives null for a null element, an index past the last child, or a child of another class.
    // The last case lets callers probe an element without first asking for its kind.
    return element != nullptr && index < element->ChildCount() ? dynamic_cast<tParameter*>(element->Child(index))
                                                               : nullptr;
}

cParameterBoundedDouble* SizeFactorOf(cParameterGroup* element) {
    return FlareChild<cParameterBoundedDouble>(element, cLFArray::kSizeChild);
}

cParameterDouble* PositionOf(cParameterGroup* element) {
    return FlareChild<cParameterDouble>(element, cLFArray::kPositionChild);
}

// The colour source of glows and streaks (child 2) and its colour and gradient.
cParameterGroupEnum* ColourSourceOf(cParameterGroup* element) {
    // An image element has its sequence source at this index, so the cast gives null for it. The
    // same index therefore serves all three kinds.
    return FlareChild<cParameterGroupEnum>(element, 2);
}

cParameterColorAlpha* ColourOf(cParameterGroup* element) {
    // Choice 0 of the colour source holds the single colour and choice 1 the gradient. This
    // returns the colour's parameter whichever choice is selected; the caller has to look at the
    // selection itself.
    cParameterGroupEnum* source = ColourSourceOf(element);
    auto* group = source != nullptr ? dynamic_cast<cParameterGroup*>(source->Child(0)) : nullptr;
    return group != nullptr ? FlareChild<cParameterColorAlpha>(group, 0) : nullptr;
}

cParameterGradient* GradientOf(cParameterGroup* element) {
    cParameterGroupEnum* source = ColourSourceOf(element);
    auto* group = source != nullptr ? dynamic_cast<cParameterGroup*>(source->Child(1)) : nullptr;
    return group != nullptr ? FlareChild<cParameterGradient>(group, 0) : nullptr;
}

cParameterProfile* ProfileOf(cParameterGroup* element) {
    return FlareChild<cParameterProfile>(element, 3);
}

// The flare's polygon shape group: sides, roundness and angle.
cParameterGroup* NewPolygonGroup(cFilter* filter, bool sidesAnimated) {
    // The order sides, roundness, angle is fixed: the constructor and BuildEngine fetch these
    // children by index 0, 1 and 2 with unchecked casts. The flag is passed on negated, and the
    // main shape and the glows call with opposite values.
    auto* group = new cParameterGroup(filter, FlareText(44314), kFlareGroupStyle, cWString());
    group->Add(new cParameterBoundedInteger(filter, FlareText(44315), 5, 3, 12, !sidesAnimated, 0, 0, FlareText(44365),
                                            cWString()));
    group->Add(new cParameterBoundedDouble(filter, FlareText(44316), 0.6, 0.0, 2.0, false, 0, 0, FlareText(44366),
                                           cWString(), 0.1));
    group->Add(new cParameterAngle(filter, FlareText(44317), 0.0, false, 0, 0, FlareText(44367)));
    return group;
}

// Copies each child of the source onto the like child of the destination, by its own class.
void CopyFlareChild(cParameter* to, cParameter* from) {
    // The chain stops at the first class that accepts the pair. A pair that none accepts, and that
    // is not two enum groups, leaves the destination as it was.
    if (CopyParameterWithKeys<cParameterEnum<eBlendingModesRGBA>>(to, from) ||
        CopyParameterWithKeys<cParameterAngle>(to, from) || CopyParameterWithKeys<cParameterBoundedDouble>(to, from) ||
        CopyParameterWithKeys<cParameterBoundedInteger>(to, from) ||
        CopyParameterWithKeys<cParameterDouble>(to, from) || CopyParameterWithKeys<cParameterInteger>(to, from) ||
        CopyParameterWithKeys<cParameterProfile>(to, from) || CopyParameterWithKeys<cParameterSequenceSource>(to, from))
        return;
    auto* toGroup = dynamic_cast<cParameterGroupEnum*>(to);
    auto* fromGroup = dynamic_cast<cParameterGroupEnum*>(from);
    if (toGroup == nullptr || fromGroup == nullptr)
        return;
    // The selected choice and its keys are copied first; the loop below then copies the children
    // of every choice, selected or not, so switching the choice on the copy later shows the
    // source's settings there too.
    toGroup->SetValue(fromGroup->Value());
    CopyParameterKeys(toGroup, fromGroup);
    // The choices' own children (colour, gradient, polygon) go along.
    for (int32_t i = 0; i < toGroup->ChildCount() && i < fromGroup->ChildCount(); ++i) {
        auto* a = dynamic_cast<cParameterGroup*>(toGroup->Child(i));
        auto* b = dynamic_cast<cParameterGroup*>(fromGroup->Child(i));
        // Both counts bound the loop, so groups of different length copy just their common part.
        // Colours and gradients are tried here because they occur inside choice groups alone; the
        // rest, such as a polygon's sides, roundness and angle, goes back through CopyFlareChild.
        for (int32_t k = 0; a != nullptr && b != nullptr && k < a->ChildCount() && k < b->ChildCount(); ++k)
            if (!CopyParameterWithKeys<cParameterColorAlpha>(a->Child(k), b->Child(k)) &&
                !CopyParameterWithKeys<cParameterGradient>(a->Child(k), b->Child(k)))
                CopyFlareChild(a->Child(k), b->Child(k));
    }
}

} // namespace

// ---- the elements -------------------------------------------------------------------------------------------------

namespace nFSFLensFlareLOCAL {

cLFArray::cLFArray(cFSFLensFlare* filter)
    : cParameterGroupArray(filter, FlareText(44323), 0, cWString()), mOwner(filter) {}

cWStringList cLFArray::ElementTypeNames() {
    cWStringList names;
    // The order has to follow the type numbers, since CreateItem uses the type as the index into
    // this list.
    for (uint32_t text : {44324u, 44325u, 44326u})
        names.Append(FlareText(text));
    return names;
}

void cLFArray::CreateItem(int32_t type) {
    // The type also indexes the name list below, so a value outside the three kinds must stop
    // here.
    if (type < kGlow || type > kImage)
        return;
    cFSFLensFlare* filter = mOwner;
    // The counter goes up with each element made and not down when one is removed, so after making
    // three and deleting the second the next one is still number 4. RemoveAll starts it again at
    // 1.
    auto* element = new cParameterGroup(filter, ElementTypeNames()[type] + cWString::Format(u" %d", mNameCounter++),
                                        kFlareGroupStyle, cWString());
    // The kind is stored as the group's selection, which is where BuildEngine reads it back to
    // decide which engine element to make.
    element->SetSelection(type);
    // From here the order of the Add calls is a contract. Size factor and position come first in
    // each kind. An image goes on with sequence, blending mode and angle; a glow with colour
    // source, profile and shape; streaks with colour source, profile, angle, count, shortest
    // length, randomness and seed. BuildEngine, CopyItem and the child helpers all rely on these
    // places, so a new child belongs at the end.
    element->Add(new cParameterBoundedDouble(filter, FlareText(44327), 1.0, 0.01, 100.0, false, 0, kFlarePercentStyle,
                                             FlareText(44377), cWString(), 1.0));
    element->Add(new cParameterDouble(filter, FlareText(44328), 0.5, false, 0, 0, FlareText(44378), cWString(),
                                      type == kImage ? 1.0 : 0.01));
    if (type == kImage) {
        // The source starts with search folders but no picture chosen. BuildEngine skips an image
        // element whose source yields no frame, so a new one draws nothing until a sequence is
        // set.
        cSequenceSource sequence;
        cConfigManager* manager = cConfigManager::Get();
        const cFilePath set = manager->GetSetFolder();
        const cFilePath install = manager->GetInstallFolder();
        for (const cFilePath& folder :
             {set, cFilePath::Combine(cFilePath::Combine(set, cWString(u"particlelibs")), cWString(u"brushes")),
              cFilePath::Combine(set, cWString(u"brushes")), install,
              cFilePath::Combine(install, cWString(u"sequences"))})
            sequence.AddSearchFolder(folder);
        element->Add(
            new cParameterSequenceSource(filter, FlareText(44341), sequence, kFlareSequenceStyle, FlareText(44391)));
        // Comes before the lists of mode numbers and names are fetched for the choice below. The
        // default mode 7 is also what BuildEngine falls back on when the mode child is absent.
        RegisterBlendingModes();
        element->Add(new cParameterEnum<eBlendingModesRGBA>(
            filter, FlareText(44342), static_cast<eBlendingModesRGBA>(7), GetBlendingModeNumbers(),
            GetBlendingModeDisplayNames(), 0, FlareText(44392)));
        element->Add(new cParameterAngle(filter, FlareText(44343), 0.0, false, 0, 0, FlareText(44393)));
    } else {
        auto* colourSource = new cParameterGroupEnum(filter, FlareText(44329), 0, 0, FlareText(44379));
        auto* single = new cParameterGroup(filter, FlareText(44330), kFlareGroupStyle, cWString());
        const cRGBAPixel white{255, 255, 255, 255};
        single->Add(new cParameterColorAlpha(filter, FlareText(44332), &white, false, 0, 0, FlareText(44382)));
        // The single colour must be added before the gradient: the group's value is the index of
        // the choice, and BuildEngine takes 0 as colour and 1 as gradient.
        colourSource->Add(single);
        auto* graded = new cParameterGroup(filter, FlareText(44331), kFlareGroupStyle, cWString());
        graded->Add(new cParameterGradient(filter, FlareText(44331), cGradient(1), true, 0, 0, FlareText(44381)));
        colourSource->Add(graded);
        element->Add(colourSource);
        element->Add(new cParameterProfile(filter, FlareText(44334), cProfile(1), true, 0, 0, FlareText(44384)));
        if (type == kGlow) {
            auto* shape = new cParameterGroupEnum(filter, FlareText(44312), kShapeAsMain, 0, FlareText(44362));
            // Three choices in the order of the shape constants: as the main shape, disc, polygon.
            // The first two have no settings, yet their empty groups are needed to keep the
            // polygon at index 2.
            shape->Add(new cParameterGroup(filter, FlareText(44335), kFlareGroupStyle, cWString()));
            shape->Add(new cParameterGroup(filter, FlareText(44313), kFlareGroupStyle, cWString()));
            shape->Add(NewPolygonGroup(filter, false));
            element->Add(shape);
        } else {
            element->Add(new cParameterAngle(filter, FlareText(44336), 0.0, false, 0, 0, FlareText(44386)));
            element->Add(new cParameterBoundedInteger(filter, FlareText(44337), 50, 1, 1000, false, 0, 0,
                                                      FlareText(44387), cWString()));
            element->Add(new cParameterBoundedDouble(filter, FlareText(44338), 0.5, 0.0, 1.0, false, 0, 0,
                                                     FlareText(44388), cWString(), 0.1));
            element->Add(new cParameterBoundedDouble(filter, FlareText(44339), 0.5, 0.0, 1.0, false, 0, 0,
                                                     FlareText(44389), cWString(), 0.1));
            element->Add(
                new cParameterInteger(filter, FlareText(44340), 123456, false, 0, 0, FlareText(44390), cWString()));
        }
    }
    // The item goes into the list before its handle is made. Both are appended last, so the new
    // handle's place matches the new element's index. Without a canvas context no handle is made
    // here; AddHandles makes one for each element when a context is created.
    AddItem(element, type);
    if (filter->Hud() != nullptr)
        filter->AddElementHandle(filter->Hud(), element);
}

void cLFArray::CopyItem(cParameter* destination, cParameter* source, int32_t type) {
    auto* to = dynamic_cast<cParameterGroup*>(destination);
    auto* from = dynamic_cast<cParameterGroup*>(source);
    if (to == nullptr || from == nullptr || type < kGlow || type > kImage)
        return;
    // The full child counts from CreateItem: nine for streaks, five for a glow or an image. A
    // child added there is not copied until the number here grows with it.
    const int32_t count = type == kStreaks ? 9 : 5;
    for (int32_t i = 0; i < count && i < to->ChildCount() && i < from->ChildCount(); ++i)
        CopyFlareChild(to->Child(i), from->Child(i));
}

void cLFArray::RemoveCurrent() {
    // The handles point at the elements' parameters and are matched by index, so all of them are
    // taken down before the element goes and are built again from the shortened list. Otherwise
    // the removed element's handle would outlive it and the later handles would select the wrong
    // element. Without a canvas context the pair merely leaves the handle list empty.
    mOwner->RemoveHandles(mOwner->Hud());
    cParameterGroupArray::RemoveCurrent();
    mOwner->AddHandles(mOwner->Hud());
}

void cLFArray::RemoveAll() {
    cParameterGroupArray::RemoveAll();
    mNameCounter = 1;
}

} // namespace nFSFLensFlareLOCAL

// ---- the filter ---------------------------------------------------------------------------------------------------

const cGUID& cFSFLensFlare::StaticClassAUID() {
    static const cGUID id = cGUID::Parse("675617b0-c806-11d7-9c6e-00105aafaaab");
    return id;
}

const cGUID& cFSFLensFlare::StaticBinAUID() {
    static const cGUID id = cGUID::Parse("6756ec4e-c806-11d7-851c-00105aafaaab");
    return id;
}

void cFSFLensFlare::Register() {
    RegisterFilterClassAndBin<cFSFLensFlare>(cWString(u"LensFlare"));
}

cFSFLensFlare::cFSFLensFlare(cFilterStack* stack) : cFilter(stack, cWString(u"LensFlare"), FlareText(44299), true) {
    mLight = new cParameterPoint2(this, FlareText(44300), cPathPoint2D{}, false, 0, 0, FlareText(44350));
    AddParameter(mLight);
    mSecond = new cParameterPoint2(this, FlareText(44301), cPathPoint2D{}, false, 0, 0, FlareText(44351));
    AddParameter(mSecond);
    // Writes to both points, so it can run only once both exist.
    ResetAxis();
    mSize = new cParameterBoundedDouble(this, FlareText(44302), 25.0, 1.0, 1000.0, false, 0, 0, FlareText(44352),
                                        cWString(u" pix"), 1.0);
    AddParameter(mSize);
    mIntensity = new cParameterBoundedDouble(this, FlareText(44303), 1.0, 0.0, 100.0, false, 0, kFlarePercentStyle,
                                             FlareText(44353), cWString(), 1.0);
    AddParameter(mIntensity);

    mDetection = new cParameterGroupBool(this, FlareText(44304), false, 0, FlareText(44354));
    cValueArray<int32_t> modeValues;
    cWStringList modeNames;
    // Values 0 to 3 are paired with four consecutive texts, 44306 to 44309; value and text must
    // stay in step.
    for (int32_t i = 0; i < 4; ++i) {
        modeValues.Append(i);
        modeNames.Append(FlareText(44306 + uint32_t(i)));
    }
    mDetectionMode = new cParameterEnum<nRender8::cLensFlare::eRenderMode>(
        this, FlareText(44305), nRender8::cLensFlare::kOccludedDims, modeValues, modeNames, 0, FlareText(44355));
    mDetection->Add(mDetectionMode);
    mDetectionRadius = new cParameterBoundedDouble(this, FlareText(44310), 3.0, 0.0, 1000.0, false, 0, 0,
                                                   FlareText(44360), cWString(u" pix"), 1.0);
    mDetection->Add(mDetectionRadius);
    mDetectionPicture = new cParameterImageSource(this, FlareText(44311), cImageSource(cImageSource::kTypeFilterInput),
                                                  false, 0, 0, FlareText(44361));
    mDetection->Add(mDetectionPicture);
    AddParameter(mDetection);

    mMainShape = new cParameterGroupEnum(this, FlareText(44312), 0, 0, FlareText(44362));
    // The main shape's choice 0 is the disc, without settings, and choice 1 the polygon.
    // BuildEngine tests for 1.
    mMainShape->Add(new cParameterGroup(this, FlareText(44313), kFlareGroupStyle, cWString()));
    cParameterGroup* polygon = NewPolygonGroup(this, true);
    // Direct pointers to the polygon's children, so that Reset and BuildEngine need not search the
    // tree. They hold only while NewPolygonGroup keeps its order.
    mMainSides = static_cast<cParameterBoundedInteger*>(polygon->Child(0));
    mMainRoundness = static_cast<cParameterBoundedDouble*>(polygon->Child(1));
    mMainAngle = static_cast<cParameterAngle*>(polygon->Child(2));
    mMainShape->Add(polygon);
    AddParameter(mMainShape);

    cValueArray<int32_t> orderValues;
    cWStringList orderNames;
    for (int32_t i = 0; i < 4; ++i) {
        orderValues.Append(i);
        orderNames.Append(FlareText(44319 + uint32_t(i)));
    }
    mOrder = new cParameterEnum<nRender8::cLensFlare::eRenderOrder>(
        this, FlareText(44318), nRender8::cLensFlare::kListOrder, orderValues, orderNames, 0, FlareText(44368));
    AddParameter(mOrder);
    mElements = new cLFArray(this);
    AddParameter(mElements);
}

cFSFLensFlare::~cFSFLensFlare() {
    // The handles' callbacks capture this filter and the handles point at its parameters, so they
    // must leave the canvas before the filter goes.
    if (Hud() != nullptr)
        RemoveHandles(Hud());
}

cFilter* cFSFLensFlare::NewInstance() {
    // The new filter belongs to the same stack and starts with default values, not with copies of
    // this one's. It is null if the memory for it cannot be had.
    return new (std::nothrow) cFSFLensFlare(Stack());
}

void cFSFLensFlare::ResetAxis() {
    // Puts the light at one third and the second point at two thirds of the clip's diagonal: (640,
    // 360) and (1280, 720) for 1920 x 1080. With no current clip the size counts as 0 and both
    // points land on the origin.
    const cMultiProject* clip = GetCurrentProject();
    const double w = clip != nullptr ? clip->mWidth : 0;
    const double h = clip != nullptr ? clip->mHeight : 0;
    mLight->SetValue(cPathPoint2D{w / 3, h / 3, 0});
    mSecond->SetValue(cPathPoint2D{2 * w / 3, 2 * h / 3, 0});
}

bool cFSFLensFlare::Load(cConfigFile& file, const cFilePath& folder, const cWString& section) {
    mElements->ResetNameCounter();
    // Done before the base class reads the parameters, since the handles point into the element
    // list.
    RemoveHandles(Hud());
    return cFilter::Load(file, folder, section);
}

void cFSFLensFlare::Reset() {
    cFilter::Reset();
    // The points were constructed with zero values, because their real starting place depends on
    // the clip's size. The placement therefore has to follow the base class's reset.
    ResetAxis();
    mSize->SetValue(25.0);
    mIntensity->SetValue(1.0);
    mMainShape->SetValue(0);
    mMainSides->SetValue(5);
    mMainRoundness->SetValue(0.6);
    mElements->RemoveAll();
    RemoveHandles(Hud());
    if (Hud() != nullptr)
        Hud()->Redraw();
}

nRender8::cLensFlare* cFSFLensFlare::BuildEngine(const cRGBABlock* input, cFilterRenderContext& context) {
    // Detection is optional: with the switch off, or when the source gives no picture with pixels,
    // the engine receives null. The picture is returned through the image source's own
    // DeleteImage, not by a plain delete.
    std::unique_ptr<cRGBABlock, void (*)(cRGBABlock*)> detection(nullptr, nImageSource::DeleteImage);
    if (mDetection->Value()) {
        cImageSource source = mDetectionPicture->Value();
        source.SetContext(context);
        detection.reset(source.GetImage(input, context.FieldMode == 0, false));
    }
    // Zero sides stands for a disc, so these values remain as they are unless the polygon is
    // chosen.
    int32_t mainSides = 0;
    double mainRoundness = 0;
    double mainAngle = 0;
    if (mMainShape->Value() == 1) {
        mainSides = mMainSides->Value();
        mainRoundness = mMainRoundness->Value();
        mainAngle = mMainAngle->Value() * kFlareDegree;
    }
    const cPathPoint2D light = mLight->Value();
    const cPathPoint2D second = mSecond->Value();
    // The caller owns the engine. Image elements also leave their pictures in mPictures, which
    // must not be emptied before the engine is destroyed.
    auto* engine = new nRender8::cLensFlare(light.x, light.y, second.x, second.y, mIntensity->Value(),
                                            detection && detection->HasPixels() ? detection.get() : nullptr,
                                            mDetectionMode->Value(), mDetectionRadius->Value(), mOrder->Value());
    // The detection picture goes back as soon as the engine is constructed, so only the
    // constructor can make use of it.
    detection.reset();
    const double aspect = context.PixelAspect > 0 ? context.PixelAspect : 1.0;
    for (int32_t i = 0; i < mElements->ChildCount(); ++i) {
        cParameterGroup* element = mElements->Element(i);
        const int32_t kind = element->Selection();
        // The factor scales the common size: 25 pixels with a factor of 0.5 give 12.5. Changing
        // the common size thus resizes all the elements together.
        const double s = mSize->Value() * SizeFactorOf(element)->Value();
        const double p = PositionOf(element)->Value();
        if (kind == cLFArray::kImage) {
            auto* sequence = FlareChild<cParameterSequenceSource>(element, 2);
            cSequenceSource value = sequence != nullptr ? sequence->Value() : cSequenceSource();
            // The engine reads the picture while it draws: the filter keeps a copy for as long as the engine lives.
            cRGBABlock* frame = value.GetFrame(0);
            // An image without a usable frame drops out by itself; the remaining elements are
            // still drawn.
            if (frame == nullptr || !frame->HasPixels())
                continue;
            auto* picture = new cRGBABlock(cRGBABlock::CopyConstruct(*frame));
            // The engine element keeps the raw pointer. It stays valid when the vector grows,
            // because only the unique_ptr moves and not the block it owns.
            mPictures.push_back(std::unique_ptr<cRGBABlock>(picture));
            auto* mode = FlareChild<cParameterEnum<eBlendingModesRGBA>>(element, 3);
            auto* angle = FlareChild<cParameterAngle>(element, 4);
            engine->AddElement(new nRender8::cFlareImage(engine->FlareColour(), engine->Intensity(), s, p, picture,
                                                         mode != nullptr ? mode->Value() : 7,
                                                         angle != nullptr ? angle->Value() * kFlareDegree : 0, aspect));
            continue;
        }
        cParameterGroupEnum* colourSource = ColourSourceOf(element);
        // With no colour source the kind is -1, and the element is skipped along with any choice
        // other than colour or gradient.
        const int32_t colourKind = colourSource != nullptr ? colourSource->Value() : -1;
        if (colourKind != 0 && colourKind != 1)
            continue;
        const cProfile profile = ProfileOf(element)->Value();
        // Only the single colour is premultiplied here; a gradient is handed to the engine as it
        // is.
        const cRGBAPixel colour = Premultiplied(ColourOf(element)->Value());
        if (kind == cLFArray::kGlow) {
            auto* shape = FlareChild<cParameterGroupEnum>(element, 4);
            // A glow starts with the main shape, and its own choice replaces all three values
            // together. With a five-sided main shape, a glow set to disc gets 0 sides and so does
            // not inherit the polygon.
            int32_t sides = mainSides;
            double roundness = mainRoundness;
            double angle = mainAngle;
            if (shape != nullptr && shape->Value() != kShapeAsMain) {
                sides = 0;
                roundness = 0;
                angle = 0;
                if (shape->Value() == kShapePolygon) {
                    auto* polygon = static_cast<cParameterGroup*>(shape->Child(kShapePolygon));
                    sides = static_cast<cParameterBoundedInteger*>(polygon->Child(0))->Value();
                    roundness = static_cast<cParameterBoundedDouble*>(polygon->Child(1))->Value();
                    angle = static_cast<cParameterAngle*>(polygon->Child(2))->Value() * kFlareDegree;
                }
            }
            if (colourKind == 0)
                engine->AddElement(new nRender8::cFlareGeneric(engine->FlareColour(), engine->Intensity(), s, p, sides,
                                                               roundness, angle, colour, profile, aspect));
            else
                engine->AddElement(new nRender8::cFlareGeneric(engine->FlareColour(), engine->Intensity(), s, p, sides,
                                                               roundness, angle, GradientOf(element)->Value(), profile,
                                                               aspect));
        } else if (kind == cLFArray::kStreaks) {
            const double angle = FlareChild<cParameterAngle>(element, 4)->Value() * kFlareDegree;
            const int32_t count = FlareChild<cParameterBoundedInteger>(element, 5)->Value();
            const double shortest = FlareChild<cParameterBoundedDouble>(element, 6)->Value();
            const double random = FlareChild<cParameterBoundedDouble>(element, 7)->Value();
            const int32_t seed = FlareChild<cParameterInteger>(element, 8)->Value();
            if (colourKind == 0)
                engine->AddElement(new nRender8::cFlareStreaks(engine->FlareColour(), engine->Intensity(), s, p, angle,
                                                               count, seed, 1, shortest, random, colour, profile,
                                                               aspect));
            else
                engine->AddElement(new nRender8::cFlareStreaks(engine->FlareColour(), engine->Intensity(), s, p, angle,
                                                               count, seed, 1, shortest, random,
                                                               GradientOf(element)->Value(), profile, aspect));
        }
    }
    return engine;
}

void cFSFLensFlare::Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) {
    if (source == nullptr || destination == nullptr || !destination->HasPixels())
        return;
    // The flare is drawn into the destination, so the source picture has to be there first.
    cRGBABlock::CopyIfSameSize(source, destination);
    auto draw = [&](const cRGBABlock* input, int32_t field) {
        // Each call builds an engine from the parameters at the filter's current time, which lets
        // the two fields of one frame differ. The order at the end matters: the engine is
        // destroyed before mPictures is cleared, because its image elements point at those
        // pictures.
        std::unique_ptr<nRender8::cLensFlare> engine(BuildEngine(input, context));
        engine->Render(destination, field);
        engine->Clear();
        engine.reset();
        mPictures.clear();
    };
    // Modes 1 and 2 name the field that comes first; any other mode draws the whole frame once, as
    // field 0.
    if (context.FieldMode != 1 && context.FieldMode != 2) {
        draw(source, 0);
        return;
    }
    // Without a work image the fields cannot be separated, and the destination stays as the copy
    // made above, with no flare.
    cRGBABlock* work = context.WorkImage();
    if (work == nullptr || !work->HasPixels())
        return;
    const int32_t first = context.FieldMode;
    source->DeinterlaceTo(first, work, 0);
    draw(work, first);
    // The second field is shown half a frame later, so for frame 10 the parameters are read at
    // 10.5. This must come after the first draw and before the second, which builds its own engine
    // from the new values.
    SetTime(double(context.Frame) + 0.5);
    const int32_t second = first == 1 ? 2 : 1;
    source->DeinterlaceTo(second, work, 0);
    draw(work, second);
}

// ---- the handles --------------------------------------------------------------------------------------------------

cMetaHudContext* cFSFLensFlare::CreateHudContext() {
    auto* context = new cMetaHudContext(this);
    // Entries from an earlier context are dropped from the list without being deleted here. The
    // flag has to be cleared as well, or AddHandles would return at once and the new context would
    // have no handles.
    mHandles.RemoveAt(0, mHandles.Count());
    mHandlesBuilt = 0;
    AddHandles(context);
    return context;
}

void cFSFLensFlare::DetachHud() {
    // The list is emptied only if its handles belong to the context being detached; if
    // CreateHudContext has already filled it for another one, it is kept. The first entry stands
    // for the whole list. The test has to precede the base call, as it compares with the current
    // context.
    if (mHandles.Count() == 0 || static_cast<cMetaObject*>(mHandles[0])->Context() == Hud()) {
        mHandles.RemoveAt(0, mHandles.Count());
        mHandlesBuilt = 0;
    }
    cFilter::DetachHud();
}

void cFSFLensFlare::DrawHud(cMetaHudContext* context) {
    if (context == nullptr)
        return;
    const cPathPoint2D a = mLight->Value();
    const cPathPoint2D b = mSecond->Value();
    context->DrawLine({a.x, a.y}, {b.x, b.y}, cHudStyle(0xFFFFFFFFu));
}

void cFSFLensFlare::AddHandles(cMetaHudContext* context) {
    // The flag keeps a second call from putting a duplicate set on the canvas.
    if (mHandlesBuilt != 0 || context == nullptr)
        return;
    const tMetaCallable picked = [this](cMetaObject& object) { SelectElementOfHandle(object); };
    // The order of appending is relied on: the two paths and the radius take places 0 to 2, and
    // element i takes place 3 + i. SelectElementOfHandle counts on that offset, so a further fixed
    // handle would mean changing it there.
    for (const auto& [point, label] : {std::pair{mLight, 44344u}, std::pair{mSecond, 44345u}}) {
        cMetaPath* path = AddLabelledMetaPath(context, point, FlareText(label), 0);
        path->SetBeginCallback(picked);
        path->SetEnabled(1);
        mHandles.Append(path);
    }
    // Sits at the second point and edits the common size, which in turn scales the elements.
    auto* radius = new cMetaRadius(mSecond, mSize, picked, 1.0);
    context->AddMetaObject(radius);
    mHandles.Append(radius);
    for (int32_t i = 0; i < mElements->ChildCount(); ++i)
        AddElementHandle(context, mElements->Element(i));
    // AddElementHandle sets this too, but with an empty element list only this line records that
    // the fixed handles exist.
    mHandlesBuilt = 1;
}

void cFSFLensFlare::AddElementHandle(cMetaHudContext* context, cParameterGroup* element) {
    if (context == nullptr || element == nullptr)
        return;
    // Ties the handle to the element's position on the line between the two points and to its size
    // factor on top of the common size. It holds pointers to these parameters, so it must be
    // removed before the element is.
    auto* handle = new cMetaOffsetHandleOnLine(
        PositionOf(element), mLight, mSecond, SizeFactorOf(element), mSize, element->Name(), 0,
        [this](cMetaObject& object) { SelectElementOfHandle(object); }, 1.0);
    context->AddMetaObject(handle);
    mHandles.Append(handle);
    mHandlesBuilt = 1;
}

void cFSFLensFlare::RemoveHandles(cMetaHudContext* context) {
    if (mHandlesBuilt != 0 && context != nullptr) {
        for (int32_t i = 0; i < mHandles.Count(); ++i) {
            auto* object = static_cast<cMetaObject*>(mHandles[i]);
            // Only handles of the given context are taken off and deleted, in that order, so that
            // the context never holds a deleted object. Those of another context are merely
            // dropped from the list, and with a null context that goes for all of them.
            if (object->Context() == context) {
                context->RemoveMetaObject(object);
                delete object;
            }
        }
    }
    mHandles.RemoveAt(0, mHandles.Count());
    mHandlesBuilt = 0;
}

void cFSFLensFlare::SelectElementOfHandle(cMetaObject& object) {
    // The line handles follow the elements in order after the two paths and the radius.
    for (int32_t i = 0; i < mElements->ChildCount(); ++i) {
        // The handle at place 5 belongs to element 2. The paths and the radius share this callback
        // but lie below place 3, so picking them matches nothing and leaves the current element as
        // it is.
        const int32_t at = 3 + i;
        if (at < mHandles.Count() && mHandles[at] == &object) {
            mElements->SetValue(i);
            // Comes after the new index is set, so that whoever is notified finds the picked
            // element as the current one.
            mElements->NotifyChanged(0);
            return;
        }
    }
}

} // namespace nFilterStack
