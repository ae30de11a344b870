/*
 * Runs the information bar along the bottom of the main window, with its readouts, status text,
 * gauge and room controls. GetStatusBar creates the single bar object on demand, Open gives it a
 * window, and LayoutGadgets fills that window from texts kept in members, so cursor, colour and
 * status texts set earlier still appear. Two idle callbacks drive it: FollowPointer keeps the bar
 * in place and updates position and colour, and OnIdle redraws the gauge once SetTimingLevel has
 * flagged a change. OnEvent turns presses into menus, actions and colour mode changes. Rooms,
 * files and pointer mapping are reached through replaceable hooks.
 */
#include "mainwindow/status_bar.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "config/config_access.h"
#include "config/localisation.h"
#include "foundation/color_space.h"
#include "foundation/file_path.h"
#include "foundation/geometry.h"
#include "foundation/user_interaction.h"
#include "gui/color_scheme.h"
#include "gui/icon_theme.h"
#include "gui/input_state.h"
#include "gui/interface_scale.h"
#include "gui/interface_text.h"
#include "gui/menu.h"
#include "gui/modal_loop.h"
#include "gui/requester.h"
#include "image/rgba_block.h"
#include "mainwindow/action_table.h"
#include "mainwindow/internal/rooms.h"
#include "mainwindow/internal/window_events.h"
#include "shell/main_window.h"

namespace nStatusBar {

namespace {

// The default hooks are a static object, so Hooks() has something to return before InstallHooks is
// called and after it is called with null.
cStatusBarHooks gDefaultStatusBarHooks;
cStatusBarHooks* gStatusBarHooks = &gDefaultStatusBarHooks;

} // namespace

// The answer stays 0, transparent black, when GetColorAtPointer leaves the colour untouched.
uint32_t cStatusBarHooks::ColorUnderPointer(int32_t windowX, int32_t windowY) {
    uint32_t color = 0;
    GetColorAtPointer(&color, windowX, windowY);
    return color;
}

// The default knows no names, so the room field and the room list stay blank until installed hooks
// override this.
cWString cStatusBarHooks::GetRoomDisplayName(const cWString& name) {
    (void)name;
    return cWString();
}

cStatusBarHooks& Hooks() {
    return *gStatusBarHooks;
}

// Only the pointer is kept and nothing here deletes it, so the hooks must stay alive until others,
// or null, are installed.
void InstallHooks(cStatusBarHooks* hooks) {
    gStatusBarHooks = hooks != nullptr ? hooks : &gDefaultStatusBarHooks;
}

} // namespace nStatusBar

using namespace nStatusBar;

