/*
 * Runs a single floating window that previews the current project's drawing recording and lets the
 * user start, pause, step through, save and clear it. Gadget events come in through a static
 * callback, which finds the panel in the window's user data; they change the recorder or the
 * panel's state, and Refresh then redraws the gadgets from the recorder. Outside changes only
 * raise a pending flag, which an idle callback or window event later turns into a Refresh. The
 * free functions at the end own the one panel instance, and the panel tolerates its window being
 * deleted before it.
 */
#include "panels/drawing_recorder_panel.h"

#include <algorithm>
#include <memory>
#include <new>

#include "document/drawing_recorder.h"
#include "document/image_list.h"
#include "document/multi_project.h"
#include "foundation/geometry.h"
#include "foundation/user_interaction.h"
#include "gui/interface_scale.h"
#include "gui/menu.h"
#include "gui/modal_loop.h"
#include "gui/requester.h"
#include "gui/requester_geometry.h"
#include "gui/scroller.h"
#include "image/rgba_block.h"
#include "panels/internal/panel_window.h"

namespace {

namespace nDR = nDrawingRecorderPanel;

constexpr uint32_t kRecorderTitle = 73000;
constexpr uint32_t kRecorderHelpPreview = 73001;
constexpr uint32_t kRecorderHelpSlider = 73002;
constexpr uint32_t kRecorderHelpRecord = 73003;
constexpr uint32_t kRecorderHelpNewDrawing = 73004;
constexpr uint32_t kRecorderHelpClear = 73005;
constexpr uint32_t kRecorderAskClear = 73006;
constexpr uint32_t kRecorderTextDisplay = 73007;
constexpr uint32_t kRecorderTextLayer = 73008;
constexpr uint32_t kRecorderTextPointerLines = 11073009;
constexpr uint32_t kRecorderTextPointer = 11073010;

constexpr uint32_t kRecorderEventPeriodic = 110;
constexpr uint32_t kRecorderEventIdle = 211;

constexpr uint32_t kRecorderWindowFlags = 0x900000;
constexpr int32_t kRecorderWindowWidth = 191;
constexpr int32_t kRecorderButton = 21;
constexpr int32_t kRecorderField = 17;

// Menu ids of the source menu.
constexpr int32_t kRecorderMenuDisplay = 1;
constexpr int32_t kRecorderMenuLayer = 2;
constexpr int32_t kRecorderMenuPointerLines = 3;

// Saving and loading a layout must pass the same prefix; changing it means positions stored under
// the old one are no longer found.
const char16_t kRecorderLayoutPrefix[] = u"DrawingRecorder-";

// Owned by the functions at the end of the file. It stays null until something asks for the panel,
// so code that merely notifies or closes must test it first.
cDrawingRecorderPanel* gRecorderPanel = nullptr;

cIntRect RecorderBox(int32_t x, int32_t y, int32_t width, int32_t height) {
    return cIntRect{false, x, y, width, height};
}

// The current clip's recorder when it has one (the panel never makes one before a button asks).
cDrawingRecorder* PeekCurrentRecorder() {
    cMultiProject* clip = GetCurrentProject();
    return clip != nullptr ? clip->PeekDrawingRecorder() : nullptr;
}

// Loads a new copy of the icon on each call and hands it to the gadget; nothing here frees it
// afterwards. If the icon can't be loaded, the gadget keeps the image it had.
void SetRecorderButtonIcon(cAIRequester* window, int32_t id, const char16_t* icon) {
    if (cRGBABlock* image = LoadIconCopy(cWString(icon)))
        cAIRequester::SetGadgetImage(window, id, image, 0);
    window->RedrawGadget(id);
}

// Any source other than the layer is labelled as the display. With pointer lines on, the layer
// source reads as the layer text, " + ", then the pointer text.
cWString SourceLabel() {
    cWString label = Text(GetDrawingRecorderSource() == cDrawingRecorder::kSourceLayer ? kRecorderTextLayer
                                                                                        : kRecorderTextDisplay);
    if (GetDrawingRecorderPointerLines())
        label = label + cWString(u" + ") + Text(kRecorderTextPointer);
    return label;
}

// The toolkit's idle moments bring a pending refresh to the open window, during strokes too.
void RecorderPanelIdle(void* object) {
    auto* panel = static_cast<cDrawingRecorderPanel*>(object);
    // While the window is closed the flag is left set, so the request isn't lost and no frames are
    // decoded for a window nobody sees.
    if (panel->IsOpen() && panel->IsRefreshPending())
        panel->Refresh();
}

} // namespace

