/*
 * Turns one input channel of a pen sample into a factor through a response curve, and keeps the
 * curve's preview, menu and editor in step with it. Evaluate reads the channel and looks the value
 * up in the curve. The text, word and menu setters change channel, inverted flag or curve and end
 * in RedrawPreview, which draws only while a panel is bound. The curve editor and the settings
 * panel are reached through a table of function pointers, each tested for null before its call. An
 * open editor belongs to its connection, and CloseEditor is the one place that deletes it.
 */
#include "tools/framework/connection.h"

#include <cctype>
#include <cmath>
#include <new>

#include "config/localisation.h"
#include "foundation/random.h"
#include "gui/color_scheme.h"
#include "gui/menu.h"
#include "gui/requester.h"
#include "image/rgba_block.h"
#include "platform/wide_text.h"
#include "shell/input_queue.h"

namespace {

// Texts of the channels: the menu texts, the gadget labels and the menu's own items.
constexpr uint32_t kTextNoChannel = 24200;
constexpr uint32_t kTextInvert = 24201;
constexpr uint32_t kTextSpeed = 24202;
constexpr uint32_t kTextDirection = 24203;
constexpr uint32_t kTextOrientation = 24204;
constexpr uint32_t kTextFade = 24205;
constexpr uint32_t kTextRandom = 24206;
constexpr uint32_t kTextPressure = 24207;
constexpr uint32_t kTextTilt = 24208;
constexpr uint32_t kTextAzimuth = 24209;
constexpr uint32_t kTextWheel = 24210;
constexpr uint32_t kTextTwist = 24213;
constexpr uint32_t kTextConnectionSettings = 24220;
constexpr uint32_t kTextNoChannelLabel = 24231;
constexpr uint32_t kTextSpeedLabel = 24232; // 24232 to 24243 follow the channels 4 to 8, 10 to 15 and 17
constexpr uint32_t kTextTwistLabel = 24243;
constexpr uint32_t kTextEditCurve = 22600;

// Scheme colours of the preview.
constexpr int32_t kSchemeRequesterBackground = 10; // mReqBackground
constexpr int32_t kSchemeGadgetStat = 33;          // mGadgetStat

// Numbers of cProfile's presets: rising for a plain channel, falling for a negative code given to
// SetChannel.
constexpr int32_t kPresetRising = 0;
constexpr int32_t kPresetFalling = 1;

// The menu text of a channel, 0 for a code without one.
uint32_t MenuText(int32_t code) {
    switch (code) {
    case kConnectionNone:
        return kTextNoChannel;
    case kConnectionSpeed:
    case kConnectionDirection:
    case kConnectionOrientation:
    case kConnectionFade:
    case kConnectionRandom:
        return kTextSpeed + uint32_t(code - kConnectionSpeed);
    case kConnectionPressure:
    case kConnectionTilt:
    case kConnectionAzimuth:
    case kConnectionWheel1:
        return kTextPressure + uint32_t(code - kConnectionPressure);
    case kConnectionTwist:
        return kTextTwist;
    default:
        return 0;
    }
}

// The label text of a channel code 4 to 8, 10 to 15 or 17; 0 for any other.
uint32_t LabelText(int32_t code) {
    if (code >= kConnectionSpeed && code <= kConnectionRandom) {
        return kTextSpeedLabel + uint32_t(code - kConnectionSpeed);
    }
    if (code >= kConnectionPressure && code <= kConnectionWheel3) {
        // The labels have no gap where the codes skip 9, so the five labels of codes 4 to 8 are
        // stepped over: azimuth, 12, gives 24232 + 5 + 2 = 24239.
        return kTextSpeedLabel + 5 + uint32_t(code - kConnectionPressure);
    }
    return code == kConnectionTwist ? kTextTwistLabel : 0;
}

// The channel's value in the sample; false when the channel reads nothing or its flag is clear.
bool ReadChannel(int32_t channel, const cPenEvent& sample, double* value) {
    const cPenChannel* read = nullptr;
    switch (channel) {
    case kConnectionSpeed:
        read = &sample.speed;
        break;
    case kConnectionDirection:
        read = &sample.direction;
        break;
    case kConnectionOrientation:
        read = &sample.directionStrength;
        break;
    case kConnectionFade:
        read = &sample.fade;
        break;
    // Each read draws a new number from the shared generator, so two evaluations of the same
    // sample can differ and also advance the sequence for its other users.
    case kConnectionRandom:
        *value = RuntimeRand() / 32767.0;
        return true;
    // Pressure is a plain value with its own flag in the sample rather than a cPenChannel, so it
    // cannot go through the common read below.
    case kConnectionPressure:
        if (sample.pressureValid == 0) {
            return false;
        }
        *value = sample.pressure;
        return true;
    case kConnectionTilt:
        read = &sample.altitude;
        break;
    case kConnectionAzimuth:
        read = &sample.azimuth;
        break;
    case kConnectionWheel1:
        read = &sample.tangentPressure;
        break;
    case kConnectionWheel2:
        read = &sample.channel14;
        break;
    case kConnectionWheel3:
        read = &sample.channel15;
        break;
    case kConnectionTwist:
        read = &sample.twist;
        break;
    default:
        return false;
    }
    if (read->valid == 0) {
        return false;
    }
    *value = read->value;
    return true;
}

// Whole-word comparison without regard to ASCII case.
bool SameWord(const char* text, const char* word) {
    for (; *text != '\0' && *word != '\0'; ++text, ++word) {
        if (std::tolower(static_cast<unsigned char>(*text)) != *word) {
            return false;
        }
    }
    return *text == *word;
}

// A negative code's channel; the most negative code, which has no positive counterpart, reads nothing.
int32_t Negate(int32_t code) {
    return code == INT32_MIN ? INT32_MAX : -code;
}

// One table for the whole program, empty until SetConnectionSeams copies one in. There is no
// locking around it.
cConnectionSeams gSeams;

} // namespace

