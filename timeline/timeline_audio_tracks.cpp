// The sound strip over the clip's mixer: its rows, the track operations and their undo records.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "config/localisation.h"
#include "document/color_groups.h"
#include "document/document.h"
#include "document/layer_list.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "document/shot.h"
#include "foundation/result_code.h"
#include "foundation/user_interaction.h"
#include "gui/color_scheme.h"
#include "gui/cursor_shapes.h"
#include "gui/interface_scale.h"
#include "gui/menu.h"
#include "gui/messages.h"
#include "gui/requester.h"
#include "gui/scroller.h"
#include "gui/value_requester.h"
#include "image/rgba_block.h"
#include "sound/sound_envelope.h"
#include "sound/sound_files.h"
#include "sound/track_mixer.h"
#include "sound/track_simple.h"
#include "timeline/timeline_audio.h"
#include "timeline/timeline_audio_planes.h"
#include "timeline/timeline_audio_undo.h"
#include "timeline/timeline_menus.h"

namespace {

// Numbers for GetLocalizedText, which supplies the words shown. Several serve more than one place:
// kTextChangeTracks names the undo step of a duplicate, a split, a move in time and a grouped drag
// alike.
constexpr uint32_t kTextMaster = 71038;
constexpr uint32_t kTextCannotOpenSound = 71018;
constexpr uint32_t kTextSoundLoaded = 71019;
constexpr uint32_t kTextOk = 1005;
constexpr uint32_t kTextAddTrack = 71010;
constexpr uint32_t kTextDeleteTrack = 71012;
constexpr uint32_t kTextChangeTracks = 71014;
constexpr uint32_t kTextMoveTrack = 10085064;
constexpr uint32_t kTextSplitHere = 71022;
constexpr uint32_t kTextTimeAreaHelp = 71035;
constexpr uint32_t kTextDisclosureHelp = 71025;
constexpr uint32_t kTextNameHelp = 71027;
constexpr uint32_t kTextMuteHelp = 71029;
constexpr uint32_t kTextMenuHelp = 71031;
constexpr uint32_t kTextVolumeHelp = 71033;
constexpr uint32_t kTextLockHelp = 71041;
constexpr uint32_t kTextUnprotect = 60364;
constexpr uint32_t kTextLoadSound = 71036;
constexpr uint32_t kTextReloadSounds = 28510;
constexpr uint32_t kTextLocked = 71040;
constexpr uint32_t kTextSetStart = 71042;
constexpr uint32_t kTextDelete = 71044;
constexpr uint32_t kTextDuplicate = 71046;
constexpr uint32_t kTextStartTime = 71048;
constexpr uint32_t kTextMoveUp = 95191049;
constexpr uint32_t kTextMoveDown = 95191050;
constexpr uint32_t kTextMoveSoundHere = 95191052;
constexpr int32_t kWaitCursor = 2;
constexpr uint32_t kRowEventDown = 200;
constexpr uint32_t kRowEventUp = 201;
constexpr uint32_t kRowEventHeld = 209;
constexpr uint32_t kRowEventFilesDropped = 218;
constexpr uint32_t kRowEventSlider = 214;
// The recent sound files in the master row's menu take the ids 1, 2, 3 and so on, so these two
// stay apart from them as long as the history holds fewer than 1111 files.
constexpr int32_t kItemLoadSound = 1111;
constexpr int32_t kItemReloadSounds = 1112;
// Colour group items begin at this id, so the chosen id less 100 is the colour index: 103 stands
// for colour 3. The item that opens the groups panel is 100 + 14 = 114, and ChooseColorGroup tests
// for it before it tests the range of groups.
constexpr int32_t kItemFirstGroup = 100;
constexpr int32_t kItemEditGroupsOffset = 14;
constexpr int32_t kSoundSearchList = 1;
constexpr int64_t kRowConsumed = 42;
// Bits of the pointer event's modifiers. Control on a sound wave starts a group move, and Shift
// along with it drops the restriction to the pressed sound's colour.
constexpr int32_t kRowShift = 1;
constexpr int32_t kRowControl = 2;

// The current clip's mixer, or null.
nSound::cTrackMixer* ClipMixer() {
    cMultiProject* clip = GetCurrentProject();
    return clip != nullptr ? clip->mAudioMixer : nullptr;
}

// Compares pointers among the mixer's direct tracks; tracks inside a nested mixer are not
// searched. A null mixer ends the loop at once and gives -1, so callers may pass ClipMixer()
// unchecked. In turn an index of 0 or more proves that the mixer is not null, which MoveTrackDown
// and MoveTrackBy rely on before they call CountTracks.
int32_t IndexOfTrack(const nSound::cTrackMixer* mixer, const nSound::cTrack* track) {
    for (int32_t i = 0; mixer != nullptr && i < mixer->CountTracks(); ++i) {
        if (mixer->GetTrack(i) == track) {
            return i;
        }
    }
    return -1;
}

// The four envelope times of a track with a simple envelope (false without one) and setting them as they are.
nSound::cEnvelopeSimple* SimpleEnvelopeOf(const nSound::cTrack* track) {
    return GetSimpleEnvelope(track);
}

// Fills the array in the order fade-in start, fade-in end, fade-out start, fade-out end, which is
// the order SetEnvelopeTimes reads. The times are seconds counted from the track's own start, not
// from the start of the clip. When the result is false the array is left untouched.
bool GetEnvelopeTimes(nSound::cTrack* track, double times[4]) {
    const nSound::cEnvelopeSimple* envelope = SimpleEnvelopeOf(track);
    if (envelope == nullptr) {
        return false;
    }
    times[0] = envelope->GetFadeInStart();
    times[1] = envelope->GetFadeInEnd();
    times[2] = envelope->GetFadeOutStart();
    times[3] = envelope->GetFadeOutEnd();
    return true;
}

// A track without a simple envelope is left alone and is not told of a change. Otherwise Changed
// follows the new times, so that the track learns of them after they are in place.
void SetEnvelopeTimes(nSound::cTrack* track, const double times[4]) {
    if (nSound::cEnvelopeSimple* envelope = SimpleEnvelopeOf(track); envelope != nullptr) {
        envelope->Set(times[0], times[1], times[2], times[3]);
        track->Changed();
    }
}

// Keeps the wait cursor up for a scope.
class cWaitCursor {
public:
    // The slot filled in here must reach PopCursor unchanged, so the object cannot be copied: a
    // copy would pop the same slot a second time. Since the destructor does the popping, early
    // returns in the track operations restore the cursor too.
    cWaitCursor() { PushCursor(mSlot, kWaitCursor); }
    ~cWaitCursor() { PopCursor(mSlot); }
    cWaitCursor(const cWaitCursor&) = delete;
    cWaitCursor& operator=(const cWaitCursor&) = delete;

private:
    int32_t mSlot = 0;
};

// Frameless child windows without title and close gadgets: those would lie over the row and take its presses.
constexpr uint32_t kRowWindowFlags = cAIRequester::kCreateChild | cAIRequester::kCreateFrameless |
                                     cAIRequester::kCreateNoTitleGadget | cAIRequester::kCreateNoTitleHeight |
                                     cAIRequester::kCreateNoClose;
// The three sizes fit GetHeight. An opened row is 38 high and loses 1 to the frame at the top and
// at the bottom, which leaves 36: a 17 button with a 19 second colour button under it, or a line
// of 19 with a 17 slider below. A collapsed row of 19 leaves 17, just one button. Change these and
// GetHeight together.
constexpr int32_t kButtonSize = 17;
constexpr int32_t kLineHeight = 19;
constexpr int32_t kButtonGap = 3;
constexpr uint32_t kAlignLeft = 0x1;
constexpr int32_t kSchemeSelected = 34;
constexpr int32_t kSchemeDefaultElement = 45;

// A button's icon, tinted by a colour when one is given; the letter when the icon cannot be loaded.
void SetButtonIcon(cAIRequester* window, int32_t id, const char16_t* name, const char16_t* fallback,
                   uint32_t tint = 0) {
    SetGadgetIconTinted(window, id, cWString(name), cWString(fallback), tint);
}

// The volume slider's picture: a wedge, the lower part of a capsule along the line just below the picture whose
// radius grows from nothing at the left edge to the picture's height at the right one.
void SetSliderWedge(cAIRequester* window, int32_t id) {
    int32_t width = 0;
    int32_t height = 0;
    cAIRequester::GetGadgetSize(window, id, &width, &height);
    // The picture takes half of the gadget's height. Both sizes are held at 1 or more so that a
    // gadget without extent still gives a valid block.
    height = std::max(height / 2, 1);
    width = std::max(width, 1);
    auto* wedge = new (std::nothrow) cRGBABlock(width, height);
    if (wedge == nullptr || wedge->mPixels == nullptr) {
        // Covers both failures, no object and an object without pixels; deleting null does
        // nothing. The slider then simply stays without its wedge.
        delete wedge;
        return;
    }
    const cRGBAPixel colour = ArgbPixel(GetSchemeColor(kSchemeSelected));
    const int32_t axis = height + 1;
    for (int32_t x = 0; x < width; ++x) {
        // With width 101 and height 8 the axis is 9. Column 0 has radius 0 and starts at row 9,
        // below the picture, so it stays empty; column 50 has radius 4 and fills rows 5 to 7;
        // column 100 has radius 8 and fills rows 1 to 7. A picture one pixel wide takes the full
        // radius, which avoids dividing by zero.
        const int32_t radius = width > 1 ? height * x / (width - 1) : height;
        const int32_t first = std::max(axis - radius, 0);
        if (first < height) {
            wedge->FillRect(x, first, x, height - 1, &colour);
        }
    }
    // A result of 0 means the gadget did not take the picture, so it is freed here. Otherwise it
    // belongs to the gadget and must not be deleted.
    if (cAIRequester::SetGadgetImage(window, id, wedge, 0x4) == 0) {
        delete wedge;
    }
}

// The one callback shared by the row windows: it finds its row through the window's user data.
// That pointer is null until MakeRowWindow sets it and again once DeleteRowWindow has cleared it,
// and events in those spans are passed on as not consumed.
int64_t RowEvent(cAIRequester* window, uint32_t code, void* event) {
    auto* row = static_cast<cTimelineAudioTrack*>(cAIRequester::GetUserData(window));
    return row != nullptr ? row->HandleEvent(window, code, event) : cTimelineStrip::kNotConsumed;
}

void PlaceRowWindow(cAIRequester* window, int32_t yPixels) {
    // Takes off the window's inner top so that its contents, not its outer edge, lie at the wanted
    // height: for 40 with an inner top of 3 the window goes to 37.
    window->MoveToUnclamped(window->mX, yPixels - window->mInnerTop, true);
}

// The user data is cleared before the window is deleted, so an event sent while it closes no
// longer reaches the row. The caller's pointer is passed by reference and set to null, which makes
// a second call harmless.
void DeleteRowWindow(cAIRequester*& window) {
    if (window != nullptr) {
        cAIRequester::SetUserData(window, nullptr);
        cAIRequester::Delete(window);
        window = nullptr;
    }
}

// The strip has rows to change in place, or the change goes to the clip's mixer and the strip is rebuilt.
bool HasRows(const cTimelineAudioMultiTrack* strip) {
    // GetMasterMixer gives null unless row 0 is the master row, so after a true result callers use
    // the strip's master mixer without another check.
    return strip != nullptr && strip->CountRows() > 0 && strip->GetMasterMixer() != nullptr;
}

// Pushes a record made by new; a record no history took is dropped (its change stays done).
template <class tRecord, class... tArgs> void MakeRecord(tArgs... args) {
    // The records here carry out their change in their constructor, so making one is all a caller
    // has to do. Dropping a record is in keeping with the change because of its mOwned flag: a
    // dropped add leaves the track with the mixer, while a dropped deletion frees the track it
    // took out.
    auto* record = new (std::nothrow) tRecord(args...);
    if (record != nullptr && !record->WasPushed()) {
        delete record;
    }
}

// The plane gesture on a time image: one at a time in the program. A group move (Ctrl on a sound wave) drives the
// sound waves of every row that takes part.
cTimelineAudioTrackPlane* gCapturedPlane = nullptr;
std::vector<cTimelineAudioTrackPlane*> gGroupPlanes;

// A row that goes away takes its planes out of the gesture.
void ForgetGestureOf(const cTimelineAudioTrack* row) {
    // Asks the planes for their row, so it has to run while they still exist; the row's destructor
    // therefore calls it first. Without it the next drag or release would reach a deleted plane.
    if (gCapturedPlane != nullptr && gCapturedPlane->GetRow() == row) {
        gCapturedPlane = nullptr;
    }
    std::erase_if(gGroupPlanes, [row](const cTimelineAudioTrackPlane* plane) { return plane->GetRow() == row; });
}

// Reads the current clip's sound files again (looking for moved ones) and rebuilds the strip's rows.
void ReloadClipSounds(cTimelineAudioMultiTrack* strip) {
    cStoryboard* document = GetCurrentStoryboard();
    if (document != nullptr && document->GetCurrentDrawing() != nullptr) {
        cFilePathList files;
        document->GetCurrentDrawing()->CollectSoundFiles(files);
        if (files.Count() > 0) {
            cFilePathList& searchList = document->GetSearchList(kSoundSearchList);
            searchList.SetNoPrompt(false);
            nSound::ReloadSoundFiles(files, searchList);
        }
    }
    // Done even when there were no files to read. RefreshRows deletes the rows, among them the one
    // whose menu led here, so the caller must not use its row afterwards.
    NotifyMixerChanged();
    strip->RefreshRows();
}

// A row's track changed in its mixing (mute, lock, volume, colour group): no undo step, but the project that stores
// the track is marked changed.
void ChangeRowMixing(cTimelineAudioMultiTrack* strip, nSound::cTrack* track, const std::function<void()>& change) {
    // The document is found through the strip's clip; the current document stands in only when the
    // strip has no clip.
    cMultiProject* clip = strip != nullptr ? strip->GetOwner() : nullptr;
    ChangeTracksWithoutUndo(clip != nullptr ? clip->GetStoryboard() : GetCurrentStoryboard(), {track}, change);
}

} // namespace

