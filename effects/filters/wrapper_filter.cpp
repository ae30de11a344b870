/*
 * Maps a picture, by default the filter's own input, onto the quadrilateral between four corner
 * points and blends it into the destination. The constructor builds the corners and picture
 * settings as two pages of one group; Render reads them anew in each field pass, and the handles
 * made by BuildManipulators work on the same corner parameters. The corners run clockwise from the
 * top left, and the drawing, the resets and the outline all depend on that order. A new filter
 * puts them on the clip's last pixels, a reset on its far edges.
 */
#include "effects/filters/wrapper_filter.h"

#include <memory>
#include <new>
#include <vector>

#include "config/localisation.h"
#include "document/multi_project.h"
#include "effects/filters/filter_anatomy.h"
#include "effects/filters/filter_stack.h"
#include "effects/manipulators/meta_context.h"
#include "effects/manipulators/meta_handles.h"
#include "effects/manipulators/meta_path.h"
#include "effects/params/parameter_bool.h"
#include "effects/params/parameter_enum.h"
#include "effects/params/parameter_group.h"
#include "effects/params/parameter_image_source.h"
#include "effects/params/parameter_point.h"
#include "effects/values/image_source.h"
#include "foundation/geometry.h"
#include "image/blending_modes.h"
#include "image/perspective_map.h"
#include "image/pixel_source.h"
#include "image/rgba_block.h"

