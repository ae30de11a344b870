/*
 * Lays out the sound strip's rows as two columns of child windows, a header and a time area per
 * row, and keeps them in step while scrolling and rebuilding. The row objects belong to mRows; a
 * rebuild deletes and remakes them, while a track change keeps them and replaces just their
 * windows. The base class has no rows or sound loading of its own: BuildRows and AddSoundFile are
 * virtual, and the strip returned by GetTimelineAudio supplies them. The second half holds
 * module-wide state in file-local variables, the recent sound files and the scrub settings, which
 * pass to and from the configuration as text.
 */
#include "timeline/timeline_audio.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "config/config_access.h"
#include "config/localisation.h"
#include "foundation/wide_string.h"
#include "gui/event_routing.h"
#include "gui/file_browser.h"
#include "gui/interface_scale.h"
#include "gui/requester.h"
#include "sound/sound_data.h"
#include "timeline/internal/timeline_events.h"

namespace {

using nTimelineEvents::kEventPress;
using nTimelineEvents::kEventPointerMoved;
using nTimelineEvents::kEventRelease;
constexpr uint32_t kEventFilesDropped = 218;
using nTimelineEvents::kModifierAlt;
constexpr int32_t kRightButton = 2;
constexpr uint32_t kTextChooseSound = 71016;

// Null until SetTimelineZoomHook is called, so HandleEvent tests it before the call; the gesture
// is still tracked and its events consumed without it.
tTimelineZoomHook gZoomTimeline = nullptr;

const cWString kAudioSection(u"Audio");

std::vector<cFilePath> gSoundHistory;
// Set by a read even when the settings held no entries. ChooseSoundToLoad therefore tests the list
// for being empty as well before it takes the front entry.
bool gSoundHistoryLoaded = false;

int32_t gScrubMode = 1;
double gScrubDuration = 0.1;
// The shortest scrub duration, in seconds.
constexpr double kLeastScrubDuration = 0.02;

// The list is filled in stored order, so History_0 becomes the front, the most recent file. A
// missing count reads as 0, and a stored count of 15 is cut to 10.
void LoadSoundHistory() {
    if (!gSoundHistory.empty()) {
        return;
    }
    gSoundHistoryLoaded = true;
    const cWString countText = GetConfigString(kAudioSection, cWString(u"HistoryCount"), cWString(u"0"));
    // A damaged count never makes more entries than the list keeps.
    const int64_t count = std::clamp<int64_t>(ParseSignedDecimal(countText.Text()), 0, kSoundHistoryLimit);
    for (int32_t i = 0; i < int32_t(count); ++i) {
        const cWString text = GetConfigString(kAudioSection, cWString::Format(u"History_%d", i), cWString());
        gSoundHistory.emplace_back(text);
    }
}

// Rewrites the count and the entries from 0 upwards. Keys numbered past the count are left as they
// are; they do no harm because loading stops at the count.
void SaveSoundHistory() {
    SetConfigString(kAudioSection, cWString(u"HistoryCount"), cWString::Format(u"%d", int32_t(gSoundHistory.size())));
    for (size_t i = 0; i < gSoundHistory.size(); ++i) {
        SetConfigString(kAudioSection, cWString::Format(u"History_%d", int32_t(i)), gSoundHistory[i].GetText());
    }
}

// The current value serves as the default text, so a missing key gives it back. Text without
// leading digits also yields the current value, while "44100 Hz" yields 44100. The clamp matters
// where long is wider than 32 bits.
int32_t ReadIntSetting(const char16_t* key, int32_t current) {
    const cWString text = GetConfigString(kAudioSection, cWString(key), cWString::Format(u"%d", current));
    const cNarrowText narrow(text);
    char* end = nullptr;
    const long value = std::strtol(narrow.Data(), &end, 10);
    return end != narrow.Data() ? int32_t(std::clamp<long>(value, INT32_MIN, INT32_MAX)) : current;
}

double ReadDoubleSetting(const char16_t* key, double current) {
    const cWString text = GetConfigString(kAudioSection, cWString(key), cWString::Format(u"%lf", current));
    const cNarrowText narrow(text);
    char* end = nullptr;
    const double value = std::strtod(narrow.Data(), &end);
    return end != narrow.Data() ? value : current;
}

} // namespace

// ---- The strip.

cTimelineAudio::cTimelineAudio() : cTimelineStrip(true) {}