namespace {

constexpr uint32_t kEventRefresh = 100;
constexpr uint32_t kEventDockBounds = 111;
constexpr uint32_t kEventRoomSwitched = 141;
constexpr uint32_t kEventPress = 200;
constexpr uint32_t kEventRelease = 201;

constexpr int32_t kSchemeGaugeBar = 34;
constexpr int32_t kBarRowHeight = 17;
constexpr int32_t kBarGap = 3;

// Texts.
constexpr uint32_t kTextRed = 1010;
constexpr uint32_t kTextGreen = 1011;
constexpr uint32_t kTextBlue = 1012;
constexpr uint32_t kTextAlpha = 1017;
constexpr uint32_t kTextHue = 21433;
constexpr uint32_t kTextSaturation = 21434;
constexpr uint32_t kTextLightness = 21435;
constexpr uint32_t kTextGauge = 11030501;
constexpr uint32_t kTextMenuRename = 11075020;
constexpr uint32_t kTextMenuLoad = 11075021;
constexpr uint32_t kTextMenuSave = 11075022;
constexpr uint32_t kTextRenamePrompt = 75020;
constexpr uint32_t kTextLoadTitle = 75001;
constexpr uint32_t kTextSaveTitle = 75000;

constexpr char16_t kInfoBarSection[] = u"InfoBar";
constexpr char16_t kColorModeKey[] = u"ColorMode";

// Null until the first GetStatusBar call. Code that must not create the bar, such as
// GetInfoBarBandHeight, tests this pointer directly.
std::unique_ptr<cStatusBar> gStatusBar;

// Built in one place so that adding and removing the callback pass the same function and the same
// bar.
cCallbackFunctor StatusBarIdleFunctor(cStatusBar* bar) {
    return cCallbackFunctor{cStatusBar::OnIdle, bar, nullptr};
}

cCallbackFunctor FollowFunctor(cStatusBar* bar) {
    return cCallbackFunctor{cStatusBar::FollowPointer, bar, nullptr};
}

// A channel premultiplied by an alpha of 128.
uint8_t PremultiplyHalf(uint8_t c) {
    // Computes c * 128 / 255, rounded, without a division. For 255, t is 32768 and the result 128;
    // for 100, t is 12928 and the result 50.
    const int32_t t = c * 128 + 128;
    return uint8_t((t + (t >> 8)) >> 8);
}

// The status text as gadget 1 shows it: the main text on one line, a blank, the right text.
cWString StatusLine(const cWString& main, const cWString& right) {
    // Line breaks are replaced in the main text only; the right text is appended as it is. An
    // empty right text still leaves the joining blank at the end.
    cWString line = main;
    line.ReplaceAll(u"\n", 1, u" ", 1);
    return line + u" " + right;
}

// A number of the colour readout: ":%03d ".
cWString ColorNumber(int32_t value) {
    // Padding with zeros keeps the readout's width steadier while the pointer moves: 7 becomes
    // ":007 ".
    return cWString::Format(u":%03d ", value);
}

// The colour readout as its field shows it: the text is wider than the field in the interface font, so it is shortened
// by the toolkit's fitting rule (the trailing blank and then blanks between the numbers go first) to the width inside
// the field's one-pixel edge, where the label is drawn.
cWString FittedColorText(const cAIRequester* window, const cWString& text) {
    // When the field's size is unknown, or nothing would be left inside its edge, the text is
    // returned uncut.
    int32_t width = 0;
    int32_t height = 0;
    if (cAIRequester::GetGadgetSize(window, kGadgetColor, &width, &height) == 0 || width <= 2)
        return text;
    return FitTextWithEllipsis(text, width - 2);
}

cAIRequester* CreateInfoBarWindow(int32_t mainWidth, int32_t mainHeight) {
    // The height is scaled first and the top worked out from it. With a main height of 1000, an
    // inner height of 20 and a border of 1, the top is 979, which leaves one border's width below
    // the bar.
    const int32_t innerHeight = UiScale(kInfoBarHeight);
    const int32_t border = UiScale(1);
    const int32_t innerWidth = std::max(1, mainWidth - 2 * border);
    // No title or close gadget: they would lie over the bar's own gadgets and take their presses.
    constexpr uint32_t kFlags = cAIRequester::kCreateBorderOnly | cAIRequester::kCreateBackdrop |
                                cAIRequester::kCreateNoTitleGadget | cAIRequester::kCreateNoTitleHeight |
                                cAIRequester::kCreateNoClose;
    return CreateRequesterEx(innerWidth, innerHeight, border, mainHeight - innerHeight - border, kFlags, cWString(),
                             cStatusBar::OnEvent, cAIRequester::kOptionNoRefresh, 0);
}

} // namespace

cStatusBar::cStatusBar() {
    // The mode is stored as text. A number that is neither the HSL nor the hex mode shows red,
    // green, blue and alpha, the default case in ShowColor.
    mColorMode = int32_t(GetConfigString(kInfoBarSection, kColorModeKey, u"0").ToInt());
}

// Takes the bar out of the idle list and off its window before deleting the window, because both
// hold a plain pointer to this object.
cStatusBar::~cStatusBar() {
    if (mWindow != nullptr) {
        cAIRequester* window = mWindow;
        RemoveIdleCallback(StatusBarIdleFunctor(this));
        RemoveIdleCallback(FollowFunctor(this));
        // Cleared together with the window's user data before the deletion, so an event sent
        // meanwhile finds no bar in OnEvent and returns at once.
        mWindow = nullptr;
        cAIRequester::SetUserData(window, nullptr);
        // The direct delete is reached only when Delete returned 0 and the window is still valid,
        // so a window that is already gone is not deleted twice.
        if (cAIRequester::Delete(window) == 0 && IsRequesterValid(window))
            delete window;
    }
}

cStatusBar* GetStatusBar() {
    // Creating the object reads the configuration but opens no window; that is left to Open.
    if (gStatusBar == nullptr)
        gStatusBar = std::make_unique<cStatusBar>();
    return gStatusBar.get();
}

void DeleteStatusBar() {
    // Runs the destructor, which also closes the window. A later GetStatusBar call would make a
    // new bar.
    gStatusBar.reset();
}

