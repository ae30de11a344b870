/*
 * Plays a particle effect live in its own window, either stepping through the presets of the
 * particle bin or showing the owner's current settings. Window events and the idle callback pick
 * settings and load them into a private working copy; the play thread builds a simulation from
 * that copy and draws it. Finished frames pass through one display block, guarded by a ready flag
 * that the thread sets and the idle callback clears. The working copy, the simulation and the
 * picture blocks are shared without a lock, so the thread must be stopped before they are
 * replaced.
 */
#include "effects/particles/particle_browser.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "config/config_manager.h"
#include "config/localisation.h"
#include "document/multi_project.h"
#include "effects/bins/bin.h"
#include "effects/filters/filter_registry.h"
#include "effects/keys/key_list.h"
#include "effects/params/parameter_point.h"
#include "effects/params/parameter_preview.h"
#include "effects/particles/particle_filter.h"
#include "effects/particles/particle_preset.h"
#include "effects/particles/particle_simulation.h"
#include "foundation/config_file.h"
#include "foundation/file_system.h"
#include "foundation/system_info.h"
#include "foundation/wide_string_list.h"
#include "gui/interface_scale.h"
#include "gui/menu.h"
#include "gui/modal_loop.h"
#include "gui/requester.h"

namespace nFilterStack {

namespace {

// Pressed and held-move share one handler, and their data, like that of a release, is read as a
// cAIPointerEvent.
constexpr uint32_t kBrowserEventClosing = 101;
constexpr uint32_t kBrowserEventResized = 105;
constexpr uint32_t kBrowserEventPressed = 200;
constexpr uint32_t kBrowserEventReleased = 201;
constexpr uint32_t kBrowserEventHeldMove = 209;
// Layout creates the gadgets under these numbers and OnWindowEvent picks its action by them, so a
// new gadget needs its own number and a case there.
constexpr int32_t kGadgetPicture = 1;
constexpr int32_t kGadgetName = 2;
constexpr int32_t kGadgetNext = 3;
constexpr int32_t kGadgetPrevious = 4;
constexpr int32_t kGadgetApply = 5;
constexpr int32_t kGadgetQualityLabel = 6;
constexpr int32_t kGadgetQuality = 7;
constexpr int32_t kGadgetFullLabel = 8;
constexpr int32_t kGadgetFull = 9;
constexpr int32_t kGadgetImportLibrary = 10;
// Steps per second of the playback. Run rounds its clock to this rate, the simulation gets it as
// its frame rate and FollowPointer turns seconds into key time with it, so the three have to
// agree.
constexpr double kPlayRate = 25.0;
// Put before the name of each imported preset. OpenWindow looks for this prefix to tell whether
// the library is already in the bin.
const cWString kLibraryPrefix(u"Presets/");

cIntRect BrowserRect(int32_t x, int32_t y, int32_t w, int32_t h) {
    cIntRect r;
    r.Set(x, y, w, h);
    return r;
}

cBin* ParticleBin() {
    return FindBin(cFSFParticles::StaticBinAUID());
}

// True for the bookkeeping folders of the CVS version control system, in upper, lower or mixed
// case. Only a to z are raised, by 32: 'c' (99) becomes 'C' (67).
bool IsCvsFolder(const cWString& name) {
    if (name.Length() != 3)
        return false;
    for (int32_t i = 0; i < 3; ++i) {
        const char16_t c =
            name.Text()[i] >= u'a' && name.Text()[i] <= u'z' ? char16_t(name.Text()[i] - 32) : name.Text()[i];
        if (c != u"CVS"[i])
            return false;
    }
    return true;
}

// Adds the presets below a folder to the bin and returns how many were added. The root stays the
// same through the recursion, because item names are built from the path relative to it. A folder
// that can't be listed, or one more than 32 levels down, counts as 0, which also ends an endless
// chain of linked folders.
int32_t ImportFolder(cBin& bin, const cFilePath& root, const cFilePath& folder, int32_t depth) {
    cFileSystemInterface* files = GetOSFileSystem();
    cWStringList names;
    if (depth > 32 || !files->List(folder, names, 0, kListSkipHidden))
        return 0;
    int32_t added = 0;
    const cWString rootText = root.GetText();
    for (int32_t i = 0; i < names.Count(); ++i) {
        const cFilePath path = cFilePath::Combine(folder, names[i]);
        const int32_t type = files->Type(path);
        if (type == 2) {
            if (!IsCvsFolder(names[i]))
                added += ImportFolder(bin, root, path, depth + 1);
            continue;
        }
        if (type != 3 || !IsParticlePresetName(names[i]))
            continue;
        // With the root "C:\libs", the file "C:\libs\Fire\Torch" plus a four-character ending
        // becomes "\Fire\Torch" plus that ending, then "/Fire/Torch", and at last
        // "Presets/Fire/Torch". The slashes matter later: they make the submenus of the name menu.
        cWString relative = path.GetText();
        if (relative.Length() >= rootText.Length() && cWString(relative.Text(), rootText.Length()) == rootText)
            relative = cWString(relative.Text() + rootText.Length(), relative.Length() - rootText.Length());
        cWString name;
        for (int32_t k = 0; k < relative.Length(); ++k)
            name += relative.Text()[k] == u'\\' ? u'/' : relative.Text()[k];
        while (name.Length() > 0 && name.Text()[0] == u'/')
            name = cWString(name.Text() + 1, name.Length() - 1);
        name = kLibraryPrefix + cWString(name.Text(), std::max(0, name.Length() - 4));
        // A name already in the bin is skipped before its file is read, so a repeated import adds
        // only the new presets.
        if (bin.FindItem(name) != nullptr)
            continue;
        cFSFParticles preset(nullptr);
        preset.LoadPreset(path);
        auto* item = new (std::nothrow) cFilterBinable(preset, bin);
        if (item == nullptr)
            continue;
        item->SetName(name);
        bin.AddItem(item);
        ++added;
    }
    return added;
}

} // namespace

// The owner is kept as a plain pointer and used without a check when the window opens and when
// settings are read or applied, so it must outlive that use. The toggle may be null. The rectangle
// set here serves the first opening only; closing the window stores its last place and size.
cParticlesBrowser::cParticlesBrowser(cFSFParticles* owner, uint8_t mode, cParameterPreviewPanel* toggle)
    : nOS::cThread(cWString(u"CRV:Particles")), mOwner(owner), mToggle(toggle), mMode(mode) {
    mRect[0] = UiScale(100);
    mRect[1] = UiScale(100);
    mRect[2] = UiScale(400);
    mRect[3] = UiScale(400);
}

// Closing the window already stops the thread and frees the working data through the closing
// event. The two further calls cover the case where no window exists, such as a failed OpenWindow
// that left a working copy behind.
cParticlesBrowser::~cParticlesBrowser() {
    CloseWindow();
    StopThread();
    Forget();
}

// Gives an empty path when there is no configuration manager.
cFilePath cParticlesBrowser::PresetLibraryFolder() {
    cConfigManager* manager = cConfigManager::Get();
    return manager != nullptr ? manager->GetSetFolderFile(cWString(u"particlelibs")) : cFilePath();
}

// Returns the number of presets added, 0 when the particle bin doesn't exist.
int32_t cParticlesBrowser::ImportPresetLibrary(const cFilePath& root, const cFilePath& folder) {
    cBin* bin = ParticleBin();
    return bin != nullptr ? ImportFolder(*bin, root, folder, 0) : 0;
}

void cParticlesBrowser::StopThread() {
    StopIfRunning();
}

// Call it only with the thread stopped, since Run uses these objects without a lock. The
// simulation goes first because its emitters hold pointers to parameters of the working copy.
void cParticlesBrowser::Forget() {
    mSimulation.reset();
    cKeyList::Destroy(mPointerKeys);
    mPointerKeys = nullptr;
    mCopy.reset();
    mPreview.reset();
}

// Starts a fresh pointer path whose track 1 begins at the last known pointer position. Run calls
// it at each restart, so a path from the earlier playback isn't carried over. The list stays null
// if it can't be created, which FollowPointer checks.
void cParticlesBrowser::MakePointerKeys() {
    cKeyList::Destroy(mPointerKeys);
    mPointerKeys = CreateKeyList("", "");
    if (mPointerKeys == nullptr)
        return;
    mPointerKeys->BeginChange();
    mPointerKeys->CreateTrack(1, "", kKeyTypePoint, cKeyArgs::Point(mPointerX.load(), mPointerY.load(), 0.0));
}

// Records the pointer position in the private key list, then copies that whole track over the
// position keys of the emitters in the simulation. Emitters without a position parameter or
// without a position track are left alone.
void cParticlesBrowser::FollowPointer(double time) {
    if (mPointerKeys == nullptr)
        MakePointerKeys();
    cKeyList* keys = mCopy != nullptr ? mCopy->KeyList() : nullptr;
    if (mPointerKeys == nullptr || keys == nullptr || mSimulation == nullptr)
        return;
    // The key is set 0.05 seconds, or 1.25 steps, ahead of the time about to be played: at 0.4
    // seconds it lands at 0.45 * 25 = 11.25.
    mPointerKeys->SetTime((time + 0.05) * kPlayRate, false);
    mPointerKeys->AddKey(1);
    mPointerKeys->SetTrackValue(1, cKeyArgs::Point(mPointerX.load(), mPointerY.load(), 0.0));
    for (const auto& emitter : mSimulation->Emitters()) {
        if (emitter->parameters.position == nullptr)
            continue;
        const cValueArray<int32_t> ids = emitter->parameters.position->KeyTrackIds();
        if (ids.Count() > 0)
            keys->CopyTrackKeys(mPointerKeys, 1, ids[0]);
    }
}

double cParticlesBrowser::PlayedTime() const {
    return mSimulation != nullptr ? mSimulation->CurrentTime() : 0.0;
}

// The closing event also switches the toggle off. It clears mWindow before doing so, so if that
// change leads back here, CloseWindow finds nothing to close.
void cParticlesBrowser::OnToggleChanged() {
    if (mToggle == nullptr)
        return;
    if (mToggle->Value())
        OpenWindow();
    else
        CloseWindow();
}

// Runs on the play thread, called from Run. Without a working copy there is no simulation
// afterwards, and Run idles.
void cParticlesBrowser::RebuildSimulation() {
    mSimulation.reset();
    if (mCopy == nullptr)
        return;
    mSimulation = mCopy->BuildSimulation();
    mSimulation->frameRate = kPlayRate;
    mSimulation->pixelAspect = 1.0;
    // mZoom counts window pixels, while the preview block has half as many each way unless full
    // resolution is on; hence the division by 2. Layout sets the same scale when the size changes.
    mSimulation->drawScaleX = mSimulation->drawScaleY = mZoom / (mFullResolution != 0 ? 1 : 2);
    mRestart = 1;
}

// Does nothing when the window is already open. If the window can't be created, the new working
// copy stays until the next opening or the destructor replaces or frees it.
void cParticlesBrowser::OpenWindow() {
    if (mWindow != nullptr)
        return;
    mCopy = std::make_unique<cFSFParticles>(nullptr);
    if (mMode == kModeBrowser) {
        // The library comes in with the first look at the presets.
        cBin* bin = ParticleBin();
        // One item whose name starts with the prefix and goes on after it is enough to skip the
        // import.
        bool hasLibrary = false;
        for (int32_t i = 0; bin != nullptr && i < bin->ItemCount() && !hasLibrary; ++i)
            hasLibrary = bin->Item(i)->GetName().Length() > kLibraryPrefix.Length() &&
                         cWString(bin->Item(i)->GetName().Text(), kLibraryPrefix.Length()) == kLibraryPrefix;
        if (!hasLibrary) {
            const cFilePath library = PresetLibraryFolder();
            ImportPresetLibrary(library, library);
        }
    }
    cWString title = *mOwner->UserName();
    if (title.IsEmpty())
        title = *mOwner->LocaleName();
    title += GetLocalizedText(mMode == kModeBrowser ? 42762 : 42763);
    mWindow = CreateRequester(BrowserRect(mRect[0], mRect[1], mRect[2], mRect[3]), cAIRequester::kCreateSizable, title,
                              OnWindowEvent);
    if (mWindow == nullptr)
        return;
    // OnWindowEvent finds the browser through this pointer and ignores events while it is null, so
    // it is set before the window is filled and opened.
    cAIRequester::SetUserData(mWindow, this);
    StopThread();
    // The picture blocks have to exist before SelectPreset starts the thread, because Run only
    // waits while they are missing.
    Layout();
    mWindow->Open();
    SelectPreset(mPresetIndex);
    // The closing event removes the callback with the same function and object, so the two
    // functors must stay alike.
    AddIdleCallback(cCallbackFunctor{&cParticlesBrowser::OnIdle, this, nullptr}, true);
}

// Deleting the window raises its closing event, which does the real cleanup: it stops the thread,
// stores the rectangle and frees the working data.
void cParticlesBrowser::CloseWindow() {
    if (mWindow == nullptr)
        return;
    cAIRequester* window = mWindow;
    cAIRequester::Delete(window);
    // The closing event forgot the window.
    mWindow = nullptr;
}

void cParticlesBrowser::FillBackground() {
    if (mPreview == nullptr || !mPreview->HasPixels())
        return;
    const uint32_t black = 0xFF000000u;
    mPreview->Fill(&black);
}

// Rebuilds the gadgets and the picture blocks for the current window size. The thread must be
// stopped, because the blocks it draws into are replaced here. Widths and heights are held at 1 or
// more so that a very small window still gives valid rectangles.
void cParticlesBrowser::Layout() {
    if (mWindow == nullptr)
        return;
    cAIRequester::RemoveAllGadgets(mWindow);
    const cIntRect inner = mWindow->GetRect(3);
    const int32_t row = UiScale(17), gap = UiScale(3);
    int32_t y = inner.y;
    if (mMode == kModeBrowser) {
        mWindow->AddActionButton(kGadgetApply, BrowserRect(inner.x, y, UiScale(119), row), GetLocalizedText(42701));
        const int32_t nextX = inner.x + inner.width - row;
        const int32_t previousX = nextX - gap - row;
        mWindow->AddActionButton(kGadgetNext, BrowserRect(nextX, y, row, row), cWString(u">"));
        mWindow->AddActionButton(kGadgetPrevious, BrowserRect(previousX, y, row, row), cWString(u"<"));
        cAIRequester::SetGadgetImage(mWindow, kGadgetNext, LoadIconCopy(cWString(u"SystemDown.dip")), 0);
        cAIRequester::SetGadgetImage(mWindow, kGadgetPrevious, LoadIconCopy(cWString(u"SystemUp.dip")), 0);
        const int32_t nameX = inner.x + UiScale(119) + gap;
        mWindow->AddActionButton(kGadgetName, BrowserRect(nameX, y, std::max(1, previousX - UiScale(4) - nameX), row),
                                 cWString(u"Bin"));
        y += row + UiScale(2);
    }
    int32_t x = inner.x;
    mWindow->AddText(kGadgetFullLabel, BrowserRect(x, y, UiScale(119), row), GetLocalizedText(42703));
    x += UiScale(119) + gap;
    mWindow->AddToggleGadget(kGadgetFull, BrowserRect(x, y, UiScale(21), row), cWString(), mFullResolution != 0);
    x += UiScale(21) + gap;
    mWindow->AddText(kGadgetQualityLabel, BrowserRect(x, y, UiScale(119), row), GetLocalizedText(42704));
    x += UiScale(119) + gap;
    mWindow->AddToggleGadget(kGadgetQuality, BrowserRect(x, y, UiScale(21), row), cWString(), mQuality != 0);
    x += UiScale(21) + gap;
    if (mMode == kModeBrowser)
        mWindow->AddActionButton(kGadgetImportLibrary, BrowserRect(x, y, std::max(1, inner.x + inner.width - x), row),
                                 GetLocalizedText(42702));
    y += row + UiScale(2);
    const int32_t areaHeight = std::max(1, inner.y + inner.height - y);
    mWindow->AddArea(kGadgetPicture, BrowserRect(inner.x, y, inner.width, areaHeight));
    // The picture reports the pointer's moves while it is pressed.
    mWindow->SetGadgetHoldReport(kGadgetPicture, true);
    ShowPresetName();
    int32_t width = 0, height = 0;
    cAIRequester::GetGadgetSize(mWindow, kGadgetPicture, &width, &height);
    // At least 2 pixels each way, so that the half-size preview still has one.
    width = std::max(width, 2);
    height = std::max(height, 2);
    // The preview is drawn at 1/d of the window size and then scaled up: a 400 by 300 picture
    // gives a 200 by 150 preview at half resolution.
    const int32_t d = mFullResolution != 0 ? 1 : 2;
    mPreview = std::make_unique<cRGBABlock>(std::max(1, width / d), std::max(1, height / d));
    mDisplay = std::make_unique<cRGBABlock>(width, height);
    // The gadget owns the picture it shows; each new frame is copied into it.
    mShown = cRGBABlock::Clone(mDisplay.get());
    cAIRequester::SetGadgetImage(mWindow, kGadgetPicture, mShown, 0);
    FillBackground();
    const cMultiProject* clip = GetCurrentProject();
    if (clip != nullptr && clip->mWidth > 0 && clip->mHeight > 0) {
        const double aspect = clip->mPixelAspect > 0 ? clip->mPixelAspect : 1.0;
        // The smaller ratio wins, so the clip fills the picture and may run over one side. For a
        // 1920 by 1080 clip with square pixels and a 200 by 150 preview the ratios are 9.6 and
        // 7.2, so mZoom is 2 / 7.2 = 0.278 window pixels per clip pixel and the draw scale 0.139.
        // Without a clip the earlier zoom stays.
        mZoom = d / std::min(double(clip->mWidth) / mPreview->Width(), clip->mHeight * aspect / mPreview->Height());
    }
    if (mSimulation != nullptr)
        mSimulation->drawScaleX = mSimulation->drawScaleY = mZoom / d;
}

// With an index outside the bin the button keeps the label it has.
void cParticlesBrowser::ShowPresetName() {
    if (mWindow == nullptr || mMode != kModeBrowser)
        return;
    cBin* bin = ParticleBin();
    if (bin != nullptr && mPresetIndex >= 0 && mPresetIndex < bin->ItemCount())
        mWindow->SetGadgetLabel(kGadgetName, bin->Item(mPresetIndex)->GetName());
}

// Loads the settings to play and starts the thread anew. In browser mode a bad index is turned
// away before anything is stopped, so the present playback goes on. In the other mode the index
// isn't used and the owner's settings are read again.
void cParticlesBrowser::SelectPreset(int32_t index) {
    if (mMode == kModeBrowser) {
        cBin* bin = ParticleBin();
        if (bin == nullptr || index < 0 || index >= bin->ItemCount())
            return;
        mPresetIndex = index;
        StopThread();
        // The simulation is dropped before the working copy is loaded, since it refers to the
        // copy's parameters. Finding none, Run builds a new one and restarts the clock.
        mSimulation.reset();
        cKeyList::Destroy(mPointerKeys);
        mPointerKeys = nullptr;
        if (mCopy == nullptr)
            mCopy = std::make_unique<cFSFParticles>(nullptr);
        if (auto* item = dynamic_cast<cFilterBinable*>(bin->Item(index)))
            item->LoadInto(*mCopy);
        ShowPresetName();
        Start();
        return;
    }
    StopThread();
    mSimulation.reset();
    cKeyList::Destroy(mPointerKeys);
    mPointerKeys = nullptr;
    // A copy of the owner's settings, apart from any stack.
    mCopy = std::make_unique<cFSFParticles>(nullptr);
    cConfigFile settings;
    // The settings travel through a configuration object in memory. Save and Load must be given
    // the same name, or the copy wouldn't find what the owner wrote.
    mOwner->Save(settings, cFilePath(), cWString(u"Preview"));
    mCopy->Load(settings, cFilePath(), cWString(u"Preview"));
    // The copy now holds the owner's latest settings, so a waiting request would only restart the
    // playback once more.
    mRestartRequest = 0;
    Start();
}

// Loads the chosen preset into the owner itself, not into the working copy.
void cParticlesBrowser::ApplyPreset() {
    cBin* bin = ParticleBin();
    if (mMode != kModeBrowser || bin == nullptr || mPresetIndex < 0 || mPresetIndex >= bin->ItemCount())
        return;
    if (auto* item = dynamic_cast<cFilterBinable*>(bin->Item(mPresetIndex)))
        item->LoadInto(*mOwner);
}

// The play loop. It draws a frame only after the last one has been taken, so a slow window drops
// steps instead of piling them up: the time comes from the clock, not from a frame count.
void cParticlesBrowser::Run() {
    while (!IsStopRequested()) {
        if (mFrameReady != 0) {
            nOS::Sleep(10);
            continue;
        }
        const double now = nOS::GetTime();
        if (mRestart != 0 || mPlayStart == 0 || mSimulation == nullptr) {
            RebuildSimulation();
            // This has to come after RebuildSimulation, which sets the flag itself; cleared
            // earlier, it would cause a rebuild on every pass.
            mRestart = 0;
            mPlayStart = now;
            MakePointerKeys();
        }
        if (mSimulation == nullptr || mPreview == nullptr || mDisplay == nullptr) {
            nOS::Sleep(50);
            continue;
        }
        // Rounds the elapsed time down to a whole step: after 0.13 seconds, 3.25 steps become 3
        // and the time is 0.12.
        const double c = std::floor((now - mPlayStart) * kPlayRate) / kPlayRate;
        // A step already drawn is skipped. Time 0 is let through, because a simulation standing at
        // 0 would otherwise not show its first frame.
        if (c != mSimulation->CurrentTime() || c == 0) {
            // A drag on the picture moves every emitter along the pointer's path.
            if (mPointerMoved.exchange(0) != 0)
                FollowPointer(c);
            mSimulation->AdvanceTo(c);
            mSimulation->Draw(mPreview.get(), mQuality == 0, 0);
            mPreview->CopyScaledTo(0, mDisplay.get(), 0);
            // From here until OnIdle clears the flag the display block belongs to the window side.
            // The preview block may be wiped at once, since OnIdle reads only the display block.
            mFrameReady = 1;
            // While the pointer is held the particles leave trails.
            if (mPointerHeld == 0)
                FillBackground();
        }
        nOS::Sleep(5);
    }
}

// Copies a finished frame into the gadget's picture, shows it and only then hands the display
// block back to the thread.
void cParticlesBrowser::OnIdle(void* object) {
    auto* browser = static_cast<cParticlesBrowser*>(object);
    if (browser == nullptr || browser->mWindow == nullptr)
        return;
    if (browser->mFrameReady != 0 && browser->mDisplay != nullptr) {
        cRGBABlock::CopyIfSameSize(browser->mDisplay.get(), browser->mShown);
        cAIRequester::DrawImageInGadget(browser->mWindow, kGadgetPicture, 0, 0, browser->mDisplay->Width(),
                                        browser->mDisplay->Height());
        browser->mFrameReady = 0;
    }
    // The restart is done here and not in Run, because SelectPreset stops the play thread and so
    // can't be called from it. The request is cleared first, so one made later isn't lost.
    if (browser->mRestartRequest != 0) {
        browser->mRestartRequest = 0;
        browser->SelectPreset(browser->mPresetIndex);
    }
}

int64_t cParticlesBrowser::OnWindowEvent(cAIRequester* requester, uint32_t code, void* data) {
    auto* browser = static_cast<cParticlesBrowser*>(cAIRequester::GetUserData(requester));
    if (browser == nullptr)
        return 1;
    switch (code) {
    // The callback and the thread are stopped before anything is freed. The rectangle is read
    // while the requester still exists, and the next opening uses it.
    case kBrowserEventClosing: {
        RemoveIdleCallback(cCallbackFunctor{&cParticlesBrowser::OnIdle, browser, nullptr});
        browser->StopThread();
        const cIntRect rect = requester->GetRect(0);
        browser->mRect[0] = rect.x, browser->mRect[1] = rect.y, browser->mRect[2] = rect.width,
        browser->mRect[3] = rect.height;
        browser->mWindow = nullptr;
        browser->mShown = nullptr;
        browser->Forget();
        browser->mPlayStart = 0;
        if (browser->mToggle != nullptr && browser->mToggle->Value())
            browser->mToggle->SetValue(false);
        return 1;
    }
    // The simulation and its start time are kept, so the playback goes on at the new size instead
    // of starting over.
    case kBrowserEventResized:
        browser->StopThread();
        browser->Layout();
        browser->Start();
        return 1;
    case kBrowserEventPressed:
    case kBrowserEventHeldMove: {
        const auto* pointer = static_cast<const cAIPointerEvent*>(data);
        // A working copy exists while the window plays (it changes only while the thread stands still).
        if (pointer == nullptr || pointer->gadget != kGadgetPicture || browser->mCopy == nullptr)
            return 1;
        // Dividing by the zoom turns window pixels into clip pixels: at a zoom of 0.278, 300
        // pixels become about 1080. The position is stored before mPointerMoved is set, so the
        // thread doesn't see the flag with old coordinates.
        browser->mPointerX = pointer->x / browser->mZoom;
        browser->mPointerY = pointer->y / browser->mZoom;
        if (code == kBrowserEventPressed) {
            // A press on the picture holds the button down until its release.
            browser->mPointerHeld = 1;
            // A press starts the effect again, with the new path beginning at the pressed point;
            // later moves only extend that path.
            browser->mRestart = 1;
        }
        browser->mPointerMoved = 1;
        return 1;
    }
    // The buttons act on release, not on press. On the picture, a release stores the last position
    // and ends the trails.
    case kBrowserEventReleased: {
        const auto* pointer = static_cast<const cAIPointerEvent*>(data);
        if (pointer == nullptr)
            return 1;
        if (pointer->gadget == kGadgetPicture) {
            if (browser->mCopy != nullptr) {
                browser->mPointerX = pointer->x / browser->mZoom;
                browser->mPointerY = pointer->y / browser->mZoom;
                browser->mPointerHeld = 0;
                browser->mPointerMoved = 1;
            }
            return 1;
        }
        cBin* bin = ParticleBin();
        const int32_t count = bin != nullptr ? bin->ItemCount() : 0;
        switch (pointer->gadget) {
        case kGadgetNext:
            // Both directions wrap around: with 5 presets, next goes from 4 to 0 and previous from
            // 0 to 4.
            if (count > 0)
                browser->SelectPreset(browser->mPresetIndex + 1 >= count ? 0 : browser->mPresetIndex + 1);
            break;
        case kGadgetPrevious:
            if (count > 0)
                browser->SelectPreset(browser->mPresetIndex <= 0 ? count - 1 : browser->mPresetIndex - 1);
            break;
        case kGadgetApply:
            browser->ApplyPreset();
            break;
        case kGadgetName: {
            // Every preset by name, sorted; a "/" in a name makes a submenu ("Presets/..." for the library).
            cAIMenu menu;
            // The bin index is the entry's number, so the choice still names the right preset
            // after sorting. A negative result means nothing was chosen.
            for (int32_t i = 0; i < count; ++i)
                menu.AddItem(bin->Item(i)->GetName(), i, 0, nullptr, nullptr);
            menu.Sort();
            const int32_t chosen = cAIMenu::PopupAtGadget(&menu, browser->mPresetIndex, 0, requester, kGadgetName);
            if (chosen >= 0)
                browser->SelectPreset(chosen);
            break;
        }
        case kGadgetQuality:
            // No restart is needed, as Run reads the setting again for each frame it draws.
            browser->mQuality = browser->mQuality != 0 ? 0 : 1;
            break;
        case kGadgetFull:
            // This changes the size of the preview block, so the thread is stopped and Layout
            // makes the blocks anew before it starts again.
            browser->mFullResolution = browser->mFullResolution != 0 ? 0 : 1;
            browser->StopThread();
            browser->Layout();
            browser->mRestart = 1;
            browser->Start();
            break;
        case kGadgetImportLibrary: {
            const cFilePath library = PresetLibraryFolder();
            ImportPresetLibrary(library, library);
            // If the bin was empty before, the current index may only now point at a preset, so
            // the label is refreshed.
            browser->ShowPresetName();
            break;
        }
        default:
            break;
        }
        return 1;
    }
    default:
        return 1;
    }
}

} // namespace nFilterStack