cTimelineAudio::~cTimelineAudio() {
    // The rows go with Detach; a strip destroyed while attached still frees them.
    for (int32_t i = 0; i < mRows.Count(); ++i) {
        // mRows holds bare pointers, so removing an entry does not free its row. Unlike
        // DestroyRows, this loop does not touch the window.
        delete GetRow(i);
    }
    mRows.RemoveAt(0, mRows.Count());
}

// The old rows go before mOwner changes, because a row reaches its clip through the strip's owner;
// the new rows are built after it, from the new owner. The update bracket covers both steps.
void cTimelineAudio::SetOwner(cMultiProject* owner) {
    if (mWindow != nullptr) {
        cAIRequester::BeginUpdate(mWindow);
    }
    DestroyRows();
    mOwner = owner;
    BuildRows();
    if (mWindow != nullptr) {
        cAIRequester::EndUpdate(mWindow);
    }
}

void cTimelineAudio::Attach(cMultiProject* owner, cAIRequester* window, int32_t splitX, double horizontalScroll,
                            double pixelsPerFrame) {
    // The base class receives the owner and the window first, as the rows built next depend on
    // both.
    cTimelineStrip::Attach(owner, window, splitX, horizontalScroll, pixelsPerFrame);
    BuildRows();
}

void cTimelineAudio::Detach() {
    // Rows are destroyed while the strip still has its window, which DestroyRows asks to redraw
    // the header area.
    DestroyRows();
    cTimelineStrip::Detach();
}

void cTimelineAudio::DestroyRows() {
    for (int32_t i = 0; i < mRows.Count(); ++i) {
        delete GetRow(i);
    }
    mRows.RemoveAt(0, mRows.Count());
    mContentHeight = 0;
    if (mWindow != nullptr) {
        mWindow->RedrawGadget(kHeaderAreaId);
    }
}

void cTimelineAudio::RefreshRows() {
    if (mWindow == nullptr) {
        return;
    }
    cAIRequester::BeginUpdate(mWindow);
    DestroyRows();
    BuildRows();
    cAIRequester::EndUpdate(mWindow);
}

// Opens an update that EndTrackChange closes, so the two must be called in pairs. The row objects
// survive in between, but their windows do not.
void cTimelineAudio::BeginTrackChange() {
    if (mWindow != nullptr) {
        cAIRequester::BeginUpdate(mWindow);
    }
    DestroyHeaders();
    DestroyTimeAreas();
}

void cTimelineAudio::EndTrackChange() {
    // The headers come first because BuildHeaders sets mContentHeight, and the scroll can be
    // bounded only once the new height is known.
    BuildHeaders();
    BuildTimeAreas();
    ClampScroll();
    if (mWindow != nullptr) {
        cAIRequester::EndUpdate(mWindow);
    }
    mDirty = 1;
}

void cTimelineAudio::DestroyHeaders() {
    for (int32_t i = 0; i < mRows.Count(); ++i) {
        GetRow(i)->DestroyHeader();
    }
}

void cTimelineAudio::DestroyTimeAreas() {
    for (int32_t i = 0; i < mRows.Count(); ++i) {
        GetRow(i)->DestroyTimeArea();
    }
}

// Positions are in interface units and scaled at the end. Rows of 38, 19 and 19 units start at 0,
// 37 and 55 and leave y at 73; adding back the last overlap gives a content height of 74 units.
int32_t cTimelineAudio::BuildHeaders() {
    // Consecutive rows overlap by one unit, so that their frames share a line.
    int32_t y = 0;
    for (int32_t i = 0; i < mRows.Count(); ++i) {
        const int32_t height = GetRow(i)->BuildHeader(mWindow, mHeaderAreaId, y);
        y += height - 1;
    }
    mContentHeight = mRows.Count() > 0 ? UiScale(y + 1) : 0;
    return mContentHeight;
}

void cTimelineAudio::BuildTimeAreas() {
    int32_t y = 0;
    for (int32_t i = 0; i < mRows.Count(); ++i) {
        cTimelineAudioTrack* row = GetRow(i);
        row->BuildTimeArea(mWindow, mTimeAreaId, y);
        // The step uses GetHeight where BuildHeaders uses the height answered by BuildHeader; the
        // two must agree or the columns drift apart.
        y += row->GetHeight() - 1;
    }
}

