/*
 * Runs the modal window in which the user picks the settings of a new project, opens a recent one
 * instead or quits. One static record holds the values, the window and the banner animation, and
 * the window's callback routes events to functions that change the values and then refresh the
 * gadgets. Values come from the current configuration set, a preset, a template or typing; Start
 * builds the document from them and only then stores them. The gadget setters do nothing without a
 * window, so values can be loaded and menu choices taken with the dialog closed.
 */
#include "app/startup_dialog.h"

#include <algorithm>
#include <cmath>
#include <chrono>
#include <iterator>
#include <memory>
#include <thread>

#include "app/application_run.h"
#include "app/command_line.h"
#include "app/configuration_menu.h"
#include "config/config_access.h"
#include "config/config_manager.h"
#include "config/localisation.h"
#include "config/project_templates.h"
#include "document/document.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "formats/image_files.h"
#include "formats/movie_files.h"
#include "formats/movie_source.h"
#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "foundation/geometry.h"
#include "foundation/pointer_array.h"
#include "foundation/result_code.h"
#include "foundation/system_info.h"
#include "foundation/time_code.h"
#include "foundation/user_interaction.h"
#include "gui/color_scheme.h"
#include "gui/cursor_shapes.h"
#include "gui/file_browser.h"
#include "gui/interface_scale.h"
#include "gui/menu.h"
#include "gui/messages.h"
#include "gui/modal_loop.h"
#include "gui/requester.h"
#include "gui/string_gadget.h"
#include "gui/text_filter.h"
#include "gui/value_requester.h"
#include "image/rgba_block.h"
#include "mainwindow/main_menu.h"
#include "panels/page_sizes.h"
#include "playback/remote_control.h"
#include "shell/main_window.h"