cDrawingRecorderPanel::cDrawingRecorderPanel() {
    // Build stacks 2 + 17 + 2 + preview + 3 + 21 below the top of the client area, which is
    // preview + 45. A change to a row height or gap there has to be matched in this 47.
    const int32_t height = GetDrawingRecorderPreviewSize() + 47;
    cAIRequester* window = CreateChildRequester(RecorderBox(240, 140, kRecorderWindowWidth, height),
                                                kRecorderWindowFlags, Text(kRecorderTitle), EventCallback);
    if (window == nullptr)
        return;
    mWindow = window;
    // Must come before events need handling: until the user data is set, EventCallback finds no
    // panel and just answers 1.
    cAIRequester::SetUserData(window, this);
    AddIdleCallback(cCallbackFunctor{RecorderPanelIdle, this, nullptr}, true);
    Build();
}

cDrawingRecorderPanel::~cDrawingRecorderPanel() {
    // The functor repeats the same three values that were registered, so the toolkit stops calling
    // into this object before it is gone.
    RemoveIdleCallback(cCallbackFunctor{RecorderPanelIdle, this, nullptr});
    if (mWindow != nullptr) {
        // Detaching first means events sent while the window is being deleted no longer reach this
        // half-destroyed panel.
        cAIRequester::SetUserData(mWindow, nullptr);
        cAIRequester::Delete(mWindow);
    }
}

// Runs once, after mWindow is set. It lays the gadgets out from top to bottom with y as the
// running position, and ends with Refresh, which needs them all to exist.
void cDrawingRecorderPanel::Build() {
    const cIntRect area = mWindow->GetRect(3);
    const int32_t preview = GetDrawingRecorderPreviewSize();
    const int32_t left = area.x;
    int32_t y = area.y + 2;
    mWindow->AddValueField(nDR::kSourceField, RecorderBox(left, y, kRecorderWindowWidth - 2 * left, kRecorderField),
                           SourceLabel());
    y += kRecorderField + 2;
    // Centred by integer division: a preview of 100 in the width of 191 starts at 45 and leaves 46
    // on the right.
    mWindow->AddArea(nDR::kPreview, RecorderBox((kRecorderWindowWidth - preview) / 2, y, preview, preview));
    mWindow->SetGadgetHelp(nDR::kPreview, Text(kRecorderHelpPreview), cWString());
    y += preview + 3;
    // The row below the preview: the slider, then the three buttons at the right.
    const int32_t right = kRecorderWindowWidth - left;
    // Three buttons of 21 plus two gaps of 2 take 67. If left is 4, right is 187, the buttons
    // start at 120, and the slider gets 120 - 4 - 4 = 112, ending 4 before them.
    const int32_t buttonsLeft = right - 3 * kRecorderButton - 4;
    mWindow->AddSlider(nDR::kFrameSlider, RecorderBox(left, y + 4, buttonsLeft - left - 4, kRecorderButton - 8), false,
                       0, 1, 0);
    mWindow->SetGadgetHelp(nDR::kFrameSlider, Text(kRecorderHelpSlider), cWString());
    const struct {
        int32_t id;
        const char16_t* icon;
        uint32_t help;
    } buttons[] = {
        {nDR::kRecordButton, u"RecorderRec.dip", kRecorderHelpRecord},
        {nDR::kNewDrawingButton, u"FileNew.dip", kRecorderHelpNewDrawing},
        {nDR::kClearButton, u"Clear.dip", kRecorderHelpClear},
    };
    int32_t x = buttonsLeft;
    for (const auto& button : buttons) {
        mWindow->AddButton(button.id, RecorderBox(x, y, kRecorderButton, kRecorderButton), cWString(), 0);
        SetRecorderButtonIcon(mWindow, button.id, button.icon);
        mWindow->SetGadgetHighlight(button.id, true);
        mWindow->SetGadgetHelp(button.id, Text(button.help), cWString());
        x += kRecorderButton + 2;
    }
    Refresh();
}