// Moves the existing windows instead of rebuilding them. Here y is in pixels: at a scale of 1, a
// scroll of 20 puts a first row of 38 units at -20 and the next at 17.
void cTimelineAudio::ScrollRowsTo(int32_t verticalScroll) {
    mVerticalScroll = verticalScroll;
    // The rows keep their display order, so the i-th row's windows are the i-th by vertical position.
    int32_t y = -verticalScroll;
    for (int32_t i = 0; i < mRows.Count(); ++i) {
        cTimelineAudioTrack* row = GetRow(i);
        int32_t height = UiScale(row->GetHeight());
        for (cAIRequester* window : {row->GetHeaderWindow(), row->GetTimeWindow()}) {
            if (window == nullptr) {
                continue;
            }
            window->MoveToUnclamped(window->mX, y, true);
        }
        // The header's real inner height replaces the scaled one, so that rounding in the scaling
        // does not add up over many rows.
        if (row->GetHeaderWindow() != nullptr) {
            int32_t width = 0;
            row->GetHeaderWindow()->GetInnerSize(&width, &height);
        }
        y += height - UiScale(1);
    }
}

void cTimelineAudio::Redraw() {
    for (int32_t i = 0; i < mRows.Count(); ++i) {
        GetRow(i)->Redraw();
    }
}

cTimelineAudioTrack* cTimelineAudio::FindRow(const nSound::cTrack* track) const {
    for (int32_t i = 0; i < mRows.Count(); ++i) {
        if (GetRow(i)->GetTrack() == track) {
            return GetRow(i);
        }
    }
    return nullptr;
}

// On cancel the function returns before writing to chosen, so the caller's path stays unchanged.
bool ChooseSoundToLoad(uint32_t title, cFilePath& chosen) {
    cFileBrowser browser;
    browser.SetTitle(GetLocalizedText(title));
    // The recent list is only trusted when it was read in this run; otherwise start where the program works.
    if (IsSoundHistoryLoaded() && !gSoundHistory.empty()) {
        browser.SetDirectory(gSoundHistory.front().GetText());
    } else {
        browser.SetDirectory(MultiByteToWString(std::filesystem::current_path().c_str(), 1));
    }
    if (!browser.Run(1)) {
        return false;
    }
    chosen = cFilePath(browser.GetPath());
    return true;
}

void cTimelineAudio::LoadSound() {
    cFilePath chosen;
    if (ChooseSoundToLoad(kTextChooseSound, chosen)) {
        AddSoundFile(chosen);
    }
}

// The base strip accepts the file without doing anything; LoadSound and the drop handling reach
// the derived version through the virtual call.
int32_t cTimelineAudio::AddSoundFile(const cFilePath& path) {
    (void)path;
    return 0;
}

int64_t cTimelineAudio::HandleEvent(cAIRequester* window, uint32_t code, void* event) {
    switch (code) {
    case kEventPress: {
        const auto* pointer = static_cast<const cAIPointerEvent*>(event);
        if (pointer != nullptr && (pointer->modifiers & kModifierAlt) != 0 && (pointer->buttons & kRightButton) != 0) {
            // The frame under the pointer, measured from the time area's left edge.
            int32_t left = 0;
            int32_t top = 0;
            if (mWindow != nullptr) {
                mWindow->GetGadgetGeometry(mTimeAreaId, &left, &top, nullptr, nullptr, false);
            }
            mZooming = true;
            // The frame is cut to a whole number, 12.7 becoming 12, and stays fixed for the whole
            // drag as the anchor of the zoom.
            mZoomFrame = double(int64_t(FrameAtPixel(pointer->x - left)));
            // Kept in window coordinates without subtracting the left edge, since only differences
            // between positions are used later.
            mZoomX = int32_t(pointer->x);
            return kConsumed;
        }
        break;
    }
    // A release applies its last movement before ending the gesture. Pressing at x 100, moving to
    // 104 and releasing at 110 hands the hook 4 and then 6, so the steps add up to the whole
    // distance.
    case kEventPointerMoved:
    case kEventRelease: {
        const auto* pointer = static_cast<const cAIPointerEvent*>(event);
        if (mZooming && pointer != nullptr) {
            const int32_t x = int32_t(pointer->x);
            if (gZoomTimeline != nullptr) {
                gZoomTimeline(mZoomFrame, x - mZoomX);
            }
            mZoomX = x;
            if (code == kEventRelease) {
                mZooming = false;
            }
            return kConsumed;
        }
        break;
    }
    case kEventFilesDropped: {
        const auto* drop = static_cast<const cDropRecord*>(event);
        if (drop == nullptr || drop->files == nullptr) {
            return kConsumed;
        }
        // The names lie one after another, each ended by a zero character, and an empty name ends
        // the list: "a.wav", zero, "b.wav", zero, zero gives two files.
        for (const char* name = drop->files; *name != '\0'; name += std::char_traits<char>::length(name) + 1) {
            cWString text = MultiByteToWString(name, 0);
            // A name that starts with a quotation mark loses all its quotation marks, not just the
            // outer pair; other names are left untouched.
            if (text.Length() > 0 && text[0] == u'"') {
                cWString unquoted;
                for (int32_t i = 0; i < text.Length(); ++i) {
                    if (text[i] != u'"') {
                        unquoted.Append(text.Text() + i, 1);
                    }
                }
                text = unquoted;
            }
            // A result other than 0 abandons the remaining files, while those added earlier stay.
            // The event counts as consumed either way.
            if (AddSoundFile(cFilePath(text)) != 0) {
                break;
            }
        }
        return kConsumed;
    }
    default:
        break;
    }
    return cTimelineStrip::HandleEvent(window, code, event);
}