namespace {

using nBase::nUserInteraction::WarningDefaultButton;

// Window events.
constexpr uint32_t kStartupEventCreated = 100;
constexpr uint32_t kStartupEventDeleted = 101;
constexpr uint32_t kStartupEventEdited = 106;
constexpr uint32_t kStartupEventPressed = 200;
constexpr uint32_t kStartupEventReleased = 201;
constexpr uint32_t kStartupEventTick = 211;
constexpr uint32_t kStartupEventDragStep = 212;
constexpr uint32_t kStartupEventKeys = 230;

// Gadgets besides those of the header.
constexpr int32_t kBanner = 10;
constexpr int32_t kWidthLabel = 60;
constexpr int32_t kHeightLabel = 61;
constexpr int32_t kRatioLabel = 62;
constexpr int32_t kFrameRateLabel = 63;
constexpr int32_t kStartFrameLabel = 65;
constexpr int32_t kFieldOrderLabel = 49;
constexpr int32_t kConfigGroup = 200;
constexpr int32_t kProjectGroup = 201;
constexpr int32_t kConfigCaption = 205;
constexpr int32_t kProjectCaption = 206;

// Texts.
constexpr uint32_t kTextProjectCaption = 23000;
constexpr uint32_t kHelpTemplate = 23001;
constexpr uint32_t kTextNoTemplate = 23002;
constexpr uint32_t kTextConfigCaption = 23010;
constexpr uint32_t kTextNewSet = 23011;
constexpr uint32_t kTextCopySet = 23012;
constexpr uint32_t kTextDeleteSet = 23013;
constexpr uint32_t kTextWidth = 23020;
constexpr uint32_t kTextHeight = 23021;
constexpr uint32_t kTextRatio = 23022;
constexpr uint32_t kTextFrameRate = 23023;
constexpr uint32_t kTextStartFrame = 23024;
constexpr uint32_t kTextFieldOrder = 23025;
constexpr uint32_t kTextRecent = 23026;
constexpr uint32_t kTextBrowse = 23027;
constexpr uint32_t kTextStart = 23030;
constexpr uint32_t kTextQuit = 23031;
constexpr uint32_t kTextAskDeleteSet = 23035;
constexpr uint32_t kTextNewSetName = 23036;
constexpr uint32_t kTextCopySetName = 23038;
constexpr uint32_t kTextFirstFieldOrder = 23040; // 23040, 23041, 23042 for the orders 0, 1, 2
constexpr uint32_t kTextTimeCode = 23043;
constexpr uint32_t kTextFrameNumbers = 23044;
constexpr uint32_t kTextFirstRatio = 23045; // 23045, 23046, 23047 for the ratios of kMenuRatios
constexpr uint32_t kHelpConfigSet = 23051;
constexpr uint32_t kHelpNewSet = 23052;
constexpr uint32_t kHelpCopySet = 23053;
constexpr uint32_t kHelpDeleteSet = 23054;
constexpr uint32_t kHelpPreset = 23055;
constexpr uint32_t kHelpWidth = 23057;
constexpr uint32_t kHelpHeight = 23058;
constexpr uint32_t kHelpFieldOrder = 23059;
constexpr uint32_t kHelpStartFrame = 23060;
constexpr uint32_t kHelpFrameRate = 23061;
constexpr uint32_t kHelpRatio = 23062;
constexpr uint32_t kHelpStart = 23063;
constexpr uint32_t kHelpQuit = 23064;
constexpr uint32_t kHelpRatioMenu = 23065;
constexpr uint32_t kHelpFrameRateMenu = 23066;
constexpr uint32_t kHelpDisplayModeMenu = 23067;
constexpr uint32_t kHelpRecent = 23076;
constexpr uint32_t kTextNoPreset = 1072;
constexpr uint32_t kTextSchemeChanged = 11023077;

// LoadStartupSettings and SaveStartupSettings share this section, so what one writes the other
// finds.
const char16_t* const kStartupConfigSection = u"Config";

// No title bar, no close box, built behind the update lock.
constexpr uint32_t kStartupDialogFlags = 0x200E;
// Interface units: the banner at the top (at least this wide; this high without a banner), the two groups below it,
// the buttons at the bottom.
constexpr int32_t kBannerWidth = 382;
constexpr int32_t kBannerHeight = 191;
// The window is this much higher than the banner.
constexpr int32_t kStartupBelowBanner = 192;
constexpr int32_t kStartupMargin = 6;
// Above the picture, between it and the groups, and below the buttons.
constexpr int32_t kStartupGap = 3;
constexpr int32_t kStartupRowHeight = 17;
constexpr int32_t kStartupRowStep = 19;
// Two rows: 2 above, a step of 19 and a last row of 17 make 38, which leaves 4 units below.
constexpr int32_t kConfigGroupHeight = 42;
// Six rows: 2 above, five steps of 19 and a last row of 17 make 114, which leaves 4 units below. A
// further row needs this, and the window height kept apart from it, raised by 19.
constexpr int32_t kProjectGroupHeight = 118;
constexpr int32_t kStartupButtonWidth = 75;
constexpr int32_t kStartupLabelWidth = 74;
constexpr int32_t kMenuFieldWidth = 17;
constexpr int32_t kStartupBusyCursor = 2;

// The typed values are held to these.
constexpr double kMinimumRatio = 0.25;
constexpr double kMaximumRatio = 4.0;
constexpr double kMinimumFrameRate = 1.0;
constexpr double kMaximumFrameRate = 99.0;
// Seconds of a day less one: the last start frame a frame number may name is this many seconds of frames.
constexpr int32_t kStartFrameSeconds = 86399;

// The position ties a ratio to its text, kTextFirstRatio + i, and to its menu identifier, i + 1.
// The menu loop and the range check of the choice both count to 3 and must follow a change of
// length.
constexpr double kMenuRatios[] = {1.0, 0.9, 1.067};
const char16_t* const kMenuFrameRates[] = {u"10", u"12", u"12.5", u"15", u"24", u"25", u"29.97", u"30", u"50", u"60"};

// Menu identifiers of the recent-projects and template menus.
constexpr int32_t kBrowseChoice = 1;
// May equal kBrowseChoice, as the two belong to different menus. List entries start at 100, clear
// of both.
constexpr int32_t kNoTemplateChoice = 1;
constexpr int32_t kFirstListChoice = 100;

// Lets the unique_ptr give the source back through ReleaseMovieSource, on the early exits of
// OpenBanner too.
struct sReleaseBanner {
    void operator()(cMovieSource* source) const { ReleaseMovieSource(source); }
};

// The dialog's whole state. The values outlive the window, so GetStartupValues still answers after
// the dialog has closed, and they serve as defaults for settings that a set does not hold.
struct sStartupDialog {
    sStartupValues values;
    // Not owned: the window is removed with cAIRequester::Delete, and the deleted event sets this
    // back to null.
    cAIRequester* window = nullptr;
    // The banner animation while the dialog shows it, the frame it was last read into, the time it began to play
    // (0: restart at the next tick) and the frame that comes next.
    std::unique_ptr<cMovieSource, sReleaseBanner> banner;
    std::unique_ptr<cRGBABlock> bannerFrame;
    double bannerStart = 0.0;
    int32_t nextBannerFrame = 0;
    // The colour scheme when the dialog opened: a set chosen with another one needs a new start.
    cColorScheme scheme;
};

// Made at the first call and kept until the program ends, so the functions here share one record
// without passing it around.
sStartupDialog& Dialog() {
    static sStartupDialog dialog;
    return dialog;
}

sStartupValues& Values() {
    return Dialog().values;
}

const cWString& StartupText(uint32_t id) {
    return nBase::nUserInteraction::LocalizedText(id);
}

cWString IntegerText(int32_t value) {
    return cWString::Format(u"%d", value);
}

// Rounds for display only: the stored value keeps the precision it was read with, so 1.0666 shows
// as "1.067" and stays 1.0666.
cWString RealText(double value) {
    return cWString::Format(u"%.3f", value);
}

int32_t ReadStartupInt(const char16_t* key, const cWString& defaultText) {
    return GetConfigString(kStartupConfigSection, key, defaultText).ToInt();
}

double ReadStartupReal(const char16_t* key, const cWString& defaultText) {
    return GetConfigString(kStartupConfigSection, key, defaultText).ToDouble();
}

// A number held to the range; one that is no number takes the lower end.
double HeldTo(double value, double low, double high) {
    // The test comes first because std::clamp hands a NaN back: its comparisons with one are
    // false. With the ratio's limits, 0 becomes 0.25, 7 becomes 4 and NaN becomes 0.25.
    return std::isnan(value) ? low : std::clamp(value, low, high);
}

// The menu, the choice taken from it and the label go through here, so an index means the same
// preset in each of them.
const cPointerArray& StartupPresets() {
    return GetPageSizes(false);
}

// The five camera values must agree together. The start frame and its display mode belong to no
// preset and do not count.
bool MatchesPreset(const cConfigPageSize* preset) {
    const sStartupValues& values = Values();
    return preset->Matches(values.width, values.height, values.frameRate, values.ratio, values.fieldOrder);
}

// The order can come unchecked from the settings or a template, so one outside 0 to 2 gives an
// empty text instead of a foreign text identifier.
cWString FieldOrderText(int32_t order) {
    return order >= 0 && order <= 2 ? StartupText(kTextFirstFieldOrder + uint32_t(order)) : cWString();
}

// ---- what the window shows ----

cAIRequester* DialogWindow() {
    return Dialog().window;
}

// Does nothing while no window is open, which lets the functions offered in the header change
// values without a dialog.
void SetEntry(int32_t id, const cWString& text) {
    if (cAIRequester* window = DialogWindow())
        cAIRequester::SetStringGadgetText(window, id, text);
}

void SetLabel(int32_t id, const cWString& text) {
    if (cAIRequester* window = DialogWindow())
        window->SetGadgetLabel(id, text);
}

void ShowPresetLabel() {
    SetLabel(kStartupPreset, GetPresetLabel());
}

// The text depends on the display mode and the frame rate as well as on the frame, so code that
// changes one of them calls this to keep the entry right.
void ShowStartFrame() {
    const sStartupValues& values = Values();
    SetEntry(kStartupStartFrame, FormatStartFrame(values.startFrame, values.displayMode, values.frameRate));
}

// An order without a text leaves the label as it stands.
void ShowFieldOrder() {
    const int32_t order = Values().fieldOrder;
    if (order >= 0 && order <= 2)
        SetLabel(kStartupFieldOrder, FieldOrderText(order));
}

// The file of a template name; none for a name that is not one plain file name (the name comes from the settings).
cFilePath TemplateFileOf(const cWString& fileName) {
    return cFilePath::IsSafeComponent(fileName) ? ProjectTemplatePath(fileName) : cFilePath();
}

// The name kept is the template's file name; the label shows the name made from it, or the "no
// template" text when it is empty.
void ShowTemplateName() {
    const cWString& name = GetTemplateName();
    SetLabel(kStartupTemplate, name.IsEmpty() ? StartupText(kTextNoTemplate) : ProjectTemplateName(name));
}

// The five camera values (those a preset or a template gives) in their gadgets, and the preset they match.
void ShowCameraValues() {
    const sStartupValues& values = Values();
    SetEntry(kStartupWidth, IntegerText(values.width));
    SetEntry(kStartupHeight, IntegerText(values.height));
    SetEntry(kStartupFrameRate, RealText(values.frameRate));
    SetEntry(kStartupRatio, RealText(values.ratio));
    ShowFieldOrder();
    ShowPresetLabel();
}

// Every value in its gadget.
void ShowValues() {
    SetLabel(kStartupConfigSet, cConfigManager::Get()->GetSetName());
    ShowCameraValues();
    ShowStartFrame();
    ShowTemplateName();
}

// Callers do this last or return right after it, because the window and its gadgets are gone
// afterwards. With no window open it does nothing.
void EndDialog() {
    if (cAIRequester* window = DialogWindow())
        cAIRequester::Delete(window);
}

// A recent project, or one the user browses for, opens in place of a new project once the image formats recognise it.
void OpenProjectInstead(const cWString& path) {
    int32_t width = 0;
    int32_t height = 0;
    // -1 means that the file was not recognised: the dialog then stays open for another choice.
    // The size is asked for only because the call delivers it.
    if (GetImageInfo(cFilePath(path), &width, &height) == -1)
        return;
    // The path is queued before the dialog ends. No quit is requested on this way, and the
    // dialog's values are not stored.
    QueueFileToOpen(path);
    EndDialog();
}

// The recent projects of the set, most recent first.
cWStringList RecentProjects() {
    cWStringList recent;
    // Reads at most "Project 0" to "Project 19" and stops at the first empty one: with "Project 2"
    // missing, only 0 and 1 are listed, even if 3 exists.
    for (int32_t i = 0; i < 20; ++i) {
        const cWString path = GetConfigString(u"FileHisto", cWString::Format(u"Project %d", i), cWString());
        if (path.IsEmpty())
            break;
        recent.AppendDoubling(path);
    }
    return recent;
}

// A menu entry, ticked when it stands for the current value (which the menu then opens at).
void AddChoice(cAIMenu& menu, const cWString& label, int32_t id, bool ticked, int32_t& current) {
    // Taken before the entry is added, so the count is the new entry's position, not its
    // identifier: the third field order has position 2 and identifier 3. If several entries are
    // ticked, the last one sets the opening position.
    if (ticked)
        current = menu.mCount;
    menu.AddItem(label, id, ticked ? kMenuItemMarked : 0, nullptr, nullptr);
}

void TakePreset(int32_t index) {
    const cPointerArray& presets = StartupPresets();
    // The index is a menu identifier less one, so an identifier of 0 arrives as -1 and is dropped
    // here.
    if (index < 0 || index >= presets.Count())
        return;
    const cConfigPageSize* preset = PageSizeAt(presets, index);
    sStartupValues& values = Values();
    values.width = preset->width;
    values.height = preset->height;
    values.frameRate = preset->frameRate;
    values.ratio = preset->pixelAspect;
    values.fieldOrder = preset->fieldMode;
    ShowCameraValues();
    // The start frame itself stays, but its time code changes with the preset's frame rate.
    ShowStartFrame();
}

void TakeTemplateChoice(int32_t chosen) {
    std::vector<sProjectTemplate> templates;
    // Lists the templates again to turn the number back into a file: choice 102 is the third
    // entry. The order must be the one BuildStartupMenu numbered. Any other number leaves the
    // template as it is.
    ListProjectTemplates(templates);
    if (chosen == kNoTemplateChoice)
        ChooseStartupTemplate(cWString());
    else if (chosen >= kFirstListChoice && chosen - kFirstListChoice < int32_t(templates.size()))
        ChooseStartupTemplate(templates[size_t(chosen - kFirstListChoice)].fileName);
}

void TakeRecentChoice(int32_t chosen) {
    // Numbered as in BuildStartupMenu: 100 is the most recent project, 101 the one before it.
    const cWStringList recent = RecentProjects();
    if (chosen == kBrowseChoice) {
        cFileBrowser browser;
        // The browser's path takes the same way as a listed project, so a file that no format
        // recognises leaves the dialog open here too.
        if (browser.Run(1))
            OpenProjectInstead(browser.GetPath());
    } else if (chosen >= kFirstListChoice && chosen - kFirstListChoice < recent.Count()) {
        OpenProjectInstead(recent[chosen - kFirstListChoice]);
    }
}

// The menu of a pressed field, popped at the pointer, and its choice taken.
void PopStartupMenu(int32_t gadget) {
    cAIMenu menu;
    int32_t current = 0;
    // Gadgets without a menu, and a template field without a templates folder, end here with
    // nothing shown.
    if (!BuildStartupMenu(gadget, menu, current))
        return;
    TakeStartupMenuChoice(gadget, menu.Popup(current));
}

// ---- the configuration set buttons ----

// Why a set could not be made, copied or deleted, for the user.
void ReportSetFailure(int32_t result, const cWString& name, bool deleting) {
    // Turns the manager's result code into a message. 'exis' is read two ways: when deleting, the
    // set is missing; otherwise the name is already taken. A code not listed here returns without
    // a message, so a new code of the manager needs a branch.
    const cWString quoted = cWString(u"\"") + name + u"\"";
    cWString message;
    if (result == FourCC("name"))
        message = quoted + u" cannot be the name of a configuration set: it must be one folder name, without '/', "
                           u"'\\' or control characters.";
    else if (result == FourCC("exis"))
        message = deleting ? cWString(u"There is no configuration set ") + quoted + u"."
                           : cWString(u"A configuration set ") + quoted + u" exists already.";
    else if (result == FourCC("copy"))
        message = cWString(u"The configuration set ") + quoted +
                  u" could not be made: its files could not be "
                  u"copied into " +
                  cConfigManager::Get()->GetRootFolder().GetText() + u".";
    else if (result == FourCC("remv"))
        message = cWString(u"The configuration set ") + quoted + u" could not be deleted: its folder " +
                  cConfigManager::Get()->GetSetFolder().GetText() + u" could not be removed.";
    else if (result == FourCC("writ"))
        message = cWString(u"The configuration set ") + quoted + u" was made, but the settings of the current set " +
                  u"could not be saved, so it stays the current set.";
    else
        return;
    WarningDefaultButton(message);
}

// The name the user typed for a new set; empty when cancelled.
cWString AskSetName(uint32_t title) {
    cWString name;
    // A non-zero result means cancelled. A confirmed but empty name comes back the same way, so
    // callers test only for an empty text.
    if (RequestString(StartupText(title), &name) != 0)
        return cWString();
    return name;
}

void NewSet() {
    const cWString name = AskSetName(kTextNewSetName);
    if (name.IsEmpty())
        return;
    int32_t cursor = 0;
    // The busy cursor covers only the manager's work: it goes up after the name has been asked for
    // and comes down before a message can appear.
    PushCursor(cursor, kStartupBusyCursor);
    const int32_t result = cConfigManager::Get()->CreateSet(name);
    PopCursor(cursor);
    if (result != 0)
        ReportSetFailure(result, name, false);
    else
        LoadStartupSettings(name);
}

// Copies the current set as the manager holds it. Values changed in the dialog but not yet started
// with are not part of it, and loading the copy replaces them with the stored ones.
void CopySet() {
    const cWString name = AskSetName(kTextCopySetName);
    if (name.IsEmpty())
        return;
    cConfigManager* manager = cConfigManager::Get();
    const int32_t result = manager->DuplicateSet(name, manager->GetSetName());
    if (result != 0)
        ReportSetFailure(result, name, false);
    else
        LoadStartupSettings(name);
}

void DeleteSet() {
    if (!nBase::nUserInteraction::AskYesNoDefault(StartupText(kTextAskDeleteSet)))
        return;
    cConfigManager* manager = cConfigManager::Get();
    // The name is copied before the deletion, since the message for a failure still needs it and
    // the manager's current set may change.
    const cWString name = manager->GetSetName();
    int32_t cursor = 0;
    PushCursor(cursor, kStartupBusyCursor);
    const int32_t result = manager->DeleteSet(name);
    PopCursor(cursor);
    if (result != 0) {
        ReportSetFailure(result, name, true);
        return;
    }
    // Must come before the load: LoadStartupSettings takes the present template name as its
    // default, so the deleted set's template would otherwise carry over to a set that stores none.
    SetTemplateName(cWString());
    // Asks for the name again, because the manager now has another current set.
    LoadStartupSettings(manager->GetSetName());
}

// ---- starting ----

void ApplyStartupDialog() {
    // A copy, so the document, its start frame and its display mode come from one state, whatever
    // the calls between them do to the dialog's record.
    const sStartupValues values = Values();
    // The document takes the inverse of the ratio shown in the dialog: 0.9 is passed as about
    // 1.111.
    cMultiProject* clip = NewProjectDocument(values.width, values.height, values.frameRate, values.fieldOrder,
                                             1.0 / values.ratio, values.startFrame);
    if (clip == nullptr) {
        // Too large for the memory: the dialog stays for other values.
        nBase::nUserInteraction::WarningDefault();
        // Leaves before SaveStartupSettings, so values that could not make a document are not
        // stored either.
        return;
    }
    clip->SetStartFrame(values.startFrame);
    SetFrameDisplayMode(values.displayMode);
    // A clip may have no storyboard and a storyboard no remote control, so both are checked before
    // the speed is reset.
    if (cStoryboard* document = clip->GetStoryboard(); document != nullptr && document->GetRemoteControl() != nullptr)
        document->GetRemoteControl()->ResetSpeed();
    // The template gives the clip its content; without one the first layer becomes a sequence.
    if (!GetTemplateName().IsEmpty())
        cMultiProject::LoadTemplate(clip, GetTemplateName());
    else if (clip->mCurrentLayer != nullptr)
        clip->mCurrentLayer->ConvertToSequence();
    // Runs before the colour check below, so the choices are stored even when the program has to
    // be started again.
    SaveStartupSettings();
    if (GetColorScheme().Differs(Dialog().scheme)) {
        // The windows were made with the colours of the set the program started with: a new start shows the others.
        WarningDefaultButton(StartupText(kTextSchemeChanged));
        // With the quit requested, OpenStartupDialog returns false although a document was made.
        SetQuitRequested(1);
    }
    EndDialog();
}

void QuitFromDialog() {
    SetQuitRequested(1);
    EndDialog();
}

// ---- the window's events ----

void EntryEdited(cStringChangeRecord& change) {
    switch (change.gadget) {
    case kStartupWidth:
    case kStartupHeight:
        KeepDigits(change.text);
        break;
    case kStartupRatio:
    case kStartupFrameRate:
        KeepUnsignedReal(change.text);
        break;
    case kStartupStartFrame:
        // Time code needs characters that a plain frame number does not, so the filter follows the
        // display mode, as ParseStartFrame does.
        if (Values().displayMode == 1)
            KeepTimecode(change.text);
        else
            KeepDigits(change.text);
        break;
    default:
        break;
    }
}

cWString EntryText(int32_t id) {
    return cAIRequester::GetGadgetText(DialogWindow(), id);
}

void StartupGadgetPressed(int32_t gadget) {
    // The set's menu is built elsewhere. Other gadgets are offered to PopStartupMenu, which
    // ignores those that have no menu, such as the number entries.
    if (gadget == kStartupConfigSet)
        ShowConfigurationMenu();
    else
        PopStartupMenu(gadget);
}

// Takes a finished edit into the values and writes the held value back, so the entry shows what
// will be used. The preset label is worked out again wherever one of the five camera values may
// have changed.
void StartupGadgetReleased(int32_t gadget) {
    sStartupValues& values = Values();
    switch (gadget) {
    case kBanner:
        // A click on the banner plays it again: 0 makes the next tick restart the clock and the
        // frame count.
        Dialog().bannerStart = 0.0;
        break;
    case kStartupStart:
        ApplyStartupDialog();
        break;
    case kStartupQuit:
        QuitFromDialog();
        break;
    case kStartupWidth:
    case kStartupHeight: {
        int32_t& size = gadget == kStartupWidth ? values.width : values.height;
        // At least one pixel: "0" becomes 1, and the entry is rewritten to say so.
        size = std::max(1, EntryText(gadget).ToInt());
        SetEntry(gadget, IntegerText(size));
        ShowPresetLabel();
        break;
    }
    // The value was already changed by DragStep or by the menu choice; only the preset label is
    // still to be settled at the end.
    case kStartupWidthDrag:
    case kStartupHeightDrag:
    case kStartupRatioMenu:
    case kStartupFrameRateMenu:
        ShowPresetLabel();
        break;
    case kStartupRatio:
        values.ratio = HeldTo(EntryText(gadget).ToDouble(), kMinimumRatio, kMaximumRatio);
        SetEntry(gadget, RealText(values.ratio));
        ShowPresetLabel();
        break;
    case kStartupFrameRate:
        // 120 is held to 99 and 0.5 to 1.
        values.frameRate = HeldTo(EntryText(gadget).ToDouble(), kMinimumFrameRate, kMaximumFrameRate);
        SetEntry(gadget, RealText(values.frameRate));
        ShowPresetLabel();
        // The start frame keeps its number, but as time code it reads differently at the new rate.
        ShowStartFrame();
        break;
    case kStartupStartFrame:
        // Read with the same mode and rate it is shown with, then shown again in its regular form.
        values.startFrame = ParseStartFrame(EntryText(gadget), values.displayMode, values.frameRate);
        ShowStartFrame();
        break;
    case kStartupNewSet:
        NewSet();
        break;
    case kStartupCopySet:
        CopySet();
        break;
    case kStartupDeleteSet:
        DeleteSet();
        break;
    default:
        break;
    }
}

// Changes the size while the pointer moves and leaves the preset label to the release. A width of
// 3 with a step of -10 would be -7 and is held to 1.
void DragStep(int32_t gadget, int32_t step) {
    sStartupValues& values = Values();
    if (gadget == kStartupWidthDrag) {
        values.width = int32_t(std::max<int64_t>(1, int64_t(values.width) + step));
        SetEntry(kStartupWidth, IntegerText(values.width));
    } else if (gadget == kStartupHeightDrag) {
        values.height = int32_t(std::max<int64_t>(1, int64_t(values.height) + step));
        SetEntry(kStartupHeight, IntegerText(values.height));
    }
}

// Enter starts and Escape quits; the first of the two in the typed text decides.
void KeysTyped(const cWString& text) {
    for (int32_t i = 0; i < text.Length(); ++i) {
        if (text[i] == 13) {
            ApplyStartupDialog();
            // The window may be gone after this call, so the rest of the text is not looked at.
            return;
        }
        if (text[i] == 27) {
            QuitFromDialog();
            return;
        }
    }
}

// ---- the banner ----

// The language's own banner from the installation's "data" folder, else the English one. A banner that cannot be
// opened or whose first frame cannot be read counts as missing, without a message: its readers' warnings are kept
// from the screen, which shows no window yet that they could stand in front of.
void OpenBanner() {
    sStartupDialog& dialog = Dialog();
    const cConfigManager* manager = cConfigManager::Get();
    if (manager == nullptr)
        return;
    const cFilePath data = cFilePath::Combine(manager->GetInstallFolder(), u"data");
    // Tries the candidates in order. A "continue" gives the next one its chance, and the failed
    // source is released as its pointer goes out of scope.
    for (const cWString& name : {GetLanguageName() + u".tamsel.dip", cWString(u"english.tamsel.dip")}) {
        const cFilePath path = cFilePath::Combine(data, name);
        if (!path.Exists())
            continue;
        nBase::nUserInteraction::cWarningKeeper unseen;
        std::unique_ptr<cMovieSource, sReleaseBanner> banner(OpenMovieFileSource(path));
        // The sizes are needed positive: the frame block is made from them and BannerUnits divides
        // by the width.
        if (banner == nullptr || banner->mWidth <= 0 || banner->mHeight <= 0 || banner->mFrameCount <= 0)
            continue;
        auto frame = std::make_unique<cRGBABlock>(banner->mWidth, banner->mHeight, 1);
        // Without memory for a frame the search ends altogether, and the dialog opens without a
        // banner.
        if (!frame->HasPixels())
            return;
        // 0 means that the frame could not be read. This read is only a trial, made before the
        // window's size is settled on this banner.
        if (GetMovieSourceFrame(banner.get(), 0, frame.get()) == 0)
            continue;
        // The block starts blank again, and the first tick reads frame 0 once more.
        frame->Clear();
        dialog.banner = std::move(banner);
        dialog.bannerFrame = std::move(frame);
        dialog.bannerStart = 0.0;
        dialog.nextBannerFrame = 0;
        return;
    }
}

// Both parts go together, and calling it again is harmless. The picture in the gadget is a block
// of its own, so the last frame drawn stays visible.
void CloseBanner() {
    sStartupDialog& dialog = Dialog();
    dialog.banner.reset();
    dialog.bannerFrame.reset();
}

// The banner's size in interface units: at least the standard width, the height in the banner's proportions; the
// standard size without a banner.
void BannerUnits(int32_t* width, int32_t* height) {
    // For a source of 320 by 160 whose width comes to fewer than 382 units, the width becomes 382
    // and the height 382 * 160 / 320 = 191. The product is formed as a double, so large sizes do
    // not overflow it.
    const cMovieSource* banner = Dialog().banner.get();
    if (banner == nullptr) {
        *width = kBannerWidth;
        *height = kBannerHeight;
        return;
    }
    *width = std::max(kBannerWidth, UiUnscaleCeil(banner->mWidth));
    *height = int32_t(std::lround(double(*width) * banner->mHeight / banner->mWidth));
}

// One tick of the modal run: the next frame when it is due, centred in the banner gadget's picture. Frames never
// skip, so a late banner catches up one frame per tick, and it stops on its last frame.
void BannerStep() {
    sStartupDialog& dialog = Dialog();
    // Checked before the banner, so that a close request is answered even after the animation has
    // stopped.
    if (nApplicationRun::IsClosePending()) {
        SetQuitRequested(1);
        EndDialog();
        return;
    }
    cAIRequester* window = DialogWindow();
    if (dialog.banner == nullptr || dialog.bannerFrame == nullptr || window == nullptr)
        return;
    const double now = nOS::GetTime();
    // 0 stands for "not begun": the clock starts with the first tick, not when the file was
    // opened, so time spent building the window skips nothing.
    if (dialog.bannerStart == 0.0) {
        dialog.bannerStart = now;
        dialog.nextBannerFrame = 0;
    }
    const int32_t last = dialog.banner->mFrameCount - 1;
    // At 25 frames a second, 0.1 seconds give 2.5 and so frame 2. The minimum is taken as a double
    // before the conversion, which keeps a long wait from overflowing the integer.
    const int32_t due = int32_t(std::min<double>((now - dialog.bannerStart) * dialog.banner->mFrameRate, last));
    // True between two frames, and for good once the last frame is drawn, since the next number is
    // then last + 1. The short sleep keeps such ticks from using the processor for nothing.
    if (due < dialog.nextBannerFrame) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return;
    }
    cRGBABlock* frame = dialog.bannerFrame.get();
    bool read = false;
    {
        nBase::nUserInteraction::cWarningKeeper unseen;
        // The warning keeper lives only for this read, so later messages reach the user as usual.
        read = GetMovieSourceFrame(dialog.banner.get(), dialog.nextBannerFrame, frame) != 0;
    }
    if (!read) {
        // A frame the file cannot give ends the animation where it stands, as a missing banner shows none.
        CloseBanner();
        return;
    }
    if (cRGBABlock* picture = cAIRequester::GetGadgetImage(window, kBanner, false)) {
        // A frame 320 wide in a picture 382 wide starts at 31. A frame larger than the picture
        // gives a negative offset, and the copy clips it to the destination.
        const int32_t dx = (picture->Width() - frame->Width()) / 2;
        const int32_t dy = (picture->Height() - frame->Height()) / 2;
        frame->CopyRectClipDst(0, 0, picture, dx, dy, frame->Width(), frame->Height());
        window->RedrawGadget(kBanner);
    }
    // Counts on even if the gadget has no picture, so the animation still comes to its end.
    ++dialog.nextBannerFrame;
}