// Gives a new track that the caller owns, or null when the file has no sound data or the data
// holds no samples. The callers pass it straight to a cAddTrackUndo, which hands it to a mixer.
nSound::cTrack* MakeSoundFileTrack(const cFilePath& path) {
    nSound::cDataCache* data = nSound::GetSoundDataCache(path, false);
    if (data == nullptr) {
        return nullptr;
    }
    if (data->GetSampleCount() <= 0) {
        // The reference from GetSoundDataCache is given back on the failing paths only. On success
        // it goes to the new track, so there is no Release at the end.
        data->Release();
        return nullptr;
    }
    const double duration = data->FramesToSeconds(data->GetSampleCount());
    auto* track = new (std::nothrow) nSound::cTrackSimple(data);
    if (track == nullptr) {
        data->Release();
        return nullptr;
    }
    // The fades have no length and the sound is heard from end to end: 96000 samples at 48000 a
    // second last 2.0 seconds and give the times 0, 0, 2, 2. The envelope is handed over to the
    // track.
    track->SetEnvelope(new (std::nothrow) nSound::cEnvelopeSimple(0.0, 0.0, duration, duration));
    track->BuildPeaks();
    return track;
}

void ShowSoundLoaded(uint32_t text, const cFilePath& path) {
    // The hook may be unset, in which case nothing is shown.
    if (const auto show = nBase::nUserInteraction::GetMainWindowHooks().setInfoBarText; show != nullptr) {
        show(GetLocalizedText(text) + path.GetFileName(), cWString(), false);
    }
}

// ---- Rows.

cTimelineAudioTrack::cTimelineAudioTrack(cTimelineAudioMultiTrack* strip, nSound::cTrack* track, bool shown)
    : mStrip(strip), mTrack(track), mShown(shown ? 1 : 0) {}

// The order matters: the gesture lets go of the planes before they are deleted. The row owns its
// planes and its two windows but not mTrack, which stays with the mixer or an undo record. The
// image was handed to the time window's gadget, so only the pointer is cleared here.
cTimelineAudioTrack::~cTimelineAudioTrack() {
    ForgetGestureOf(this);
    for (int32_t i = 0; i < mPlanes.Count(); ++i) {
        delete GetPlane(i);
    }
    mPlanes.RemoveAt(0, mPlanes.Count());
    DeleteRowWindow(mHeaderWindow);
    DeleteRowWindow(mTimeWindow);
    mImage = nullptr;
}

// The row takes ownership and deletes the plane in its destructor. The order of adding counts: a
// press goes to the first plane that is hit, and the first plane is drawn last, on top of the
// others. Null is ignored.
void cTimelineAudioTrack::AddPlane(cTimelineAudioTrackPlane* plane) {
    if (plane != nullptr) {
        mPlanes.Append(plane);
    }
}

// A row of a hidden colour group shrinks to a strip of 7. A shown one is 38 high when opened, with
// room for the volume slider, and 19 when collapsed. A row without a track counts as opened;
// BuildHeader makes the same test and must agree with it, or the slider would fall outside the
// window.
int32_t cTimelineAudioTrack::GetHeight() const {
    if (mShown == 0) {
        return 7;
    }
    return mTrack == nullptr || mTrack->IsDisclosed() ? 38 : 19;
}

cWString cTimelineAudioTrack::GetName() const {
    // A file track is named after its sound file.
    return mTrack != nullptr ? mTrack->GetName() : cWString();
}

// Seconds become frames first, since the strip measures its pixels in frames: at 24 frames a
// second, 2.5 seconds are frame 60. PixelToTime is the way back.
double cTimelineAudioTrack::TimeToPixel(double seconds) const {
    return mStrip->PixelOfFrame(seconds * mStrip->GetFrameRate());
}

double cTimelineAudioTrack::PixelToTime(double x) const {
    return mStrip->FrameAtPixel(x) / mStrip->GetFrameRate();
}

// Makes one child window of the row, as wide as the given area of the strip, and ties it to the
// row through the user data. The result is null when the strip has no window or none could be
// made, and the two build methods must cope with that. The window is left closed so that gadgets
// can be added first.
cAIRequester* cTimelineAudioTrack::MakeRowWindow(cAIRequester* stripWindow, int32_t areaId, int32_t y) {
    if (stripWindow == nullptr) {
        return nullptr;
    }
    int32_t width = 0;
    int32_t height = 0;
    cAIRequester::GetGadgetSizeUnits(stripWindow, areaId, &width, &height);
    cAIRequester* window =
        CreateChildRequesterAt(0, 0, std::max(width, 1), GetHeight(), kRowWindowFlags, cWString(), RowEvent);
    if (window == nullptr) {
        return nullptr;
    }
    cAIRequester::SetUserData(window, this);
    cAIRequester::AttachChildRequester(stripWindow, areaId, window);
    PlaceRowWindow(window, UiScale(y));
    return window;
}

