/*
 * Turns a frame position into text and draws it into the image in place. The constructor builds
 * the parameters, with a source group whose chosen entry decides which settings count, and Reset
 * writes the same defaults back. At render time NumberText picks frame, rate and writing mode for
 * that source and formats them, and RenderInPlace hands the text, the font and the premultiplied
 * colours to the simple text engine. The current project is looked up on each use and may be
 * absent, so the helpers that read it have fallbacks.
 */
#include "effects/filters/time_code_filter.h"

#include <new>

#include "config/localisation.h"
#include "document/document.h"
#include "document/multi_project.h"
#include "effects/engines/simple_text.h"
#include "effects/filters/filter_anatomy.h"
#include "effects/filters/filter_stack.h"
#include "effects/manipulators/meta_context.h"
#include "effects/manipulators/meta_handles.h"
#include "effects/manipulators/meta_path.h"
#include "effects/params/parameter_bool.h"
#include "effects/params/parameter_color.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_enum.h"
#include "effects/params/parameter_font.h"
#include "effects/params/parameter_group.h"
#include "effects/params/parameter_integer.h"
#include "effects/params/parameter_point.h"
#include "effects/params/parameter_separator.h"
#include "foundation/time_code.h"
#include "image/pixel_conversion.h"
#include "image/rgba_block.h"

