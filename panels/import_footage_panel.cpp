/*
 * Runs the import window around one cPanelImportFootage object: the openers load the settings, get
 * footage from a given path or the file chooser, then build the window and stay in its modal loop.
 * Window events reach OnEvent through the window's user data, and small handlers change the state
 * or the process-wide options and redraw what depends on them. Menu picks pass through
 * ChooseImportFootageMenuItem, which edits the footage record itself, so size, rate, aspect and
 * alpha shown in the window come straight from that record. The chooser and the gathered knob
 * angle outlive a window. When the program cannot ask the user, the openers import without
 * building a window.
 */
#include "panels/import_footage_panel.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

#include "document/document.h"
#include "document/multi_project.h"
#include "document/file/project_file.h"
#include "formats/clip_file.h"
#include "formats/movie_source.h"
#include "formats/probe/image_file_cache.h"
#include "formats/probe/image_format_registry.h"
#include "formats/still_image_source.h"
#include "foundation/file_path.h"
#include "foundation/geometry.h"
#include "foundation/time_code.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string_list.h"
#include "gui/file_browser.h"
#include "gui/interface_scale.h"
#include "gui/menu.h"
#include "gui/requester.h"
#include "gui/scroller.h"
#include "image/alpha_load_mode.h"
#include "image/rgba_block.h"
#include "panels/import_footage.h"
#include "panels/internal/info_picture.h"
#include "panels/internal/panel_window.h"
#include "panels/page_sizes.h"