// Builds the header from nothing, deleting an earlier one, and gives back the row's height even
// when no window could be made, so that whoever stacks the rows can carry on below this one.
int32_t cTimelineAudioTrack::BuildHeader(cAIRequester* stripWindow, int32_t areaId, int32_t y) {
    mHeaderParent = stripWindow;
    mHeaderAreaId = areaId;
    DeleteRowWindow(mHeaderWindow);
    mHeaderWindow = MakeRowWindow(stripWindow, areaId, y);
    if (mHeaderWindow == nullptr) {
        return GetHeight();
    }
    cAIRequester* window = mHeaderWindow;
    const cIntRect whole = window->GetRect(0);
    window->AddGadgetKind13(kFrameGadget, whole, cWString(), 0);
    cIntRect inner;
    inner.Set(whole.x + 1, whole.y + 1, std::max(whole.width - 2, 1), std::max(whole.height - 2, 1));
    // A hidden row keeps only a bar in its group's colour. It returns before any button is added,
    // so there is nothing on it to press or to refresh.
    if (mShown == 0) {
        window->AddText(kHiddenGadget, inner, cWString());
        if (mTrack != nullptr) {
            window->SetGadgetColor(kHiddenGadget, GroupColor(), 0);
        }
        window->Open();
        return GetHeight();
    }
    const bool disclosed = mTrack == nullptr || mTrack->IsDisclosed();
    const int32_t top = inner.y;
    int32_t x = inner.x;
    auto rect = [](int32_t left, int32_t upper, int32_t width, int32_t height) {
        cIntRect r;
        r.Set(left, upper, width, height);
        return r;
    };
    if (!IsMaster()) {
        window->AddActionButton(kColorGadget, rect(x, top, kButtonSize, kButtonSize), cWString());
        if (disclosed) {
            window->AddActionButton(kSecondColorGadget, rect(x, top + kButtonSize, kButtonSize, kLineHeight),
                                    cWString());
        }
        x += kButtonSize;
    }
    const int32_t disclosureLeft = x;
    window->AddActionButton(kDisclosureGadget, rect(x, top, kButtonSize, kButtonSize), cWString());
    SetButtonIcon(window, kDisclosureGadget, disclosed ? u"Uncollapsed02.dip" : u"Collapsed02.dip",
                  disclosed ? u"-" : u"+");
    window->SetGadgetHelp(kDisclosureGadget, GetLocalizedText(kTextDisclosureHelp), cWString());
    x += kButtonSize;
    // From the right edge leftwards: the menu, the mute and (sound rows) the lock.
    int32_t right = inner.x + inner.width - kButtonSize;
    window->AddActionButton(kMenuGadget, rect(right, top, kButtonSize, kButtonSize), cWString());
    SetButtonIcon(window, kMenuGadget, IsMaster() ? u"SoundAdd.dip" : u"SystemPopup.dip", IsMaster() ? u"+" : u"v");
    window->SetGadgetHelp(kMenuGadget, GetLocalizedText(kTextMenuHelp), cWString());
    // Worked from the right edge, an inner area from 1 with a width of 200 puts the menu at 184,
    // the mute at 164 and the lock at 144. The name then ends at 141, a gap before the lock. The
    // master row has no lock, so its name reaches up to the mute.
    right -= kButtonGap + kButtonSize;
    window->AddActionButton(kMuteGadget, rect(right, top, kButtonSize, kButtonSize), cWString());
    window->SetGadgetHelp(kMuteGadget, GetLocalizedText(kTextMuteHelp), cWString());
    if (!IsMaster()) {
        right -= kButtonGap + kButtonSize;
        window->AddActionButton(kLockGadget, rect(right, top, kButtonSize, kButtonSize), cWString());
        window->SetGadgetHelp(kLockGadget, GetLocalizedText(kTextLockHelp), cWString());
    }
    const int32_t nameLeft = x;
    window->AddTextAligned(kNameGadget, rect(x, top, std::max(right - kButtonGap - x, 1), kButtonSize), GetName(),
                           kAlignLeft);
    window->SetGadgetHelp(kNameGadget, GetLocalizedText(kTextNameHelp), cWString());
    if (disclosed) {
        // Both kinds of row start their slider at the same place. With the inner area at 1, a
        // sound row has its colour button at 1 and its disclosure button at 18, and the slider
        // begins at 18, beside the second colour button. The master has no colour button, so its
        // disclosure lies at 1 and its name, with the slider under it, at 18.
        const int32_t left = IsMaster() ? nameLeft : disclosureLeft;
        // The slider counts whole percents in 101 steps from 0 to 100: a volume of 0.5 shows as
        // 50, and HandleEvent turns 50 back into 0.5. Without a track it stands at 100.
        const int32_t volume = mTrack != nullptr ? int32_t(std::trunc(mTrack->GetVolume() * 100.0)) : 100;
        window->AddSlider(kVolumeGadget,
                          rect(left, top + kLineHeight, std::max(inner.x + inner.width - left, 1), kButtonSize), false,
                          101, 1, volume);
        window->SetGadgetHelp(kVolumeGadget, GetLocalizedText(kTextVolumeHelp), cWString());
        SetSliderWedge(window, kVolumeGadget);
    }
    // The colour buttons and the menu button act on the press.
    for (const int32_t id : {kColorGadget, kSecondColorGadget, kMenuGadget}) {
        if (window->HasGadget(id)) {
            window->SetGadgetHoldReport(id, true);
        }
    }
    // The mute, lock and colour buttons were added without icons and get them here. The call must
    // follow the adding of the gadgets, because those that are not there yet are skipped.
    RefreshHeaderIcons();
    window->Open();
    return GetHeight();
}

// A row without a track uses colour index 0. Without a clip or its colour groups the colour comes
// from the interface's scheme, so there is a colour to draw with in either case.
uint32_t cTimelineAudioTrack::GroupColor() const {
    const cMultiProject* clip = mStrip != nullptr ? mStrip->GetOwner() : nullptr;
    const int32_t index = mTrack != nullptr ? mTrack->GetColorIndex() : 0;
    if (clip == nullptr || clip->mColorGroups == nullptr) {
        return GetSchemeColor(kSchemeDefaultElement);
    }
    return clip->mColorGroups->GetColor(index);
}

// Brings the buttons in line with the track's present mute, lock and colour. HasGadget is asked
// first because the master row lacks the lock and the colour buttons, and a collapsed row lacks
// the second colour button.
void cTimelineAudioTrack::RefreshHeaderIcons() {
    cAIRequester* window = mHeaderWindow;
    if (window == nullptr || mTrack == nullptr || mShown == 0) {
        return;
    }
    if (window->HasGadget(kMuteGadget)) {
        SetButtonIcon(window, kMuteGadget, mTrack->IsMuted() ? u"SoundOff.dip" : u"SoundOn.dip",
                      mTrack->IsMuted() ? u"M" : u"S");
        window->RedrawGadget(kMuteGadget);
    }
    if (window->HasGadget(kLockGadget)) {
        SetButtonIcon(window, kLockGadget, mTrack->IsLocked() ? u"LayerLockOn.dip" : u"LayerLockOff.dip",
                      mTrack->IsLocked() ? u"L" : u"U");
        window->RedrawGadget(kLockGadget);
    }
    const int32_t index = mTrack->GetColorIndex();
    for (const int32_t id : {kColorGadget, kSecondColorGadget}) {
        if (window->HasGadget(id)) {
            // Index 0 passes 0, which is no tint, so the icon keeps its own look; indices from 1
            // up are tinted with their group's colour.
            SetButtonIcon(window, id, u"LayerGroupColors.dip", u"C", index > 0 ? GroupColor() : 0);
            window->RedrawGadget(id);
        }
    }
}

// Builds the window with the row's picture, replacing an earlier one. A hidden row gets the window
// and image too, but no help or hold reports, so it is drawn without taking part in dragging.
void cTimelineAudioTrack::BuildTimeArea(cAIRequester* stripWindow, int32_t areaId, int32_t y) {
    mTimeParent = stripWindow;
    mTimeAreaId = areaId;
    DestroyTimeArea();
    mTimeWindow = MakeRowWindow(stripWindow, areaId, y);
    if (mTimeWindow == nullptr) {
        return;
    }
    const cIntRect inner = mTimeWindow->GetRect(0);
    cIntRect area;
    area.Set(inner.x + 1, inner.y + 1, std::max(inner.width - 2, 1), std::max(inner.height - 2, 1));
    // An inverted text gadget takes the presses (a plain text lets them through to the window, which a drag moves).
    mTimeWindow->AddInvertedText(kImageGadget, area, cWString());
    if (mShown != 0) {
        // Presses of both buttons, the drag and the release reach the planes.
        mTimeWindow->SetGadgetHelp(kImageGadget, GetLocalizedText(kTextTimeAreaHelp), cWString());
        mTimeWindow->SetGadgetHoldReport(kImageGadget, true);
        mTimeWindow->SetGadgetRightButton(kImageGadget, true);
    }
    // The gadget's size is read back from the window, so the image matches the gadget as it was
    // laid out rather than the area asked for.
    int32_t width = 0;
    int32_t height = 0;
    cAIRequester::GetGadgetSize(mTimeWindow, kImageGadget, &width, &height);
    auto* image = new (std::nothrow) cRGBABlock(std::max(width, 1), std::max(height, 1));
    if (image != nullptr && image->mPixels != nullptr) {
        // mImage is set only for a block that has pixels. Redraw tests nothing else before it
        // clears the block and lets the planes draw into it.
        mImage = image;
        cAIRequester::SetGadgetImage(mTimeWindow, kImageGadget, image, 0);
    } else {
        delete image;
    }
    // Drawn before the window opens, so its first appearance already has the waveform.
    Redraw();
    mTimeWindow->Open();
}

void cTimelineAudioTrack::DestroyHeader() {
    DeleteRowWindow(mHeaderWindow);
}

void cTimelineAudioTrack::DestroyTimeArea() {
    DeleteRowWindow(mTimeWindow);
    // The image goes with the window that held it. Clearing the pointer makes Redraw return early
    // until the area is built again.
    mImage = nullptr;
}

// Without an image it returns before the header is touched too. That is why code that changes the
// mute or the lock calls RefreshHeaderIcons itself as well as Redraw.
void cTimelineAudioTrack::Redraw() {
    if (mImage == nullptr) {
        return;
    }
    mImage->Clear();
    // The first plane ends on top.
    for (int32_t i = mPlanes.Count() - 1; i >= 0; --i) {
        GetPlane(i)->Draw();
    }
    // The header's colour buttons and mute button follow the track.
    RefreshHeaderIcons();
    if (mTimeWindow != nullptr) {
        mTimeWindow->RedrawGadget(kImageGadget);
    }
}

