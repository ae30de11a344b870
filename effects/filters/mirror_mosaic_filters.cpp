/*
 * Implements a mirror that edits its image in place and a mosaic that draws from a source into a
 * separate destination. Outside field modes 1 and 2 each handles the whole picture at once. For
 * fields, both work on a deinterlaced picture of one field at a time and put the two results
 * together by rows. The filter's time moves between the fields, so the parameters are read inside
 * each pass and not once at the start.
 */
#include "effects/filters/mirror_mosaic_filters.h"

#include <memory>
#include <new>

#include "config/localisation.h"
#include "effects/engines/mosaic.h"
#include "effects/filters/filter_anatomy.h"
#include "effects/filters/filter_stack.h"
#include "effects/params/parameter_bool.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_enum.h"
#include "image/rgba_block.h"

namespace nFilterStack {

namespace {

constexpr uint32_t kTextMirrorName = 26800;
constexpr uint32_t kTextMirrorFirstMode = 26810;
constexpr uint32_t kTextMirrorMode = 26820;
constexpr uint32_t kTextMirrorModeTip = 26850;
constexpr uint32_t kTextMosaicName = 26900;
constexpr uint32_t kTextMosaicSoft = 26920;
constexpr uint32_t kTextMosaicWidth = 26921;
constexpr uint32_t kTextMosaicHeight = 26922;
constexpr uint32_t kTextMosaicSoftTip = 26950;
constexpr uint32_t kTextMosaicWidthTip = 26951;
constexpr uint32_t kTextMosaicHeightTip = 26952;

// kBoth passes both tests, so the vertical mirror works on the result of the horizontal one. A
// mode that matches neither test leaves the image alone.
void MirrorByMode(cRGBABlock* image, int32_t mode) {
    if (mode == cFSFMirrorClassic::kLeftToRight || mode == cFSFMirrorClassic::kBoth)
        image->MirrorHorizontal();
    if (mode == cFSFMirrorClassic::kTopToBottom || mode == cFSFMirrorClassic::kBoth)
        image->MirrorVertical();
}

} // namespace

// --- MirrorClassic ------------------------------------------------------------------------------------------------

const cGUID& cFSFMirrorClassic::StaticClassAUID() {
    static const cGUID id = cGUID::Parse("3298aca8-bc40-11d7-8900-00105aafaaab");
    return id;
}

const cGUID& cFSFMirrorClassic::StaticBinAUID() {
    static const cGUID id = cGUID::Parse("32c3705a-bc40-11d7-94d0-00105aafaaab");
    return id;
}

void cFSFMirrorClassic::Register() {
    RegisterFilterClassAndBin<cFSFMirrorClassic>(cWString(u"MirrorClassic"));
}

cFSFMirrorClassic::cFSFMirrorClassic(cFilterStack* stack)
    : cFilter(stack, cWString(u"MirrorClassic"), GetLocalizedText(kTextMirrorName), true) {
    cValueArray<int32_t> values;
    cWStringList names;
    // Needs mode numbers without a gap up to kBoth and texts in the same order: mode 1 takes text
    // 26810, mode 2 text 26811.
    for (int32_t mode = kLeftToRight; mode <= kBoth; ++mode) {
        values.Append(mode);
        names.Append(GetLocalizedText(kTextMirrorFirstMode + uint32_t(mode - 1)));
    }
    mMode = new cParameterEnum<eMode>(this, GetLocalizedText(kTextMirrorMode), kLeftToRight, values, names, 0,
                                      GetLocalizedText(kTextMirrorModeTip));
    AddParameter(mMode);
}

cFSFMirrorClassic::~cFSFMirrorClassic() = default;

cFilter* cFSFMirrorClassic::NewInstance() {
    return new (std::nothrow) cFSFMirrorClassic(Stack());
}

void cFSFMirrorClassic::Reset() {
    cFilter::Reset();
    mMode->SetValue(kLeftToRight);
}

void cFSFMirrorClassic::RenderInPlace(cRGBABlock* image, cFilterRenderContext& context) {
    if (image == nullptr || !image->HasPixels())
        return;
    const int32_t field = context.FieldMode;
    if (field != 1 && field != 2) {
        MirrorByMode(image, mMode->Value());
        return;
    }
    // The image is both source and target here. Each pass writes back only the rows of field f, so
    // the first one leaves the second field's rows as they were.
    RenderEachField(*this, image, image, context, [&](cRGBABlock* work, int32_t f) {
        MirrorByMode(work, mMode->Value());
        work->DeinterlaceTo(0, image, f);
    });
}

// --- Mosaic -------------------------------------------------------------------------------------------------------

const cGUID& cFSFMosaic::StaticClassAUID() {
    static const cGUID id = cGUID::Parse("32998c90-bc40-11d7-83f3-00105aafaaab");
    return id;
}

const cGUID& cFSFMosaic::StaticBinAUID() {
    static const cGUID id = cGUID::Parse("32c53818-bc40-11d7-8bd1-00105aafaaab");
    return id;
}

void cFSFMosaic::Register() {
    RegisterFilterClassAndBin<cFSFMosaic>(cWString(u"Mosaic"));
}

cFSFMosaic::cFSFMosaic(cFilterStack* stack)
    : cFilter(stack, cWString(u"Mosaic"), GetLocalizedText(kTextMosaicName), true) {
    mSoft = new cParameterBool(this, GetLocalizedText(kTextMosaicSoft), false, false, 0, 0,
                               GetLocalizedText(kTextMosaicSoftTip));
    AddParameter(mSoft);
    // The range includes 0, a size that RenderBlocks has to treat apart.
    mWidth = new cParameterBoundedDouble(this, GetLocalizedText(kTextMosaicWidth), kDefaultBlockSize, 0.0, 100.0, false,
                                         0, 0, GetLocalizedText(kTextMosaicWidthTip), cWString(), 1.0);
    AddParameter(mWidth);
    mHeight = new cParameterBoundedDouble(this, GetLocalizedText(kTextMosaicHeight), kDefaultBlockSize, 0.0, 100.0,
                                          false, 0, 0, GetLocalizedText(kTextMosaicHeightTip), cWString(), 1.0);
    AddParameter(mHeight);
}

cFSFMosaic::~cFSFMosaic() = default;

cFilter* cFSFMosaic::NewInstance() {
    return new (std::nothrow) cFSFMosaic(Stack());
}

void cFSFMosaic::Reset() {
    cFilter::Reset();
    mSoft->SetValue(false);
    mWidth->SetValue(kDefaultBlockSize);
    mHeight->SetValue(kDefaultBlockSize);
}

// Fills every row of the target, using the settings at the filter's current time. The picture must
// be as large as the target, because the copies take their size from the target.
void cFSFMosaic::RenderBlocks(const cRGBABlock* picture, cRGBABlock* target) {
    if (mSoft->Value()) {
        // The soft engine call gets no source picture and works on the target itself, so the
        // picture has to be copied there first.
        picture->CopyRectTo(0, 0, target, 0, 0, target->Width(), target->Height());
        nRender8::RenderMosaic(nullptr, target, mWidth->Value(), mHeight->Value(), true);
    } else if (mWidth->Value() > 0.0 && mHeight->Value() > 0.0) {
        // Both sizes must be above 0 to get here: a width of 8 with a height of 0 takes the plain
        // copy instead.
        nRender8::RenderMosaic(picture, target, mWidth->Value(), mHeight->Value(), false);
    } else {
        // Blocks of no size leave the picture as it is (the engine writes nothing then).
        picture->CopyRectTo(0, 0, target, 0, 0, target->Width(), target->Height());
    }
}

void cFSFMosaic::Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) {
    if (source == nullptr || destination == nullptr || !source->HasPixels() || !destination->HasPixels() ||
        source->Width() != destination->Width() || source->Height() != destination->Height())
        return;
    const int32_t field = context.FieldMode;
    if (field != 1 && field != 2) {
        RenderBlocks(source, destination);
        return;
    }
    cRGBABlock* work = context.WorkImage();
    if (work == nullptr || work->Width() != destination->Width() || work->Height() != destination->Height())
        return;
    // The first field's mosaic fills all rows of the destination; the rows of the second field are
    // replaced at the end.
    source->DeinterlaceTo(field, work, 0);
    RenderBlocks(work, destination);
    // Without a second image the first field's mosaic stays in every row.
    std::unique_ptr<cRGBABlock> other(new (std::nothrow) cRGBABlock(destination->Width(), destination->Height(), 0));
    if (!other || !other->HasPixels())
        return;
    const int32_t second = field == 1 ? 2 : 1;
    // Has to come before RenderBlocks reads its values: on frame 4 the second field uses those at
    // 4.5.
    SetTime(double(context.Frame) + 0.5);
    // The work image can be used again, as the first field's result is already in the destination.
    source->DeinterlaceTo(second, work, 0);
    // RenderBlocks writes every row, so drawing straight into the destination would wipe out the
    // first field. The mosaic goes into other, and only the second field's rows are taken over
    // from it.
    RenderBlocks(work, other.get());
    other->DeinterlaceTo(0, destination, second);
}

} // namespace nFilterStack