// Routes the window's events. The type behind data depends on the code, so the pointer event made
// here is used only by the pressed, released and drag cases; the edited and keys cases cast data
// to their own types.
int64_t StartupDialogCallback(cAIRequester* window, uint32_t code, void* data) {
    const auto* pointer = static_cast<const cAIPointerEvent*>(data);
    switch (code) {
    case kStartupEventCreated:
        // Set here as well as in OpenStartupDialog, so that events arriving before the creating
        // call returns already find the window.
        Dialog().window = window;
        break;
    case kStartupEventDeleted:
        // Nothing can draw the banner any more, so its file and frame are given up at once. The
        // comparison keeps another window's deletion from clearing the dialog's pointer.
        CloseBanner();
        if (Dialog().window == window)
            Dialog().window = nullptr;
        break;
    case kStartupEventTick:
        BannerStep();
        break;
    case kStartupEventEdited:
        if (auto* change = static_cast<cStringChangeRecord*>(data))
            EntryEdited(*change);
        break;
    case kStartupEventPressed:
        if (pointer != nullptr)
            StartupGadgetPressed(pointer->gadget);
        break;
    case kStartupEventReleased:
        if (pointer != nullptr)
            StartupGadgetReleased(pointer->gadget);
        break;
    case kStartupEventDragStep:
        if (pointer != nullptr)
            DragStep(pointer->gadget, pointer->value);
        break;
    case kStartupEventKeys:
        if (const auto* typed = static_cast<const cAITypedText*>(data))
            KeysTyped(typed->text);
        break;
    default:
        break;
    }
    return 1;
}