namespace nFilterStack {

namespace {

constexpr uint32_t kTextWrapperName = 26050;
constexpr uint32_t kTextWrapperCorners = 26068;
constexpr uint32_t kTextWrapperPicturePage = 26069;
constexpr uint32_t kTextWrapperTile = 26070;
constexpr uint32_t kTextWrapperBlending = 26071;
constexpr uint32_t kTextWrapperPicture = 26072;
constexpr uint32_t kTextWrapperPictureTip = 26077;
constexpr uint32_t kTextWrapperBlendingTip = 26078;
constexpr uint32_t kTextWrapperTileTip = 26079;
constexpr uint32_t kTextWrapperQuality = 23656;
constexpr uint32_t kTextWrapperQualityTip = 23657;
// Three consecutive ids from here name the qualities 0 to 2, so quality 2 is labelled by 23648.
constexpr uint32_t kTextWrapperFirstQuality = 23646;
// Labels and tips of the corners, top left first.
constexpr uint32_t kTextWrapperCorner[4] = {26059, 26061, 26063, 26065};
constexpr uint32_t kTextWrapperCornerTip[4] = {26080, 26082, 26084, 26086};
constexpr int32_t kWrapperPagesStyle = 8;
constexpr int32_t kWrapperPageStyle = 2;
constexpr int32_t kWrapperDefaultQuality = 1;
constexpr int32_t kWrapperEdgeTile = 1;

// The corner of the current clip: its last pixel (a new filter) or its far edge (a reset).
cPathPoint2D WrapperClipCorner(int32_t index, bool lastPixel) {
    cPathPoint2D corner;
    // For a clip of 1920 by 1080, corner 2 is (1919, 1079) with lastPixel and (1920, 1080)
    // without. With no current clip all four corners keep the default-constructed point.
    if (const cMultiProject* clip = GetCurrentProject()) {
        const double w = lastPixel ? clip->mWidth - 1 : clip->mWidth;
        const double h = lastPixel ? clip->mHeight - 1 : clip->mHeight;
        corner.x = index == 1 || index == 2 ? w : 0.0;
        corner.y = index >= 2 ? h : 0.0;
    }
    return corner;
}

cPoint2D WrapperPoint(cParameterPoint2* corner) {
    const cPathPoint2D p = corner->Value();
    return cPoint2D(p.x, p.y);
}

} // namespace

const cGUID& cFSFWrapper::StaticClassAUID() {
    static const cGUID id = cGUID::Parse("32a7b90a-bc40-11d7-9751-00105aafaaab");
    return id;
}

const cGUID& cFSFWrapper::StaticBinAUID() {
    static const cGUID id = cGUID::Parse("32dfb990-bc40-11d7-9f35-00105aafaaab");
    return id;
}

void cFSFWrapper::Register() {
    RegisterFilterClassAndBin<cFSFWrapper>(cWString(u"Wrapper"));
}

cFSFWrapper::cFSFWrapper(cFilterStack* stack)
    : cFilter(stack, cWString(u"Wrapper"), GetLocalizedText(kTextWrapperName), true) {
    mPages = new cParameterGroupEnum(this, GetLocalizedText(kTextWrapperName), 0, kWrapperPagesStyle, cWString());
    // Only the page group is added to the filter itself; the other parameters hang below it in the
    // two page groups.
    AddParameter(mPages);
    auto* corners = new cParameterGroup(this, GetLocalizedText(kTextWrapperCorners), kWrapperPageStyle, cWString());
    mPages->Add(corners);
    for (int32_t i = 0; i < 4; ++i) {
        mCorners[i] = new cParameterPoint2(this, GetLocalizedText(kTextWrapperCorner[i]), WrapperClipCorner(i, true),
                                           false, 0, 0, GetLocalizedText(kTextWrapperCornerTip[i]));
        corners->Add(mCorners[i]);
    }
    auto* picture = new cParameterGroup(this, GetLocalizedText(kTextWrapperPicturePage), kWrapperPageStyle, cWString());
    mPages->Add(picture);
    mPicture = new cParameterImageSource(this, GetLocalizedText(kTextWrapperPicture),
                                         cImageSource(cImageSource::kTypeFilterInput), false, 0, 0,
                                         GetLocalizedText(kTextWrapperPictureTip));
    picture->Add(mPicture);
    mBlending = new cParameterEnum<int32_t>(this, GetLocalizedText(kTextWrapperBlending), 0, GetBlendingModeNumbers(),
                                            GetBlendingModeDisplayNames(), 0, GetLocalizedText(kTextWrapperBlendingTip));
    picture->Add(mBlending);
    mTile = new cParameterBool(this, GetLocalizedText(kTextWrapperTile), false, true, 0, 0,
                               GetLocalizedText(kTextWrapperTileTip));
    picture->Add(mTile);
    cValueArray<int32_t> qualities;
    cWStringList names;
    for (int32_t q = 0; q < 3; ++q) {
        qualities.Append(q);
        names.Append(GetLocalizedText(kTextWrapperFirstQuality + uint32_t(q)));
    }
    mQuality = new cParameterEnum<int32_t>(this, GetLocalizedText(kTextWrapperQuality), kWrapperDefaultQuality,
                                           qualities, names, 0, GetLocalizedText(kTextWrapperQualityTip));
    picture->Add(mQuality);
}

cFSFWrapper::~cFSFWrapper() = default;

// Gives a wrapper with default settings on the same stack; no values are carried over. The result
// is null if the memory for the object cannot be had.
cFilter* cFSFWrapper::NewInstance() {
    return new (std::nothrow) cFSFWrapper(Stack());
}

// Handles the four corners only, recognised by their pointers; for another parameter the call does
// nothing.
void cFSFWrapper::ResetParameter(cParameter* parameter, int32_t a, int32_t b) {
    (void)a;
    (void)b;
    for (int32_t i = 0; i < 4; ++i)
        if (parameter == mCorners[i])
            mCorners[i]->SetValue(WrapperClipCorner(i, false));
}

void cFSFWrapper::Reset() {
    cFilter::Reset();
    for (int32_t i = 0; i < 4; ++i)
        mCorners[i]->SetValue(WrapperClipCorner(i, false));
    mPicture->SetValue(cImageSource(cImageSource::kTypeFilterInput));
    mBlending->SetValue(0);
    mTile->SetValue(false);
    mQuality->SetValue(kWrapperDefaultQuality);
    // If Hud() is null, the cast in BuildManipulators gives null as well and the call returns at
    // once.
    BuildManipulators(Hud());
}

void cFSFWrapper::Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) {
    // Blocks that are null, have no pixels or differ in size leave the destination as it was.
    if (source == nullptr || destination == nullptr || !source->HasPixels() || !destination->HasPixels() ||
        source->Width() != destination->Width() || source->Height() != destination->Height())
        return;
    // With the input as picture, the mapped result stands alone on a transparent ground; another
    // picture is laid over a copy of the input. This is done once, before the field passes, since
    // clearing again in a second pass would wipe out the first.
    if (mPicture->Value().Type() == cImageSource::kTypeFilterInput)
        destination->Clear();
    else
        source->CopyRectTo(0, 0, destination, 0, 0, destination->Width(), destination->Height());
    const bool interlaced = context.FieldMode == 1 || context.FieldMode == 2;
    ForEachField(*this, context, [&](int32_t field) {
        // The settings are read inside the callback, so each pass takes them as they stand in that
        // pass. SetContext works on this local copy and not on the parameter.
        cImageSource imageSource = mPicture->Value();
        imageSource.SetContext(context);
        std::unique_ptr<cRGBABlock, void (*)(cRGBABlock*)> picture(imageSource.GetImage(source, !interlaced, false),
                                                                   nImageSource::DeleteImage);
        // Without a picture the destination keeps the cleared or copied ground from above.
        if (!picture || !picture->HasPixels())
            return false;
        const bool tile = mTile->Value();
        // The pixel source is built on the picture and the mapper on the pixel source, so the
        // three must be declared in this order: they are destroyed in reverse.
        std::unique_ptr<nImage8::cPixelSourceRGBA> pixels(
            nImage8::CreatePixelSource(picture.get(), mQuality->Value(), tile ? kWrapperEdgeTile : 0));
        if (!pixels)
            return false;
        // Constructing the mapper does the drawing; the object is not used afterwards.
        nImage8::cPerspectiveWrappingPixelSource mapper(pixels.get(), destination, WrapperPoint(mCorners[0]),
                                                        WrapperPoint(mCorners[1]), WrapperPoint(mCorners[2]),
                                                        WrapperPoint(mCorners[3]), 1, field, mBlending->Value(), 256,
                                                        tile, tile);
        return true;
    });
}