// Runs a gesture through its press, its held steps and its release. The state between them lies in
// gCapturedPlane and gGroupPlanes, not in the row, because a group move spans several rows. A
// press clears whatever an earlier gesture left behind. The event counts as consumed even when no
// plane is hit.
int64_t cTimelineAudioTrack::HandleGesture(uint32_t code, const cAIPointerEvent& event) {
    if (code == kRowEventDown) {
        gCapturedPlane = nullptr;
        gGroupPlanes.clear();
        for (int32_t i = 0; i < mPlanes.Count() && gCapturedPlane == nullptr; ++i) {
            if (GetPlane(i)->HitTest(event) != 0) {
                gCapturedPlane = GetPlane(i);
            }
        }
        if (gCapturedPlane == nullptr) {
            return kRowConsumed;
        }
        if ((event.modifiers & kRowControl) != 0 && gCapturedPlane->IsSoundWave() && mStrip != nullptr) {
            // This sound and every unlocked one that is heard from the same time or later: of its colour, or all of
            // them with Shift.
            const double begin = GetSoundBegin(mTrack);
            // Say the pressed sound begins at 2.0 seconds in colour 3. A sound that begins at 1.0
            // stays behind, one at 5.0 in colour 3 comes along, and one at 5.0 in colour 4 joins
            // only with Shift. The beginning is where the sound is first heard, fade-in start
            // included, not the track's start time. Locked sounds stay put even with Shift.
            for (int32_t r = 0; r < mStrip->CountRows(); ++r) {
                cTimelineAudioTrack* row = mStrip->GetRow(r);
                const nSound::cTrack* track = row->GetTrack();
                if (track == nullptr || track->IsLocked() || GetSoundBegin(track) < begin) {
                    continue;
                }
                if ((event.modifiers & kRowShift) == 0 &&
                    (mTrack == nullptr || track->GetColorIndex() != mTrack->GetColorIndex())) {
                    continue;
                }
                for (int32_t i = 0; i < row->CountPlanes(); ++i) {
                    if (row->GetPlane(i)->IsSoundWave()) {
                        gGroupPlanes.push_back(row->GetPlane(i));
                    }
                }
            }
            // The presses are sent after the group is complete, so that each plane starts from the
            // same pointer position as the others.
            for (cTimelineAudioTrackPlane* plane : gGroupPlanes) {
                plane->Press(event);
            }
            return kRowConsumed;
        }
        gCapturedPlane->Press(event);
        return kRowConsumed;
    }
    if (code == kRowEventHeld) {
        if (!gGroupPlanes.empty()) {
            // Walks over a copy, because the list itself may change during a drag: a row that is
            // deleted takes its planes out of gGroupPlanes, which would upset a loop over it.
            for (cTimelineAudioTrackPlane* plane : std::vector<cTimelineAudioTrackPlane*>(gGroupPlanes)) {
                plane->Drag(event);
            }
        } else if (gCapturedPlane != nullptr && gCapturedPlane->GetRow() == this) {
            gCapturedPlane->Drag(event);
        }
        return kRowConsumed;
    }
    // The release: the planes may rebuild the strip's rows, so nothing of this row is used after them.
    if (!gGroupPlanes.empty()) {
        // The group is moved out and the shared state cleared before the first release, so the
        // gesture is already over for any code that a release sets off. The undo group joins the
        // records the planes make into one step for the user.
        const std::vector<cTimelineAudioTrackPlane*> group = gGroupPlanes;
        gGroupPlanes.clear();
        gCapturedPlane = nullptr;
        BeginUndoGroup();
        for (cTimelineAudioTrackPlane* plane : group) {
            plane->Release(event);
        }
        EndUndoGroup(GetLocalizedText(kTextChangeTracks));
        return kRowConsumed;
    }
    cTimelineAudioTrackPlane* captured = gCapturedPlane;
    gCapturedPlane = nullptr;
    if (captured != nullptr && captured->GetRow() == this) {
        captured->Release(event);
        Redraw();
    }
    return kRowConsumed;
}

int64_t cTimelineAudioTrack::HandleEvent(cAIRequester* window, uint32_t code, void* event) {
    // Files dropped on a row go to the strip like files dropped on the strip.
    if (code == kRowEventFilesDropped && mStrip != nullptr) {
        // The qualified name calls the base strip's handler directly, bypassing any override in
        // the multi-track strip. It comes before the null test, so the event is passed on as it
        // is.
        return mStrip->cTimelineAudio::HandleEvent(window, code, event);
    }
    if (event == nullptr) {
        return cTimelineStrip::kNotConsumed;
    }
    // Slider events carry a cAIScrollEvent and the rest a cAIPointerEvent. This case must return
    // before the pointer cast below, otherwise the data would be read as the wrong type.
    if (code == kRowEventSlider) {
        const auto* scroll = static_cast<const cAIScrollEvent*>(event);
        if (scroll->gadget != kVolumeGadget || mTrack == nullptr) {
            return cTimelineStrip::kNotConsumed;
        }
        ChangeRowMixing(mStrip, mTrack, [&] { mTrack->SetVolume(scroll->valueX * 0.01); });
        NotifyMixerChanged();
        return kRowConsumed;
    }
    const auto& pointer = *static_cast<const cAIPointerEvent*>(event);
    // Presses in the picture go to the planes. In the header the menu and colour buttons answer to
    // the press, while the disclosure, mute and lock answer to the release, so the two codes have
    // separate handlers.
    if (pointer.gadget == kImageGadget && (code == kRowEventDown || code == kRowEventHeld || code == kRowEventUp)) {
        return HandleGesture(code, pointer);
    }
    if (code == kRowEventDown) {
        return HandleHeaderPress(pointer.gadget) ? kRowConsumed : cTimelineStrip::kNotConsumed;
    }
    if (code == kRowEventUp) {
        return HandleHeaderRelease(pointer.gadget) ? kRowConsumed : cTimelineStrip::kNotConsumed;
    }
    return cTimelineStrip::kNotConsumed;
}

// The base row has no button that acts on the press; the master and the sound rows override this
// with their menus.
bool cTimelineAudioTrack::HandleHeaderPress(int32_t gadget) {
    (void)gadget;
    return false;
}

bool cTimelineAudioTrack::HandleHeaderRelease(int32_t gadget) {
    if (mTrack == nullptr) {
        return false;
    }
    switch (gadget) {
    case kDisclosureGadget:
        // The opened state is kept in the track, so it outlives the row. The rows are rebuilt
        // because the height changes between 19 and 38 and moves the rows below. After RefreshRows
        // only the return may follow, since this object is gone.
        mTrack->SetDisclosed(!mTrack->IsDisclosed());
        if (mStrip != nullptr) {
            mStrip->RefreshRows(); // deletes this row
        }
        return true;
    case kMuteGadget:
        // On the master row mTrack is the mixer itself, so the same code mutes the whole mix there
        // and a single sound elsewhere.
        ChangeRowMixing(mStrip, mTrack, [this] { mTrack->SetMute(!mTrack->IsMuted()); });
        RefreshHeaderIcons();
        NotifyMixerChanged();
        return true;
    default:
        return false;
    }
}

// The mixer is handed to the base class as the row's track, which lets the base code for mute,
// volume and the opened state serve the master as well. mMixer keeps the same pointer under its
// own type for GetMasterMixer.
cTimelineAudioTrackMaster::cTimelineAudioTrackMaster(cTimelineAudioMultiTrack* strip, nSound::cTrackMixer* mixer)
    : cTimelineAudioTrack(strip, mixer, true), mMixer(mixer) {
    AddTrackPlanes(this);
}

cTimelineAudioTrackSimple::cTimelineAudioTrackSimple(cTimelineAudioMultiTrack* strip, nSound::cTrack* track, bool shown)
    : cTimelineAudioTrack(strip, track, shown) {
    AddTrackPlanes(this);
}

cWString cTimelineAudioTrackMaster::GetName() const {
    return GetLocalizedText(kTextMaster);
}

bool cTimelineAudioTrackMaster::HandleHeaderPress(int32_t gadget) {
    if (gadget != kMenuGadget || mStrip == nullptr) {
        return false;
    }
    cAIMenu menu;
    menu.AddItem(GetLocalizedText(kTextLoadSound), kItemLoadSound, kMenuItemNoSplit, nullptr, nullptr);
    menu.AddSeparator();
    menu.AddItem(GetLocalizedText(kTextReloadSounds), kItemReloadSounds, kMenuItemNoSplit, nullptr, nullptr);
    const std::vector<cFilePath> recent = GetSoundHistory();
    if (!recent.empty()) {
        menu.AddSeparator();
        for (size_t i = 0; i < recent.size(); ++i) {
            // Ids start at 1 because a menu closed without a choice must stay distinct from the
            // first file. Below, id 1 is turned back into recent[0], and an id past the list's
            // size does nothing.
            menu.AddItem(recent[i].GetFileName(), int32_t(i) + 1, kMenuItemNoSplit, nullptr, nullptr);
        }
    }
    const int32_t chosen = cAIMenu::PopupAtGadget(&menu, 0, kMenuBelow, mHeaderWindow, kMenuGadget);
    // The strip is copied to a local because the actions below rebuild or change the rows, after
    // which this row and its mStrip may no longer exist.
    cTimelineAudioMultiTrack* strip = mStrip;
    if (chosen == kItemLoadSound) {
        strip->LoadSound();
    } else if (chosen == kItemReloadSounds) {
        ReloadClipSounds(strip);
    } else if (chosen >= 1 && size_t(chosen) <= recent.size()) {
        strip->AddSoundFile(recent[size_t(chosen) - 1]);
    }
    return true;
}

bool cTimelineAudioTrackSimple::HandleHeaderPress(int32_t gadget) {
    if (mTrack == nullptr || mShown == 0) {
        return false;
    }
    if (gadget == kMenuGadget) {
        // A press on the button has no position in time, so neither the split nor the move to the
        // clicked place is offered and both times are unused. The menu and the colour choice may
        // delete this row, hence nothing but the return comes after them.
        ShowMenu(false, 0.0, false, 0.0);
        return true;
    }
    if (gadget == kColorGadget || gadget == kSecondColorGadget) {
        ChooseColorGroup();
        return true;
    }
    return false;
}