int32_t GetInfoBarBandHeight() {
    // Gives 0 while no window is open, and asks the pointer directly so that a mere query does not
    // create the bar.
    if (gStatusBar == nullptr || gStatusBar->GetWindow() == nullptr)
        return 0;
    return gStatusBar->GetWindow()->mHeight;
}

void cStatusBar::Open() {
    cStatusBar* bar = GetStatusBar();
    // A second call stops here, which also keeps the idle callbacks from being added twice.
    if (bar->mWindow != nullptr)
        return;
    const cDisplayRecord* display = GetMainDisplay();
    if (display == nullptr)
        return;
    cAIRequester* window = CreateInfoBarWindow(display->width, display->height);
    if (window == nullptr)
        return;
    bar->mWindow = window;
    // The size used for this placement is remembered, so PlaceAtBottom acts only once the main
    // window differs from it.
    bar->mMainWidth = display->width;
    bar->mMainHeight = display->height;
    // Until this is set, OnEvent finds no bar and ignores events, so those sent while the window
    // is being created do no harm to a half-built bar.
    cAIRequester::SetUserData(window, bar);
    bar->LayoutGadgets();
    AddIdleCallback(StatusBarIdleFunctor(bar), true);
    AddIdleCallback(FollowFunctor(bar), true);
}

// Places the fields from left to right, moving x past each one. It adds gadgets without removing
// old ones, so a window that already has them must be emptied first, as OnEvent does on a bounds
// change.
void cStatusBar::LayoutGadgets() {
    cAIRequester* window = mWindow;
    const cIntRect area = window->GetRect(3);
    const int32_t y = area.y;
    const int32_t right = area.x + area.width;
    auto at = [y](int32_t x, int32_t width) {
        cIntRect rect;
        // A narrow window can leave a negative width for the stretching fields, so the width is
        // kept at 1 or more.
        rect.Set(x, y, std::max(1, width), kBarRowHeight);
        return rect;
    };
    int32_t x = area.x;
    window->AddInvertedText(kGadgetCursor, at(x, 100), mCursorText);
    x += 100 + kBarGap;
    window->AddInvertedText(kGadgetColor, at(x, 150), mColorText);
    // The label is set a second time because the fitting needs the size of a gadget that already
    // exists.
    window->SetGadgetLabel(kGadgetColor, FittedColorText(window, mColorText));
    x += 150 + kBarGap;
    window->AddInvertedText(kGadgetTool, at(x, 80), cWString());
    x += 80 + kBarGap;
    window->AddInvertedText(kGadgetGauge, at(x, 180), mGaugeText);
    x += 180 + kBarGap;
    // The 101 units at the right hold the rooms button and the room name: a gap of 3, the button's
    // 17, a gap of 3, then 77 for the name and 1 left free.
    const int32_t textRight = right - 101;
    // The status line takes what remains. The four fields and their gaps use 522, so an area 1000
    // wide leaves 899 - 522 = 377.
    window->AddInvertedText(kGadgetStatusLine, at(x, textRight - x), cWString());
    window->SetGadgetLabelAlign(kGadgetStatusLine, 1, StatusLine(mMainText, mRightText));
    x = textRight + kBarGap;
    window->AddActionButton(kGadgetRooms, at(x, kBarRowHeight), cWString());
    if (cRGBABlock* icon = LoadThemeIcon(cWString(u"InfoBarRooms.dip")); icon != nullptr)
        cAIRequester::SetGadgetImage(window, kGadgetRooms, cRGBABlock::Clone(icon), 0);
    x += kBarRowHeight + kBarGap;
    window->AddValueField(kGadgetRoomName, at(x, right - 1 - x), cWString());
    // No fraction from 0 to 1 equals -1, so the next SetGauge call draws into the new gadget
    // instead of returning early.
    mShownGauge = -1;
    ShowRoomName();
}

void cStatusBar::ShowRoomName() {
    if (mWindow == nullptr)
        return;
    const cWString name = Hooks().GetCurrentRoomName();
    // Without a current room the field is emptied and the hooks are not asked for a display name.
    mWindow->SetGadgetLabel(kGadgetRoomName, name.IsEmpty() ? cWString() : Hooks().GetRoomDisplayName(name));
}