// A close of the main window asked for while the dialog runs ends it: the program then ends as the user asked.
void WatchMainWindowClose(void*) {
    // Needed besides the check in BannerStep, because ticks are switched on only when a banner was
    // opened. The window test keeps a second call from asking to quit again once the dialog has
    // gone.
    if (nApplicationRun::IsClosePending() && DialogWindow() != nullptr) {
        SetQuitRequested(1);
        EndDialog();
    }
}

// ---- building the window ----

void AddHelp(cAIRequester* window, int32_t id, uint32_t help) {
    window->SetGadgetHelp(id, StartupText(help), cWString());
}

// A label, the entry after it and, when menuOrDrag is not 0, a small field after the entry: a drag gadget or a
// menu field.
void AddValueRow(cAIRequester* window, int32_t x, int32_t y, int32_t width, int32_t label, uint32_t labelText,
                 int32_t entry, uint32_t help, int32_t after, bool drag, uint32_t afterHelp) {
    window->AddText(label, cIntRect{false, x, y, kStartupLabelWidth, kStartupRowHeight}, StartupText(labelText));
    // With a row 186 wide, the label takes 74, the entry starts at 76 and is 91 wide, and the
    // small field starts at 169 and ends at 186, flush with the column. Without a small field the
    // entry reaches the edge itself.
    const int32_t entryX = x + kStartupLabelWidth + 2;
    const int32_t entryWidth = width - kStartupLabelWidth - 2 - (after != 0 ? kMenuFieldWidth + 2 : 0);
    window->AddStringGadget(entry, cIntRect{false, entryX, y, entryWidth, kStartupRowHeight}, cWString());
    AddHelp(window, entry, help);
    if (after == 0)
        return;
    const cIntRect rect{false, entryX + entryWidth + 2, y, kMenuFieldWidth, kStartupRowHeight};
    if (drag)
        window->AddDragButton(after, rect, cWString());
    else
        window->AddValueField(after, rect, cWString());
    // An identifier of 0 means no help text, as for the two drag fields.
    if (afterHelp != 0)
        AddHelp(window, after, afterHelp);
}