// Handles the lock and leaves the other buttons to the base class. In a protected group a click
// can only unlock: the protection of the whole group is lifted if CheckPassword agrees, then this
// track is unlocked. If it does not agree, the lock stays as it was. In other groups the click
// toggles the lock.
bool cTimelineAudioTrackSimple::HandleHeaderRelease(int32_t gadget) {
    if (gadget != kLockGadget || mTrack == nullptr || mShown == 0) {
        return cTimelineAudioTrack::HandleHeaderRelease(gadget);
    }
    cLayerColorGroups* groups =
        mStrip != nullptr && mStrip->GetOwner() != nullptr ? mStrip->GetOwner()->mColorGroups : nullptr;
    const int32_t index = mTrack->GetColorIndex();
    if (groups != nullptr && groups->GetFlag(index)) {
        // A protected group is unlocked first, with its password when it has one.
        if (groups->CheckPassword(index)) {
            groups->ClearFlag(index);
            ChangeRowMixing(mStrip, mTrack, [this] { mTrack->SetLocked(false); });
        }
    } else {
        ChangeRowMixing(mStrip, mTrack, [this] { mTrack->SetLocked(!mTrack->IsLocked()); });
    }
    RefreshHeaderIcons();
    Redraw();
    return true;
}

// A protected group offers only the removal of its protection; a colour can be picked once that is
// gone and the menu is opened anew. The strip is rebuilt even after a cancelled menu, as groups
// may have been changed meanwhile and decide which rows are shown.
void cTimelineAudioTrackSimple::ChooseColorGroup() {
    cTimelineAudioMultiTrack* strip = mStrip;
    cLayerColorGroups* groups =
        strip != nullptr && strip->GetOwner() != nullptr ? strip->GetOwner()->mColorGroups : nullptr;
    if (groups == nullptr) {
        return;
    }
    const int32_t index = mTrack->GetColorIndex();
    cAIMenu menu;
    if (groups->GetFlag(index)) {
        menu.AddItem(GetLocalizedText(kTextUnprotect), 1, kMenuItemNoSplit, nullptr, nullptr);
        if (menu.Popup(0) == 1 && groups->CheckPassword(index)) {
            groups->ClearFlag(index);
        }
    } else {
        nTimelineMenus::Hooks().FillColorGroupMenu(*groups, menu, index, kItemFirstGroup);
        const int32_t chosen = menu.Popup(0);
        if (chosen == kItemFirstGroup + kItemEditGroupsOffset) {
            nTimelineMenus::Hooks().OpenColorGroupsPanel(*groups);
        } else if (chosen >= kItemFirstGroup && chosen < kItemFirstGroup + cLayerColorGroups::kCount) {
            ChangeRowMixing(strip, mTrack, [&] { mTrack->SetColorIndex(chosen - kItemFirstGroup); });
        }
    }
    strip->RefreshRows(); // deletes this row
}

// The two times have different origins. The first is the split position in seconds from the
// track's own start, as SplitTrackAt compares it with the envelope. The clicked time is a position
// on the strip, as the move places the audible beginning there. Locked sounds can still be
// duplicated, but not deleted, reordered or given a start time.
void cTimelineAudioTrackSimple::ShowMenu(bool splitAllowed, double time, bool offerMoveHere, double clickedTime) {
    if (mTrack == nullptr) {
        return;
    }
    const bool locked = mTrack->IsLocked();
    nSound::cTrackMixer* mixer = mStrip != nullptr ? mStrip->GetMasterMixer() : nullptr;
    if (mixer == nullptr) {
        mixer = ClipMixer();
    }
    // With three tracks last is 2, so index 0 cannot go up and index 2 cannot go down. An index of
    // -1, for a track that is not in the mixer, disables both directions.
    const int32_t index = IndexOfTrack(mixer, mTrack);
    const int32_t last = mixer != nullptr ? mixer->CountTracks() - 1 : -1;
    cAIMenu menu;
    auto add = [&menu](uint32_t text, int32_t id, uint32_t flags) {
        menu.AddItem(GetLocalizedText(text), id, flags | kMenuItemNoSplit, nullptr, nullptr);
    };
    auto disabled = [](bool off) { return off ? kMenuItemDisabled : 0u; };
    add(kTextLocked, kItemLock, locked ? kMenuItemMarked : 0u);
    menu.AddSeparator();
    add(kTextDuplicate, kItemDuplicate, 0);
    if (splitAllowed) {
        add(kTextSplitHere, kItemSplit, 0);
    }
    add(kTextDelete, kItemDelete, disabled(locked));
    menu.AddSeparator();
    add(kTextMoveUp, kItemMoveUp, disabled(locked || index <= 0));
    add(kTextMoveDown, kItemMoveDown, disabled(locked || index < 0 || index >= last));
    menu.AddSeparator();
    add(kTextSetStart, kItemSetStart, disabled(locked));
    if (offerMoveHere) {
        add(kTextMoveSoundHere, kItemMoveHere, 0);
    }
    const int32_t chosen = menu.Popup(0);
    if (chosen <= 0) {
        if (mStrip != nullptr) {
            mStrip->RefreshRows(); // deletes this row
        }
        return;
    }
    RunMenuItem(chosen, time, clickedTime);
}

// Carries out an item and tells whether it could. It repeats the menu's conditions for deleting,
// reordering and setting the start, so an id that the menu would show as disabled does nothing.
// Tracks of another kind than cTrackSimple are refused.
bool cTimelineAudioTrackSimple::RunMenuItem(int32_t id, double time, double clickedTime) {
    auto* track = dynamic_cast<nSound::cTrackSimple*>(mTrack);
    if (track == nullptr || mStrip == nullptr) {
        return false;
    }
    const bool locked = track->IsLocked();
    const nSound::cEnvelopeSimple* envelope = GetSimpleEnvelope(track);
    // A copy by value, since the track's envelope may be changed by the record that receives this
    // one. The zero envelope for a track without one is harmless: ApplySoundState sets envelope
    // times only on a track that has a simple envelope.
    const nSound::cEnvelopeSimple kept = envelope != nullptr ? *envelope : nSound::cEnvelopeSimple(0, 0, 0, 0);
    cTimelineAudioMultiTrack* strip = mStrip;
    switch (id) {
    case kItemLock:
        ChangeRowMixing(strip, track, [&] { track->SetLocked(!locked); });
        RefreshHeaderIcons();
        Redraw();
        return true;
    case kItemDuplicate:
        strip->DuplicateTrack(this);
        return true;
    case kItemSplit:
        strip->SplitTrackAt(this, time);
        return true;
    case kItemDelete:
        if (locked) {
            return false;
        }
        strip->DeleteTrack(this);
        return true;
    case kItemMoveUp:
    case kItemMoveDown: {
        nSound::cTrackMixer* mixer = strip->GetMasterMixer() != nullptr ? strip->GetMasterMixer() : ClipMixer();
        const int32_t index = IndexOfTrack(mixer, track);
        // The order of the tests matters: a missing mixer gives index -1, so the call to
        // CountTracks is not reached with null.
        if (locked || index < 0 || (id == kItemMoveUp ? index == 0 : index >= mixer->CountTracks() - 1)) {
            return false;
        }
        if (id == kItemMoveUp) {
            strip->MoveTrackUp(this);
        } else {
            strip->MoveTrackDown(this);
        }
        return true;
    }
    case kItemSetStart: {
        if (locked) {
            return false;
        }
        double start = track->GetStartTime();
        // The present start is offered and may be replaced by anything from -10000 to 10000
        // seconds; a result of 0 means the value was accepted. Old and new share one envelope, so
        // the fades travel with the sound.
        if (RequestReal(GetLocalizedText(kTextStartTime), &start, -10000.0, 10000.0) == 0) {
            // The record redraws the row; the layer panel's refresh it asks for may rebuild the rows.
            MakeRecord<cMoveSoundUndo>(strip->GetOwner(), mTrack, track->GetStartTime(), kept, start, kept);
        }
        return true;
    }
    // The fade-in start is taken off because it is added again when the sound is heard: a click at
    // 10.0 seconds on a sound whose fade-in starts at 2.0 gives a start time of 8.0, and 8.0 + 2.0
    // is the clicked place.
    case kItemMoveHere:
        // The sound begins to be heard where the menu was opened.
        MakeRecord<cMoveSoundUndo>(strip->GetOwner(), mTrack, track->GetStartTime(), kept,
                                   clickedTime - kept.GetFadeInStart(), kept);
        return true;
    default:
        return false;
    }
}

// ---- The strip over the clip's mixer.

double cTimelineAudio::GetFrameRate() const {
    const cStoryboard* document = mOwner != nullptr ? mOwner->GetStoryboard() : nullptr;
    const double rate = document != nullptr ? document->GetFrameRate() : 0.0;
    // A document without a usable rate, or no document, counts as 24 frames a second. The result
    // must stay above zero because PixelToTime divides by it.
    return rate > 0.0 ? rate : 24.0;
}

namespace {

// The clip's mark-in and end frames at the previous idle step of the master row.
int32_t gWatchedMarkIn = -1;
int32_t gWatchedEnd = -1;

// The mixer the master row shows: the whole project's while the project's sound plays in the clips and the clip is
// not hidden (told to rebuild when the clip's range moved since the previous step), else the clip's own.
nSound::cTrackMixer* WatchedMixer(const cTimelineAudioMultiTrack& strip) {
    const cMultiProject* clip = strip.GetOwner();
    const cStoryboard::cDrawing* drawing = clip != nullptr ? clip->mDrawing : nullptr;
    cStoryboard* document = clip != nullptr ? clip->GetStoryboard() : nullptr;
    if (nPlayback::Hooks().PlaysProjectSoundInClip() && drawing != nullptr && !drawing->IsHidden() &&
        document != nullptr && document->GetMixer() != nullptr) {
        const int32_t markIn = drawing->GetMarkInFrame();
        const int32_t end = drawing->GetEndFrame();
        // One pair of frames serves whichever clip the strip shows, so going to a clip with a
        // different range counts as a move as well. The new values are stored so that the mixer is
        // told once per move and not at each idle step, which would start its peaks over again and
        // again.
        if (markIn != gWatchedMarkIn || end != gWatchedEnd) {
            gWatchedMarkIn = markIn;
            gWatchedEnd = end;
            document->GetMixer()->Changed();
        }
        return document->GetMixer();
    }
    return strip.GetMasterMixer();
}

} // namespace