namespace {

// Event codes of the window besides the shared ones.
constexpr uint32_t kIfEventChoice = 215;
constexpr uint32_t kIfEventKeys = 230;
constexpr int32_t kIfKeyLeft = 0x25;
constexpr int32_t kIfKeyRight = 0x27;

// Gadgets without a role outside the window.
constexpr int32_t kIfSeparatorInfo = 3;
constexpr int32_t kIfPreloadLabel = 8;
constexpr int32_t kIfSeparatorFile = 9;
constexpr int32_t kIfPresetLabel = 11;
constexpr int32_t kIfNameLabel = 12;
constexpr int32_t kIfWidthLabel = 14;
constexpr int32_t kIfHeightLabel = 16;
constexpr int32_t kIfRateLabel = 18;
constexpr int32_t kIfAspectLabel = 21;
constexpr int32_t kIfAlphaLabel = 24;
constexpr int32_t kIfFieldOrderLabel = 26;
constexpr int32_t kIfRotationLabel = 28;
constexpr int32_t kIfSeparatorTarget = 31;
constexpr int32_t kIfSeparatorButtons = 33;
constexpr int32_t kIfSeparatorOutput = 34;
constexpr int32_t kIfSeparatorColumn = 35;
// SetTab hands this id range to RemoveGadgetRange before it adds the rows of a target. The row
// labels 40 to 52 lie inside it; a new target-dependent gadget needs an id in the range or a
// removal of its own, as the output picture and its separator have.
constexpr int32_t kIfFirstTabGadget = 39;
constexpr int32_t kIfLastTabGadget = 53;
constexpr int32_t kIfStretchSizeLabel = 40;
constexpr int32_t kIfCorrectAspectLabel = 42;
constexpr int32_t kIfStretchRateLabel = 44;
constexpr int32_t kIfInterpolateLabel = 46;
constexpr int32_t kIfSingleFrameLabel = 48;
constexpr int32_t kIfAudioLabel = 50;
constexpr int32_t kIfSplitLabel = 52;

// Texts.
constexpr uint32_t kIfTextTitle = 3000;
constexpr uint32_t kIfTextChoose = 3010;
constexpr uint32_t kIfTextPreload = 3011;
constexpr uint32_t kIfTextName = 3012;
constexpr uint32_t kIfTextPreset = 3013;
constexpr uint32_t kIfTextWidth = 3014;
constexpr uint32_t kIfTextHeight = 3015;
constexpr uint32_t kIfTextRate = 3016;
constexpr uint32_t kIfTextAspect = 3017;
constexpr uint32_t kIfTextFieldOrder = 3018;
constexpr uint32_t kIfTextAlpha = 3019;
constexpr uint32_t kIfTextRotation = 3020;
constexpr uint32_t kIfTextImport = 3021;
constexpr uint32_t kIfTextCancel = 3022;
constexpr uint32_t kIfTextSetIn = 3023;
constexpr uint32_t kIfTextSetOut = 3024;
constexpr uint32_t kIfTextAudio = 3025;
constexpr uint32_t kIfTextSingleFrame = 3026;
constexpr uint32_t kIfTextStretchSize = 3027;
constexpr uint32_t kIfTextCorrectAspect = 3028;
constexpr uint32_t kIfTextStretchRate = 3029;
constexpr uint32_t kIfTextInterpolate = 3030;
// Indexed by the record's field order, 0 to 2; IfFieldOrderText clamps the order before it
// indexes.
constexpr uint32_t kIfTextFieldOrders[3] = {3035, 3036, 3037};
constexpr uint32_t kIfTextAspects[3] = {3040, 3041, 3042};
// Both alpha tables are indexed by the alpha load mode. The first gives the text of the closed
// field, the second the text of the menu item; they differ for modes 1 and 2, so a new mode needs
// an entry in both.
constexpr uint32_t kIfTextAlphaLabels[5] = {3045, 3046, 3048, 3050, 3051};
constexpr uint32_t kIfTextAlphaItems[5] = {3045, 3047, 3049, 3050, 3051};
constexpr uint32_t kIfTextNoPreset = 3055;
// In the order of the targets 0 to 3, since the choice index is used as the target. The x-sheet
// target 4 has no text because the list is not built for it.
constexpr uint32_t kIfTextTargets[4] = {3056, 953060, 3057, 3058};
constexpr uint32_t kIfTextInfoProject = 3060;
constexpr uint32_t kIfTextInfoWidth = 3061;
constexpr uint32_t kIfTextInfoHeight = 3062;
constexpr uint32_t kIfTextInfoAspect = 3063;
constexpr uint32_t kIfTextInfoFields = 3064;
constexpr uint32_t kIfTextInfoRate = 3065;
constexpr uint32_t kIfTextOutputProject = 3066;
constexpr uint32_t kIfTextOutputBrush = 3067;
constexpr uint32_t kIfTextPixels = 3068;
constexpr uint32_t kIfTextSplit = 95193060;
constexpr uint32_t kIfTextSplitLevels = 95193062; // + level 0 to 4
constexpr uint32_t kIfTextDegrees = 1051;
constexpr uint32_t kIfQuestionPngAlpha = 1053146;

// Help texts.
constexpr uint32_t kIfHelpTarget = 3069;
constexpr uint32_t kIfHelpTargetInfo = 3070;
constexpr uint32_t kIfHelpChoose = 3071;
constexpr uint32_t kIfHelpPath = 3072;
constexpr uint32_t kIfHelpPreload = 3073;
constexpr uint32_t kIfHelpName = 3074;
constexpr uint32_t kIfHelpPreset = 3075;
constexpr uint32_t kIfHelpWidth = 3076;
constexpr uint32_t kIfHelpHeight = 3077;
constexpr uint32_t kIfHelpRate = 3078;
constexpr uint32_t kIfHelpAspect = 3079;
constexpr uint32_t kIfHelpFieldOrder = 3080;
constexpr uint32_t kIfHelpAlpha = 3081;
constexpr uint32_t kIfHelpRotation = 3082;
constexpr uint32_t kIfHelpImport = 3083;
constexpr uint32_t kIfHelpCancel = 3084;
constexpr uint32_t kIfHelpSetIn = 3085;
constexpr uint32_t kIfHelpSetOut = 3086;
constexpr uint32_t kIfHelpPreview = 3087;
constexpr uint32_t kIfHelpMarkIn = 3088;
constexpr uint32_t kIfHelpMarkOut = 3089;
constexpr uint32_t kIfHelpFrame = 3090;
constexpr uint32_t kIfHelpOutputProject = 3091;
constexpr uint32_t kIfHelpOutputBrush = 3092;
constexpr uint32_t kIfHelpAudio = 3093;
constexpr uint32_t kIfHelpSingleFrame = 3094;
constexpr uint32_t kIfHelpStretchSize = 3095;
constexpr uint32_t kIfHelpCorrectAspect = 3096;
constexpr uint32_t kIfHelpStretchRate = 3097;
constexpr uint32_t kIfHelpInterpolate = 3098;
constexpr uint32_t kIfHelpSplit = 95193061;

// Layout, interface units.
constexpr uint32_t kIfWindowFlags = cAIRequester::kCreateModal;
constexpr int32_t kIfColumnWidth = 282;
constexpr int32_t kIfColumnBorder = 286;
// The column separator starts at 286 and is 2 wide, which leaves a gap of 2 before the preview
// column.
constexpr int32_t kIfRightColumn = 290;
constexpr int32_t kIfRow = 17;
constexpr int32_t kIfPitch = kIfRow + 2;
constexpr int32_t kIfInfoHeight = 68;
constexpr int32_t kIfOutputHeight = 36;
constexpr int32_t kIfChooseWidth = 68;
constexpr int32_t kIfSmall = 21;
constexpr int32_t kIfButton = 75;
constexpr int32_t kIfCancelX = 208;
// Integer arithmetic: 75 * 3 / 2 gives 112.
constexpr int32_t kIfFrameField = kIfButton * 3 / 2;
constexpr int32_t kIfChecker = 8;
constexpr uint32_t kIfCheckerLight = 0xffc0c0c0u;
constexpr uint32_t kIfCheckerDark = 0xff404040u;

// The menus' values.
constexpr double kIfFrameRates[] = {10.0, 12.0, 12.5, 15.0, 24.0, 25.0, 29.97, 30.0, 50.0, 60.0};
// Runs parallel to kIfFrameRates: the menu shows the text at an index and the choice takes the
// rate at the same index, so entries must be added, removed or moved in both arrays together.
constexpr const char16_t* kIfFrameRateTexts[] = {u"10", u"12",    u"12.5", u"15", u"24",
                                                 u"25", u"29.97", u"30",   u"50", u"60"};
// These are values of the record's mPixelAspect, the reciprocal of what the aspect entry shows:
// 1.1111 appears there as 0.900 and 0.9372 as 1.067. The order is that of kIfTextAspects.
constexpr double kIfAspects[] = {1.0, 1.1111111111111112, 0.9372071227741331};

// The record of event 215.
struct sImportFootageChoice {
    // OnEvent casts the event's data pointer to this struct, so the two fields must keep the order
    // and width the sender of the event uses.
    int32_t gadget = 0;
    int32_t index = 0;
};

// Null until SetImportFootageCanAsk installs a callback, and null counts as "cannot ask": the
// openers then import without a window.
bool (*gImportFootageCanAsk)() = nullptr;

// A text of the program's language, through the texts hook that questions and messages use too.
const cWString& IfText(uint32_t id) {
    return nBase::nUserInteraction::LocalizedText(id);
}

// The angle the rotation knob has gathered while it is dragged; it lives across openings.
int32_t gImportRotationDrag = 0;

// The file chooser every opening of the window shares: it starts where the last import came from.
cFileBrowser& ImportFootageBrowser() {
    // Made at the first call and kept until the program ends, so title and directory set in one
    // window are still there in the next.
    static cFileBrowser browser;
    return browser;
}

const cWString& IfHelp(uint32_t id) {
    return IfText(id);
}

// Three decimals, so 1 / 0.93720712 reads 1.067. The rate and aspect entries are parsed from their
// text on release, so releasing an entry again takes over the rounded value, not the more exact
// one the record held.
cWString IfReal(double value) {
    return cWString::Format(u"%.3f", value);
}

int32_t IfTarget() {
    return ImportFootageOptions().tab;
}

bool IfInterlaced(const cFootageRecord* source) {
    return source != nullptr && source->mFieldOrder != 0;
}

// At least 1, even without footage or with a count of 0, so callers may use the count minus 1 as
// the last frame index and as an upper clamp limit.
int32_t IfFrameCount(const cFootageRecord* source) {
    return source != nullptr ? std::max(source->mFrameCount, 1) : 1;
}

double IfFrameRate(const cFootageRecord* source) {
    return source != nullptr ? source->mFrameRate : 24.0;
}

// The start frame of the clip the footage goes into; the frame texts count from it.
int32_t IfStartFrame(const cPanelImportFootage& state) {
    return state.targetClip != nullptr ? state.targetClip->GetStartFrame() : 0;
}

cWString IfFieldOrderText(int32_t order) {
    return IfText(kIfTextFieldOrders[std::clamp(order, 0, 2)]);
}

// Holds for rotations that are multiples of 90: 90 and -90 give true, 0, 180 and -180 give false.
// The remainder of a negative number is negative in C++, which the comparison with 0 allows for.
bool IfIsQuarter(int32_t rotation) {
    return rotation % 180 != 0;
}

bool IfIsPng(const cFootageRecord* source) {
    return source != nullptr && source->mFormatCode == kImageFormatPng;
}

// A preset matches footage of the same size, rate and field order whose shown aspect is the preset's.
bool IfMatchesPreset(const cConfigPageSize& preset, const cFootageRecord& source) {
    // Size, rate and field order must be equal exactly; the aspect has a tolerance of 0.0001
    // because the record stores the reciprocal of the preset's value and the division rarely comes
    // out even.
    return preset.width == source.mWidth && preset.height == source.mHeight && preset.frameRate == source.mFrameRate &&
           std::fabs(preset.pixelAspect - 1.0 / source.mPixelAspect) < 0.0001 && preset.fieldMode == source.mFieldOrder;
}

cWString IfPresetName(const cFootageRecord& source) {
    const cPointerArray& presets = GetPageSizes(false);
    // The first matching preset gives the name, so of two presets with equal values the later one
    // does not appear in the field.
    for (int32_t i = 0; i < presets.Count(); ++i) {
        const cConfigPageSize* preset = PageSizeAt(presets, i);
        if (IfMatchesPreset(*preset, source)) {
            cWString name = MultiByteToWString(preset->name.c_str(), 1);
            // Slashes become spaces in the field's text; IfPresetMenu passes the name to the menu
            // with its slashes kept.
            name.ReplaceAll(u"/", 1, u" ", 1);
            return name;
        }
    }
    return IfText(kIfTextNoPreset);
}

// The menu's answer is passed on as it is. ChooseImportFootageMenuItem takes it as an item id and
// ignores a negative one.
int32_t IfPopup(cAIMenu& menu, cAIRequester* requester, int32_t gadget) {
    return cAIMenu::PopupAtGadget(&menu, -1, kMenuBelow, requester, gadget);
}

uint32_t IfTick(bool on) {
    return on ? kMenuItemMarked : 0u;
}

// A file chosen for the state: the given path when the readers take it, else the user's choice in the chooser.
// Nothing accepted: with probe, a clip or project file chosen opens as such. False without a footage.
bool IfChooseFootage(cPanelImportFootage& state, const cWString& path, bool probe) {
    // An empty path goes straight to the chooser, and so does a path that SetFootage refuses. A
    // refusal leaves the state as it was, so the second attempt starts from unchanged values.
    if (!path.IsEmpty() && state.SetFootage(path))
        return true;
    cFileBrowser& browser = ImportFootageBrowser();
    browser.SetTitle(IfText(kIfTextTitle));
    if (browser.Run(1) && state.SetFootage(browser.GetPath()))
        return true;
    if (!probe)
        return false;
    const cFilePath chosen(browser.GetPath());
    int32_t format = kImageFormatUnknown;
    if (!chosen.IsFile() || !ProbeImageFile(chosen, nullptr, nullptr, &format))
        return false;
    if (format == kImageFormatClip)
        OpenClipFile(chosen);
    else if (format == kImageFormatProject)
        OpenProjectAndActivate(chosen);
    // Opening a clip or project file leaves this state without footage, so the answer stays false
    // and the caller builds no import window.
    return false;
}

// The window for the state, modal until it closes; the state's imported flag.
bool IfRunWindow(cPanelImportFootage& state) {
    state.Build();
    // The local copy is needed after the modal loop: the deletion event sets state.requester to
    // null, while the check below still needs the pointer's value.
    cAIRequester* window = state.requester;
    if (window == nullptr)
        return false;
    // A deleted window's address can be given to a new window during the modal loop. The serial
    // number tells the two apart, so a later window at the same address is not deleted by mistake.
    const int32_t serial = window->mSerial;
    cAIRequester::RunModal(window, 0);
    // A run ended another way (the program's quit request) leaves the window: it goes without its state.
    if (IsRequesterValid(window) && window->mSerial == serial) {
        // With null user data ImportFootageEventCallback answers 1 without calling OnEvent, so
        // this deletion neither stores the window position nor touches the state. That is why
        // requester is cleared by hand below.
        cAIRequester::SetUserData(window, nullptr);
        cAIRequester::Delete(window);
    }
    state.requester = nullptr;
    return state.imported;
}

} // namespace

void SetImportFootageCanAsk(bool (*canAsk)()) {
    gImportFootageCanAsk = canAsk;
}

bool ImportFootageCanAsk() {
    // A missing callback is tested first, so the question can be put before anything is installed.
    return gImportFootageCanAsk != nullptr && gImportFootageCanAsk();
}