// Adds the gadgets from top to bottom, with y as the running upper edge in interface units. The
// value gadgets are created empty; LoadStartupSettings fills them afterwards.
void BuildStartupDialog(cAIRequester* window, int32_t width, int32_t bannerUnitsHigh) {
    const int32_t x = kStartupMargin;
    int32_t y = kStartupGap;
    window->AddInvertedText(kBanner, cIntRect{false, x, y, width, bannerUnitsHigh}, cWString());
    int32_t bannerWidth = 0;
    int32_t bannerHeight = 0;
    // The picture is made in the gadget's real size, not in interface units, and only when that
    // size is known and positive. It is handed to the gadget and not deleted here; BannerStep
    // later fetches it by the gadget's identifier.
    if (cAIRequester::GetGadgetSize(window, kBanner, &bannerWidth, &bannerHeight) != 0 && bannerWidth > 0 &&
        bannerHeight > 0)
        cAIRequester::SetGadgetImage(window, kBanner, new cRGBABlock(bannerWidth, bannerHeight, 1), 0);
    y += bannerUnitsHigh + kStartupGap;

    // The configuration set: its name (pressed: the configuration menu), then new, copy and delete.
    window->AddGadgetKind13(kConfigGroup, cIntRect{false, x, y, width, kConfigGroupHeight}, cWString(), 0);
    const int32_t innerX = x + 3;
    const int32_t innerWidth = width - 6;
    window->AddText(kConfigCaption, cIntRect{false, innerX, y + 2, kStartupLabelWidth, kStartupRowHeight},
                    StartupText(kTextConfigCaption));
    window->AddValueField(
        kStartupConfigSet,
        cIntRect{false, innerX + kStartupLabelWidth + 2, y + 2, innerWidth - kStartupLabelWidth - 2, kStartupRowHeight},
        cWString());
    AddHelp(window, kStartupConfigSet, kHelpConfigSet);
    const int32_t buttonsY = y + 2 + kStartupRowStep;
    const int32_t buttonIds[] = {kStartupNewSet, kStartupCopySet, kStartupDeleteSet};
    const uint32_t buttonTexts[] = {kTextNewSet, kTextCopySet, kTextDeleteSet};
    const uint32_t buttonHelps[] = {kHelpNewSet, kHelpCopySet, kHelpDeleteSet};
    int32_t buttonX = innerX;
    for (int32_t i = 0; i < 3; ++i) {
        // A width of 376 does not divide by three, so the shares can differ. Moving on by the
        // share actually used lets each button start where the one before it ends.
        const int32_t buttonWidth = SpreadRemainder(innerWidth, 3, i);
        window->AddDialogButton(buttonIds[i], cIntRect{false, buttonX, buttonsY, buttonWidth, kStartupRowHeight},
                                StartupText(buttonTexts[i]));
        AddHelp(window, buttonIds[i], buttonHelps[i]);
        buttonX += buttonWidth;
    }
    y += kConfigGroupHeight + kStartupGap;

    // The project: template and recent projects, the preset, then the camera values in two columns.
    window->AddGadgetKind13(kProjectGroup, cIntRect{false, x, y, width, kProjectGroupHeight}, cWString(), 0);
    int32_t rowY = y + 2;
    window->AddText(kProjectCaption, cIntRect{false, innerX, rowY, innerWidth, kStartupRowHeight},
                    StartupText(kTextProjectCaption));
    rowY += kStartupRowStep;
    // With 376 units, each column gets 186 and the right one starts 190 further on, which leaves 4
    // between them. Counting the right column from the right edge puts an odd unit into the gap.
    const int32_t halfWidth = (innerWidth - 4) / 2;
    const int32_t rightX = innerX + innerWidth - halfWidth;
    window->AddValueField(kStartupTemplate, cIntRect{false, innerX, rowY, halfWidth, kStartupRowHeight}, cWString());
    AddHelp(window, kStartupTemplate, kHelpTemplate);
    window->AddValueField(kStartupRecent, cIntRect{false, rightX, rowY, halfWidth, kStartupRowHeight},
                          StartupText(kTextRecent));
    AddHelp(window, kStartupRecent, kHelpRecent);
    rowY += kStartupRowStep;
    window->AddValueField(kStartupPreset, cIntRect{false, innerX, rowY, innerWidth, kStartupRowHeight}, cWString());
    AddHelp(window, kStartupPreset, kHelpPreset);
    rowY += kStartupRowStep;
    AddValueRow(window, innerX, rowY, halfWidth, kWidthLabel, kTextWidth, kStartupWidth, kHelpWidth, kStartupWidthDrag,
                true, 0);
    AddValueRow(window, rightX, rowY, halfWidth, kRatioLabel, kTextRatio, kStartupRatio, kHelpRatio, kStartupRatioMenu,
                false, kHelpRatioMenu);
    rowY += kStartupRowStep;
    AddValueRow(window, innerX, rowY, halfWidth, kHeightLabel, kTextHeight, kStartupHeight, kHelpHeight,
                kStartupHeightDrag, true, 0);
    AddValueRow(window, rightX, rowY, halfWidth, kFrameRateLabel, kTextFrameRate, kStartupFrameRate, kHelpFrameRate,
                kStartupFrameRateMenu, false, kHelpFrameRateMenu);
    rowY += kStartupRowStep;
    // Built by hand and not with AddValueRow, because the value here is itself a menu field and
    // not a text entry.
    window->AddText(kFieldOrderLabel, cIntRect{false, innerX, rowY, kStartupLabelWidth, kStartupRowHeight},
                    StartupText(kTextFieldOrder));
    window->AddValueField(
        kStartupFieldOrder,
        cIntRect{false, innerX + kStartupLabelWidth + 2, rowY, halfWidth - kStartupLabelWidth - 2, kStartupRowHeight},
        cWString());
    AddHelp(window, kStartupFieldOrder, kHelpFieldOrder);
    AddValueRow(window, rightX, rowY, halfWidth, kStartFrameLabel, kTextStartFrame, kStartupStartFrame, kHelpStartFrame,
                kStartupDisplayModeMenu, false, kHelpDisplayModeMenu);
    // Besides the banner's height, the steps so far are 3 + 3 + 42 + 3 + 118 + 2 = 171. The
    // buttons add 17, so 4 of the 192 units below the banner remain under them.
    y += kProjectGroupHeight + 2;

    window->AddActionButton(kStartupStart, cIntRect{false, x, y, kStartupButtonWidth, kStartupRowHeight},
                            StartupText(kTextStart));
    AddHelp(window, kStartupStart, kHelpStart);
    window->AddActionButton(kStartupQuit,
                            cIntRect{false, x + width - kStartupButtonWidth, y, kStartupButtonWidth, kStartupRowHeight},
                            StartupText(kTextQuit));
    AddHelp(window, kStartupQuit, kHelpQuit);
}

} // namespace

