// The storyboard sound panel: its rows, their planes and the track operations.
#include "storyboard/storyboard_sound_panel.h"

#include "gui/requester.h"

namespace {

cPanelStoryboardSound* gLivePanel = nullptr;
int32_t gSavedScroll = 0;

int64_t StoryboardSoundPanelCallback(cAIRequester* window, uint32_t code, void* event) {
    auto* panel = static_cast<cPanelStoryboardSound*>(cAIRequester::GetUserData(window));
    return panel != nullptr ? panel->HandleEvent(code, event) : 0;
}

} // namespace

cPanelStoryboardSound::cPanelStoryboardSound(cStoryboardSoundPanelHost* host, cStoryboard* document,
                                             const cIntRect& rect)
    : mHost(host), mDocument(document), mScroll(gSavedScroll) {
    mWindow = CreateChildRequester(rect, 0x40000e, cWString(), StoryboardSoundPanelCallback);
    if (mWindow != nullptr)
        cAIRequester::SetUserData(mWindow, this);
    gLivePanel = this;
}

cPanelStoryboardSound::~cPanelStoryboardSound() {
    DeleteDisplays();
    gSavedScroll = mScroll;
    if (mWindow != nullptr) {
        cAIRequester::SetUserData(mWindow, nullptr);
        cAIRequester::Delete(mWindow);
        mWindow = nullptr;
    }
    if (gLivePanel == this)
        gLivePanel = nullptr;
    if (mHost != nullptr)
        mHost->SoundPanelDestroyed(this);
}

int64_t cPanelStoryboardSound::HandleEvent(uint32_t code, void* event) {
    (void)code;
    (void)event;
    return 0;
}

void cPanelStoryboardSound::SetTimeScale(double offset, double pixelsPerFrame) {
    mOffset = offset;
    mPixelsPerFrame = pixelsPerFrame;
}

void cPanelStoryboardSound::Refresh() { SetTimeScale(mOffset, mPixelsPerFrame); }

void cPanelStoryboardSound::ScrollTo(int32_t y) { mScroll = y; }

cTrackDisplay* cPanelStoryboardSound::FindTrackDisplay(int32_t gadget) const {
    const int32_t row = (gadget - kFirstRowGadget) / kRowGadgetStep;
    return gadget >= kFirstRowGadget && row < mDisplays.Count() ? GetTrackDisplay(row) : nullptr;
}

cTrackDisplay* cPanelStoryboardSound::GetTrackDisplay(int32_t index) const {
    return static_cast<cTrackDisplay*>(mDisplays[index]);
}

double cPanelStoryboardSound::GetFrameRate() const { return 24.0; }

void cPanelStoryboardSound::DeleteDisplays() {
    for (int32_t i = 0; i < mDisplays.Count(); ++i)
        delete GetTrackDisplay(i);
    mDisplays.RemoveAt(0, mDisplays.Count());
}

void cPanelStoryboardSound::ShiftRowGadgets(int32_t dy) { (void)dy; }

void cPanelStoryboardSound::OpenAddMenu() {}

cPanelStoryboardSound* GetStoryboardSoundPanel() { return gLivePanel; }

void RefreshStoryboardSoundPanel() {
    if (gLivePanel != nullptr && gLivePanel->GetDocument() != nullptr && gLivePanel->GetWindow() != nullptr)
        gLivePanel->Refresh();
}

cTrackDisplay::~cTrackDisplay() {
    for (int32_t i = 0; i < mPlanes.Count(); ++i)
        delete GetPlane(i);
}

cPSSTrackPlane* cTrackDisplay::GetPlane(int32_t index) const {
    return static_cast<cPSSTrackPlane*>(mPlanes[index]);
}