cWString ImportFootageFrameText(int32_t index, int32_t start, double rate, int32_t mode) {
    char buffer[256];
    // The sum is formed in 64 bits and then clamped: a start near INT32_MAX plus a frame index
    // would otherwise overflow int32_t, which is undefined behaviour for signed integers.
    FormatFrameNarrow(buffer, sizeof(buffer),
                      int32_t(std::clamp<int64_t>(int64_t(start) + index, INT32_MIN, INT32_MAX)), rate, mode);
    return MultiByteToWString(buffer, 1);
}

int32_t ImportFootageFrameIndex(const cWString& text, int32_t start, double rate, int32_t mode, int32_t frameCount) {
    // The inverse of ImportFootageFrameText; rate and mode must be those the text was written
    // with. For a clip that starts at 100 and footage of 50 frames, a parsed frame 110 gives index
    // 10, frame 160 gives 49 and frame 90 gives 0. A frame count of 0 or less leaves index 0 as
    // the one result.
    const int64_t index = int64_t(ParseFrame(text, rate, mode)) - start;
    return int32_t(std::clamp<int64_t>(index, 0, std::max(frameCount, 1) - 1));
}

int32_t ImportFootageQuarterAngle(int32_t degrees) {
    // The integer division cuts toward zero, so the angle drops to the quarter turn nearer 0: 135
    // gives 90, 80 gives 0 and -100 gives -90. Larger angles end at the limit instead of wrapping:
    // 450 gives 180.
    return std::clamp(degrees / 90 * 90, -180, 180);
}

void FitImportFootagePreview(double w, double h, int32_t areaWidth, int32_t areaHeight, int32_t& width,
                             int32_t& height) {
    // A picture smaller than the area in both directions keeps its own size; nothing is enlarged.
    // Sizes are cut to whole pixels but stay at least 1, so a very flat picture still gets a
    // visible line.
    if (w < areaWidth && h < areaHeight) {
        width = std::max(int32_t(w), 1);
        height = std::max(int32_t(h), 1);
        return;
    }
    // The proportionally wider side decides. 1920 x 1080 in an area of 400 x 300 has a ratio of
    // 1.78 against 1.33, so the width becomes 400 and the height 400 * 1080 / 1920 = 225. The
    // added 0.0001 keeps a result such as 224.9999999 from being cut to 224.
    if (w / h > double(areaWidth) / areaHeight) {
        width = areaWidth;
        height = std::max(int32_t(areaWidth * h / w + 0.0001), 1);
    } else {
        height = areaHeight;
        width = std::max(int32_t(areaHeight * w / h + 0.0001), 1);
    }
}

cWString PrefixWString(const char16_t* literal, const cWString& text) {
    return cWString(literal) + text;
}

void cPanelImportFootage::GetOutputSize(int32_t& width, int32_t& height) const {
    if (source == nullptr) {
        width = 0;
        height = 0;
        return;
    }
    // A quarter turn swaps the sides and also carries the pixel aspect over to them. 720 x 576
    // with mPixelAspect 0.9372 becomes 539 x 768: 576 * 0.9372 = 539.8 and 720 / 0.9372 = 768.2,
    // both cut to whole pixels. Without a quarter turn the stored size is used as it is.
    if (IfIsQuarter(rotation)) {
        width = int32_t(source->mHeight * source->mPixelAspect);
        height = int32_t(source->mWidth / source->mPixelAspect);
    } else {
        width = source->mWidth;
        height = source->mHeight;
    }
}

void cPanelImportFootage::Build() {
    // The new window has no user data yet, so events that arrive while the gadgets are being added
    // are answered without reaching the state.
    requester = CreateRequester(rect, kIfWindowFlags, IfText(kIfTextTitle), ImportFootageEventCallback);
    if (requester == nullptr)
        return;
    cAIRequester* w = requester;
    const bool forSource = xsheetSource != nullptr;
    const cIntRect area = w->GetRect(3);
    const int32_t left = area.x;
    const int32_t half = kIfColumnWidth / 2;
    const int32_t fieldX = left + half;
    const int32_t smallX = left + kIfColumnWidth - kIfSmall;
    int32_t y = area.y;
    auto box = [](int32_t x, int32_t top, int32_t width, int32_t height) {
        // The width is kept at 1 or more, because widths computed from the window's area could
        // fall to 0 or below in a narrow window.
        return cIntRect{false, x, top, std::max(width, 1), height};
    };
    auto help = [&](int32_t id, uint32_t text) { w->SetGadgetHelp(id, IfHelp(text), cWString()); };
    auto separator = [&](int32_t id) {
        w->AddSeparator(id, 0, box(left, y, kIfColumnWidth, 2), cWString());
        y += 2 + 2;
    };
    // Adds the left half of a row without moving y, since the field that follows belongs on the
    // same line. The row helpers capture y by reference and advance it after the field, so the
    // order of their calls is the order from top to bottom.
    auto label = [&](int32_t id, uint32_t text) { w->AddText(id, box(left, y, half - 2, kIfRow), IfText(text)); };
    // A label and a read-only value across the right half.
    auto staticRow = [&](int32_t labelId, uint32_t text, int32_t value, uint32_t helpText) {
        label(labelId, text);
        w->AddInvertedText(value, box(fieldX, y, kIfColumnWidth - half, kIfRow), cWString());
        help(value, helpText);
        y += kIfPitch;
    };
    // A label and a menu field across the right half.
    auto menuRow = [&](int32_t labelId, uint32_t text, int32_t field, uint32_t helpText) {
        label(labelId, text);
        w->AddValueField(field, box(fieldX, y, kIfColumnWidth - half, kIfRow), cWString());
        help(field, helpText);
        y += kIfPitch;
    };
    // A label, an entry and a small gadget at the row's end (a menu field or the knob).
    auto entryRow = [&](int32_t labelId, uint32_t text, int32_t entry, int32_t end, bool knob, uint32_t helpText) {
        label(labelId, text);
        w->AddStringGadget(entry, box(fieldX, y, smallX - 2 - fieldX, kIfRow), cWString());
        help(entry, helpText);
        if (knob)
            w->AddDragButton(end, box(smallX, y, kIfSmall, kIfRow), cWString());
        else
            w->AddValueField(end, box(smallX, y, kIfSmall, kIfRow), cWString());
        help(end, helpText);
        y += kIfPitch;
    };

    w->AddSeparator(kIfSeparatorColumn, 1, box(left + kIfColumnBorder, area.y, 2, area.height), cWString());
    w->AddInvertedText(kImportFootageTargetInfo, box(left, y, kIfColumnWidth, kIfInfoHeight), cWString());
    help(kImportFootageTargetInfo, kIfHelpTargetInfo);
    y += kIfInfoHeight + 2;
    separator(kIfSeparatorInfo);
    w->AddDialogButton(kImportFootageChoose, box(left, y, kIfChooseWidth, kIfRow), IfText(kIfTextChoose));
    help(kImportFootageChoose, kIfHelpChoose);
    w->AddStringGadget(kImportFootagePath,
                       box(left + kIfChooseWidth + 2, y, kIfColumnWidth - kIfChooseWidth - 2, kIfRow), cWString());
    cAIRequester::SetStringGadgetReadOnly(w, kImportFootagePath, true);
    help(kImportFootagePath, kIfHelpPath);
    y += kIfPitch;
    // An x-sheet source gets no preload row. Refresh therefore checks that the toggle exists
    // before it sets it.
    if (!forSource) {
        label(kIfPreloadLabel, kIfTextPreload);
        w->AddToggleGadget(kImportFootagePreload, box(fieldX, y, kIfSmall, kIfRow), cWString(),
                           ImportFootageOptions().preload);
        help(kImportFootagePreload, kIfHelpPreload);
        y += kIfPitch;
    }
    separator(kIfSeparatorFile);
    label(kIfNameLabel, kIfTextName);
    w->AddStringGadget(kImportFootageName, box(fieldX, y, kIfColumnWidth - half, kIfRow), cWString());
    help(kImportFootageName, kIfHelpName);
    y += kIfPitch;
    menuRow(kIfPresetLabel, kIfTextPreset, kImportFootagePreset, kIfHelpPreset);
    staticRow(kIfWidthLabel, kIfTextWidth, kImportFootageWidth, kIfHelpWidth);
    staticRow(kIfHeightLabel, kIfTextHeight, kImportFootageHeight, kIfHelpHeight);
    entryRow(kIfRateLabel, kIfTextRate, kImportFootageRate, kImportFootageRateMenu, false, kIfHelpRate);
    entryRow(kIfAspectLabel, kIfTextAspect, kImportFootageAspect, kImportFootageAspectMenu, false, kIfHelpAspect);
    menuRow(kIfFieldOrderLabel, kIfTextFieldOrder, kImportFootageFieldOrder, kIfHelpFieldOrder);
    menuRow(kIfAlphaLabel, kIfTextAlpha, kImportFootageAlpha, kIfHelpAlpha);
    entryRow(kIfRotationLabel, kIfTextRotation, kImportFootageRotation, kImportFootageRotationKnob, true,
             kIfHelpRotation);
    w->SetStringGadgetSuffix(kImportFootageRotation, IfText(kIfTextDegrees));
    // The target of an x-sheet import is fixed, so no list is offered and SetTab must check for
    // the list before it selects an entry.
    if (!forSource) {
        cWStringList targets;
        for (const uint32_t text : kIfTextTargets)
            targets.Append(IfText(text));
        w->AddChoiceList(kImportFootageTarget, box(left, y, kIfColumnWidth, 19), targets, std::clamp(IfTarget(), 0, 3));
        help(kImportFootageTarget, kIfHelpTarget);
        y += 19 + 2;
    }
    separator(kIfSeparatorTarget);
    // The fixed rows end here. SetTab lays out the target's rows from this height each time it
    // rebuilds them, so it has to be set before the first SetTab call below.
    tabTop = y;

    // The buttons are placed upward from the bottom edge while the rows come down from the top.
    // Nothing checks that the two do not meet, so extra rows need a look at the window height.
    const int32_t buttonY = area.y + area.height - kIfRow;
    w->AddSeparator(kIfSeparatorButtons, 0, box(left, buttonY - 4, kIfColumnWidth, 2), cWString());
    w->AddActionButton(kImportFootageImport, box(left, buttonY, kIfButton, kIfRow), IfText(kIfTextImport));
    help(kImportFootageImport, kIfHelpImport);
    w->AddActionButton(kImportFootageCancel, box(left + kIfCancelX, buttonY, kIfButton, kIfRow), IfText(kIfTextCancel));
    help(kImportFootageCancel, kIfHelpCancel);

    // The preview column: the picture, the mark buttons, the mark and frame fields and the frame scroller.
    const int32_t rightX = left + kIfRightColumn;
    const int32_t rightWidth = area.x + area.width - rightX;
    // The right column is measured from the bottom up: scroller, frame fields, mark buttons. The
    // preview picture takes whatever height is left above them.
    const int32_t scrollerY = area.y + area.height - kIfRow;
    const int32_t fieldsY = scrollerY - kIfPitch;
    const int32_t marksY = fieldsY - kIfPitch;
    const int32_t outX = rightX + rightWidth - kIfFrameField;
    w->AddActionButton(kImportFootageSetIn, box(rightX, marksY, kIfFrameField, kIfRow), IfText(kIfTextSetIn));
    help(kImportFootageSetIn, kIfHelpSetIn);
    w->AddActionButton(kImportFootageSetOut, box(outX, marksY, kIfFrameField, kIfRow), IfText(kIfTextSetOut));
    help(kImportFootageSetOut, kIfHelpSetOut);
    w->AddStringGadget(kImportFootageMarkIn, box(rightX, fieldsY, kIfFrameField, kIfRow), cWString());
    help(kImportFootageMarkIn, kIfHelpMarkIn);
    w->AddStringGadget(kImportFootageFrame,
                       box(rightX + (rightWidth - kIfFrameField) / 2, fieldsY, kIfFrameField, kIfRow), cWString());
    help(kImportFootageFrame, kIfHelpFrame);
    w->AddStringGadget(kImportFootageMarkOut, box(outX, fieldsY, kIfFrameField, kIfRow), cWString());
    help(kImportFootageMarkOut, kIfHelpMarkOut);
    w->AddScroller(kImportFootageScroller, box(rightX, scrollerY, rightWidth, kIfRow), false, 1, 1, 0);
    w->AddInvertedText(kImportFootagePreview, box(rightX, area.y, rightWidth, marksY - 2 - area.y), cWString());
    help(kImportFootagePreview, kIfHelpPreview);

    // The pictures must be attached before the Refresh below, whose drawing methods fetch them
    // through ClearedInfoPicture and give up on null. The output picture is attached in SetTab, as
    // it comes and goes with the target.
    AttachInfoPicture(w, kImportFootageTargetInfo);
    AttachInfoPicture(w, kImportFootagePreview);
    // The value -1 forces the rows to be built. Passing the current target instead would return at
    // once as "no change" and leave the lower part empty.
    SetTab(-1);
    // From here on events reach this object. It comes after the layout and before Refresh, so
    // handlers find the gadgets in place.
    cAIRequester::SetUserData(w, this);
    Refresh();
}