void cStatusBar::SetText(const cWString& main, const cWString& right, bool highlight) {
    // The comparison covers the two texts and not the highlight, which is applied along with a new
    // text.
    if (main == mMainText && right == mRightText)
        return;
    // Stored before the window is tested, so LayoutGadgets can show the texts when the bar opens
    // later.
    mMainText = main;
    mRightText = right;
    if (mWindow == nullptr)
        return;
    mWindow->SetGadgetTextColor(kGadgetStatusLine, 0xFFFF0000u, highlight);
    mWindow->SetGadgetLabel(kGadgetStatusLine, StatusLine(main, right));
}

void cStatusBar::SetStatusProgress(double fraction) {
    if (mWindow == nullptr)
        return;
    // Exactly 0 ends the progress display by taking the image off the gadget, which leaves the
    // status text alone.
    if (fraction == 0) {
        cAIRequester::SetGadgetImage(mWindow, kGadgetStatusLine, nullptr, 0);
        return;
    }
    int32_t width = 0;
    int32_t height = 0;
    if (cAIRequester::GetGadgetSize(mWindow, kGadgetStatusLine, &width, &height) == 0 || width <= 0 || height <= 0)
        return;
    // An image already on the gadget is painted over and redrawn; only a new one is handed to
    // SetGadgetImage. The fill is not erased between calls, so it grows until a fraction of 0
    // removes it.
    cRGBABlock* image = cAIRequester::GetGadgetImage(mWindow, kGadgetStatusLine, false);
    const bool fresh = image == nullptr;
    if (fresh)
        image = new cRGBABlock(width, height);
    // The fraction is applied in unscaled units, so the bar grows in whole interface units. At a
    // scale of 2, a width of 200 and 0.255 give 25 units, or 50 pixels.
    const int32_t done = UiScale(int32_t(UiUnscale(width) * fraction));
    if (done > 0) {
        const cRGBAPixel fill = ArgbPixel(GetSchemeColor(kSchemeGaugeBar));
        // The corners are inclusive, hence the - 1, and the minimum keeps a fraction above 1
        // inside the image.
        image->FillRect(0, 0, std::min(done, width) - 1, height - 1, &fill);
    }
    if (fresh)
        cAIRequester::SetGadgetImage(mWindow, kGadgetStatusLine, image, 0);
    else
        mWindow->RedrawGadget(kGadgetStatusLine);
}

void cStatusBar::SetCursorPosition(double x, double y) {
    // Rounds down rather than towards zero, so -0.5 reads as -1 and positions just left of or
    // above the origin are not shown as 0.
    mCursorText = cWString::Format(u"X:%d  Y:%d", int32_t(std::floor(x)), int32_t(std::floor(y)));
    if (mWindow != nullptr)
        mWindow->SetGadgetLabel(kGadgetCursor, mCursorText);
}

void cStatusBar::SetColor(uint32_t color) {
    mColor = color;
    ShowColor();
}

void cStatusBar::ShowColor() {
    // The colour is packed as alpha, red, green, blue from the top byte down: 0x80FF4000 is alpha
    // 128, red 255, green 64, blue 0.
    const int32_t red = int32_t((mColor >> 16) & 0xFF);
    const int32_t green = int32_t((mColor >> 8) & 0xFF);
    const int32_t blue = int32_t(mColor & 0xFF);
    const int32_t alpha = int32_t(mColor >> 24);
    cWString text;
    switch (mColorMode) {
    case kColorModeHsl: {
        double h = 0;
        double s = 0;
        double l = 0;
        RGBToHSL(red / 255.0, green / 255.0, blue / 255.0, &h, &s, &l);
        // The conversion's results are fractions that are spread over 0 to 359 and 0 to 255. A hue
        // of 0.5 gives 179.5, which rounds to 180, and the minimum caps the top end.
        const int32_t hue = std::min(359, int32_t(std::lround(h * 359)));
        const int32_t saturation = std::min(255, int32_t(std::lround(s * 255)));
        const int32_t lightness = std::min(255, int32_t(std::lround(l * 255)));
        text = GetLocalizedText(kTextHue) + ColorNumber(hue) + GetLocalizedText(kTextSaturation) +
               ColorNumber(saturation) + GetLocalizedText(kTextLightness) + ColorNumber(lightness) +
               GetLocalizedText(kTextAlpha) + ColorNumber(alpha);
        break;
    }
    // The hex form leaves alpha out, unlike the other two modes.
    case kColorModeHex:
        text = cWString::Format(u"#%02X%02X%02X", red, green, blue);
        break;
    default:
        text = GetLocalizedText(kTextRed) + ColorNumber(red) + GetLocalizedText(kTextGreen) + ColorNumber(green) +
               GetLocalizedText(kTextBlue) + ColorNumber(blue) + GetLocalizedText(kTextAlpha) + ColorNumber(alpha);
        break;
    }
    // The full text is kept and only the label is shortened, so a later layout can fit it anew.
    mColorText = text;
    if (mWindow != nullptr)
        mWindow->SetGadgetLabel(kGadgetColor, FittedColorText(mWindow, mColorText));
}

