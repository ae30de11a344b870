/*
 * Draws a colour gradient into the render context's work image and blends it onto the frame. One
 * table of colour rows drives the constructor and Reset, and Generate picks its corner colours by
 * the same row numbers. RenderInPlace calls Generate once for a full frame, or twice for field
 * rendering, with the filter's time moved half a frame between the calls. Generate reads the
 * parameters at the filter's current time, so the time must be set before it runs. Blending
 * happens once, after every row of the work image is written.
 */
#include "effects/filters/background_generator_filter.h"

#include "config/localisation.h"
#include "effects/filters/filter_anatomy.h"
#include "effects/filters/filter_stack.h"
#include "effects/params/parameter_color.h"
#include "effects/params/parameter_enum.h"
#include "effects/params/parameter_group.h"
#include "image/pixel_conversion.h"

namespace nFilterStack {

namespace {

constexpr uint32_t kTextBackgroundName = 40000;
constexpr uint32_t kTextBackgroundKind = 40010;
constexpr uint32_t kTextBackgroundKindTip = 40050;
constexpr uint32_t kTextBackgroundGroups[3] = {40011, 40012, 40013};
constexpr uint32_t kTextBackgroundBlending = 40015;
constexpr uint32_t kTextBackgroundBlendingTip = 40060;
constexpr int32_t kBackgroundGroupStyle = 2;

// The bytes of a pixel are in the order blue, green, red, alpha, so {0, 0, 255, 255} is opaque
// red.
constexpr cRGBAPixel kBackgroundRed = {0, 0, 255, 255};
constexpr cRGBAPixel kBackgroundGreen = {0, 255, 0, 255};
constexpr cRGBAPixel kBackgroundBlue = {255, 0, 0, 255};
constexpr cRGBAPixel kBackgroundYellow = {0, 255, 255, 255};

// Per colour in parameter order: its group, name and tooltip texts and default.
struct cBackgroundColourRow {
    // Index into kTextBackgroundGroups and mGroups, and also the gradient kind that uses the
    // colour.
    int32_t group;
    uint32_t name;
    uint32_t tip;
    cRGBAPixel initial;
};
// Rows must stay sorted by group, because the constructor takes them in one pass. The row number
// is the colour index in Generate: 0 and 1 are top and bottom, 2 and 3 left and right, 4 to 7 the
// corners clockwise from top left.
constexpr cBackgroundColourRow kBackgroundColourRows[cFSFBackgroundGenerator::kColourCount] = {
    {0, 25717, 40051, kBackgroundRed},  {0, 25718, 40052, kBackgroundGreen}, {1, 25716, 40054, kBackgroundRed},
    {1, 25715, 40053, kBackgroundGreen}, {2, 25711, 40055, kBackgroundRed},  {2, 25712, 40057, kBackgroundGreen},
    {2, 25714, 40058, kBackgroundBlue},  {2, 25713, 40056, kBackgroundYellow}};

// Colours are premultiplied before they are mixed, so a fully transparent red fades in as
// transparent black and leaves no red tint.
cRGBAPixel PremultipliedColour(cRGBAPixel colour) {
    cRGBAPixel out;
    PremultiplySpan(&colour, &out, 1);
    return out;
}

} // namespace

const cGUID& cFSFBackgroundGenerator::StaticClassAUID() {
    static const cGUID id = cGUID::Parse("328d5326-bc40-11d7-9ea9-00105aafaaab");
    return id;
}

const cGUID& cFSFBackgroundGenerator::StaticBinAUID() {
    static const cGUID id = cGUID::Parse("32ac25ee-bc40-11d7-8822-00105aafaaab");
    return id;
}

void cFSFBackgroundGenerator::Register() {
    RegisterFilterClassAndBin<cFSFBackgroundGenerator>(cWString(u"BackgroundGenerator"));
}

cFSFBackgroundGenerator::cFSFBackgroundGenerator(cFilterStack* stack)
    : cFilter(stack, cWString(u"BackgroundGenerator"), GetLocalizedText(kTextBackgroundName), true) {
    mKind = new cParameterGroupEnum(this, GetLocalizedText(kTextBackgroundKind), kTopToBottom, 0,
                                    GetLocalizedText(kTextBackgroundKindTip));
    AddParameter(mKind);
    // Runs on across the groups: group 0 takes rows 0 and 1, group 1 rows 2 and 3, group 2 rows 4
    // to 7. A row out of group order would stop the inner loop and leave later colour pointers
    // null, which Reset dereferences.
    int32_t next = 0;
    for (int32_t g = 0; g < 3; ++g) {
        mGroups[g] = new cParameterGroup(this, GetLocalizedText(kTextBackgroundGroups[g]), kBackgroundGroupStyle,
                                         cWString());
        mKind->Add(mGroups[g]);
        for (; next < kColourCount && kBackgroundColourRows[next].group == g; ++next) {
            const cBackgroundColourRow& row = kBackgroundColourRows[next];
            mColours[next] = new cParameterColorAlpha(this, GetLocalizedText(row.name), &row.initial, false, 0, 0,
                                                      GetLocalizedText(row.tip));
            mGroups[g]->Add(mColours[next]);
        }
    }
    // The modes must be registered before their numbers are read, since numbers[0] becomes the
    // default mode.
    RegisterBlendingModes();
    const cValueArray<int32_t>& numbers = GetBlendingModeNumbers();
    mBlendingMode = new cParameterEnum<eBlendingModesRGBA>(
        this, GetLocalizedText(kTextBackgroundBlending), static_cast<eBlendingModesRGBA>(numbers[0]), numbers,
        GetBlendingModeDisplayNames(), 0, GetLocalizedText(kTextBackgroundBlendingTip));
    AddParameter(mBlendingMode);
}

cFSFBackgroundGenerator::~cFSFBackgroundGenerator() = default;

cFilter* cFSFBackgroundGenerator::NewInstance() {
    return new (std::nothrow) cFSFBackgroundGenerator(Stack());
}

void cFSFBackgroundGenerator::Reset() {
    cFilter::Reset();
    for (int32_t i = 0; i < kColourCount; ++i)
        mColours[i]->SetValue(kBackgroundColourRows[i].initial);
}

// Every kind is reduced to four corner colours, so one bilinear loop serves them all. Rows outside
// the requested field keep what they held.
void cFSFBackgroundGenerator::Generate(cRGBABlock& work, int32_t field) {
    // An unknown kind leaves the corners at zero, which gives a transparent black gradient.
    cRGBAPixel tl{}, tr{}, bl{}, br{};
    switch (mKind->Value()) {
    case kTopToBottom:
        tl = tr = PremultipliedColour(mColours[0]->Value());
        bl = br = PremultipliedColour(mColours[1]->Value());
        break;
    case kLeftToRight:
        tl = bl = PremultipliedColour(mColours[2]->Value());
        tr = br = PremultipliedColour(mColours[3]->Value());
        break;
    case kFourCorners:
        tl = PremultipliedColour(mColours[4]->Value());
        tr = PremultipliedColour(mColours[5]->Value());
        br = PremultipliedColour(mColours[6]->Value());
        bl = PremultipliedColour(mColours[7]->Value());
        break;
    default: break;
    }
    const int32_t w = work.Width();
    const int32_t h = work.Height();
    // Moves t/256 of the way from a to b. The shift rounds down, so 255 to 0 at t = 128 gives 255
    // + (-32640 >> 8) = 255 - 128 = 127. With t from 0 to 255 the result stays between a and b and
    // fits a byte.
    auto mix = [](int32_t a, int32_t b, int32_t t) { return a + (((b - a) * t) >> 8); };
    for (int32_t y = 0; y < h; ++y) {
        // Field 1 is the odd rows, field 2 the even ones.
        if ((field == 1 && y % 2 == 0) || (field == 2 && y % 2 == 1))
            continue;
        // The weight never reaches 256, so the last row stops short of the bottom colour: 4 rows
        // give 0, 64, 128 and 192. The product is taken in 64 bits so that it cannot overflow.
        const int32_t v = int32_t(int64_t(y) * 256 / h);
        for (int32_t x = 0; x < w; ++x) {
            const int32_t u = int32_t(int64_t(x) * 256 / w);
            // Mixes along the top and bottom edges first, then between the two results. With the
            // default corners at u = v = 128, blue is 0 on top and 127 at the bottom, which gives
            // 63.
            auto channel = [&](uint8_t cTL, uint8_t cTR, uint8_t cBL, uint8_t cBR) {
                const int32_t top = mix(cTL, cTR, u);
                const int32_t bottom = mix(cBL, cBR, u);
                return uint8_t(mix(top, bottom, v));
            };
            work.At(x, y) = cRGBAPixel{channel(tl.b, tr.b, bl.b, br.b), channel(tl.g, tr.g, bl.g, br.g),
                                       channel(tl.r, tr.r, bl.r, br.r), channel(tl.a, tr.a, bl.a, br.a)};
        }
    }
}

void cFSFBackgroundGenerator::RenderInPlace(cRGBABlock* image, cFilterRenderContext& context) {
    if (image == nullptr || !image->HasPixels())
        return;
    // Without a work image of the image's size there is nothing to compose: the image stays as it is.
    cRGBABlock* work = context.WorkImage();
    if (work == nullptr || !work->HasPixels() || work->Width() != image->Width() || work->Height() != image->Height())
        return;
    // FieldMode names the field shown at the frame's own time; the other field is drawn half a
    // frame later. At frame 5 with mode 1, the odd rows use the time the caller set and the even
    // rows 5.5. The filter's time stays at the half frame afterwards.
    if (context.FieldMode == 1 || context.FieldMode == 2) {
        Generate(*work, context.FieldMode);
        SetTime(context.Frame + 0.5);
        Generate(*work, context.FieldMode == 1 ? 2 : 1);
    } else {
        Generate(*work, 0);
    }
    // The span covers width times height pixels in both images, which is why their sizes had to
    // match.
    ApplyBlendingModeSpan(work->Pixels(), image->Pixels(), image->Width() * image->Height(), mBlendingMode->Value());
}

} // namespace nFilterStack