const cConnectionSeams& ConnectionSeams() {
    return gSeams;
}

void SetConnectionSeams(const cConnectionSeams& seams) {
    gSeams = seams;
}

void ResetConnectionSeams() {
    gSeams = cConnectionSeams();
}

cConnection::cConnection(const cWString& name, int32_t channel)
    : mName(name), mChannel(channel), mCurve(kPresetRising) {}

// Panel, gadget and editor are left at their defaults on purpose: a copied editor pointer would be
// deleted by both connections.
cConnection::cConnection(const cConnection& other)
    : mName(other.mName), mChannel(other.mChannel), mInverted(other.mInverted), mCurve(other.mCurve) {}

cConnection::~cConnection() {
    CloseEditor();
}

// Compares only the lasting settings; the bound panel, the gadget and an open editor do not count
// as a difference.
bool cConnection::Differs(const cConnection& other) const {
    return mName != other.mName || mChannel != other.mChannel || mInverted != other.mInverted ||
           mCurve.Differs(other.mCurve);
}

double cConnection::Evaluate(const cPenEvent& sample) const {
    double value = 0.0;
    if (!ReadChannel(mChannel, sample, &value)) {
        // A factor of 1.0 leaves a multiplied parameter unchanged, so a pen that lacks the channel
        // still paints at full strength.
        return 1.0;
    }
    // The curve is stored with its x axis running against the channel, so a value of 0.25 is
    // looked up at 0.75. ShowPreview does the same lookup, and the two must stay alike.
    const double height = mCurve.GetValue(1.0 - value);
    return mInverted != 0 ? 1.0 - height : height;
}

cWString cConnection::GetChannelName() const {
    const uint32_t text = MenuText(mChannel);
    return GetLocalizedText(text != 0 ? text : kTextNoChannel);
}

cWString cConnection::ToText() const {
    return cWString::Format(u"%d;", mInverted != 0 ? Negate(mChannel) : mChannel) + mCurve.ToString();
}

void cConnection::SetFromText(const cWString& text) {
    if (text.IsEmpty()) {
        return;
    }
    // The editor works on mCurve in place, so it is closed before the curve is replaced.
    CloseEditor();
    const int32_t code = nWideText::ReadLong(text.Text());
    if (code < 0) {
        mChannel = Negate(code);
        mInverted = 1;
    } else {
        mChannel = code;
        mInverted = 0;
    }
    // Set first, so that a text without a curve part ends with the rising ramp rather than the
    // curve of the previous setting.
    mCurve.SetPreset(kPresetRising);
    const int32_t semicolon = text.FindChar(u';');
    // For "-10;" and a curve text the semicolon is at index 3 and the curve text starts at 4; the
    // code before it gives channel 10, inverted. A semicolon at index 0 has no code before it and
    // is not taken as the start of a curve.
    if (semicolon > 0) {
        mCurve.FromString(cWString(text.Text() + semicolon + 1));
    }
    RedrawPreview();
}

void cConnection::SetFromWord(const cWString& text) {
    if (text.IsEmpty()) {
        return;
    }
    // An unknown word parses to 0, so it selects no channel and the rising ramp instead of leaving
    // the connection as it was.
    SetChannel(ParseConnectionWord(cNarrowText(text).Data()));
}

// Here the sign chooses the curve, not the inverted flag as in SetFromText: -11 gives tilt with
// the falling ramp. Any edited curve is replaced.
void cConnection::SetChannel(int32_t code) {
    if (code < 0) {
        mChannel = Negate(code);
        mCurve.SetPreset(kPresetFalling);
    } else {
        mChannel = code;
        mCurve.SetPreset(kPresetRising);
    }
    CloseEditor();
    RedrawPreview();
}