// Null user data means the panel is not attached yet or is being destroyed; the event is then
// answered without being handled.
int64_t cDrawingRecorderPanel::EventCallback(cAIRequester* window, uint32_t code, void* data) {
    auto* panel = static_cast<cDrawingRecorderPanel*>(cAIRequester::GetUserData(window));
    return panel != nullptr ? panel->HandleEvent(window, code, data) : 1;
}

int64_t cDrawingRecorderPanel::HandleEvent(cAIRequester* window, uint32_t code, void* data) {
    const auto* pointer = static_cast<const cAIPointerEvent*>(data);
    switch (code) {
    case kEventDeleted:
        // The window went away: the panel forgets it (its images went with the gadgets).
        mWindow = nullptr;
        return 1;
    // The close is carried out here, and this is the one event answered with 0.
    case kEventCloseAsked:
        window->Close();
        return 0;
    case kEventOpened:
        window->SetSizingFlags(1);
        // Recorder changes made while the window was closed were not drawn, so opening asks for a
        // fresh picture.
        mRefreshPending = true;
        return 1;
    case kEventClosed:
        window->SetSizingFlags(0);
        return 1;
    case kRecorderEventPeriodic:
        mRefreshPending = true;
        return 1;
    case kLayoutSaveEvent:
        if (const auto* layout = static_cast<const cAILayoutEvent*>(data); layout != nullptr && layout->file)
            window->SaveLayout(*layout->file, layout->section, cWString(kRecorderLayoutPrefix));
        return 1;
    case kLayoutLoadEvent:
        if (const auto* layout = static_cast<const cAILayoutEvent*>(data); layout != nullptr && layout->file)
            window->LoadLayout(*layout->file, layout->section, cWString(kRecorderLayoutPrefix), false, 0);
        return 1;
    case kEventPressed:
        if (pointer != nullptr && pointer->gadget == nDR::kSourceField)
            ShowSourceMenu();
        return 1;
    // A release on any gadget gets here; PressButton ignores ids it doesn't know. The Refresh
    // afterwards picks up the recorder's new state.
    case kEventReleased:
        if (pointer != nullptr)
            PressButton(pointer->gadget);
        Refresh();
        return 1;
    // A second way to serve the flag besides RecorderPanelIdle. Refresh clears it, so whichever
    // runs first leaves the other nothing to do.
    case kRecorderEventIdle:
        if (window->mOpen && mRefreshPending)
            Refresh();
        return 1;
    case kEventSliderMoving:
    case kEventSliderReleased:
        if (const auto* scroll = static_cast<const cAIScrollEvent*>(data);
            scroll != nullptr && scroll->gadget == nDR::kFrameSlider) {
            const cDrawingRecorder* recorder = PeekCurrentRecorder();
            const int32_t count = recorder != nullptr ? recorder->FrameCount() : 0;
            mShownIndex = scroll->valueX;
            // Dragging to the last frame turns following on, and any other position turns it off.
            // With 10 frames, 9 follows new frames as they arrive while 8 stays on that frame.
            // Both fields must be set before Refresh, which reads them.
            mFollowEnd = mShownIndex == count - 1;
        }
        Refresh();
        return 1;
    default:
        return 1;
    }
}

