/*
 * Makes the parameters behind one line of text, finds them again in a saved or copied group,
 * copies one line's look to another, and turns their values into the arguments of a text engine.
 * Building and finding share no names or keys, only child positions, so the order in which
 * children are added is a contract between the two. For drawing, a fills object first takes a
 * snapshot of the fills, blurs and switches, and makes gradient tables and pictures where needed.
 * Configure or MakeEngine then passes that snapshot on with the text, font and place, so a Prepare
 * call has to come first.
 */
#include "effects/text/text_line.h"

#include "config/localisation.h"
#include "effects/filters/filter.h"
#include "effects/filters/filter_stack.h"
#include "effects/params/parameter_angle.h"
#include "effects/params/parameter_bool.h"
#include "effects/params/parameter_color.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_font.h"
#include "effects/params/parameter_gradient.h"
#include "effects/params/parameter_group.h"
#include "effects/params/parameter_image_source.h"
#include "effects/params/parameter_text.h"
#include "effects/values/gradient.h"
#include "effects/values/image_source.h"
#include "image/pixel_conversion.h"

namespace nFilterStack {

namespace {

// Degrees to radians: the angle parameters hold degrees and the engine is given radians, so the
// default shadow angle of 315 becomes about 5.498.
constexpr double kLineRadians = 0.017453292519943295;
constexpr int32_t kLineGroupStyle = 2;
constexpr int32_t kLineTabsStyle = 8;
constexpr uint32_t kTextLineDefaultText = 43005;
constexpr uint32_t kTextLinePercent = 1050;

cWString LineText(uint32_t id) {
    return GetLocalizedText(id);
}

// The percent flag only adds the unit text. The parameter keeps the number as shown, 100 for 100
// %, and the division by 100 happens when the engine is set up.
cParameterBoundedDouble* LineBounded(cFilter* filter, uint32_t name, uint32_t tip, double value, double minimum,
                                     double maximum, bool percent) {
    return new cParameterBoundedDouble(filter, LineText(name), value, minimum, maximum, false, 0, 0, LineText(tip),
                                       percent ? LineText(kTextLinePercent) : cWString(), 1.0);
}

// The fill kind's choice group with its three choices; the parameters go into the fill's record.
cParameterGroupEnum* BuildFill(cFilter* filter, cRGBAPixel colour, cTextFillParameters& fill) {
    auto* kind = new cParameterGroupEnum(filter, LineText(43030), 0, 0, LineText(43060));
    auto* colourGroup = new cParameterGroup(filter, LineText(43031), kLineGroupStyle, cWString());
    fill.colour = new cParameterColorAlpha(filter, LineText(43031), &colour, false, 0, 0, LineText(43061));
    colourGroup->Add(fill.colour);
    auto* gradientGroup = new cParameterGroup(filter, LineText(43032), kLineGroupStyle, cWString());
    fill.gradient = new cParameterGradient(filter, LineText(43032), cGradient(0), true, 0, 0, LineText(43062));
    fill.gradientAngle = new cParameterAngle(filter, LineText(43033), 0.0, false, 0, 0, LineText(43063));
    gradientGroup->Add(fill.gradient);
    gradientGroup->Add(fill.gradientAngle);
    auto* pictureGroup = new cParameterGroup(filter, LineText(43034), kLineGroupStyle, cWString());
    fill.picture = new cParameterImageSource(filter, LineText(43034), cImageSource(), false, 0, 0, LineText(43064));
    pictureGroup->Add(fill.picture);
    kind->Add(colourGroup);
    kind->Add(gradientGroup);
    kind->Add(pictureGroup);
    fill.kind = kind;
    return kind;
}

// The two blurs go in next to each other, X before Y, because FillOf finds the second at the index
// after the first. They come after the fill's choice group in each tab.
void BuildBlurs(cFilter* filter, double value, cTextFillParameters& fill, cParameterGroup* group) {
    fill.blurX = LineBounded(filter, 43045, 43070, value, 0, 1000, false);
    fill.blurY = LineBounded(filter, 43046, 43071, value, 0, 1000, false);
    group->Add(fill.blurX);
    group->Add(fill.blurY);
}

// Gives null for a null group, an index outside the group or a child of another type. Lookups can
// therefore be nested without checks between them: a missing outer group simply yields null for
// everything below it.
template <class T> T* ChildAs(cParameter* group, int32_t index) {
    if (group == nullptr || index < 0 || index >= GroupMemberCount(group))
        return nullptr;
    return dynamic_cast<T*>(GroupMember(group, index));
}

// The counterpart of BuildFill and BuildBlurs. The blur index differs by tab, because the members
// ahead of the blurs differ: 1 in the face tab, 3 in the outline tab and 4 in the shadow tab,
// where the blurs are thus children 4 and 5. Whatever isn't found stays null for FillComplete to
// notice.
cTextFillParameters FillOf(cParameter* kindParameter, cParameterGroup* tab, int32_t blurIndex) {
    cTextFillParameters fill;
    fill.kind = dynamic_cast<cParameterGroupEnum*>(kindParameter);
    if (fill.kind != nullptr) {
        fill.colour = ChildAs<cParameterColorAlpha>(ChildAs<cParameterGroup>(fill.kind, 0), 0);
        fill.gradient = ChildAs<cParameterGradient>(ChildAs<cParameterGroup>(fill.kind, 1), 0);
        fill.gradientAngle = ChildAs<cParameterAngle>(ChildAs<cParameterGroup>(fill.kind, 1), 1);
        fill.picture = ChildAs<cParameterImageSource>(ChildAs<cParameterGroup>(fill.kind, 2), 0);
    }
    fill.blurX = ChildAs<cParameterBoundedDouble>(tab, blurIndex);
    fill.blurY = ChildAs<cParameterBoundedDouble>(tab, blurIndex + 1);
    return fill;
}

bool FillComplete(const cTextFillParameters& f) {
    return f.kind != nullptr && f.colour != nullptr && f.gradient != nullptr && f.gradientAngle != nullptr &&
           f.picture != nullptr && f.blurX != nullptr && f.blurY != nullptr;
}

// The value through the setter; where the source is animated and the copy has no key at the current time yet, the
// copy gets one there.
template <class T, class V> void CopyValue(T* to, T* from, const V& value) {
    // The value is set before the key test because setting an animated parameter can itself make a
    // key at the current time. Asking HasKeyAt afterwards keeps ToggleKey away from a key that is
    // already there.
    to->SetValue(value);
    if (to->IsAnimated() && from->KeyCount() > 0 && !to->HasKeyAt())
        to->ToggleKey();
}

template <class T> void CopyValue(T* to, T* from) {
    CopyValue(to, from, from->Value());
}

// Kind, gradient and picture go through their plain setters without the key step; only the colour,
// the angle and the blurs can get a key here. Both records must be complete, since nothing is
// checked for null.
void CopyFill(const cTextFillParameters& to, const cTextFillParameters& from) {
    to.kind->SetValue(from.kind->Value());
    CopyValue(to.colour, from.colour);
    to.gradient->SetValue(from.gradient->Value());
    CopyValue(to.gradientAngle, from.gradientAngle);
    to.picture->SetValue(from.picture->Value());
    CopyValue(to.blurX, from.blurX);
    CopyValue(to.blurY, from.blurY);
}

cRGBAPixel Premultiplied(cRGBAPixel colour) {
    cRGBAPixel out;
    PremultiplySpan(&colour, &out, 1);
    return out;
}

} // namespace

// The guard for records that come from a lookup, where any pointer may be null. CopyTextLine asks
// it itself, but the fills object reads the parameters unchecked, so its callers must pass a
// complete line.
bool cTextLineParameters::Complete() const {
    return text != nullptr && font != nullptr && position != nullptr && size != nullptr && xScale != nullptr &&
           spacing != nullptr && slant != nullptr && advanceScale != nullptr && angle != nullptr &&
           justification != nullptr && fillTabs != nullptr && FillComplete(face) && outlineOn != nullptr &&
           outlineWidth != nullptr && FillComplete(outline) && shadowOn != nullptr && shadowAngle != nullptr &&
           shadowDistance != nullptr && FillComplete(shadow);
}

// Hands eleven parameters to the callback, in the order in which TextLineOf reads them back: ten
// plain ones, then the tab group that holds the face, outline and shadow. The callback decides
// where they go, so the same code serves a filter's own list and a group per line. The returned
// record only points at the parameters, and copying it copies no parameter.
cTextLineParameters BuildTextLineParameters(cFilter* filter, const cTextLineDefaults& defaults,
                                            const std::function<void(cParameter*)>& add) {
    cTextLineParameters line;
    line.text =
        new cParameterWString(filter, LineText(43010), LineText(kTextLineDefaultText), true, 0, 0, LineText(43050));
    add(line.text);
    line.font = new cParameterFont(filter, LineText(43011), nWindowingSystem::cVectorialFontInfo(), 0, LineText(43051));
    add(line.font);
    line.position = new cParameterPoint2(filter, LineText(43012), defaults.position, false, 0, 0, LineText(43052));
    add(line.position);
    line.size = LineBounded(filter, 43013, 43053, defaults.size, 0, 10000, false);
    add(line.size);
    line.xScale = LineBounded(filter, 43014, 43054, 100, -10000, 10000, true);
    add(line.xScale);
    line.spacing = LineBounded(filter, 43015, 43055, 0, -1000, 1000, true);
    add(line.spacing);
    line.slant = LineBounded(filter, 43016, 43056, 0, -1000, 1000, true);
    add(line.slant);
    line.advanceScale = LineBounded(filter, 43017, 43057, 100, -1000, 1000, true);
    add(line.advanceScale);
    line.angle = new cParameterAngle(filter, LineText(43018), 0.0, false, 0, 0, LineText(43058));
    add(line.angle);
    cValueArray<int32_t> values;
    cWStringList names;
    // The choice values 0 to 2 are passed to the engine unchanged as its justification, and the
    // labels use the consecutive text ids 43021 to 43023.
    for (int32_t i = 0; i < 3; ++i) {
        values.Append(i);
        names.Append(LineText(43021 + uint32_t(i)));
    }
    line.justification = new cParameterJustification(filter, LineText(43020), nRender8::cEnhancedText::kCentred, values,
                                                     names, 0, LineText(43059));
    add(line.justification);

    auto* tabs = new cParameterGroupEnum(filter, cWString(), 0, kLineTabsStyle, cWString());
    // Face tab: fill at 0, blurs at 1 and 2. It has no on switch, as the face is prepared for
    // every drawing.
    auto* face = new cParameterGroup(filter, LineText(43025), kLineGroupStyle, cWString());
    face->Add(BuildFill(filter, defaults.faceColour, line.face));
    BuildBlurs(filter, 0, line.face, face);
    // Outline tab: switch at 0, width at 1, fill at 2, blurs at 3 and 4. TextLineOf repeats these
    // positions.
    auto* outline = new cParameterGroup(filter, LineText(43026), kLineGroupStyle, cWString());
    line.outlineOn = new cParameterBool(filter, LineText(43040), false, false, 0, 0, LineText(43065));
    outline->Add(line.outlineOn);
    line.outlineWidth = LineBounded(filter, 43041, 43066, 5, 0, 1000, false);
    outline->Add(line.outlineWidth);
    outline->Add(BuildFill(filter, cRGBAPixel{255, 0, 0, 255}, line.outline));
    BuildBlurs(filter, 0, line.outline, outline);
    // Shadow tab: switch at 0, angle at 1, distance at 2, fill at 3, blurs at 4 and 5. Adding a
    // member ahead of the fill shifts the fill and blur indices in TextLineOf.
    auto* shadow = new cParameterGroup(filter, LineText(43027), kLineGroupStyle, cWString());
    line.shadowOn = new cParameterBool(filter, LineText(43042), false, false, 0, 0, LineText(43067));
    shadow->Add(line.shadowOn);
    line.shadowAngle = new cParameterAngle(filter, LineText(43043), 315.0, false, 0, 0, LineText(43068));
    shadow->Add(line.shadowAngle);
    line.shadowDistance =
        new cParameterDouble(filter, LineText(43044), 20.0, false, 0, 0, LineText(43069), cWString(), 1.0);
    shadow->Add(line.shadowDistance);
    shadow->Add(BuildFill(filter, cRGBAPixel{0, 0, 0, 196}, line.shadow));
    BuildBlurs(filter, 5, line.shadow, shadow);
    tabs->Add(face);
    tabs->Add(outline);
    tabs->Add(shadow);
    line.fillTabs = tabs;
    add(tabs);
    return line;
}

// Rebuilds the record from positions alone. A null group or one without exactly eleven children
// gives an empty record; a child of an unexpected type leaves just its own pointer, and those
// below it, null. Check Complete before using the result.
cTextLineParameters TextLineOf(cParameterGroup* group) {
    cTextLineParameters line;
    if (group == nullptr || group->ChildCount() != 11)
        return line;
    line.text = ChildAs<cParameterWString>(group, 0);
    line.font = ChildAs<cParameterFont>(group, 1);
    line.position = ChildAs<cParameterPoint2>(group, 2);
    line.size = ChildAs<cParameterBoundedDouble>(group, 3);
    line.xScale = ChildAs<cParameterBoundedDouble>(group, 4);
    line.spacing = ChildAs<cParameterBoundedDouble>(group, 5);
    line.slant = ChildAs<cParameterBoundedDouble>(group, 6);
    line.advanceScale = ChildAs<cParameterBoundedDouble>(group, 7);
    line.angle = ChildAs<cParameterAngle>(group, 8);
    line.justification = ChildAs<cParameterJustification>(group, 9);
    line.fillTabs = ChildAs<cParameterGroupEnum>(group, 10);
    auto* face = ChildAs<cParameterGroup>(line.fillTabs, 0);
    auto* outline = ChildAs<cParameterGroup>(line.fillTabs, 1);
    auto* shadow = ChildAs<cParameterGroup>(line.fillTabs, 2);
    line.face = FillOf(ChildAs<cParameter>(face, 0), face, 1);
    line.outlineOn = ChildAs<cParameterBool>(outline, 0);
    line.outlineWidth = ChildAs<cParameterBoundedDouble>(outline, 1);
    line.outline = FillOf(ChildAs<cParameter>(outline, 2), outline, 3);
    line.shadowOn = ChildAs<cParameterBool>(shadow, 0);
    line.shadowAngle = ChildAs<cParameterAngle>(shadow, 1);
    line.shadowDistance = ChildAs<cParameterDouble>(shadow, 2);
    line.shadow = FillOf(ChildAs<cParameter>(shadow, 3), shadow, 4);
    return line;
}

// Does nothing, and reports nothing, when either line is incomplete. The chosen fill tab is not
// copied, as it is no part of the look.
void CopyTextLine(const cTextLineParameters& to, const cTextLineParameters& from, double offsetX, double offsetY) {
    if (!to.Complete() || !from.Complete())
        return;
    to.text->SetValue(from.text->Value());
    to.font->SetValue(from.font->Value());
    cPathPoint2D at = from.position->Value();
    at.x += offsetX;
    at.y += offsetY;
    // The shifted position takes the same key rule as the other values. With a source at (70, 20),
    // animated and keyed, and an offset of (0, 30), the copy stands at (70, 50) with a key at the
    // current time.
    CopyValue(to.position, from.position, at);
    CopyValue(to.size, from.size);
    CopyValue(to.xScale, from.xScale);
    CopyValue(to.spacing, from.spacing);
    CopyValue(to.slant, from.slant);
    CopyValue(to.advanceScale, from.advanceScale);
    CopyValue(to.angle, from.angle);
    to.justification->SetValue(from.justification->Value());
    CopyFill(to.face, from.face);
    CopyValue(to.outlineOn, from.outlineOn);
    CopyValue(to.outlineWidth, from.outlineWidth);
    CopyFill(to.outline, from.outline);
    CopyValue(to.shadowOn, from.shadowOn);
    CopyValue(to.shadowAngle, from.shadowAngle);
    CopyValue(to.shadowDistance, from.shadowDistance);
    CopyFill(to.shadow, from.shadow);
}

cTextLineFills::~cTextLineFills() {
    Release();
}

// Pictures go back through DeleteImage, while the tables free themselves. The layers hold plain
// pointers to both, so they are cleared in the same step and no layer keeps the address of a freed
// image. Each slot ends up null, which makes a second call harmless.
void cTextLineFills::Release() {
    for (int32_t i = 0; i < 3; ++i) {
        if (mPictures[i] != nullptr)
            nImageSource::DeleteImage(mPictures[i]);
        mPictures[i] = nullptr;
        mTables[i].reset();
        mLayers[i] = nRender8::cTextLayer();
    }
}

// Starts by releasing the previous pass, so images from an earlier Prepare call must no longer be
// in use. Kind and blurs are recorded for all three layers, even when the outline or shadow is
// off.
void cTextLineFills::PrepareCommon(const cTextLineParameters& line) {
    Release();
    const cTextFillParameters* fills[3] = {&line.face, &line.outline, &line.shadow};
    for (int32_t i = 0; i < 3; ++i) {
        mLayers[i].fillKind = fills[i]->kind->Value();
        mLayers[i].blurX = fills[i]->blurX->Value();
        mLayers[i].blurY = fills[i]->blurY->Value();
    }
    mOutlineOn = line.outlineOn->Value();
    mOutlineWidth = line.outlineWidth->Value();
    mShadowOn = line.shadowOn->Value();
    mShadowDistance = line.shadowDistance->Value();
    mShadowAngle = line.shadowAngle->Value() * kLineRadians;
}

// Measuring gets the fill kinds, blurs, outline width and shadow offset but no colours, gradient
// tables or pictures. That spares the loading of pictures, and leaves layers that are not ready
// for drawing: a picture layer has no texture here.
void cTextLineFills::PrepareToMeasure(const cTextLineParameters& line) {
    PrepareCommon(line);
}

// Relies on PrepareCommon having set the layer's kind. The colour is filled in for every kind,
// premultiplied; the gradient and texture are set only for kinds 1 and 2. False means that a
// picture fill gave no pixels.
bool cTextLineFills::PrepareFill(const cTextFillParameters& fill, nRender8::cTextLayer& layer, int32_t slot,
                                 const cRGBABlock* source, const cFilterRenderContext& context) {
    layer.colour = Premultiplied(fill.colour->Value());
    if (layer.fillKind == 1) {
        // The gradient is sampled once into a row of 256 pixels, which this object owns and the
        // layer merely points to.
        mTables[slot] = std::make_unique<cRGBABlock>(256, 1);
        cGradient gradient = fill.gradient->Value();
        if (mTables[slot]->HasPixels())
            gradient.EvaluateTable(nullptr, mTables[slot]->Pixels(), 256);
        layer.gradient = mTables[slot].get();
        layer.gradientAngle = fill.gradientAngle->Value() * kLineRadians;
    } else if (layer.fillKind == 2) {
        cImageSource picture = fill.picture->Value();
        picture.SetContext(context);
        // The picture is stored in its slot before it is tested, so that Release also deletes one
        // that arrived without pixels.
        mPictures[slot] = picture.GetImage(source, context.FieldMode != 0, false);
        if (mPictures[slot] == nullptr || !mPictures[slot]->HasPixels())
            return false;
        layer.texture = mPictures[slot];
    }
    return true;
}

// The outline and shadow fills are prepared only when switched on, so a missing picture in a
// switched-off shadow does not stop the text from being drawn. One failure in a fill that is
// needed drops all that was prepared, and the caller must then not draw from this object.
bool cTextLineFills::PrepareToDraw(const cTextLineParameters& line, const cRGBABlock* source,
                                   const cFilterRenderContext& context) {
    PrepareCommon(line);
    bool ready = PrepareFill(line.face, mLayers[0], 0, source, context);
    if (ready && mOutlineOn)
        ready = PrepareFill(line.outline, mLayers[1], 1, source, context);
    if (ready && mShadowOn)
        ready = PrepareFill(line.shadow, mLayers[2], 2, source, context);
    if (!ready)
        Release();
    return ready;
}

// Text, font, size and place are read from the parameters now, while fills, blurs and switches
// come from the last Prepare call. Both steps should therefore happen at the same filter time. The
// offset is added to the position for this call only and the parameter stays as it is, which lets
// a scrolled line keep its own place.
void cTextLineFills::Configure(nRender8::cEnhancedText& engine, const cTextLineParameters& line, double offsetX,
                               double offsetY, double pixelAspect, int32_t field) const {
    const cPathPoint2D at = line.position->Value();
    engine.Configure(line.text->Value(), line.font->Value(), line.size->Value(), line.xScale->Value() / 100,
                     line.spacing->Value() / 100, line.slant->Value() / 100, line.angle->Value() * kLineRadians,
                     line.advanceScale->Value() / 100, line.justification->Value(),
                     cPoint2D(at.x + offsetX, at.y + offsetY), pixelAspect, field, mLayers[0], mOutlineOn,
                     mOutlineWidth, mLayers[1], mShadowOn, mShadowDistance, mShadowAngle, mLayers[2]);
}

// Passes the same arguments in the same order as Configure, but to a new engine that the caller
// owns. Any change to the argument list belongs in both; note that the angle goes before the
// advance scale, unlike the order of the parameters. The engine's layers refer to images held
// here, so keep this object prepared while the engine draws.
std::unique_ptr<nRender8::cEnhancedText> cTextLineFills::MakeEngine(const cTextLineParameters& line, double offsetX,
                                                                    double offsetY, double pixelAspect,
                                                                    int32_t field) const {
    const cPathPoint2D at = line.position->Value();
    return std::make_unique<nRender8::cEnhancedText>(
        line.text->Value(), line.font->Value(), line.size->Value(), line.xScale->Value() / 100,
        line.spacing->Value() / 100, line.slant->Value() / 100, line.angle->Value() * kLineRadians,
        line.advanceScale->Value() / 100, line.justification->Value(), cPoint2D(at.x + offsetX, at.y + offsetY),
        pixelAspect, field, mLayers[0], mOutlineOn, mOutlineWidth, mLayers[1], mShadowOn, mShadowDistance, mShadowAngle,
        mLayers[2]);
}

} // namespace nFilterStack