void cConnection::ShowPreview(cAIRequester* panel, int32_t gadget) {
    if (panel == nullptr) {
        return;
    }
    // Bound before the size is asked for, so when the gadget has no size yet a later RedrawPreview
    // can still draw it.
    mPanel = panel;
    mGadget = gadget;
    const uint32_t labelText = LabelText(mChannel);
    const cWString& label = GetLocalizedText(
        labelText != 0 && mChannel != kConnectionWheel2 && mChannel != kConnectionWheel3 ? labelText
                                                                                         : kTextNoChannelLabel);
    int32_t width = 0;
    int32_t height = 0;
    if (cAIRequester::GetGadgetSize(panel, gadget, &width, &height) == 0) {
        return;
    }
    if (GetColorScheme().mFlat == 0) {
        width -= 3;
        height -= 3;
    }
    // A gadget too small for a curve keeps the image it has; the label is still set.
    if (width >= 2 && height >= 1) {
        cRGBABlock* image = new (std::nothrow) cRGBABlock(width, height);
        // The block can exist without pixels when their allocation failed. The preview is then
        // skipped, but the label is still set.
        if (image != nullptr && !image->HasPixels()) {
            delete image;
            image = nullptr;
        }
        if (image != nullptr) {
            const uint32_t background = GetSchemeColor(kSchemeRequesterBackground);
            image->Fill(&background);
            // The curve's outline is the background darkened by 32 in each colour byte, stopping
            // at 0, with alpha kept: 0xffc0c0c0 becomes 0xffa0a0a0.
            uint32_t line = background & 0xff000000u;
            for (int32_t shift = 0; shift < 24; shift += 8) {
                const int32_t byte = int32_t((background >> shift) & 0xff);
                line |= uint32_t(byte > 32 ? byte - 32 : 0) << shift;
            }
            const cRGBAPixel linePixel = ArgbPixel(line);
            const cRGBAPixel fillPixel = ArgbPixel(GetSchemeColor(kSchemeGadgetStat));
            int32_t previousTop = 0;
            for (int32_t x = 0; x < width; ++x) {
                const double along = double(x) / double(width - 1);
                const double t = mInverted != 0 ? 1.0 - along : along;
                const double y = mCurve.GetValue(1.0 - t);
                // Heights beyond [0, 1] are drawn at the edge.
                const double top = double(height) - std::trunc(y * double(height - 1)) - 1.0;
                const int32_t clamped = int32_t(std::fmax(std::fmin(top, double(height - 1)), 0.0));
                image->DrawVLine(x, clamped, height - 1, &fillPixel);
                // Joining each column to the top of the one before keeps the outline unbroken
                // where the curve is steep. Column 0 has no predecessor and gets a single point.
                cRGBABlock::DrawLine(image, x > 0 ? x - 1 : x, x > 0 ? previousTop : clamped, x, clamped, &linePixel);
                previousTop = clamped;
            }
            cAIRequester::SetGadgetImage(panel, gadget, image, 0);
        }
    }
    const bool signedLabel = mInverted != 0 && mChannel != kConnectionNone;
    panel->SetGadgetLabelAlign(gadget, 0, signedLabel ? u"-" + label : label);
    // An editor can stay open while the channel changes through the menu, so each redraw also
    // renews its titles.
    if (mEditor != nullptr && gSeams.retitleCurveEditor != nullptr) {
        gSeams.retitleCurveEditor(mEditor, mName, GetChannelName());
    }
}

void cConnection::ReleasePreview() {
    // Closing comes first and the binding goes last; from then on RedrawPreview does nothing until
    // ShowPreview binds again.
    CloseEditor();
    mPanel = nullptr;
    mGadget = 0;
}

void cConnection::AddMenuItems(cAIMenu& menu) const {
    const auto add = [&](uint32_t text, int32_t id, bool marked, const char* action = nullptr) {
        menu.AddItem(GetLocalizedText(text), id, marked ? kMenuItemMarked : 0, action, nullptr);
    };
    add(kTextInvert, kConnectionMenuInvert, mInverted != 0);
    add(kTextEditCurve, kConnectionMenuEditCurve, false);
    menu.AddSeparator();
    add(kTextNoChannel, kConnectionNone, mChannel == kConnectionNone);
    menu.AddSeparator();
    // The channel codes serve as item ids, which lets TakeMenuChoice store the chosen id as the
    // channel.
    for (const int32_t channel :
         {kConnectionSpeed, kConnectionDirection, kConnectionOrientation, kConnectionFade, kConnectionRandom}) {
        add(MenuText(channel), channel, mChannel == channel);
    }
    menu.AddSeparator();
    for (const int32_t channel :
         {kConnectionPressure, kConnectionTilt, kConnectionAzimuth, kConnectionTwist, kConnectionWheel1}) {
        add(MenuText(channel), channel, mChannel == channel);
    }
    menu.AddSeparator();
    add(kTextConnectionSettings, kConnectionMenuSettings, false, "OpenConnectionSettingsPanel");
}