void cDrawingRecorderPanel::ShowSourceMenu() {
    const int32_t source = GetDrawingRecorderSource();
    cAIMenu menu;
    menu.AddItem(Text(kRecorderTextDisplay), kRecorderMenuDisplay,
                 kMenuItemCheckBox | (source == cDrawingRecorder::kSourceDisplay ? kMenuItemMarked : 0), nullptr,
                 nullptr);
    menu.AddItem(Text(kRecorderTextLayer), kRecorderMenuLayer,
                 kMenuItemCheckBox | (source == cDrawingRecorder::kSourceLayer ? kMenuItemMarked : 0), nullptr,
                 nullptr);
    menu.AddSeparator();
    menu.AddItem(Text(kRecorderTextPointerLines), kRecorderMenuPointerLines,
                 kMenuItemCheckBox | (GetDrawingRecorderPointerLines() ? kMenuItemMarked : 0), nullptr, nullptr);
    // Waits for the user's choice. Dismissing the menu falls to the default case and changes
    // nothing, so the label needs no update.
    switch (cAIMenu::PopupAtGadget(&menu, -1, kMenuBelow, mWindow, nDR::kSourceField)) {
    case kRecorderMenuDisplay:
        SetDrawingRecorderSource(cDrawingRecorder::kSourceDisplay);
        break;
    case kRecorderMenuLayer:
        SetDrawingRecorderSource(cDrawingRecorder::kSourceLayer);
        break;
    case kRecorderMenuPointerLines:
        SetDrawingRecorderPointerLines(!GetDrawingRecorderPointerLines());
        break;
    default:
        return;
    }
    // Tested again after the menu, because the deleted event may have cleared the pointer in the
    // meantime.
    if (mWindow != nullptr)
        mWindow->SetGadgetLabel(nDR::kSourceField, SourceLabel());
}

void cDrawingRecorderPanel::PressButton(int32_t gadget) {
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr)
        return;
    // Recording is the one button that may create a recorder, hence GetDrawingRecorder here and
    // the peeking call below. With no recording, or a paused one, the press calls Start; otherwise
    // it pauses.
    if (gadget == nDR::kRecordButton) {
        cDrawingRecorder* recorder = clip->GetDrawingRecorder();
        if (recorder == nullptr)
            return;
        if (recorder->GetRecording() == nullptr || recorder->IsPaused())
            recorder->Start();
        else
            recorder->Pause();
        return;
    }
    // The other two buttons act on an existing recording, so without one they do nothing and
    // create nothing.
    cDrawingRecorder* recorder = clip->PeekDrawingRecorder();
    if (recorder == nullptr || recorder->GetRecording() == nullptr)
        return;
    if (gadget == nDR::kNewDrawingButton) {
        if (recorder->FrameCount() > 0)
            recorder->SaveAsDrawing();
    } else if (gadget == nDR::kClearButton) {
        if (nBase::nUserInteraction::AskYesNoDefault(Text(kRecorderAskClear)))
            recorder->Stop();
    }
}

// Takes over the image passed in: it goes to the gadget and the caller must not delete it. Null
// asks for a cleared block of the gadget's size; if that can't be made, the previous picture
// stays.
void cDrawingRecorderPanel::SetPreview(cRGBABlock* image) {
    if (image == nullptr) {
        int32_t width = 0;
        int32_t height = 0;
        if (cAIRequester::GetGadgetSize(mWindow, nDR::kPreview, &width, &height) == 0 || width < 1 || height < 1)
            return;
        image = new (std::nothrow) cRGBABlock(width, height);
        if (image == nullptr)
            return;
        image->Clear();
    }
    cAIRequester::SetGadgetImage(mWindow, nDR::kPreview, image, 0);
    mWindow->RedrawGadget(nDR::kPreview);
}