void cPanelImportFootage::SetTab(int32_t target) {
    // A reference into the process-wide options: the chosen target outlives this window and is
    // what Import and the drawing methods read.
    int32_t& tab = ImportFootageOptions().tab;
    if (target == -1)
        target = tab;
    else if (target == tab)
        return;
    // A stored target outside 0 to 4 falls back to a new project, so the switch below meets known
    // values.
    if (target < 0 || target > kImportTargetXSheetSource)
        target = kImportTargetNewProject;
    tab = target;
    cAIRequester* w = requester;
    // Without a window the call still records the target. OpenImportFootage relies on that: it
    // picks the target before Build, which then lays out the matching rows.
    if (w == nullptr)
        return;
    // The old rows go before new ones are added, because several targets use the same gadget ids,
    // the audio and single-frame toggles among them.
    w->RemoveGadgetRange(kIfFirstTabGadget, kIfLastTabGadget);
    w->RemoveGadget(kImportFootageOutputInfo);
    w->RemoveGadget(kIfSeparatorOutput);
    const cIntRect area = w->GetRect(3);
    const int32_t left = area.x;
    const int32_t fieldX = left + kIfColumnWidth / 2;
    const cImportFootageOptions& options = ImportFootageOptions();
    // Local pen, starting at the height Build stored, so repeated target changes do not push the
    // rows further down.
    int32_t y = tabTop;
    auto toggleRow = [&](int32_t labelId, uint32_t text, int32_t toggle, bool on, uint32_t helpText) {
        w->AddText(labelId, cIntRect{false, left, y, kIfColumnWidth / 2 - 2, kIfRow}, IfText(text));
        w->AddToggleGadget(toggle, cIntRect{false, fieldX, y, kIfSmall, kIfRow}, cWString(), on);
        w->SetGadgetHelp(toggle, IfHelp(helpText), cWString());
        y += kIfPitch;
    };
    auto outputInfo = [&](uint32_t helpText) {
        w->AddSeparator(kIfSeparatorOutput, 0, cIntRect{false, left, y, kIfColumnWidth, 2}, cWString());
        // The separator's 2 units plus a gap of 2.
        y += 4;
        w->AddInvertedText(kImportFootageOutputInfo, cIntRect{false, left, y, kIfColumnWidth, kIfOutputHeight},
                           cWString());
        w->SetGadgetHelp(kImportFootageOutputInfo, IfHelp(helpText), cWString());
        AttachInfoPicture(w, kImportFootageOutputInfo);
    };
    switch (target) {
    case kImportTargetNewProject:
        toggleRow(kIfAudioLabel, kIfTextAudio, kImportFootageAudio, options.importAudio, kIfHelpAudio);
        toggleRow(kIfSingleFrameLabel, kIfTextSingleFrame, kImportFootageSingleFrame, options.singleFrame,
                  kIfHelpSingleFrame);
        w->AddText(kIfSplitLabel, cIntRect{false, left, y, kIfColumnWidth / 2 - 2, kIfRow}, IfText(kIfTextSplit));
        w->AddValueField(kImportFootageSplit, cIntRect{false, fieldX, y, kIfColumnWidth / 2, kIfRow}, cWString());
        w->SetGadgetHelp(kImportFootageSplit, IfHelp(kIfHelpSplit), cWString());
        y += kIfPitch;
        outputInfo(kIfHelpOutputProject);
        break;
    case kImportTargetNewClip:
    case kImportTargetNewLayer:
        toggleRow(kIfStretchSizeLabel, kIfTextStretchSize, kImportFootageStretchSize, options.stretchToProjectSize,
                  kIfHelpStretchSize);
        toggleRow(kIfCorrectAspectLabel, kIfTextCorrectAspect, kImportFootageCorrectAspect, options.correctAspect,
                  kIfHelpCorrectAspect);
        toggleRow(kIfStretchRateLabel, kIfTextStretchRate, kImportFootageStretchRate, options.stretchToProjectRate,
                  kIfHelpStretchRate);
        toggleRow(kIfInterpolateLabel, kIfTextInterpolate, kImportFootageInterpolate, options.timeInterpolation,
                  kIfHelpInterpolate);
        toggleRow(kIfAudioLabel, kIfTextAudio, kImportFootageAudio, options.importAudio, kIfHelpAudio);
        toggleRow(kIfSingleFrameLabel, kIfTextSingleFrame, kImportFootageSingleFrame, options.singleFrame,
                  kIfHelpSingleFrame);
        break;
    case kImportTargetBrush:
        toggleRow(kIfCorrectAspectLabel, kIfTextAspect, kImportFootageCorrectAspect, options.correctAspect,
                  kIfHelpCorrectAspect);
        toggleRow(kIfStretchRateLabel, kIfTextStretchRate, kImportFootageStretchRate, options.stretchToProjectRate,
                  kIfHelpStretchRate);
        toggleRow(kIfInterpolateLabel, kIfTextInterpolate, kImportFootageInterpolate, options.timeInterpolation,
                  kIfHelpInterpolate);
        toggleRow(kIfSingleFrameLabel, kIfTextSingleFrame, kImportFootageSingleFrame, options.singleFrame,
                  kIfHelpSingleFrame);
        outputInfo(kIfHelpOutputBrush);
        break;
    // This is target 4, the x-sheet source, which has a single option here. Targets outside the
    // range were already replaced above.
    default:
        toggleRow(kIfStretchSizeLabel, kIfTextStretchSize, kImportFootageStretchSize, options.stretchToProjectSize,
                  kIfHelpStretchSize);
        break;
    }
    // The split field exists for a new project alone. The level is clamped because it indexes five
    // consecutive text ids, and a value read from the settings may lie outside 0 to 4.
    if (w->HasGadget(kImportFootageSplit))
        w->SetGadgetLabel(kImportFootageSplit,
                          IfText(kIfTextSplitLevels + uint32_t(std::clamp(options.splitShots, 0, 4))));
    if (w->HasGadget(kImportFootageTarget) && target < kImportTargetXSheetSource)
        w->SetChoiceIndex(kImportFootageTarget, target);
    // The two targets that have an output picture. It has just been created empty, so it needs
    // drawing here and not only in Refresh.
    if (target == kImportTargetNewProject || target == kImportTargetBrush)
        DrawOutputInfo();
    w->Redraw();
}