void cStatusBar::SetToolText(const cWString& text) {
    if (mWindow != nullptr)
        mWindow->SetGadgetLabel(kGadgetTool, text);
}

void cStatusBar::SetGauge(double fraction) {
    // An unchanged fraction costs no redraw. OnIdle and LayoutGadgets change mShownGauge on
    // purpose to get past this test.
    if (mWindow == nullptr || fraction == mShownGauge)
        return;
    // Read once, so that the warning test and the colour blend below use the same level even if
    // another thread stores a new one.
    const double level = mTimingLevel.load();
    const bool timingWarning = Hooks().IsTimingWarningOn() && level > 0;
    double x = fraction;
    // An empty gauge has no image at all, unless a timing warning must be shown.
    if (x <= 0 && !timingWarning) {
        cAIRequester::SetGadgetImage(mWindow, kGadgetGauge, nullptr, 0);
    } else {
        cRGBAPixel color = ArgbPixel(GetSchemeColor(kSchemeGaugeBar));
        // A full gauge turns green: the colour's smallest channel goes to red and blue and its
        // largest to green, at half alpha. A bar colour of 40, 90, 200 becomes 20, 100, 20 with
        // alpha 128.
        if (x >= 0.999) {
            const uint8_t lo = std::min({color.r, color.g, color.b});
            const uint8_t hi = std::max({color.r, color.g, color.b});
            color = cRGBAPixel{PremultiplyHalf(lo), PremultiplyHalf(hi), PremultiplyHalf(lo), 128};
        }
        if (timingWarning) {
            // The level becomes a weight out of 256 that pulls red and alpha up to 255 and green
            // and blue down to 0. At level 0.5 the weight is 128, so a channel of 100 goes to 177
            // or to 50; at level 1 the ends are reached exactly.
            const int32_t l = int32_t(float(level) * 256.0f);
            auto towardsFull = [l](uint8_t c) { return uint8_t(c + ((255 - c) * l) / 256); };
            auto towardsZero = [l](uint8_t c) { return uint8_t(c - (c * l + 255) / 256); };
            color.a = towardsFull(color.a);
            color.r = towardsFull(color.r);
            color.g = towardsZero(color.g);
            color.b = towardsZero(color.b);
            // The warning fills the gauge over its whole length, and the label and mShownGauge
            // below take this value too.
            x = 1;
        }
        int32_t width = 0;
        int32_t height = 0;
        if (cAIRequester::GetGadgetSize(mWindow, kGadgetGauge, &width, &height) != 0 && width > 0 && height > 0) {
            cRGBABlock* image = cAIRequester::GetGadgetImage(mWindow, kGadgetGauge, false);
            const bool fresh = image == nullptr;
            // A rising value just paints further over the old fill. Only a falling one needs the
            // image cleared first, or the longer old fill would stay visible.
            if (fresh)
                image = new cRGBABlock(width, height);
            else if (x < mShownGauge)
                image->Clear();
            // At 0.25 a width of 180 gives 45, so columns 0 to 44 are filled.
            const int32_t done = std::min(width, int32_t(width * x));
            if (done > 0)
                image->FillRect(0, 0, done - 1, height - 1, &color);
            if (fresh)
                cAIRequester::SetGadgetImage(mWindow, kGadgetGauge, image, 0);
        }
    }
    mShownGauge = x;
    mGaugeText = GetLocalizedText(kTextGauge) + cWString::Format(u" %.0lf", x * 100) + u"%";
    mWindow->SetGadgetLabel(kGadgetGauge, mGaugeText);
}

void cStatusBar::SetTimingLevel(double level) {
    // An unchanged level sets no flag, so repeated calls cause no repainting.
    if (level == mTimingLevel.load())
        return;
    // The level is stored before the flag, so an idle call that sees the flag also reads the new
    // level. No gadget is touched here; the drawing is left to OnIdle.
    mTimingLevel.store(level);
    mTimingRepaintPending.store(true);
}