void cConnection::TakeMenuChoice(int32_t id, const cPenEvent& click) {
    // The three special ids are above 0 too, so they must be tested before the general case, or
    // 1000 would be stored as a channel. A choice of -1 matches no branch. Unlike SetChannel,
    // picking a channel here keeps the curve and leaves the editor open.
    if (id == kConnectionMenuSettings) {
        if (gSeams.showConnectionSettingsPanel != nullptr) {
            gSeams.showConnectionSettingsPanel();
        }
    } else if (id == kConnectionMenuInvert) {
        mInverted = mInverted != 0 ? 0 : 1;
    } else if (id == kConnectionMenuEditCurve) {
        // The window position of the click, where popups are placed.
        OpenCurveEditor(int32_t(click.thirdX), int32_t(click.thirdY));
    } else if (id >= 0) {
        mChannel = id;
    }
    RedrawPreview();
}

void cConnection::ShowMenu(const cPenEvent& click) {
    cAIMenu menu;
    AddMenuItems(menu);
    const int32_t chosen = menu.Popup(0);
    TakeMenuChoice(chosen, click);
}

void cConnection::OpenCurveEditor(int32_t x, int32_t y) {
    // At most one editor per connection: a further request while one is open changes nothing. When
    // the seam returns null, the next request tries again.
    if (mEditor == nullptr && gSeams.openCurveEditor != nullptr) {
        mEditor = gSeams.openCurveEditor(*this, x, y);
    }
}

void cConnection::RedrawPreview() {
    if (mPanel != nullptr) {
        ShowPreview(mPanel, mGadget);
    }
}

void cConnection::CurveEditorClosed() {
    CloseEditor();
}

void cConnection::CloseEditor() {
    // The member is cleared before the delete call, so if deleting the editor reports back through
    // CurveEditorClosed, the nested call finds null and does not delete twice.
    cPanelProfileEditor* editor = mEditor;
    mEditor = nullptr;
    if (editor != nullptr && gSeams.deleteCurveEditor != nullptr) {
        gSeams.deleteCurveEditor(editor);
    }
}

int32_t ParseConnectionWord(const char* text) {
    if (text == nullptr) {
        return 0;
    }
    while (*text != '\0' && std::isspace(static_cast<unsigned char>(*text)) != 0) {
        ++text;
    }
    const bool negative = *text == '-';
    if (negative) {
        ++text;
    }
    struct cWord {
        const char* word;
        int32_t code;
    };
    static const cWord kWords[] = {
        {"p", kConnectionPressure}, {"s", kConnectionSpeed},       {"t", kConnectionTilt},
        {"a", kConnectionAzimuth},  {"tw", kConnectionTwist},      {"f1", kConnectionWheel1},
        {"f2", kConnectionWheel2},  {"f3", kConnectionWheel3},     {"d", kConnectionDirection},
        {"r", kConnectionRandom},   {"o", kConnectionOrientation}, {"f", kConnectionFade},
    };
    for (const cWord& word : kWords) {
        if (SameWord(text, word.word)) {
            // Random has no negative form, so "-r" gives 8, while "-t" gives -11.
            if (word.code == kConnectionRandom) {
                return kConnectionRandom;
            }
            return negative ? -word.code : word.code;
        }
    }
    int64_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        value = value * 10 + (*text - '0');
        // Capped after each digit, so however long the number is, the next step stays far within
        // 64 bits and the result can be negated as an int32_t. "-12x" gives -12, and "x" gives 0.
        if (value > INT32_MAX) {
            value = INT32_MAX;
        }
    }
    return negative ? -int32_t(value) : int32_t(value);
}

void SetConnectionLabel(cAIRequester* panel, int32_t gadget, int32_t code) {
    if (panel == nullptr) {
        return;
    }
    cWString label;
    // Handled before the other negative codes, so that random is shown without a minus sign.
    if (code == -kConnectionRandom) {
        label = GetLocalizedText(LabelText(kConnectionRandom));
    } else if (code < 0 && LabelText(Negate(code)) != 0) {
        label = u"-" + GetLocalizedText(LabelText(Negate(code)));
    } else if (LabelText(code) != 0) {
        label = GetLocalizedText(LabelText(code));
    } else {
        label = GetLocalizedText(kTextNoChannelLabel);
    }
    panel->SetGadgetLabel(gadget, label);
}