// Returns whether the program should go on. An already open dialog, or a window that cannot be
// made, counts as yes, so the program then continues without asking.
bool OpenStartupDialog() {
    sStartupDialog& dialog = Dialog();
    if (dialog.window != nullptr)
        return true;
    const cWString title = BuildMainTitle();
    // Noted before LoadStartupSettings loads the set's colours, so ApplyStartupDialog compares
    // with the scheme the windows were made in.
    dialog.scheme = GetColorScheme();
    // Comes before the window, because the banner's proportions decide the window's size.
    OpenBanner();
    int32_t bannerUnitsWide = 0;
    int32_t bannerUnitsHigh = 0;
    BannerUnits(&bannerUnitsWide, &bannerUnitsHigh);
    // Without a banner: 382 + 2 * 6 = 394 wide and 191 + 192 = 383 high.
    const int32_t unitsWidth = bannerUnitsWide + 2 * kStartupMargin;
    const int32_t unitsHeight = bannerUnitsHigh + kStartupBelowBanner;
    cAIRequester* window = CreateRequester(cIntRect{false, 0, 0, unitsWidth, unitsHeight}, kStartupDialogFlags, title,
                                           StartupDialogCallback);
    if (window == nullptr) {
        CloseBanner();
        return true;
    }
    dialog.window = window;
    // Ticks are needed only for the animation. Without them, WatchMainWindowClose alone notices a
    // request to close.
    if (dialog.banner != nullptr)
        cAIRequester::SetTickFlags(window, 1);
    SetMainWindowTitle(GetMainDisplay(), title);
    // The gadgets must exist before the load below, which writes the values into them as soon as a
    // window is set.
    BuildStartupDialog(window, bannerUnitsWide, bannerUnitsHigh);
    LoadStartupSettings(cConfigManager::Get()->GetSetName());
    ShowPresetLabel();
    // The window was created behind the update lock; releasing it after the values are in shows
    // the finished dialog at once.
    cAIRequester::EndUpdate(window);
    // Gives the main window's inner area the dialog's size, converted from interface units.
    if (cDisplayRecord* display = GetMainDisplay())
        SetMainClientSize(display, UiScale(unitsWidth), UiScale(unitsHeight));
    const cCallbackFunctor watch{WatchMainWindowClose, nullptr, nullptr};
    AddIdleCallback(watch, true);
    // Read before the run, while the window surely exists. The serial tells this window from a
    // later one that happens to get the same address, which must not be deleted below.
    const int32_t serial = window->mSerial;
    cAIRequester::RunModal(window, 0);
    // Removed with the same functor that was added, so the watch does not run on after the dialog.
    RemoveIdleCallback(watch);
    // A run ended by the program's quit request leaves the window: it goes.
    if (IsRequesterValid(window) && window->mSerial == serial)
        cAIRequester::Delete(window);
    dialog.window = nullptr;
    CloseBanner();
    // A project started or opened gives true. A quit by button, by Escape, by closing the main
    // window or by a change of colour scheme gives false.
    return !nApplicationRun::IsClosePending() && IsQuitRequested() == 0;
}