// ---- The recent sound files.

const std::vector<cFilePath>& GetSoundHistory() {
    LoadSoundHistory();
    return gSoundHistory;
}

// Removing an equal entry first keeps the list free of duplicates: adding C to A, B, C gives C, A,
// B. The list is loaded beforehand, or saving would overwrite the stored entries.
void AddToSoundHistory(const cFilePath& path) {
    LoadSoundHistory();
    for (auto it = gSoundHistory.begin(); it != gSoundHistory.end(); ++it) {
        if (*it == path) {
            gSoundHistory.erase(it);
            // The erase invalidates the iterator, so the loop has to stop here.
            break;
        }
    }
    gSoundHistory.insert(gSoundHistory.begin(), path);
    if (gSoundHistory.size() > size_t(kSoundHistoryLimit)) {
        gSoundHistory.resize(kSoundHistoryLimit);
    }
    SaveSoundHistory();
}

bool IsSoundHistoryLoaded() {
    return gSoundHistoryLoaded;
}

// Clears the memory copy only; the stored settings remain and supply the list at the next load.
void ResetSoundHistory() {
    gSoundHistory.clear();
    gSoundHistoryLoaded = false;
}

// ---- The audio settings.

void LoadAudioSettings() {
    nSound::SetMixerSamplingRate(ReadIntSetting(u"SamplingRate", nSound::GetMixerSamplingRate()));
    gScrubMode = ReadIntSetting(u"ScrubMode", gScrubMode);
    // Goes through the setter so that the lower bound also holds for stored values: 0.005 in the
    // settings becomes 0.02.
    SetAudioScrubDuration(ReadDoubleSetting(u"ScrubDuration", gScrubDuration));
}

void SaveAudioSettings() {
    SetConfigString(kAudioSection, cWString(u"SamplingRate"), cWString::Format(u"%d", nSound::GetMixerSamplingRate()));
    SetConfigString(kAudioSection, cWString(u"ScrubMode"), cWString::Format(u"%d", gScrubMode));
    SetConfigString(kAudioSection, cWString(u"ScrubDuration"), cWString::Format(u"%lf", gScrubDuration));
}

int32_t GetScrubMode() {
    return gScrubMode;
}

void SetScrubMode(int32_t mode) {
    gScrubMode = mode;
}

double GetAudioScrubDuration() {
    return gScrubDuration;
}

void SetAudioScrubDuration(double seconds) {
    gScrubDuration = std::max(seconds, kLeastScrubDuration);
}

// An empty default stands for a missing key, so a key stored with empty text also counts as not
// set.
bool HasAudioScrubDurationSetting() {
    return !GetConfigString(kAudioSection, cWString(u"ScrubDuration"), cWString()).IsEmpty();
}

void SetTimelineZoomHook(tTimelineZoomHook hook) {
    gZoomTimeline = hook;
}

cTimelineAudioMultiTrack& GetTimelineAudio() {
    // Constructed on the first call and kept until the program ends, so references to it stay
    // valid between calls.
    static cTimelineAudioMultiTrack strip;
    return strip;
}