// Copies state and options into the gadgets without adding or removing any. Rows that depend on
// the target or on the x-sheet case may be missing, hence the HasGadget checks.
void cPanelImportFootage::Refresh() {
    cAIRequester* w = requester;
    if (w == nullptr)
        return;
    const cImportFootageOptions& options = ImportFootageOptions();
    cAIRequester::SetStringGadgetText(w, kImportFootagePath, path);
    if (w->HasGadget(kImportFootagePreload))
        cAIRequester::SelectGadget(w, kImportFootagePreload, options.preload);
    cAIRequester::SetStringGadgetText(w, kImportFootageName, name);
    const double rate = IfFrameRate(source);
    w->SetGadgetLabel(kImportFootageWidth, Integer(source != nullptr ? source->mWidth : 0));
    w->SetGadgetLabel(kImportFootageHeight, Integer(source != nullptr ? source->mHeight : 0));
    cAIRequester::SetStringGadgetText(w, kImportFootageRate, IfReal(rate));
    // The record keeps pixel height over width, the entry shows width over height, so the value is
    // inverted here and again when the entry is read.
    cAIRequester::SetStringGadgetText(w, kImportFootageAspect,
                                      IfReal(source != nullptr ? 1.0 / source->mPixelAspect : 1.0));
    const int32_t start = IfStartFrame(*this);
    const int32_t mode = GetFrameDisplayMode();
    cAIRequester::SetStringGadgetText(w, kImportFootageMarkIn, ImportFootageFrameText(markIn, start, rate, mode));
    cAIRequester::SetStringGadgetText(w, kImportFootageMarkOut, ImportFootageFrameText(markOut, start, rate, mode));
    const std::pair<int32_t, bool> toggles[] = {{kImportFootageStretchSize, options.stretchToProjectSize},
                                                {kImportFootageCorrectAspect, options.correctAspect},
                                                {kImportFootageStretchRate, options.stretchToProjectRate},
                                                {kImportFootageInterpolate, options.timeInterpolation},
                                                {kImportFootageSingleFrame, options.singleFrame},
                                                {kImportFootageAudio, options.importAudio}};
    // The table lists the toggles of all targets; those without a row under the current target are
    // skipped.
    for (const auto& [id, on] : toggles)
        if (w->HasGadget(id))
            cAIRequester::SelectGadget(w, id, on);
    cAIRequester::SetStringGadgetText(w, kImportFootageRotation, Integer(rotation));
    const bool interlaced = IfInterlaced(source);
    const int32_t count = IfFrameCount(source);
    // Interlaced footage has two scroller positions per frame, one for each field. Ten frames give
    // 20 positions, and frame 3 with field 1 stands at 2 * 3 + 1 = 7. IfShowPosition undoes the
    // same mapping, so both must change together.
    w->SetScrollerValues(kImportFootageScroller, interlaced ? 2 * count : count, 1,
                         interlaced ? 2 * currentFrame + currentField : currentFrame);
    w->SetGadgetTextIfChanged(kImportFootagePreset,
                              source != nullptr ? IfPresetName(*source) : IfText(kIfTextNoPreset));
    w->SetGadgetTextIfChanged(kImportFootageFieldOrder, IfFieldOrderText(source != nullptr ? source->mFieldOrder : 0));
    w->SetGadgetTextIfChanged(
        kImportFootageAlpha,
        IfText(kIfTextAlphaLabels[std::clamp(source != nullptr ? source->mAlphaLoadMode : 0, 0, 4)]));
    if (w->HasGadget(kImportFootageSplit))
        w->SetGadgetTextIfChanged(kImportFootageSplit,
                                  IfText(kIfTextSplitLevels + uint32_t(std::clamp(options.splitShots, 0, 4))));
    DrawTargetInfo();
    DrawOutputInfo();
    // DrawPreview returns early when there is no footage. Clearing the picture first keeps an
    // earlier image from staying on the screen in that case.
    ClearedInfoPicture(w, kImportFootagePreview);
    DrawPreview();
}

void cPanelImportFootage::DrawTargetInfo() {
    if (requester == nullptr)
        return;
    cRGBABlock* image = ClearedInfoPicture(requester, kImportFootageTargetInfo);
    if (image == nullptr)
        return;
    const cMultiProject* clip = targetClip;
    const cStoryboard* document = clip != nullptr ? clip->GetStoryboard() : nullptr;
    cStoryboard* current = GetCurrentStoryboard();
    // Two column positions: labels end at them and values begin at them. In a picture 400 pixels
    // wide they lie at 108 and 288.
    const int32_t left = image->Width() * 27 / 100;
    const int32_t right = image->Width() * 72 / 100;
    auto row = [&](int32_t column, int32_t line, uint32_t label, const cWString& value) {
        const int32_t top = UiScale(3 + kIfRow * line);
        const cWString& text = IfText(label);
        // The label is shifted left by its own width so that it ends at the column. Labels of any
        // translated length thus line up with the values.
        DrawInfoPictureText(image, text, column - InfoPictureTextWidth(text), top);
        DrawInfoPictureText(image, value, column, top);
    };
    row(left, 0, kIfTextInfoProject, current != nullptr ? current->GetTitle() : cWString());
    // Without a target clip the size, aspect and field rows stay empty and the rate row below
    // shows 24.
    if (clip != nullptr) {
        row(left, 1, kIfTextInfoWidth, Integer(clip->mWidth));
        row(right, 1, kIfTextInfoAspect, cWString::Format(u"%0.03f", 1.0 / clip->mPixelAspect));
        row(left, 2, kIfTextInfoHeight, Integer(clip->mHeight));
        row(right, 2, kIfTextInfoFields, IfFieldOrderText(clip->mFieldOrder));
    }
    row(left, 3, kIfTextInfoRate, cWString::Format(u"%.03f", document != nullptr ? document->GetFrameRate() : 24.0));
    requester->RedrawGadget(kImportFootageTargetInfo);
}