cMetaHudContext* cFSFWrapper::CreateHudContext() {
    auto* context = new cMetaHudContext(this);
    BuildManipulators(context);
    return context;
}

void cFSFWrapper::BuildManipulators(cMetaContext* context) {
    auto* hud = dynamic_cast<cMetaHudContext*>(context);
    if (hud == nullptr)
        return;
    // Reset calls this again for an existing context, so the old handles have to go first or they
    // would pile up.
    hud->RemoveAllMetaObjects();
    // The same ids as in kTextWrapperCorner; both lists must change together for the handles to
    // match the panel's labels.
    static constexpr uint32_t kLabels[4] = {26059, 26061, 26063, 26065};
    static constexpr int32_t kPlacements[4] = {5, 9, 10, 6};
    for (int32_t i = 0; i < 4; ++i)
        AddLabelledMetaPath(hud, mCorners[i], GetLocalizedText(kLabels[i]), kPlacements[i])->SetEnabled(1);
    const std::vector<cParameter*> corners(mCorners, mCorners + 4);
    hud->AddMetaObject(new cMetaCenterHandle(corners, true));
    hud->AddMetaObject(new cMetaVanishingHandle(corners));
    // The modulo closes the outline: corner 3 is joined to corner 0.
    for (int32_t i = 0; i < 4; ++i)
        AddMetaLine(hud, mCorners[i], mCorners[(i + 1) % 4]);
    hud->mFlag = 1;
}

} // namespace nFilterStack