// Makes the set current and reads the dialog's values from it, replacing what the user has typed
// so far. Selecting comes first, because the colours and the settings below are read from the
// current set.
void LoadStartupSettings(const cWString& setName) {
    cConfigManager::Get()->SelectSet(setName);
    LoadCurrentColorScheme();
    // Open windows take on the newly loaded colours at once.
    RedrawAllRequesters(true);
    sStartupValues& values = Values();
    // Held to the same limits as typed values, so a settings file edited by hand with a width of 0
    // still gives 1.
    values.width = std::max(1, ReadStartupInt(u"PageWidth", u"1920"));
    values.height = std::max(1, ReadStartupInt(u"PageHeight", u"1080"));
    values.frameRate =
        HeldTo(ReadStartupReal(u"FrameRate", cWString::Format(u"%f", 24.0)), kMinimumFrameRate, kMaximumFrameRate);
    values.ratio = HeldTo(ReadStartupReal(u"Ratio", cWString::Format(u"%f", 1.0)), kMinimumRatio, kMaximumRatio);
    values.fieldOrder = ReadStartupInt(u"Field", u"0");
    // The display mode, the start frame and the template name fall back to their present values,
    // so a set that lacks them keeps what the dialog showed. The camera values fall back to fixed
    // defaults.
    values.displayMode = ReadStartupInt(u"FType", IntegerText(values.displayMode));
    values.startFrame = ReadStartupInt(u"StartFrame", IntegerText(values.startFrame));
    // Only the name is taken over: the template's own values are not read here, so the set's
    // stored camera values stand.
    SetTemplateName(GetConfigString(kStartupConfigSection, u"Template", GetTemplateName()));
    if (DialogWindow() != nullptr)
        ShowValues();
}

// The keys must match those in LoadStartupSettings. The two real numbers are written with six
// decimals, more than the three shown, so 1.0666 survives although its entry reads "1.067".
void SaveStartupSettings() {
    const sStartupValues& values = Values();
    SetConfigString(kStartupConfigSection, u"PageWidth", IntegerText(values.width));
    SetConfigString(kStartupConfigSection, u"PageHeight", IntegerText(values.height));
    SetConfigString(kStartupConfigSection, u"FrameRate", cWString::Format(u"%f", values.frameRate));
    SetConfigString(kStartupConfigSection, u"Ratio", cWString::Format(u"%f", values.ratio));
    SetConfigString(kStartupConfigSection, u"Field", IntegerText(values.fieldOrder));
    SetConfigString(kStartupConfigSection, u"FType", IntegerText(values.displayMode));
    SetConfigString(kStartupConfigSection, u"StartFrame", IntegerText(values.startFrame));
    SaveTemplateName();
}

// A reference to the live record: it follows later edits, so a caller that needs a fixed state has
// to copy it.
const sStartupValues& GetStartupValues() {
    return Values();
}

cAIRequester* GetStartupDialogWindow() {
    return DialogWindow();
}

// Mode 1 alone means time code; any other stored number shows the plain frame number.
cWString FormatStartFrame(int32_t frame, int32_t displayMode, double frameRate) {
    return displayMode == 1 ? FormatTimeCode(frame, frameRate) : IntegerText(frame);
}

int32_t ParseStartFrame(const cWString& text, int32_t displayMode, double frameRate) {
    if (displayMode == 1)
        return ParseTimeCode(text, frameRate);
    // The rate is cut to whole frames first: 24 gives a last frame of 24 * 86399 = 2073576, and
    // 29.97 counts as 29 and gives 2505571. Even at 99 the result fits 32 bits. A negative number
    // becomes 0.
    const int64_t last = int64_t(frameRate) * kStartFrameSeconds;
    return int32_t(std::clamp<int64_t>(text.ToInt(), 0, last));
}