// Also called after a rotation, since a quarter turn changes the output size. For targets without
// an output picture it does nothing, so callers need not check the target.
void cPanelImportFootage::DrawOutputInfo() {
    const int32_t target = IfTarget();
    if (requester == nullptr || (target != kImportTargetNewProject && target != kImportTargetBrush))
        return;
    cRGBABlock* image = ClearedInfoPicture(requester, kImportFootageOutputInfo);
    if (image == nullptr)
        return;
    int32_t width = 0;
    int32_t height = 0;
    GetOutputSize(width, height);
    const cWString& title = IfText(target == kImportTargetNewProject ? kIfTextOutputProject : kIfTextOutputBrush);
    const cWString size = cWString::Format(u"%d x %d ", width, height) + IfText(kIfTextPixels);
    DrawInfoPictureText(image, title, (image->Width() - InfoPictureTextWidth(title)) / 2, UiScale(3));
    DrawInfoPictureText(image, size, (image->Width() - InfoPictureTextWidth(size)) / 2, UiScale(3 + kIfRow));
    requester->RedrawGadget(kImportFootageOutputInfo);
}

void cPanelImportFootage::DrawPreview() {
    cAIRequester* w = requester;
    if (w == nullptr || source == nullptr)
        return;
    cAIRequester::SetStringGadgetText(
        w, kImportFootageFrame,
        ImportFootageFrameText(currentFrame, IfStartFrame(*this), source->mFrameRate, GetFrameDisplayMode()));
    const int32_t width = source->mWidth;
    const int32_t height = source->mHeight;
    // The block is kept between calls and replaced when the footage size changes, which spares an
    // allocation for each scroller step.
    if (preview == nullptr || preview->Width() != width || preview->Height() != height) {
        delete preview;
        preview = new (std::nothrow) cRGBABlock(width, height);
        // A block whose pixels could not be allocated is dropped, so the next call tries again
        // instead of finding a block of the right size without pixels.
        if (preview != nullptr && !preview->HasPixels()) {
            delete preview;
            preview = nullptr;
        }
    }
    if (preview == nullptr)
        return;
    // The reused block still holds the frame shown before. Clearing it keeps that frame from
    // showing through wherever the read writes nothing.
    preview->Clear();
    GetMovieSourceFrame(source, currentFrame, preview);
    // Interlaced footage shows one field, the other rebuilt from it: the field the scroller stands on.
    const cRGBABlock* shown = preview;
    // Declared at function level because shown may point to it until the picture has been drawn.
    // If it has no pixels, the whole frame is shown instead of a single field.
    cRGBABlock field(width, height);
    if ((source->mFieldOrder == 1 || source->mFieldOrder == 2) && field.HasPixels()) {
        // The field order names the field that comes first, and the second scroller position of a
        // frame takes the other one: order 1 with field 1 gives mode 2, order 2 with field 1 gives
        // mode 1.
        int32_t mode = source->mFieldOrder;
        if (currentField == 1)
            mode = mode == 1 ? 2 : 1;
        preview->DeinterlaceTo(mode, &field, 0);
        shown = &field;
    }
    cRGBABlock* picture = ClearedInfoPicture(w, kImportFootagePreview);
    if (picture == nullptr)
        return;
    // Turns -180 into 180, so the test for 180 further down covers both half turns. -90 stays
    // negative and goes to the quarter-turn branch.
    int32_t angle = rotation;
    if (angle <= -180)
        angle += 360;
    const bool quarter = IfIsQuarter(angle);
    // The pixel aspect is applied to the height while the width stays: 576 lines at 0.9372 are
    // shown 539.8 high. For a quarter turn the two sides are swapped before fitting, as the
    // picture lies on its side.
    const double shownHeight = height * source->mPixelAspect;
    int32_t fitWidth = 0;
    int32_t fitHeight = 0;
    FitImportFootagePreview(quarter ? shownHeight : width, quarter ? width : shownHeight, picture->Width(),
                            picture->Height(), fitWidth, fitHeight);
    // Half of the unused space goes on either side, which centres the image in the picture.
    const int32_t x = (picture->Width() - fitWidth) / 2;
    const int32_t y = (picture->Height() - fitHeight) / 2;
    if (quarter)
        shown->RotateScaledTo(0, picture, 0, x, y, fitWidth, fitHeight, angle);
    else
        shown->ScaleToRect(0, picture, 0, x, y, fitWidth, fitHeight, angle == 180 ? 180 : 0);
    // Has to follow the drawing: the checks are put behind the finished image, so they show
    // through its transparent parts.
    picture->CompositeOnCheckerboard(kIfCheckerLight, kIfCheckerDark, kIfChecker);
    w->RedrawGadget(kImportFootagePreview);
}