namespace nFilterStack {

namespace {

// Ids for GetLocalizedText. A tip's id lies 35 above that of its label, as in 41915 and 41950.
constexpr uint32_t kTextTimeCodeName = 41900;
constexpr uint32_t kTextTimeCodeFrameNumber = 41910;
constexpr uint32_t kTextTimeCodeTimeCode = 41912;
constexpr uint32_t kTextTimeCodeSource = 41915;
constexpr uint32_t kTextTimeCodeSourceTip = 41950;
constexpr uint32_t kTextTimeCodeClipFrame = 41916;
constexpr uint32_t kTextTimeCodeCounter = 41917;
constexpr uint32_t kTextTimeCodeKeyedGroup = 41918;
constexpr uint32_t kTextTimeCodeMode = 41920;
constexpr uint32_t kTextTimeCodeModeTip = 41955;
constexpr uint32_t kTextTimeCodeStart = 41921;
constexpr uint32_t kTextTimeCodeStartTip = 41956;
constexpr uint32_t kTextTimeCodeRate = 41922;
constexpr uint32_t kTextTimeCodeRateTip = 41957;
constexpr uint32_t kTextTimeCodeCountDown = 41923;
constexpr uint32_t kTextTimeCodeCountDownTip = 41958;
constexpr uint32_t kTextTimeCodeKeyed = 41924;
constexpr uint32_t kTextTimeCodeKeyedTip = 41959;
constexpr uint32_t kTextTimeCodeFont = 41930;
constexpr uint32_t kTextTimeCodeFontTip = 41965;
constexpr uint32_t kTextTimeCodePosition = 41931;
constexpr uint32_t kTextTimeCodePositionTip = 41966;
constexpr uint32_t kTextTimeCodeSize = 41932;
constexpr uint32_t kTextTimeCodeSizeTip = 41967;
constexpr uint32_t kTextTimeCodeTextColour = 41933;
constexpr uint32_t kTextTimeCodeBoxColour = 41934;
// One tip serves both the text colour and the box colour.
constexpr uint32_t kTextTimeCodeColourTip = 41968;
constexpr int32_t kTimeCodeGroupStyle = 2;
constexpr int32_t kTimeCodeLabelPlacement = 5;
constexpr double kTimeCodeDefaultSize = 50.0;
// Stands in for the document's frame rate when no project is open or the project has no document.
constexpr double kTimeCodeNoDocumentRate = 24.0;
constexpr cRGBAPixel kTimeCodeWhite = {255, 255, 255, 255};
constexpr cRGBAPixel kTimeCodeBlack = {0, 0, 0, 255};

// Start frame of the current clip, or 0 without one; it is the default of both time code
// parameters.
int32_t ClipStartFrame() {
    const cMultiProject* clip = GetCurrentProject();
    return clip != nullptr ? clip->GetStartFrame() : 0;
}

// The clip and its document are checked one after the other, as either may be missing.
double DocumentFrameRate() {
    const cMultiProject* clip = GetCurrentProject();
    const cStoryboard* document = clip != nullptr ? clip->GetStoryboard() : nullptr;
    return document != nullptr ? document->GetFrameRate() : kTimeCodeNoDocumentRate;
}

// Centred across and three quarters of the way down: a 160 x 120 clip gives (80, 90). Without a
// clip the default-constructed point is returned.
cPathPoint2D TimeCodeDefaultPosition() {
    cPathPoint2D position;
    if (const cMultiProject* clip = GetCurrentProject()) {
        position.x = clip->mWidth * 0.5;
        position.y = clip->mHeight * 0.75;
    }
    return position;
}

nWindowingSystem::cVectorialFontInfo EmptyFontDescription() {
    nWindowingSystem::cVectorialFontInfo font;
    font.ConstructDefault();
    return font;
}

// The parameters hold straight colours while the text engine gets premultiplied ones: red 255 at
// alpha 128 becomes 128. A span of one pixel uses the same conversion as whole images.
cRGBAPixel TimeCodePremultiplied(cRGBAPixel colour) {
    cRGBAPixel out;
    PremultiplySpan(&colour, &out, 1);
    return out;
}

} // namespace

// Parsed on the first call and kept in a function static, so the returned reference stays valid
// while the program runs.
const cGUID& cFSFTimeCodeGenerator::StaticClassAUID() {
    static const cGUID id = cGUID::Parse("672b0336-c806-11d7-9047-00105aafaaab");
    return id;
}

const cGUID& cFSFTimeCodeGenerator::StaticBinAUID() {
    static const cGUID id = cGUID::Parse("672c3fc6-c806-11d7-9eea-00105aafaaab");
    return id;
}

// The constructor passes the same name to cFilter, so the two strings have to change together.
void cFSFTimeCodeGenerator::Register() {
    RegisterFilterClassAndBin<cFSFTimeCodeGenerator>(cWString(u"TimeCodeGenerator"));
}

// Parameters are created with new and handed to the filter or to a group; the members are plain
// pointers for later access, and this class deletes none of them. A null stack is accepted, as the
// tests use it. The defaults appear again in Reset, so a changed default has to be changed in both
// places.
cFSFTimeCodeGenerator::cFSFTimeCodeGenerator(cFilterStack* stack)
    : cFilter(stack, cWString(u"TimeCodeGenerator"), GetLocalizedText(kTextTimeCodeName), true) {
    // Read once here, so a later change of clip or document reaches these defaults only through
    // Reset.
    const int32_t start = ClipStartFrame();
    const double rate = DocumentFrameRate();
    mSource = new cParameterGroupEnum(this, GetLocalizedText(kTextTimeCodeSource), kSourceClipFrame, 0,
                                      GetLocalizedText(kTextTimeCodeSourceTip));
    AddParameter(mSource);
    // modes and modeNames run in parallel: the name at an index belongs to the value at the same
    // index, so both must be appended in the same order.
    cValueArray<int32_t> modes;
    modes.Append(kTimeCodeFrameNumber);
    modes.Append(kTimeCodeTimeCode);
    cWStringList modeNames;
    modeNames.Append(GetLocalizedText(kTextTimeCodeFrameNumber));
    modeNames.Append(GetLocalizedText(kTextTimeCodeTimeCode));
    // The counter and the keyed source each need a parameter of their own, so this makes a new one
    // on each call. The captures are by reference, which is fine as the lambda is used only inside
    // the constructor.
    auto mode = [&] {
        return new cParameterEnum<eTimeCodeMode>(this, GetLocalizedText(kTextTimeCodeMode), kTimeCodeFrameNumber, modes,
                                                 modeNames, 0, GetLocalizedText(kTextTimeCodeModeTip));
    };
    auto frameRate = [&] {
        return new cParameterBoundedDouble(this, GetLocalizedText(kTextTimeCodeRate), rate, 0.0, 1000.0, true, 0, 0,
                                           GetLocalizedText(kTextTimeCodeRateTip), cWString(), 1.0);
    };
    // The groups are added in the order of kSourceClipFrame, kSourceCounter and kSourceKeyed (0,
    // 1, 2), and that order must hold. This one stays empty because the clip frame takes its rate
    // from the document and its mode from the program.
    mSource->Add(new cParameterGroup(this, GetLocalizedText(kTextTimeCodeClipFrame), kTimeCodeGroupStyle, cWString()));
    auto* counter = new cParameterGroup(this, GetLocalizedText(kTextTimeCodeCounter), kTimeCodeGroupStyle, cWString());
    mSource->Add(counter);
    // Index 0 belongs to the counter and index 1 to the keyed source, as the Mode() and Rate()
    // accessors expect.
    mMode[0] = mode();
    counter->Add(mMode[0]);
    mStart = new cParameterTimeCode(this, GetLocalizedText(kTextTimeCodeStart), start, true, 0, 0,
                                    GetLocalizedText(kTextTimeCodeStartTip));
    counter->Add(mStart);
    mRate[0] = frameRate();
    counter->Add(mRate[0]);
    mCountDown = new cParameterBool(this, GetLocalizedText(kTextTimeCodeCountDown), false, true, 0, 0,
                                    GetLocalizedText(kTextTimeCodeCountDownTip));
    counter->Add(mCountDown);
    auto* keyed = new cParameterGroup(this, GetLocalizedText(kTextTimeCodeKeyedGroup), kTimeCodeGroupStyle, cWString());
    mSource->Add(keyed);
    mMode[1] = mode();
    keyed->Add(mMode[1]);
    mKeyed = new cParameterTimeCode(this, GetLocalizedText(kTextTimeCodeKeyed), start, false, 0, 0,
                                    GetLocalizedText(kTextTimeCodeKeyedTip));
    keyed->Add(mKeyed);
    mRate[1] = frameRate();
    keyed->Add(mRate[1]);
    // Nothing refers to the separator later, so no member keeps it.
    AddParameter(new cParameterSeparator(this, 0));
    mFont = new cParameterFont(this, GetLocalizedText(kTextTimeCodeFont), EmptyFontDescription(), 0,
                               GetLocalizedText(kTextTimeCodeFontTip));
    AddParameter(mFont);
    mSize = new cParameterBoundedDouble(this, GetLocalizedText(kTextTimeCodeSize), kTimeCodeDefaultSize, 0.0, 10000.0,
                                        false, 0, 0, GetLocalizedText(kTextTimeCodeSizeTip), cWString(), 1.0);
    AddParameter(mSize);
    mPosition = new cParameterPoint2(this, GetLocalizedText(kTextTimeCodePosition), TimeCodeDefaultPosition(), false, 0,
                                     0, GetLocalizedText(kTextTimeCodePositionTip));
    AddParameter(mPosition);
    mTextColour = new cParameterColorAlpha(this, GetLocalizedText(kTextTimeCodeTextColour), &kTimeCodeWhite, false, 0,
                                           0, GetLocalizedText(kTextTimeCodeColourTip));
    AddParameter(mTextColour);
    mBoxColour = new cParameterColorAlpha(this, GetLocalizedText(kTextTimeCodeBoxColour), &kTimeCodeBlack, false, 0, 0,
                                          GetLocalizedText(kTextTimeCodeColourTip));
    AddParameter(mBoxColour);
    // Ties each time code to the rate of its own group. This waits until the end because the rates
    // are created after the time codes they serve.
    mStart->SetRateParameter(mRate[0]);
    mKeyed->SetRateParameter(mRate[1]);
}

cFSFTimeCodeGenerator::~cFSFTimeCodeGenerator() = default;

// The new filter joins the same stack but starts from the defaults, not from this one's settings.
// The result is null when there is no memory for the object.
cFilter* cFSFTimeCodeGenerator::NewInstance() {
    return new (std::nothrow) cFSFTimeCodeGenerator(Stack());
}

void cFSFTimeCodeGenerator::ResetParameter(cParameter* parameter, int32_t a, int32_t b) {
    (void)a;
    (void)b;
    // Any other parameter is left as it is. For a 160 x 120 clip this gives (80, 60), while Reset
    // gives (80, 90).
    if (parameter == mPosition)
        mPosition->SetValue(CurrentClipCentre());
}

void cFSFTimeCodeGenerator::Reset() {
    // Runs first, so the defaults set below have the last word.
    cFilter::Reset();
    const int32_t start = ClipStartFrame();
    const double rate = DocumentFrameRate();
    mSource->SetValue(kSourceClipFrame);
    for (int32_t i = 0; i < 2; ++i) {
        mMode[i]->SetValue(kTimeCodeFrameNumber);
        mRate[i]->SetValue(rate);
    }
    mStart->SetValue(start);
    mCountDown->SetValue(false);
    mKeyed->SetValue(start);
    mFont->SetValue(EmptyFontDescription());
    mSize->SetValue(kTimeCodeDefaultSize);
    mPosition->SetValue(TimeCodeDefaultPosition());
    mTextColour->SetValue(kTimeCodeWhite);
    mBoxColour->SetValue(kTimeCodeBlack);
}

// Each source fills in frame, rate and mode, and a single call at the end formats them, so the
// sources differ only in where the three values come from.
cWString cFSFTimeCodeGenerator::NumberText(const cFilterRenderContext& context) {
    int32_t frame = 0;
    double rate = 0.0;
    int32_t mode = 0;
    switch (mSource->Value()) {
    case kSourceClipFrame: {
        const cMultiProject* clip = GetCurrentProject();
        // The context plays no part here: a current frame of 7 in a clip that starts at 100 shows
        // 107 at whatever frame is rendered.
        frame = clip != nullptr ? clip->mCurrentFrame + clip->GetStartFrame() : 0;
        rate = DocumentFrameRate();
        mode = GetFrameDisplayMode();
        break;
    }
    case kSourceCounter: {
        // Counted from the layer's first frame, so the start value shows there. With start 100,
        // first frame 20 and frame 30, ten frames have passed and the result is 110, or 90 when
        // counting down; counting down can go below zero.
        const int32_t elapsed = context.Frame - context.FirstFrame;
        frame = mCountDown->Value() ? mStart->Value() - elapsed : mStart->Value() + elapsed;
        rate = mRate[0]->Value();
        mode = mMode[0]->Value();
        break;
    }
    case kSourceKeyed:
        frame = mKeyed->Value();
        rate = mRate[1]->Value();
        mode = mMode[1]->Value();
        break;
    // The empty text is still drawn by RenderInPlace, which then shows the box alone.
    default: return cWString();
    }
    return FormatFrameMode(frame, rate, mode);
}

void cFSFTimeCodeGenerator::RenderInPlace(cRGBABlock* image, cFilterRenderContext& context) {
    // A missing image or one without pixels is left alone before any parameter is read.
    if (image == nullptr || !image->HasPixels())
        return;
    const cWString text = NumberText(context);
    const cPathPoint2D at = mPosition->Value();
    // The engine takes two plain doubles, so the point's third coordinate is dropped.
    const double position[2] = {at.x, at.y};
    // The engine takes the font and the colours by address, so they are held in locals that last
    // for the call.
    const nWindowingSystem::cVectorialFontInfo font = mFont->Value();
    const cRGBAPixel textColour = TimeCodePremultiplied(mTextColour->Value());
    const cRGBAPixel boxColour = TimeCodePremultiplied(mBoxColour->Value());
    nRender8::RenderSimpleText(image, &text, &font, mSize->Value(), position, &textColour, &boxColour,
                               context.PixelAspect, true);
}

// The handles are given the filter's own position and size parameters, the same ones the render
// reads. The new context is returned to the caller.
cMetaHudContext* cFSFTimeCodeGenerator::CreateHudContext() {
    auto* context = new cMetaHudContext(this);
    AddLabelledMetaPath(context, mPosition, GetLocalizedText(kTextTimeCodePosition), kTimeCodeLabelPlacement)
        ->SetEnabled(1);
    context->AddMetaObject(new cMetaSizeHeight(mPosition, mSize));
    return context;
}

} // namespace nFilterStack