// Does one small piece of the peak building and returns true as long as there was something to
// build, so an idle loop can call it until it returns false. A master mixer that is not null also
// guarantees that row 0 exists, which the redraw needs.
bool BuildTimelineAudioPeaksStep() {
    cTimelineAudioMultiTrack& strip = GetTimelineAudio();
    if (strip.GetMasterMixer() == nullptr) {
        return false;
    }
    nSound::cTrackMixer* mixer = WatchedMixer(strip);
    if (mixer == nullptr || !mixer->BuildPeaksStep()) {
        return false;
    }
    // The master row's waveform shows what is built so far.
    strip.GetRow(0)->Redraw();
    return true;
}

// The master row, when there is one, lies at index 0. The cast is valid only after IsMaster has
// been asked. Null here is what makes HasRows false and sends changes to the clip's mixer instead.
nSound::cTrackMixer* cTimelineAudioMultiTrack::GetMasterMixer() const {
    if (CountRows() == 0 || !GetRow(0)->IsMaster()) {
        return nullptr;
    }
    return static_cast<cTimelineAudioTrackMaster*>(GetRow(0))->GetMixer();
}

bool cTimelineAudioMultiTrack::IsTrackShown(const nSound::cTrack* track) const {
    // Indices outside the groups count as shown.
    const int32_t index = track != nullptr ? track->GetColorIndex() : 0;
    // Without a clip or colour groups nothing can be hidden, so the track is shown. A null track
    // is judged by index 0.
    return mOwner == nullptr || mOwner->mColorGroups == nullptr || mOwner->mColorGroups->IsVisible(index);
}

// Puts the master row first and then one row for each track in the mixer's order. It only appends,
// so the list must be empty beforehand, or GetMasterMixer would go on reading the old row 0. A
// clip without a mixer gets no rows. If the master row cannot be made, the others are left out
// too, as they make no sense without it.
void cTimelineAudioMultiTrack::BuildRows() {
    nSound::cTrackMixer* mixer = mOwner != nullptr ? mOwner->mAudioMixer : nullptr;
    if (mixer == nullptr) {
        return;
    }
    if (mWindow != nullptr) {
        // Needs its EndUpdate below, so no return may be put between the two.
        cAIRequester::BeginUpdate(mWindow);
    }
    auto* master = new (std::nothrow) cTimelineAudioTrackMaster(this, mixer);
    if (master != nullptr) {
        mRows.Append(master);
        for (int32_t i = 0; i < mixer->CountTracks(); ++i) {
            nSound::cTrack* track = mixer->GetTrack(i);
            auto* row = new (std::nothrow) cTimelineAudioTrackSimple(this, track, IsTrackShown(track));
            if (row != nullptr) {
                mRows.Append(row);
            }
        }
    }
    if (mWindow != nullptr) {
        BuildHeaders();
        BuildTimeAreas();
        ClampScroll();
        cAIRequester::EndUpdate(mWindow);
    } else {
        BuildHeaders();
    }
}

// Adds to the list of rows only: the mixer is not touched and no windows are built here.
// AddTrackTo puts the track into the mixer and brackets both steps with BeginTrackChange and
// EndTrackChange.
cTimelineAudioTrack* cTimelineAudioMultiTrack::AppendTrackRow(nSound::cTrack* track) {
    auto* row = new (std::nothrow) cTimelineAudioTrackSimple(this, track, IsTrackShown(track));
    if (row != nullptr) {
        mRows.Append(row);
    }
    return row;
}

cTimelineAudioTrack* cTimelineAudioMultiTrack::InsertTrackRowAfter(const nSound::cTrack* after, nSound::cTrack* track) {
    auto* row = new (std::nothrow) cTimelineAudioTrackSimple(this, track, IsTrackShown(track));
    if (row == nullptr) {
        return nullptr;
    }
    // With the source at row 2 the new row goes to 3. If the source has no row the index is -1 and
    // the new row goes to the end.
    const int32_t index = mRows.IndexOf(FindRow(after));
    mRows.InsertAt(index >= 0 ? index + 1 : mRows.Count(), row);
    return row;
}

// Deletes the row together with its windows and planes but leaves the track alive, because an undo
// record may go on holding it.
bool cTimelineAudioMultiTrack::RemoveTrackRow(const nSound::cTrack* track) {
    // Rows after the master only: the master row shows the mixer.
    for (int32_t i = 1; i < mRows.Count(); ++i) {
        if (GetRow(i)->GetTrack() == track) {
            delete GetRow(i);
            mRows.RemoveAt(i, 1);
            return true;
        }
    }
    return false;
}

// Returns 0, or an error code after a warning when the file gives no track. The strip itself is
// passed to the record, so the row is added in place. The file enters the history and the info bar
// only once the track exists.
int32_t cTimelineAudioMultiTrack::AddSoundFile(const cFilePath& path) {
    cWaitCursor wait;
    nSound::cTrack* track = MakeSoundFileTrack(path);
    if (track == nullptr) {
        ShowWarning(GetLocalizedText(kTextCannotOpenSound) + path.GetText(), GetLocalizedText(kTextOk));
        return FourCC("!snd");
    }
    MakeRecord<cAddTrackUndo>(this, track);
    AddToSoundHistory(path);
    ShowSoundLoaded(kTextSoundLoaded, path);
    return 0;
}

// The master is refused because its track is the mixer as a whole. The track pointer is read
// before the record is made; making it rebuilds the rows, so the row passed in must not be used
// afterwards.
void cTimelineAudioMultiTrack::DeleteTrack(cTimelineAudioTrack* row) {
    if (row == nullptr || row->IsMaster()) {
        return;
    }
    cWaitCursor wait;
    MakeRecord<cDeleteTrackUndo>(this, row->GetTrack());
    if (mWindow != nullptr) {
        mWindow->RedrawGadget(kHeaderAreaId);
        mWindow->RedrawGadget(kTimeAreaId);
    }
}

void cTimelineAudioMultiTrack::DuplicateTrack(cTimelineAudioTrack* row) {
    if (row == nullptr || row->IsMaster()) {
        return;
    }
    cWaitCursor wait;
    MakeRecord<cDuplicateTrackUndo>(this, row->GetTrack());
    if (mWindow != nullptr) {
        mWindow->RedrawGadget(kHeaderAreaId);
        mWindow->RedrawGadget(kTimeAreaId);
    }
}

void cTimelineAudioMultiTrack::SplitTrackAt(cTimelineAudioTrack* row, double time) {
    double times[4];
    if (row == nullptr || row->IsMaster() || !GetEnvelopeTimes(row->GetTrack(), times)) {
        return;
    }
    cWaitCursor wait;
    // The time counts from the track's start, like the envelope's times. Outside the audible part
    // there is nothing to cut, so no record is made; the two limits themselves are accepted.
    if (time < times[0] || time > times[3]) {
        return;
    }
    MakeRecord<cSplitTrackAtUndo>(this, row->GetTrack(), time);
    if (mWindow != nullptr) {
        mWindow->RedrawGadget(kHeaderAreaId);
        mWindow->RedrawGadget(kTimeAreaId);
    }
}

// The end of the list is checked here so that no record which moves nothing enters the history. An
// index above 0 also means that the row and the mixer exist.
void cTimelineAudioMultiTrack::MoveTrackUp(cTimelineAudioTrack* row) {
    nSound::cTrackMixer* mixer = ClipMixer();
    const int32_t index = row != nullptr ? IndexOfTrack(mixer, row->GetTrack()) : -1;
    if (index > 0) {
        MakeRecord<cMoveClipTrackUpUndo>(row->GetTrack());
    }
}

void cTimelineAudioMultiTrack::MoveTrackDown(cTimelineAudioTrack* row) {
    nSound::cTrackMixer* mixer = ClipMixer();
    const int32_t index = row != nullptr ? IndexOfTrack(mixer, row->GetTrack()) : -1;
    if (index >= 0 && index < mixer->CountTracks() - 1) {
        MakeRecord<cMoveClipTrackDownUndo>(row->GetTrack());
    }
}

bool AddShiftedTrackCopy(const nSound::cTrack* track, double seconds) {
    nSound::cTrackMixer* mixer = ClipMixer();
    // Infinity and NaN are refused because they would spoil the start time for good: adding
    // another shift to them later could not bring back a usable number.
    if (track == nullptr || mixer == nullptr || !std::isfinite(seconds)) {
        return false;
    }
    nSound::cTrack* copy = track->Clone();
    if (copy == nullptr) {
        return false;
    }
    // A plain track moves by its own start time, so 1.5 shifted by 2.0 starts at 3.5. A nested
    // mixer passes the shift on to the tracks it holds. A copy of any other kind is added at its
    // old place.
    if (auto* simple = dynamic_cast<nSound::cTrackSimple*>(copy)) {
        simple->SetStartTime(simple->GetStartTime() + seconds);
    } else if (auto* group = dynamic_cast<nSound::cTrackMixer*>(copy)) {
        group->ShiftStartTimes(seconds);
    }
    // The strip's rows take the track only while they show this clip's mixer; otherwise they are built again.
    cTimelineAudioMultiTrack& strip = GetTimelineAudio();
    MakeRecord<cAddTrackUndo>(strip.GetMasterMixer() == mixer ? &strip : nullptr, copy);
    return true;
}