namespace {

using tIfState = cPanelImportFootage;

void IfShowMarks(tIfState& state) {
    const int32_t start = IfStartFrame(state);
    const double rate = IfFrameRate(state.source);
    const int32_t mode = GetFrameDisplayMode();
    cAIRequester::SetStringGadgetText(state.requester, kImportFootageMarkIn,
                                      ImportFootageFrameText(state.markIn, start, rate, mode));
    cAIRequester::SetStringGadgetText(state.requester, kImportFootageMarkOut,
                                      ImportFootageFrameText(state.markOut, start, rate, mode));
}

// A frame typed into one of the frame fields, as a footage index.
int32_t IfTypedFrame(tIfState& state, int32_t gadget) {
    return ImportFootageFrameIndex(cAIRequester::GetGadgetText(state.requester, gadget), IfStartFrame(state),
                                   IfFrameRate(state.source), GetFrameDisplayMode(), IfFrameCount(state.source));
}

void IfSetMarkIn(tIfState& state, int32_t frame) {
    // A mark moved past the other takes it along, so the in mark never ends up behind the out
    // mark. With a range of 10 to 20, setting the in mark to 30 gives 30 to 30.
    state.markIn = frame;
    state.markOut = std::max(state.markOut, frame);
    IfShowMarks(state);
}

void IfSetMarkOut(tIfState& state, int32_t frame) {
    // The mirror case: with a range of 10 to 20, setting the out mark to 5 gives 5 to 5.
    state.markOut = frame;
    state.markIn = std::min(state.markIn, frame);
    IfShowMarks(state);
}

// The preview stands on the scroller position: two positions a frame for interlaced footage.
void IfShowPosition(tIfState& state, int32_t position, bool moveScroller) {
    // Position 7 of interlaced footage is frame 3, field 1. The frame is clamped to the footage,
    // so a position beyond the end shows the last frame.
    if (IfInterlaced(state.source)) {
        state.currentFrame = std::clamp(position / 2, 0, IfFrameCount(state.source) - 1);
        state.currentField = position & 1;
    } else {
        state.currentFrame = std::clamp(position, 0, IfFrameCount(state.source) - 1);
        state.currentField = 0;
    }
    // Skipped when the scroller itself reported the position, since it already stands there.
    if (moveScroller)
        state.requester->SetScrollerPosition(kImportFootageScroller, position);
    state.DrawPreview();
}

void IfStep(tIfState& state, int32_t step) {
    const bool interlaced = IfInterlaced(state.source);
    // Counted in scroller positions, so an arrow key moves interlaced footage by one field and
    // other footage by one frame. At either end the position stays where it is instead of
    // wrapping.
    const int32_t total = IfFrameCount(state.source) * (interlaced ? 2 : 1);
    const int32_t position = interlaced ? 2 * state.currentFrame + state.currentField : state.currentFrame;
    IfShowPosition(state, std::clamp(position + step, 0, total - 1), true);
}

void IfFlipOption(tIfState& state, int32_t gadget) {
    // The toggles write to the process-wide options, so a change holds for later imports even when
    // this window is cancelled.
    cImportFootageOptions& options = ImportFootageOptions();
    bool* option = nullptr;
    switch (gadget) {
    case kImportFootagePreload:
        option = &options.preload;
        break;
    case kImportFootageStretchSize:
        option = &options.stretchToProjectSize;
        break;
    case kImportFootageCorrectAspect:
        option = &options.correctAspect;
        break;
    case kImportFootageStretchRate:
        option = &options.stretchToProjectRate;
        break;
    case kImportFootageInterpolate:
        option = &options.timeInterpolation;
        break;
    case kImportFootageSingleFrame:
        option = &options.singleFrame;
        break;
    case kImportFootageAudio:
        option = &options.importAudio;
        break;
    default:
        return;
    }
    *option = !*option;
    // The gadget is set from the option just changed, which keeps the tick and the stored value in
    // step however the gadget reacted to the click.
    cAIRequester::SelectGadget(state.requester, gadget, *option);
}

void IfTypedRotation(tIfState& state) {
    // Serves the typed entry and the release of the knob alike. During a drag the knob writes its
    // snapped angle into the entry, and reading the entry here makes that angle the rotation.
    state.rotation =
        ImportFootageQuarterAngle(cAIRequester::GetGadgetText(state.requester, kImportFootageRotation).ToInt());
    cAIRequester::SetStringGadgetText(state.requester, kImportFootageRotation, Integer(state.rotation));
    state.DrawOutputInfo();
    state.DrawPreview();
    // Keeps the knob's gathered angle in line with a typed rotation.
    gImportRotationDrag = state.rotation;
}

void IfImport(tIfState& state) {
    // A failed import leaves the window open with its state, so the user can change the settings
    // or the file and try again.
    if (!state.Import())
        return;
    SetAlphaLoadMode(state.source != nullptr ? state.source->mAlphaLoadMode : 0);
    ImportFootageBrowser().SetDirectory(state.path);
    // The flag is what IfRunWindow returns to the opener once the window has gone. Deleting the
    // window comes last, as nothing may use it afterwards.
    state.imported = true;
    cAIRequester::Delete(state.requester);
}

void IfPresetMenu(tIfState& state) {
    const cPointerArray& presets = GetPageSizes(false);
    cAIMenu menu;
    for (int32_t i = 0; i < presets.Count(); ++i) {
        // The item id is the index in the preset list. ChooseImportFootageMenuItem looks it up in
        // the list it fetches from the same call, so both must go on using the same list.
        const cConfigPageSize* preset = PageSizeAt(presets, i);
        menu.AddItem(MultiByteToWString(preset->name.c_str(), 1), i, IfTick(IfMatchesPreset(*preset, *state.source)),
                     nullptr, nullptr);
    }
    ChooseImportFootageMenuItem(state, kImportFootagePreset, IfPopup(menu, state.requester, kImportFootagePreset));
}

void IfRateMenu(tIfState& state) {
    cAIMenu menu;
    for (int32_t i = 0; i < int32_t(std::size(kIfFrameRates)); ++i)
        menu.AddItem(cWString(kIfFrameRateTexts[i]), i, IfTick(kIfFrameRates[i] == state.source->mFrameRate), nullptr,
                     nullptr);
    ChooseImportFootageMenuItem(state, kImportFootageRateMenu, IfPopup(menu, state.requester, kImportFootageRateMenu));
}

void IfAspectMenu(tIfState& state) {
    cAIMenu menu;
    for (int32_t i = 0; i < int32_t(std::size(kIfAspects)); ++i)
        menu.AddItem(IfText(kIfTextAspects[i]), i,
                     IfTick(std::fabs(kIfAspects[i] - state.source->mPixelAspect) < 0.00001), nullptr, nullptr);
    ChooseImportFootageMenuItem(state, kImportFootageAspectMenu,
                                IfPopup(menu, state.requester, kImportFootageAspectMenu));
}

void IfFieldOrderMenu(tIfState& state) {
    cAIMenu menu;
    // The item id is the field order itself, not the place in the menu, so the display order 0, 2,
    // 1 can change without touching the choice.
    for (const int32_t order : {0, 2, 1})
        menu.AddItem(IfFieldOrderText(order), order, IfTick(order == state.source->mFieldOrder), nullptr, nullptr);
    ChooseImportFootageMenuItem(state, kImportFootageFieldOrder,
                                IfPopup(menu, state.requester, kImportFootageFieldOrder));
}

// PNG files keep straight colour: limiting their colour to the alpha is offered in parentheses.
void IfAlphaMenu(tIfState& state) {
    const bool png = IfIsPng(state.source);
    cAIMenu menu;
    for (int32_t i = 0; i < 5; ++i) {
        cWString label = IfText(kIfTextAlphaItems[i]);
        // Mode 1 is the item that asks for confirmation on a PNG file; the parentheses mark it in
        // the menu beforehand.
        if (png && i == 1)
            label = PrefixWString(u"(", label) + u")";
        menu.AddItem(label, i, IfTick(i == state.source->mAlphaLoadMode), nullptr, nullptr);
    }
    ChooseImportFootageMenuItem(state, kImportFootageAlpha, IfPopup(menu, state.requester, kImportFootageAlpha));
}

void IfSplitMenu(tIfState& state) {
    cAIMenu menu;
    for (int32_t level = 0; level < 5; ++level)
        menu.AddItem(IfText(kIfTextSplitLevels + uint32_t(level)), level,
                     IfTick(level == ImportFootageOptions().splitShots), nullptr, nullptr);
    ChooseImportFootageMenuItem(state, kImportFootageSplit, IfPopup(menu, state.requester, kImportFootageSplit));
}

void IfPressed(tIfState& state, int32_t gadget) {
    // The menus read the footage record to place their tick marks, so nothing but the knob works
    // without one.
    if (state.source == nullptr && gadget != kImportFootageRotationKnob)
        return;
    switch (gadget) {
    case kImportFootagePreset:
        IfPresetMenu(state);
        break;
    case kImportFootageRateMenu:
        IfRateMenu(state);
        break;
    case kImportFootageAspectMenu:
        IfAspectMenu(state);
        break;
    case kImportFootageAlpha:
        IfAlphaMenu(state);
        break;
    case kImportFootageFieldOrder:
        IfFieldOrderMenu(state);
        break;
    case kImportFootageRotationKnob:
        // The drag starts from the current rotation; otherwise the first step would jump to
        // wherever the last drag ended.
        gImportRotationDrag = state.rotation;
        break;
    case kImportFootageSplit:
        IfSplitMenu(state);
        break;
    default:
        break;
    }
}

void IfReleased(tIfState& state, int32_t gadget) {
    cAIRequester* w = state.requester;
    switch (gadget) {
    case kImportFootageChoose: {
        cFileBrowser& browser = ImportFootageBrowser();
        browser.SetTitle(IfText(kIfTextTitle));
        // SetFootage leaves the state unchanged on failure, so a cancelled chooser or an
        // unreadable file changes nothing in the window. A new file starts on the first field of
        // its frame.
        if (browser.Run(1) && state.SetFootage(browser.GetPath())) {
            state.currentField = 0;
            state.Refresh();
        }
        break;
    }
    case kImportFootagePreload:
    case kImportFootageStretchSize:
    case kImportFootageCorrectAspect:
    case kImportFootageStretchRate:
    case kImportFootageInterpolate:
    case kImportFootageSingleFrame:
    case kImportFootageAudio:
        IfFlipOption(state, gadget);
        break;
    case kImportFootageName:
        state.name = cAIRequester::GetGadgetText(w, kImportFootageName);
        break;
    case kImportFootageRate:
        if (state.source == nullptr)
            break;
        // The rate is held between 0.1 and 100, and the entry is rewritten to show the value
        // taken: 0 turns into 0.100.
        state.source->mFrameRate = std::clamp(cAIRequester::GetGadgetText(w, gadget).ToDouble(), 0.1, 100.0);
        cAIRequester::SetStringGadgetText(w, gadget, IfReal(state.source->mFrameRate));
        state.DrawPreview();
        break;
    case kImportFootageAspect:
        if (state.source == nullptr)
            break;
        // The clamp to 0.1 to 10 comes before the division, so an entered 0 cannot divide by zero.
        // An entered 1.067 is stored as about 0.9372.
        state.source->mPixelAspect = 1.0 / std::clamp(cAIRequester::GetGadgetText(w, gadget).ToDouble(), 0.1, 10.0);
        cAIRequester::SetStringGadgetText(w, gadget, IfReal(1.0 / state.source->mPixelAspect));
        state.DrawPreview();
        break;
    case kImportFootageRotation:
    case kImportFootageRotationKnob:
        IfTypedRotation(state);
        break;
    case kImportFootageImport:
        IfImport(state);
        break;
    case kImportFootageCancel:
        // The imported flag stays false, which is how the opener learns that the window was
        // cancelled.
        cAIRequester::Delete(w);
        break;
    case kImportFootageSetIn:
        IfSetMarkIn(state, state.currentFrame);
        break;
    case kImportFootageSetOut:
        IfSetMarkOut(state, state.currentFrame);
        break;
    case kImportFootageMarkIn:
        IfSetMarkIn(state, IfTypedFrame(state, gadget));
        break;
    case kImportFootageMarkOut:
        IfSetMarkOut(state, IfTypedFrame(state, gadget));
        break;
    case kImportFootageFrame: {
        const int32_t frame = IfTypedFrame(state, gadget);
        // Entering the frame already shown keeps the current field. The redraw below runs either
        // way and rewrites the entry in its normal form, for example after a number beyond the
        // last frame was clamped.
        if (frame != state.currentFrame) {
            state.currentFrame = frame;
            state.currentField = 0;
            const bool interlaced = IfInterlaced(state.source);
            w->SetScrollerPosition(kImportFootageScroller, interlaced ? 2 * frame : frame);
        }
        state.DrawPreview();
        break;
    }
    default:
        break;
    }
}

void IfKeys(tIfState& state, const cAITypedText& typed) {
    if ((typed.keyCode & 0x20000) != 0)
        return;
    // Arrow keys are used up here even without footage, so they do not go on to the character
    // test.
    if (typed.keyCode == kIfKeyLeft || typed.keyCode == kIfKeyRight) {
        if (state.source != nullptr)
            IfStep(state, typed.keyCode == kIfKeyLeft ? -1 : 1);
        return;
    }
    if (typed.text.IsEmpty())
        return;
    // Character 13 is Enter and does what the import button does; 27 is Escape and closes the
    // window like the cancel button.
    if (typed.text[0] == 13)
        IfImport(state);
    else if (typed.text[0] == 27)
        cAIRequester::Delete(state.requester);
}

} // namespace