void cStatusBar::OnIdle(void* object) {
    auto* bar = static_cast<cStatusBar*>(object);
    if (!bar->mTimingRepaintPending.load())
        return;
    const double shown = bar->mShownGauge;
    // Shifting the remembered value makes SetGauge see a difference and redraw the same fraction:
    // 0.4 becomes -0.6 and is then set to 0.4 again. Being lower than the fraction, it does not
    // cause the image to be cleared.
    bar->mShownGauge = shown - 1;
    bar->SetGauge(shown);
    bar->mTimingRepaintPending.store(false);
}

void cStatusBar::PlaceAtBottom() {
    const cDisplayRecord* display = GetMainDisplay();
    if (mWindow == nullptr || display == nullptr)
        return;
    // This runs on each idle call of FollowPointer, so it stops here unless the main window's size
    // has changed.
    if (display->width == mMainWidth && display->height == mMainHeight)
        return;
    mMainWidth = display->width;
    mMainHeight = display->height;
    const int32_t border = UiScale(1);
    cAIWindowGeometry bounds;
    bounds.x = border;
    bounds.width = std::max(1, mMainWidth - 2 * border);
    // The bar keeps its own inner height; only its width and its place follow the main window.
    bounds.height = mWindow->mInnerHeight;
    bounds.y = mMainHeight - bounds.height - border;
    // Sent as an event rather than set directly, so that OnEvent removes the gadgets, changes the
    // bounds and lays the fields out again in that order.
    mWindow->SendEvent(kEventDockBounds, &bounds);
}

void cStatusBar::FollowPointer(void* object) {
    auto* bar = static_cast<cStatusBar*>(object);
    // Done before the pointer test, so a resized main window is followed even while the pointer is
    // at rest.
    bar->PlaceAtBottom();
    int32_t x = 0;
    int32_t y = 0;
    GetPointerPosition(x, y);
    if (x == bar->mPointerX && y == bar->mPointerY)
        return;
    bar->mPointerX = x;
    bar->mPointerY = y;
    double clipX = 0;
    double clipY = 0;
    // Where the hooks cannot map the pointer to a clip, the window coordinates are shown instead.
    if (Hooks().PointerToClip(x, y, &clipX, &clipY))
        bar->SetCursorPosition(clipX, clipY);
    else
        bar->SetCursorPosition(x, y);
    bar->SetColor(Hooks().ColorUnderPointer(x, y));
}

void cStatusBar::RunRoomsMenu() {
    if (mWindow == nullptr)
        return;
    cAIMenu menu;
    menu.AddItem(GetLocalizedText(kTextMenuRename), kRoomsMenuRename, 0, nullptr, nullptr);
    menu.AddSeparator();
    menu.AddItem(GetLocalizedText(kTextMenuLoad), kRoomsMenuLoad, 0, nullptr, nullptr);
    menu.AddItem(GetLocalizedText(kTextMenuSave), kRoomsMenuSave, 0, nullptr, nullptr);
    const int32_t choice = cAIMenu::PopupAtGadget(&menu, -1, kMenuAbove | kMenuCloseOnClick, mWindow, kGadgetRooms);
    switch (choice) {
    case kRoomsMenuRename: {
        const cWString room = Hooks().GetCurrentRoomName();
        // The prompt starts with the shown name and edits it in place. The new text is stored
        // under the room's internal name, which itself does not change.
        cWString name = Hooks().GetRoomDisplayName(room);
        if (nBase::nUserInteraction::AskText(GetLocalizedText(kTextRenamePrompt), name)) {
            Hooks().SetRoomDisplayName(room, name);
            ShowRoomName();
        }
        break;
    }
    case kRoomsMenuLoad: {
        cFilePath path;
        if (Hooks().ChooseFile(false, GetLocalizedText(kTextLoadTitle), path)) {
            // Set after the choice, so the import is given a name that ends in ini whatever was
            // picked.
            path.SetExtensionName(u"ini");
            Hooks().ImportRoomFile(path);
        }
        break;
    }
    case kRoomsMenuSave: {
        cFilePath path;
        if (Hooks().ChooseFile(true, GetLocalizedText(kTextSaveTitle), path)) {
            path.SetExtensionName(u"ini");
            // The existence test comes after the extension is set, so the question about
            // overwriting concerns the file that will really be written.
            if (!path.Exists() || Hooks().ConfirmOverwrite(path))
                Hooks().ExportRoomFile(path);
        }
        break;
    }
    default:
        break;
    }
}