// Tells the mixer shown by the strip and then the document's mixer, so both work with the changed
// track. It does nothing when the strip has no master row; NotifyClipMixers does the like for a
// given clip without asking the strip.
void NotifyMixerChanged() {
    nSound::cTrackMixer* master = GetTimelineAudio().GetMasterMixer();
    if (master == nullptr) {
        return;
    }
    master->Changed();
    cStoryboard* document = GetCurrentStoryboard();
    if (document != nullptr && document->GetMixer() != nullptr) {
        document->GetMixer()->Changed();
    }
}

// ---- Undo records.

namespace {

// Adds or removes a track on the strip's rows (the master row's mixer and a row at the end), or on the clip's mixer
// with the global strip rebuilt.
void AddTrackTo(cTimelineAudioMultiTrack* strip, nSound::cTrack* track) {
    // With rows, the mixer and the row list change together between BeginTrackChange and
    // EndTrackChange. Otherwise the track goes to the current clip's mixer and the global strip
    // builds its rows from it afresh.
    if (HasRows(strip)) {
        strip->BeginTrackChange();
        strip->GetMasterMixer()->AddTrack(track);
        strip->AppendTrackRow(track);
        NotifyMixerChanged();
        strip->EndTrackChange();
    } else if (nSound::cTrackMixer* mixer = ClipMixer(); mixer != nullptr) {
        mixer->AddTrack(track);
        GetTimelineAudio().RefreshRows();
    }
}

// The counterpart of AddTrackTo. The track is taken out but not freed; the record that calls this
// takes over the ownership.
void RemoveTrackFrom(cTimelineAudioMultiTrack* strip, nSound::cTrack* track) {
    if (HasRows(strip)) {
        strip->BeginTrackChange();
        strip->GetMasterMixer()->RemoveTrack(track);
        strip->RemoveTrackRow(track);
        NotifyMixerChanged();
        strip->EndTrackChange();
    } else if (nSound::cTrackMixer* mixer = ClipMixer(); mixer != nullptr) {
        mixer->RemoveTrack(track);
        GetTimelineAudio().RefreshRows();
    }
}

// Inserts the copy right after the source, with its row right after the source's row.
void InsertCopyAfter(cTimelineAudioMultiTrack* strip, const nSound::cTrack* source, nSound::cTrack* copy) {
    // Opens no change of its own: the callers put BeginChange and EndChange around it, so that a
    // split can trim the envelopes within the same update. The const_cast is there because
    // InsertTrackAfter takes a pointer that is not const.
    if (HasRows(strip)) {
        strip->GetMasterMixer()->InsertTrackAfter(copy, const_cast<nSound::cTrack*>(source));
        strip->InsertTrackRowAfter(source, copy);
    } else if (nSound::cTrackMixer* mixer = ClipMixer(); mixer != nullptr) {
        mixer->InsertTrackAfter(copy, const_cast<nSound::cTrack*>(source));
    }
}

// BeginChange and EndChange ask HasRows separately and must get the same answer, or one would be
// left without the other. What happens between them therefore has to keep the master row in place;
// RemoveTrackRow does, as it starts at row 1.
void BeginChange(cTimelineAudioMultiTrack* strip) {
    if (HasRows(strip)) {
        strip->BeginTrackChange();
    }
}

void EndChange(cTimelineAudioMultiTrack* strip) {
    if (HasRows(strip)) {
        NotifyMixerChanged();
        strip->EndTrackChange();
    } else {
        GetTimelineAudio().RefreshRows();
    }
}

// Moves the track by one place in the current clip's mixer; 0 and nothing done at the end of the list.
int32_t MoveTrackBy(nSound::cTrack* track, int32_t step) {
    nSound::cTrackMixer* mixer = ClipMixer();
    const int32_t index = IndexOfTrack(mixer, track);
    const int32_t target = index + step;
    if (index < 0 || target < 0 || target >= mixer->CountTracks()) {
        return 0;
    }
    // The target is the place in the finished list, so no correction is needed for the removal. In
    // A, B, C, moving A by 1 gives B, C and then B, A, C; moving C by -1 gives A, B and then A, C,
    // B.
    mixer->RemoveTrack(track);
    mixer->InsertTrack(track, target);
    NotifyMixerChanged();
    GetTimelineAudio().RefreshRows();
    return 1;
}

} // namespace

cAddTrackUndo::cAddTrackUndo(cTimelineAudioMultiTrack* strip, nSound::cTrack* track)
    : cUndoInterface(GetLocalizedText(kTextAddTrack)), mStrip(strip), mTrack(track) {
    // The change is done on construction. A virtual call in a constructor runs this class's own
    // version, so Redo here is the one below. The other records work the same way.
    Redo();
}

// mOwned tells who frees the track. It is set while the addition is undone, when no mixer holds
// the track, and clear while it is done. Freeing a track that a mixer still holds would leave the
// mixer with a dead pointer.
cAddTrackUndo::~cAddTrackUndo() {
    if (mOwned) {
        delete mTrack;
    }
}

int32_t cAddTrackUndo::Redo() {
    AddTrackTo(mStrip, mTrack);
    mOwned = false;
    return 1;
}

int32_t cAddTrackUndo::Undo() {
    RemoveTrackFrom(mStrip, mTrack);
    mOwned = true;
    return 1;
}

// The place in the list is noted before Redo takes the track out, as it could not be found
// afterwards.
cDeleteTrackUndo::cDeleteTrackUndo(cTimelineAudioMultiTrack* strip, nSound::cTrack* track)
    : cUndoInterface(GetLocalizedText(kTextDeleteTrack)), mStrip(strip), mTrack(track),
      mIndex(IndexOfTrack(ClipMixer(), track)) {
    Redo();
}

cDeleteTrackUndo::~cDeleteTrackUndo() {
    if (mOwned) {
        delete mTrack;
    }
}

int32_t cDeleteTrackUndo::Redo() {
    nSound::cTrackMixer* mixer = ClipMixer();
    // If the track is not in the current clip's mixer, nothing is done and mOwned stays as it is,
    // so the destructor will not free a track that somebody else holds.
    if (mixer == nullptr || IndexOfTrack(mixer, mTrack) < 0) {
        return 0;
    }
    mixer->RemoveTrack(mTrack);
    mOwned = true;
    NotifyMixerChanged();
    if (mStrip != nullptr) {
        mStrip->RefreshRows();
    }
    return 1;
}

int32_t cDeleteTrackUndo::Undo() {
    nSound::cTrackMixer* mixer = ClipMixer();
    if (mixer == nullptr || !mOwned) {
        return 0;
    }
    // The list may be shorter than it was at the deletion: an old index of 4 in a list of 3
    // becomes 3, which appends. An index of -1 becomes 0.
    mixer->InsertTrack(mTrack, std::clamp(mIndex, 0, mixer->CountTracks()));
    mOwned = false;
    NotifyMixerChanged();
    if (mStrip != nullptr) {
        mStrip->RefreshRows();
    }
    return 1;
}

cDuplicateTrackUndo::cDuplicateTrackUndo(cTimelineAudioMultiTrack* strip, nSound::cTrack* source)
    : cUndoInterface(GetLocalizedText(kTextChangeTracks)), mStrip(strip), mSource(source),
      mCopy(source != nullptr ? source->Clone() : nullptr) {
    Redo();
}

cDuplicateTrackUndo::~cDuplicateTrackUndo() {
    if (mOwned) {
        delete mCopy;
    }
}

// Runs only while the record holds the copy, so mOwned has to be set before the constructor calls
// this, or the copy would not go in. The copy is cloned once and the same object is put back on a
// repeated Redo, so later records that refer to it stay valid.
int32_t cDuplicateTrackUndo::Redo() {
    if (mCopy == nullptr || !mOwned) {
        return 0;
    }
    BeginChange(mStrip);
    InsertCopyAfter(mStrip, mSource, mCopy);
    mOwned = false;
    EndChange(mStrip);
    return 1;
}

int32_t cDuplicateTrackUndo::Undo() {
    if (mCopy == nullptr || mOwned) {
        return 0;
    }
    RemoveTrackFrom(mStrip, mCopy);
    mOwned = true;
    return 1;
}

cSplitTrackAtUndo::cSplitTrackAtUndo(cTimelineAudioMultiTrack* strip, nSound::cTrack* source, double time)
    : cUndoInterface(GetLocalizedText(kTextChangeTracks)), mStrip(strip), mSource(source), mTime(time),
      mCopy(source != nullptr ? source->Clone() : nullptr) {
    // The source's envelope is saved before Redo cuts it short; Undo needs the whole one.
    GetEnvelopeTimes(mSource, mEnvelope);
    Redo();
}

cSplitTrackAtUndo::~cSplitTrackAtUndo() {
    if (mOwned) {
        delete mCopy;
    }
}

int32_t cSplitTrackAtUndo::Redo() {
    if (mCopy == nullptr || !mOwned) {
        return 0;
    }
    BeginChange(mStrip);
    InsertCopyAfter(mStrip, mSource, mCopy);
    // The copy is heard from the cut on, the source up to it; the envelope's setters keep each one's times in order.
    if (nSound::cEnvelopeSimple* envelope = GetSimpleEnvelope(mCopy); envelope != nullptr) {
        // With the times 0, 0, 10, 10 and a cut at 4, the copy becomes 4, 4, 10, 10 and the source
        // 0, 0, 4, 4. The start times are not touched here, so the two parts play on where the
        // whole one did.
        envelope->SetFadeIn(mTime, mTime);
        mCopy->Changed();
    }
    if (nSound::cEnvelopeSimple* envelope = GetSimpleEnvelope(mSource); envelope != nullptr) {
        envelope->SetFadeOut(mTime, mTime);
        mSource->Changed();
    }
    mOwned = false;
    EndChange(mStrip);
    return 1;
}