void ChooseImportFootageMenuItem(cPanelImportFootage& state, int32_t gadget, int32_t item) {
    cFootageRecord* source = state.source;
    // A menu closed without a choice arrives as a negative item and changes nothing.
    if (source == nullptr || item < 0)
        return;
    switch (gadget) {
    case kImportFootagePreset: {
        const cPointerArray& presets = GetPageSizes(false);
        if (item >= presets.Count())
            return;
        const cConfigPageSize* preset = PageSizeAt(presets, item);
        // A preset sets field order, aspect and rate. Its size is left out, since width and height
        // belong to the file. An aspect of 0 or less is skipped because its reciprocal would be
        // useless.
        source->mFieldOrder = preset->fieldMode;
        if (preset->pixelAspect > 0.0)
            source->mPixelAspect = 1.0 / preset->pixelAspect;
        source->mFrameRate = preset->frameRate;
        break;
    }
    case kImportFootageRateMenu:
        if (item >= int32_t(std::size(kIfFrameRates)))
            return;
        source->mFrameRate = kIfFrameRates[item];
        break;
    case kImportFootageAspectMenu:
        if (item >= int32_t(std::size(kIfAspects)))
            return;
        source->mPixelAspect = kIfAspects[item];
        break;
    case kImportFootageFieldOrder:
        if (item > 2 || item == source->mFieldOrder)
            return;
        source->mFieldOrder = item;
        break;
    case kImportFootageAlpha:
        // Limiting a PNG file's colour to its alpha is taken only when the user agrees.
        if (item > 4 || item == source->mAlphaLoadMode ||
            (item == 1 && IfIsPng(source) && !nBase::nUserInteraction::AskYesNoDefault(IfText(kIfQuestionPngAlpha))))
            return;
        source->mAlphaLoadMode = item;
        // The alpha choice can also be made without a window. With one, the field and the preview
        // are brought up to date here, and the return skips the full Refresh because no other
        // gadget depends on the alpha mode.
        if (state.requester != nullptr) {
            state.requester->SetGadgetTextIfChanged(kImportFootageAlpha, IfText(kIfTextAlphaLabels[item]));
            state.DrawPreview();
        }
        return;
    case kImportFootageSplit:
        // Another split level reads the footage again: its range, name and edited values start over.
        if (item > 4)
            return;
        // The level is stored before the file is read again. The reload is forced, because
        // SetFootage returns at once for a path equal to the current one.
        ImportFootageOptions().splitShots = item;
        if (state.SetFootage(state.path, true))
            state.currentField = 0;
        break;
    default:
        return;
    }
    // Shared end of the cases that left the switch with a change. It does nothing without a
    // window.
    state.Refresh();
}

int64_t cPanelImportFootage::OnEvent(cAIRequester* window, uint32_t code, void* data) {
    const auto* pointer = static_cast<const cAIPointerEvent*>(data);
    switch (code) {
    case kEventDeleted: {
        int32_t x = 0;
        int32_t y = 0;
        // The window's position is read while the window still exists and turned from screen
        // pixels into interface units, the unit in which rect is kept and in which Build creates
        // the next window.
        window->GetPosition(&x, &y);
        rect.x = UiUnscaleFloor(x);
        rect.y = UiUnscaleFloor(y);
        // Every later drawing call tests this pointer, so clearing it here keeps handlers that are
        // still running from using a deleted window.
        requester = nullptr;
        break;
    }
    case kEventPressed:
        if (pointer != nullptr && requester != nullptr)
            IfPressed(*this, pointer->gadget);
        break;
    case kEventReleased:
        if (pointer != nullptr && requester != nullptr)
            IfReleased(*this, pointer->gadget);
        break;
    case kEventDragStep:
        if (pointer != nullptr && requester != nullptr && pointer->gadget == kImportFootageRotationKnob) {
            // The knob adds 5 degrees a step to an angle of its own, and the entry shows it cut to
            // quarter turns: from 0, 17 steps gather 85 and show 0, the 18th reaches 90. Gathering
            // in the snapped value would lose the small steps. The rotation itself changes on
            // release.
            gImportRotationDrag = std::clamp(gImportRotationDrag + 5 * pointer->value, -180, 180);
            cAIRequester::SetStringGadgetText(requester, kImportFootageRotation,
                                              Integer(ImportFootageQuarterAngle(gImportRotationDrag)));
        }
        break;
    case kEventSliderMoving:
    case kEventSliderReleased:
        // The scroller moved by itself, so IfShowPosition is told not to set it again.
        if (const auto* scroll = static_cast<const cAIScrollEvent*>(data);
            scroll != nullptr && requester != nullptr && scroll->gadget == kImportFootageScroller && source != nullptr)
            IfShowPosition(*this, scroll->valueX, false);
        break;
    case kIfEventChoice:
        if (const auto* choice = static_cast<const sImportFootageChoice*>(data);
            choice != nullptr && choice->gadget == kImportFootageTarget)
            SetTab(choice->index);
        break;
    case kIfEventKeys:
        if (const auto* typed = static_cast<const cAITypedText*>(data); typed != nullptr && requester != nullptr)
            IfKeys(*this, *typed);
        break;
    default:
        break;
    }
    return 1;
}

int64_t ImportFootageEventCallback(cAIRequester* requester, uint32_t code, void* data) {
    auto* state = static_cast<cPanelImportFootage*>(cAIRequester::GetUserData(requester));
    // A window without user data belongs to no state, either because Build has not finished or
    // because IfRunWindow detached it. Its events are answered with 1, the same answer OnEvent
    // gives.
    return state != nullptr ? state->OnEvent(requester, code, data) : 1;
}

bool OpenImportFootage(const cWString& path, cMultiProject* clip, int32_t mode) {
    if (!ImportFootageCanAsk())
        return ImportFootageUnattended(path, clip, mode);
    cPanelImportFootage state;
    state.targetClip = clip;
    state.LoadSettings();
    // Follows LoadSettings, which may bring back target 4 from an earlier x-sheet import. That
    // target needs an x-sheet source, and this state has none.
    if (ImportFootageOptions().tab == kImportTargetXSheetSource)
        ImportFootageOptions().tab = kImportTargetNewProject;
    if (!IfChooseFootage(state, path, true))
        return false;
    // Applied after the settings so that the caller's mode wins over the stored target: mode 2
    // selects target 1, a new clip. Modes outside 1 to 4 keep the stored one.
    if (mode >= 1 && mode <= 4)
        state.SetTab(mode - 1);
    return IfRunWindow(state);
}

bool OpenImportFootageForSource(cMultiProject* clip, cXSheetSource* source) {
    if (source == nullptr)
        return false;
    cPanelImportFootage state;
    state.targetClip = clip;
    state.xsheetSource = source;
    state.LoadSettings();
    // Set after LoadSettings, which would overwrite it. The value stays in the process-wide
    // options; OpenImportFootage replaces it with a new project when it finds it.
    ImportFootageOptions().tab = kImportTargetXSheetSource;
    // The panel starts from the file alone: the full range and no rotation, whatever the source held before.
    const cWString given = source->mVideoPath;
    // Evaluated from left to right: an empty path is not looked up on disk, and a path that is no
    // file is not handed to the readers.
    const bool named = !given.IsEmpty() && cFilePath(given).IsFile() && state.SetFootage(given);
    // Without a user to ask, the source's own file is the one possible footage. If it is missing
    // or unreadable the import fails instead of opening a chooser.
    if (!ImportFootageCanAsk())
        return named && state.Import();
    // No clip or project probing here: a file chosen for an x-sheet source has to be footage, and
    // anything else ends the call.
    if (!named && !IfChooseFootage(state, cWString(), false))
        return false;
    return IfRunWindow(state);
}

// Answers false in one case: the program cannot ask the user and the import failed. A caller may
// therefore take false as "this file could not be imported".
bool OpenFootageImportPanel(const cFilePath& path, cMultiProject* clip, int32_t mode) {
    // With the window the user has had the say: a cancelled window is no failure of the file.
    return OpenImportFootage(path.GetText(), clip, mode) || ImportFootageCanAsk();
}