// Brings all gadgets in line with the current project's recorder. It can be called at any time,
// with no window, project, recorder or frames.
void cDrawingRecorderPanel::Refresh() {
    // Cleared before the work, so a request raised during the redraw survives for the next idle
    // moment.
    mRefreshPending = false;
    if (mWindow == nullptr)
        return;
    cDrawingRecorder* recorder = PeekCurrentRecorder();
    cImageList* recording = recorder != nullptr ? recorder->GetRecording() : nullptr;
    if (recording != nullptr) {
        SetRecorderButtonIcon(mWindow, nDR::kRecordButton, u"RecorderPause.dip");
        // An existing recording shows the pause icon even when paused; the selected state tells
        // the two apart.
        cAIRequester::SelectGadget(mWindow, nDR::kRecordButton, recorder->IsPaused());
        const int32_t count = recording->Count();
        // Also guards the clamp below, whose upper bound would be -1 with no frames and so lie
        // under its lower bound.
        if (count > 0) {
            // The stored index can outlive the recording it came from, for example after switching
            // projects: index 7 with 3 frames becomes 2. When following, the last frame replaces
            // it.
            mShownIndex = mFollowEnd ? count - 1 : std::clamp(mShownIndex, 0, count - 1);
            mWindow->SetScrollerValues(nDR::kFrameSlider, count, 1, mShownIndex);
            // The recorder's thumbnail serves only when following the end, which avoids fetching
            // and scaling a full frame. It is cloned because the gadget takes its image over while
            // the recorder keeps its own.
            const cRGBABlock* thumbnail = recorder->GetThumbnail();
            if (mFollowEnd && thumbnail != nullptr) {
                SetPreview(cRGBABlock::Clone(thumbnail));
            } else {
                int32_t width = 0;
                int32_t height = 0;
                recorder->ThumbnailSize(width, height);
                // Any other frame is fetched at full size and scaled down. The full block is freed
                // on leaving this branch, while the scaled one is a raw pointer because SetPreview
                // takes it over on success.
                std::unique_ptr<cRGBABlock> frame(new (std::nothrow)
                                                      cRGBABlock(recording->Width(), recording->Height()));
                auto* shown = new (std::nothrow) cRGBABlock(width, height);
                if (frame != nullptr && shown != nullptr && frame->HasPixels() && shown->HasPixels() &&
                    recording->GetImage(frame.get(), mShownIndex) != 0) {
                    frame->CopyScaledFastTrilinearTo(0, shown, 0);
                    SetPreview(shown);
                } else {
                    // Not handed over on this path, so it is released here; deleting null is
                    // harmless if the allocation failed.
                    delete shown;
                    SetPreview(nullptr);
                }
            }
        } else {
            mWindow->SetScrollerValues(nDR::kFrameSlider, 0, 1, 0);
            SetPreview(nullptr);
        }
    } else {
        SetRecorderButtonIcon(mWindow, nDR::kRecordButton, u"RecorderRec.dip");
        cAIRequester::SelectGadget(mWindow, nDR::kRecordButton, false);
        mWindow->SetScrollerValues(nDR::kFrameSlider, 0, 1, 0);
        SetPreview(nullptr);
    }
    mWindow->SetGadgetLabel(nDR::kSourceField, SourceLabel());
}

void cDrawingRecorderPanel::Show() {
    if (mWindow == nullptr)
        return;
    if (mWindow->mOpen)
        mWindow->ShowOrRaise();
    else
        mWindow->OpenOrShowBin();
    // Draws at once instead of waiting for idle, and clears any request the opening raised.
    Refresh();
}

void cDrawingRecorderPanel::Toggle() {
    if (mWindow != nullptr && mWindow->mOpen)
        mWindow->Close();
    else
        Show();
}

void cDrawingRecorderPanel::Close() {
    if (mWindow != nullptr && mWindow->mOpen)
        mWindow->Close();
}

bool cDrawingRecorderPanel::IsOpen() const {
    return mWindow != nullptr && mWindow->mOpen;
}

cDrawingRecorderPanel* GetDrawingRecorderPanel() {
    // A panel whose window was deleted can't be reopened, so it is replaced. Pointers from earlier
    // calls may therefore dangle; ask again each time. If the window can't be created, the panel
    // is still returned and the next call tries again.
    if (gRecorderPanel == nullptr || gRecorderPanel->GetWindow() == nullptr) {
        delete gRecorderPanel;
        gRecorderPanel = new cDrawingRecorderPanel();
    }
    return gRecorderPanel;
}

void DeleteDrawingRecorderPanel() {
    delete gRecorderPanel;
    gRecorderPanel = nullptr;
}

void OpenDrawingRecorderPanel() {
    GetDrawingRecorderPanel()->Show();
}

// Uses the pointer directly, since going through GetDrawingRecorderPanel would create a panel just
// to close it.
void CloseDrawingRecorderPanel() {
    if (gRecorderPanel != nullptr)
        gRecorderPanel->Close();
}

void ToggleDrawingRecorderPanel() {
    GetDrawingRecorderPanel()->Toggle();
}

// Cheap enough to call for every change: it only sets a flag, so many calls before the next idle
// moment lead to one redraw. Without a panel it does nothing.
void InvalidateDrawingRecorderPanel() {
    if (gRecorderPanel != nullptr)
        gRecorderPanel->SetRefreshPending();
}