int32_t cSplitTrackAtUndo::Undo() {
    if (mCopy == nullptr || mOwned) {
        return 0;
    }
    // RemoveTrackFrom would close the change by itself, before the source has its length back.
    // Here the removal and the envelope share one update, so the rows are refreshed with both
    // done. The copy keeps its trimmed envelope; Redo sets the same times on it again.
    BeginChange(mStrip);
    if (HasRows(mStrip)) {
        mStrip->GetMasterMixer()->RemoveTrack(mCopy);
        mStrip->RemoveTrackRow(mCopy);
    } else if (nSound::cTrackMixer* mixer = ClipMixer(); mixer != nullptr) {
        mixer->RemoveTrack(mCopy);
    }
    SetEnvelopeTimes(mSource, mEnvelope);
    mOwned = true;
    EndChange(mStrip);
    return 1;
}

// The two move records hold no ownership: the track goes straight back into the mixer, so no
// destructor has to free it.
cMoveClipTrackUpUndo::cMoveClipTrackUpUndo(nSound::cTrack* track)
    : cUndoInterface(GetLocalizedText(kTextMoveTrack)), mTrack(track) {
    Redo();
}

// Undo is the same step in the other direction. The place is looked up at each call, so no index
// is stored. At the end of the list, or with another clip current, the result is 0 and nothing
// moves.
int32_t cMoveClipTrackUpUndo::Redo() {
    return MoveTrackBy(mTrack, -1);
}

int32_t cMoveClipTrackUpUndo::Undo() {
    return MoveTrackBy(mTrack, 1);
}

cMoveClipTrackDownUndo::cMoveClipTrackDownUndo(nSound::cTrack* track)
    : cUndoInterface(GetLocalizedText(kTextMoveTrack)), mTrack(track) {
    Redo();
}

int32_t cMoveClipTrackDownUndo::Redo() {
    return MoveTrackBy(mTrack, 1);
}

int32_t cMoveClipTrackDownUndo::Undo() {
    return MoveTrackBy(mTrack, -1);
}

// ---- The start and fades of a track.

nSound::cEnvelopeSimple* GetSimpleEnvelope(const nSound::cTrack* track) {
    // Null for a missing track, for a track without an envelope and for an envelope of another
    // type. The pointer allows changes even though the track is const here, and the envelope
    // remains the track's.
    return track != nullptr ? dynamic_cast<nSound::cEnvelopeSimple*>(track->GetEnvelope()) : nullptr;
}

// The time at which the sound is first heard: a start of 5.0 with a fade-in start of 1.5 gives
// 6.5. Without a simple envelope it is the start time itself, and 0 without a track.
double GetSoundBegin(const nSound::cTrack* track) {
    if (track == nullptr) {
        return 0.0;
    }
    const nSound::cEnvelopeSimple* envelope = GetSimpleEnvelope(track);
    return track->GetStartTime() + (envelope != nullptr ? envelope->GetFadeInStart() : 0.0);
}

namespace {

// The envelope a record keeps of a track: its own, or a placeholder that is never applied without one.
nSound::cEnvelopeSimple EnvelopeOrNone(const nSound::cTrack* track) {
    const nSound::cEnvelopeSimple* envelope = GetSimpleEnvelope(track);
    return envelope != nullptr ? *envelope : nSound::cEnvelopeSimple(0.0, 0.0, 0.0, 0.0);
}

// Tells a clip's mixer and its document's mixer that a track changed.
void NotifyClipMixers(cMultiProject* clip) {
    if (clip == nullptr) {
        return;
    }
    if (clip->mAudioMixer != nullptr) {
        clip->mAudioMixer->Changed();
    }
    cStoryboard* document = clip->GetStoryboard();
    if (document != nullptr && document->GetMixer() != nullptr) {
        document->GetMixer()->Changed();
    }
}

} // namespace

// For a change that has already been made on the track, as at the end of a drag: the caller
// supplies the state from before, and the present state is read as the new one. Nothing is
// applied, only the track and the mixers are told.
cMoveSoundUndo::cMoveSoundUndo(cMultiProject* clip, nSound::cTrack* track, double oldStart,
                               const nSound::cEnvelopeSimple& oldEnvelope)
    : cUndoInterface(GetLocalizedText(kTextChangeTracks)), mClip(clip), mTrack(track), mOldStart(oldStart),
      mOldEnvelope(oldEnvelope), mNewStart(track != nullptr ? track->GetStartTime() : oldStart),
      mNewEnvelope(track != nullptr && GetSimpleEnvelope(track) != nullptr ? *GetSimpleEnvelope(track) : oldEnvelope) {
    if (mTrack != nullptr) {
        mTrack->Changed();
    }
    NotifyClipMixers(mClip);
}

// For a change that is still to be made: both states are given and the new one is applied at once.
cMoveSoundUndo::cMoveSoundUndo(cMultiProject* clip, nSound::cTrack* track, double oldStart,
                               const nSound::cEnvelopeSimple& oldEnvelope, double newStart,
                               const nSound::cEnvelopeSimple& newEnvelope)
    : cUndoInterface(GetLocalizedText(kTextChangeTracks)), mClip(clip), mTrack(track), mOldStart(oldStart),
      mOldEnvelope(oldEnvelope), mNewStart(newStart), mNewEnvelope(newEnvelope) {
    ApplySoundState(mNewStart, mNewEnvelope);
}

// Redo and Undo set complete states instead of adding differences, so rounding cannot build up
// over many repetitions.
int32_t cMoveSoundUndo::Redo() {
    ApplySoundState(mNewStart, mNewEnvelope);
    return 1;
}

int32_t cMoveSoundUndo::Undo() {
    ApplySoundState(mOldStart, mOldEnvelope);
    return 1;
}

// The start is set only on a plain track and the envelope only where a simple one exists, so a
// placeholder kept for a track without an envelope has no effect. The whole set of four times is
// replaced in one call.
void cMoveSoundUndo::ApplySoundState(double start, const nSound::cEnvelopeSimple& envelope) {
    if (auto* simple = dynamic_cast<nSound::cTrackSimple*>(mTrack); simple != nullptr) {
        simple->SetStartTime(start);
    }
    if (nSound::cEnvelopeSimple* own = GetSimpleEnvelope(mTrack); own != nullptr) {
        own->Set(envelope.GetFadeInStart(), envelope.GetFadeInEnd(), envelope.GetFadeOutStart(),
                 envelope.GetFadeOutEnd());
    }
    if (mTrack != nullptr) {
        mTrack->Changed();
    }
    NotifyClipMixers(mClip);
    // Comes before the row is looked up because this refresh may rebuild the strip's rows; a row
    // found earlier could be gone by now.
    RefreshLayerPanel(false);
    // The strip's rows draw the track where it now lies.
    cTimelineAudioMultiTrack& strip = GetTimelineAudio();
    if (cTimelineAudioTrack* row = strip.FindRow(mTrack); row != nullptr) {
        row->Redraw();
    }
}

// ---- Changes of a clip's sound from elsewhere.

int32_t NewSoundClipFromFile(const cFilePath& path) {
    cWaitCursor wait;
    nSound::cTrack* track = MakeSoundFileTrack(path);
    if (track == nullptr) {
        return FourCC("file");
    }
    // Without a strip the record works on the current clip's mixer and has the global strip
    // rebuilt. Unlike AddSoundFile this shows no warning and leaves the history alone; the caller
    // learns of a failure from the returned code.
    MakeRecord<cAddTrackUndo>(static_cast<cTimelineAudioMultiTrack*>(nullptr), track);
    return 0;
}

// The track passes to the record and from there to the mixer, so the caller must not free it. Null
// is ignored and gives 0 as well.
int32_t AddTrackWithUndo(nSound::cTrack* track) {
    if (track != nullptr) {
        MakeRecord<cAddTrackUndo>(static_cast<cTimelineAudioMultiTrack*>(nullptr), track);
    }
    return 0;
}

int32_t RemoveSoundClip(nSound::cTrack* track) {
    if (track != nullptr) {
        // The deletion looks in the current clip's mixer, so a track of another clip stays where
        // it is.
        MakeRecord<cDeleteTrackUndo>(&GetTimelineAudio(), track);
    }
    return 0;
}

void SetSoundStart(cMultiProject* clip, nSound::cTrack* track, double start) {
    if (track == nullptr) {
        return;
    }
    // The same envelope serves as the old and the new state, so only the start time changes and
    // the fades keep their distance from it.
    const nSound::cEnvelopeSimple envelope = EnvelopeOrNone(track);
    MakeRecord<cMoveSoundUndo>(clip, track, track->GetStartTime(), envelope, start, envelope);
}

void SetSoundStartAndEnvelope(cMultiProject* clip, nSound::cTrack* track, double start,
                              const nSound::cEnvelopeSimple& envelope) {
    if (track == nullptr) {
        return;
    }
    // The old state is read from the track while the arguments are put together, before the record
    // applies the new one.
    MakeRecord<cMoveSoundUndo>(clip, track, track->GetStartTime(), EnvelopeOrNone(track), start, envelope);
}

// Moves the unlocked sounds of one colour, or of all colours for index -1, by the given seconds; a
// negative value moves them earlier, so -0.5 takes a start of 2.0 to 1.5. Each sound gets its own
// record, and the undo group around the loop makes them a single step. The records leave the list
// of tracks as it is, so walking it by index is sound.
void ShiftSounds(cMultiProject* clip, int32_t colorIndex, double seconds) {
    nSound::cTrackMixer* mixer = clip != nullptr ? clip->mAudioMixer : nullptr;
    if (mixer == nullptr) {
        return;
    }
    BeginUndoGroup();
    for (int32_t i = 0; i < mixer->CountTracks(); ++i) {
        nSound::cTrack* track = mixer->GetTrack(i);
        if (track == nullptr || track->IsLocked() || (colorIndex != -1 && track->GetColorIndex() != colorIndex)) {
            continue;
        }
        const nSound::cEnvelopeSimple envelope = EnvelopeOrNone(track);
        MakeRecord<cMoveSoundUndo>(clip, track, track->GetStartTime(), envelope, track->GetStartTime() + seconds,
                                   envelope);
    }
    EndUndoGroup(GetLocalizedText(kTextChangeTracks));
}