void cStatusBar::RunRoomList() {
    if (mWindow == nullptr)
        return;
    const cWString current = Hooks().GetCurrentRoomName();
    cAIMenu menu;
    // Stays -1 when the current room is none of the four, and the menu then opens without a marked
    // item.
    int32_t currentIndex = -1;
    // The loop index is also the item's number, so the menu's choice can index kRoomNames
    // directly. A change in the number of rooms must reach this bound and the range test below.
    for (int32_t i = 0; i < 4; ++i) {
        const cWString name(kRoomNames[i]);
        const bool isCurrent = name == current;
        if (isCurrent)
            currentIndex = i;
        menu.AddItem(Hooks().GetRoomDisplayName(name), i, isCurrent ? kMenuItemMarked : 0, kRoomActions[i], nullptr);
    }
    const int32_t choice =
        cAIMenu::PopupAtGadget(&menu, currentIndex, kMenuAbove | kMenuCloseOnClick, mWindow, kGadgetRoomName);
    // A choice outside the list, such as a negative one, must be turned away before it is used as
    // an index.
    if (choice < 0 || choice > 3)
        return;
    // Shift and Ctrl held: the room only becomes current.
    const bool keepLayout = (GetHeldModifiers() & 3) == 3;
    Hooks().SwitchRoom(cWString(kRoomNames[choice]), keepLayout);
    // Refreshes the label at once, and kEventRoomSwitched does the same when the bar is told of a
    // switch by event.
    ShowRoomName();
}

int64_t cStatusBar::OnEvent(cAIRequester* window, uint32_t event, void* data) {
    // The user data is null before Open has attached the bar and after the destructor has detached
    // it, so events at those times are only acknowledged.
    auto* bar = static_cast<cStatusBar*>(cAIRequester::GetUserData(window));
    if (bar == nullptr)
        return 1;
    switch (event) {
    case kEventDestroyed:
        // The window is going away while the bar lives on. Removing the callbacks stops idle work,
        // and clearing mWindow keeps the destructor from deleting the window again and lets Open
        // make a new one.
        RemoveIdleCallback(StatusBarIdleFunctor(bar));
        RemoveIdleCallback(FollowFunctor(bar));
        bar->mWindow = nullptr;
        return 1;
    case kEventDockBounds:
        if (const auto* bounds = static_cast<const cAIWindowGeometry*>(data); bounds != nullptr) {
            // The old gadgets go before the resize because their places were worked out for the
            // old width; LayoutGadgets then adds them for the new one.
            cAIRequester::RemoveAllGadgets(window);
            window->SetBounds(bounds->x, bounds->y, bounds->width, bounds->height);
            if (bar->mWindow == window)
                bar->LayoutGadgets();
        }
        return 1;
    case kEventRoomSwitched:
        bar->ShowRoomName();
        return 1;
    case kEventPress: {
        const auto* pointer = static_cast<const cAIPointerEvent*>(data);
        if (pointer == nullptr)
            return 1;
        switch (pointer->gadget) {
        case kGadgetColor:
            // Steps through the modes 0, 1, 2 and back to 0. ShowColor redraws from the stored
            // colour, so the pointer need not move, and the saved number is what the constructor
            // reads next time.
            bar->mColorMode = (bar->mColorMode + 1) % 3;
            bar->ShowColor();
            SetConfigString(kInfoBarSection, kColorModeKey, cWString::Format(u"%d", bar->mColorMode));
            break;
        case kGadgetGauge:
            // A plain single press on the gauge does nothing; it takes the button behind bit 2 or
            // a double click.
            if ((pointer->buttons & 2) != 0 || pointer->doubleClick)
                RunActionList("OpenPreviewSetPanel");
            break;
        case kGadgetRooms:
            bar->RunRoomsMenu();
            break;
        case kGadgetRoomName:
            bar->RunRoomList();
            break;
        default:
            break;
        }
        return 1;
    }
    case kEventRelease: {
        const auto* pointer = static_cast<const cAIPointerEvent*>(data);
        // The coordinate field acts on release, while the other fields act on press.
        if (pointer != nullptr && pointer->gadget == kGadgetCursor)
            RunActionList("OpenCoordinates");
        return 1;
    }
    case kEventRefresh:
    default:
        return 1;
    }
}