// Choosing no template clears the name and leaves the values as they are. Otherwise the template's
// project values replace the camera values, and the user can still change them before starting.
void ChooseStartupTemplate(const cWString& fileName) {
    SetTemplateName(fileName);
    ShowTemplateName();
    if (fileName.IsEmpty())
        return;
    const cFilePath path = TemplateFileOf(fileName);
    // An empty path means that the name was refused as a file name, so there is nothing to read
    // from.
    if (path.GetComponentCount() == 0)
        return;
    // Held as typed values are: a template cannot give a page that cannot be made.
    const cConfigFile file(path);
    sStartupValues& values = Values();
    // The present value is the default, so a key that the template lacks leaves that value alone.
    values.width = std::max(1, file.GetInt(u"project", u"width", values.width));
    values.height = std::max(1, file.GetInt(u"project", u"height", values.height));
    values.frameRate =
        HeldTo(file.GetDouble(u"project", u"framerate", values.frameRate), kMinimumFrameRate, kMaximumFrameRate);
    values.ratio = HeldTo(file.GetDouble(u"project", u"aspectratio", values.ratio), kMinimumRatio, kMaximumRatio);
    values.fieldOrder = file.GetInt(u"project", u"fieldorder", values.fieldOrder);
    ShowCameraValues();
}

// Fills the menu for a field and returns false when there is none to show. The identifiers given
// here are read back by TakeStartupMenuChoice, so the two must change together. "current" is the
// position to open at and stays 0 when nothing is ticked.
bool BuildStartupMenu(int32_t gadget, cAIMenu& menu, int32_t& current) {
    const sStartupValues& values = Values();
    current = 0;
    switch (gadget) {
    case kStartupFieldOrder:
        for (int32_t order = 0; order <= 2; ++order)
            AddChoice(menu, FieldOrderText(order), order + 1, order == values.fieldOrder, current);
        return true;
    case kStartupDisplayModeMenu:
        AddChoice(menu, StartupText(kTextFrameNumbers), 1, values.displayMode == 0, current);
        AddChoice(menu, StartupText(kTextTimeCode), 2, values.displayMode == 1, current);
        return true;
    case kStartupRatioMenu:
        // The comparison is exact: a typed 0.91 ticks nothing, even though 0.9 is close.
        for (int32_t i = 0; i < 3; ++i)
            AddChoice(menu, StartupText(kTextFirstRatio + uint32_t(i)), i + 1, kMenuRatios[i] == values.ratio, current);
        return true;
    case kStartupFrameRateMenu: {
        int32_t id = 1;
        for (const char16_t* rate : kMenuFrameRates)
            AddChoice(menu, cWString(rate), id++, cWString(rate).ToDouble() == values.frameRate, current);
        return true;
    }
    case kStartupPreset: {
        const cPointerArray& presets = StartupPresets();
        for (int32_t i = 0; i < presets.Count(); ++i) {
            const cConfigPageSize* preset = PageSizeAt(presets, i);
            // No escape flag is passed, unlike for templates and recent projects below, so a '/'
            // in a preset's name keeps its meaning for the menu. GetPresetLabel shows it as a
            // space instead.
            AddChoice(menu, MultiByteToWString(preset->name.c_str(), 1), i + 1, MatchesPreset(preset), current);
        }
        return true;
    }
    case kStartupTemplate: {
        std::vector<sProjectTemplate> templates;
        // Without a templates folder there is nothing to choose from: no menu.
        if (!ListProjectTemplates(templates))
            return false;
        menu.AddItem(StartupText(kTextNoTemplate), kNoTemplateChoice, 0, nullptr, nullptr);
        if (!templates.empty())
            menu.AddSeparator();
        // A template's name is taken whole: a '/' in it makes no submenu.
        for (size_t i = 0; i < templates.size(); ++i)
            menu.AddItem(templates[i].Label(), kFirstListChoice + int32_t(i), kMenuItemEscapeSlash, nullptr, nullptr);
        return true;
    }
    case kStartupRecent: {
        // The menu shows only file names, so two projects of the same name look alike. The
        // position in the list, not the label, leads back to the path.
        const cWStringList recent = RecentProjects();
        menu.AddItem(StartupText(kTextBrowse), kBrowseChoice, 0, nullptr, nullptr);
        if (recent.Count() > 0)
            menu.AddSeparator();
        for (int32_t i = 0; i < recent.Count(); ++i)
            menu.AddItem(cFilePath(recent[i]).GetFileName(), kFirstListChoice + i, kMenuItemEscapeSlash, nullptr,
                         nullptr);
        return true;
    }
    default:
        return false;
    }
}

// Applies an identifier from BuildStartupMenu to the values and refreshes what depends on them.
// The range checks, here or in the function called, make an identifier that the menu did not give
// change no value.
void TakeStartupMenuChoice(int32_t gadget, int32_t chosen) {
    sStartupValues& values = Values();
    switch (gadget) {
    case kStartupFieldOrder:
        if (chosen >= 1 && chosen <= 3) {
            // Identifier 1 is order 0, so the order is one less.
            values.fieldOrder = chosen - 1;
            ShowFieldOrder();
            ShowPresetLabel();
        }
        break;
    case kStartupDisplayModeMenu:
        if (chosen >= 1 && chosen <= 2) {
            values.displayMode = chosen - 1;
            // Only the way the start frame is written changes; the frame number stays.
            ShowStartFrame();
        }
        break;
    case kStartupRatioMenu:
        if (chosen >= 1 && chosen <= 3) {
            values.ratio = kMenuRatios[chosen - 1];
            SetEntry(kStartupRatio, RealText(values.ratio));
            ShowPresetLabel();
        }
        break;
    case kStartupFrameRateMenu:
        if (chosen >= 1 && chosen <= int32_t(std::size(kMenuFrameRates))) {
            // Parses the same text that made the entry, so the next menu finds this rate again and
            // ticks it.
            values.frameRate = cWString(kMenuFrameRates[chosen - 1]).ToDouble();
            SetEntry(kStartupFrameRate, RealText(values.frameRate));
            ShowPresetLabel();
        }
        // The start frame follows the rate it is shown at, chosen or not.
        ShowStartFrame();
        break;
    case kStartupPreset:
        // TakePreset checks the range itself, since the number of presets is known only there.
        TakePreset(chosen - 1);
        break;
    case kStartupTemplate:
        TakeTemplateChoice(chosen);
        break;
    case kStartupRecent:
        TakeRecentChoice(chosen);
        break;
    default:
        break;
    }
}

// The first preset that agrees in the five camera values gives the label, even if a later one has
// the same values. With none, the "no preset" text shows that the values are the user's own.
cWString GetPresetLabel() {
    const cPointerArray& presets = StartupPresets();
    for (int32_t i = 0; i < presets.Count(); ++i) {
        const cConfigPageSize* preset = PageSizeAt(presets, i);
        if (!MatchesPreset(preset))
            continue;
        cWString label = MultiByteToWString(preset->name.c_str(), 1);
        // A name such as "Film/Wide" is shown as "Film Wide", because the '/' only serves the
        // menu.
        label.ReplaceAll(u"/", 1, u" ", 1);
        return label;
    }
    return StartupText(kTextNoPreset);
}
