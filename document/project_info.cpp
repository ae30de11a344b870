/*
 * Runs the save reminder and builds the texts that describe a project and its current clip. A
 * main-loop callback runs one reminder turn, which reads mode and delay from the configuration,
 * collects the projects that are due, then saves them or asks about them. Its state is a
 * registration flag and an exclusion list here, plus a start time kept in each project. The
 * information half puts title, sizes, clip place and frame ranges either into one long text or
 * into the rows of a window, which is reached through a replaceable hooks object.
 */
#include "document/project_info.h"

#include <vector>

#include "document/clip_settings.h"
#include "document/document.h"
#include "document/frame_scope.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "document/shot.h"
#include "foundation/guid.h"
#include "foundation/system_info.h"
#include "foundation/user_interaction.h"
#include "foundation/value_array.h"

namespace {

using nBase::nUserInteraction::LocalizedText;

const char16_t* const kSaveAlarm = u"SaveAlarm";
// A project changed less than this many seconds ago is left alone for now: the user is still at work.
constexpr double kQuietSeconds = 3.0;

// True exactly while the callback is in the main loop, as StartSaveAlarm and StopSaveAlarm set it
// together with the registration.
bool gReminderRegistered = false;
// Projects the user asked not to be reminded of again, until the program ends.
cValueArray<cGUID> gReminderExclusions;

void SaveAlarmCallback(void* data) {
    (void)data;
    SaveAlarmTick();
}

bool IsStoryboardAlive(const cStoryboard* document) {
    // Looks the address up in the list of open projects and reads nothing through it, because the
    // project may already have been deleted when this is asked.
    return document != nullptr && GetOpenProjects().IndexOf(document) >= 0;
}

// The localised name of a field order.
cWString FieldOrderName(int32_t fieldOrder) {
    static constexpr uint32_t kNames[] = {22120, 22121, 22122};
    return fieldOrder >= 0 && fieldOrder < 3 ? cWString(LocalizedText(kNames[fieldOrder])) : cWString();
}

// Square pixels stand in for a pixel aspect that has no inverse.
double InverseAspect(double aspect) {
    // An aspect of 2.0 gives 0.5, shown as "0.500"; zero or a negative aspect gives 1.0 and so
    // avoids the division.
    return aspect > 0.0 ? 1.0 / aspect : 1.0;
}

// " [ first , last  (count) ]"
cWString FrameRangeText(int32_t first, int32_t last, int32_t count) {
    cWString text(u" [ ");
    text += FormatFrameLabel(first);
    text += u" , ";
    text += FormatFrameLabel(last);
    text += u"  (";
    text += FormatFrameLabel(count);
    text += u")";
    text += u" ]";
    return text;
}

// The shot's number (from 1) and the clip's number in its shot (from 1) with the counts; zeros without a shot.
struct cClipPlace {
    int32_t shot = 0;
    int32_t shotCount = 0;
    int32_t clip = 0;
    int32_t clipCount = 0;
};

// Indexes count from 0 and are shown from 1, so the first clip of a three-clip shot reads 1/3. A
// shot without a document leaves the shot numbers at 0/0 while the clip numbers are still filled.
cClipPlace PlaceOf(const cStoryboard::cDrawing* drawing) {
    cClipPlace place;
    if (drawing == nullptr || drawing->mShot == nullptr) {
        return place;
    }
    const cStoryboard::cShot* shot = drawing->mShot;
    if (const cStoryboard* document = shot->mDocument) {
        place.shot = document->GetShotIndex(shot) + 1;
        place.shotCount = document->CountShots();
    }
    place.clip = shot->GetDrawingIndex(drawing) + 1;
    place.clipCount = shot->CountDrawings();
    return place;
}

} // namespace

// ---- Save reminder ----------------------------------------------------------------------------------------------

int32_t GetSaveAlarmMode() {
    // With nothing configured the mode is 0, so the reminder is off until the user turns it on.
    return nClipInfo::Hooks().GetConfigString(kSaveAlarm, u"Activated", u"0").ToInt();
}

void SetSaveAlarmMode(int32_t mode) {
    nClipInfo::Hooks().SetConfigString(kSaveAlarm, u"Activated", cWString::Format(u"%d", mode));
    if (mode != kSaveAlarmOff) {
        StartSaveAlarm();
    } else {
        StopSaveAlarm();
    }
}

int32_t GetSaveAlarmDelay() {
    return nClipInfo::Hooks().GetConfigString(kSaveAlarm, u"Delay", u"60").ToInt();
}

void SetSaveAlarmDelay(int32_t minutes) {
    nClipInfo::Hooks().SetConfigString(kSaveAlarm, u"Delay", cWString::Format(u"%d", minutes));
}

void StartSaveAlarm() {
    // The flag keeps a second call from adding the callback twice, which would run two turns per
    // loop and leave one behind after a single removal.
    if (!gReminderRegistered) {
        nToolkit::Hooks().AddMainLoopCallback(&SaveAlarmCallback, nullptr);
        gReminderRegistered = true;
    }
}

void StopSaveAlarm() {
    if (gReminderRegistered) {
        nToolkit::Hooks().RemoveMainLoopCallback(&SaveAlarmCallback, nullptr);
        gReminderRegistered = false;
    }
}

bool IsSaveAlarmRegistered() {
    return gReminderRegistered;
}

cWString GetSaveAlarmModeText(int32_t mode) {
    static constexpr uint32_t kNames[] = {11074104, 11074105, 11074106};
    return mode >= 0 && mode < 3 ? cWString(LocalizedText(kNames[mode])) : cWString();
}

// Compares identifiers, not addresses, so an entry stays meaningful after the project object it
// came from is gone.
bool IsExcludedFromSaveAlarm(const cGUID& id) {
    for (int32_t i = 0; i < gReminderExclusions.Count(); ++i) {
        if (gReminderExclusions[i] == id) {
            return true;
        }
    }
    return false;
}

// Works in two passes: the first starts or checks the period of each modified project, the second
// handles those that are due. Splitting them keeps the walk over the open projects apart from
// saving and asking, during which that list can change.
void SaveAlarmTick() {
    if (!gReminderRegistered) {
        return;
    }
    const int32_t mode = GetSaveAlarmMode();
    if (mode == kSaveAlarmOff) {
        return;
    }
    // A delay of 0 minutes (or below) means no reminder at all.
    const double delay = double(GetSaveAlarmDelay()) * 60.0;
    if (delay <= 0.0) {
        return;
    }
    const double now = nOS::GetTime();
    std::vector<cStoryboard*> due;
    const cPointerArray& documents = GetOpenProjects();
    for (int32_t i = 0; i < documents.Count(); ++i) {
        auto* document = static_cast<cStoryboard*>(documents[i]);
        if (!document->IsModified() || IsExcludedFromSaveAlarm(document->mUniqueId)) {
            continue;
        }
        // The period starts now when none is running (0.0) or when a save came after its start: a
        // start of 1000 with a save at 1200 is out of date. Such a project is not due in this
        // turn, since the delay is tested only in the other branch. With a delay of 60 minutes it
        // falls due once more than 3600 seconds have passed.
        if (document->mReminderStart == 0.0 || document->mReminderStart < document->mSavedTime) {
            document->mReminderStart = now;
        } else if (now - document->mReminderStart > delay) {
            due.push_back(document);
        }
    }
    if (due.empty()) {
        return;
    }
    // Remembered before the loop, because handling a due project activates it.
    cStoryboard* noted = GetCurrentStoryboard();
    for (cStoryboard* document : due) {
        // A question is modal: the user may have closed a project meanwhile.
        if (!IsStoryboardAlive(document) || now - document->mLastChangeTime < kQuietSeconds) {
            continue;
        }
        if (mode == kSaveAlarmSave) {
            document->Activate();
            // A failed save counts a full delay again instead of being retried on each turn. After
            // a good one, 0.0 means no period is running, and the next turn that finds the project
            // modified starts one.
            document->mReminderStart = document->Save() != 0 ? now : 0.0;
        } else if (mode == kSaveAlarmAsk) {
            AskSaveReminder(document);
        }
    }
    // The project that was current may have been closed during a question, so it is checked before
    // it is used.
    if (IsStoryboardAlive(noted)) {
        noted->Activate();
    }
}

void AskSaveReminder(cStoryboard* document) {
    if (document == nullptr) {
        return;
    }
    document->Activate();
    const double now = nOS::GetTime();
    // Time since the last save, not since the period began; 100 seconds come out as 1.67 and are
    // shown as "2".
    const double minutes = (now - document->mSavedTime) / 60.0;
    // The title goes in as it is: only the minutes are formatted.
    cWString message = document->GetTitle();
    message += u" : ";
    message += LocalizedText(74100);
    message += u"(";
    message += cWString::Format(u"%.0f", minutes);
    message += u" ";
    message += LocalizedText(74101);
    message += u")";
    const int32_t answer = nBase::nUserInteraction::AskChoice(message, LocalizedText(74102), LocalizedText(74103),
                                                              LocalizedText(11074107));
    // Answer 1 saves, 3 excludes the project until the program ends, and anything else puts the
    // question off for another period.
    if (answer == 1) {
        // The clock is read again because the question may have stayed open for a long time since
        // the first reading.
        document->mReminderStart = document->Save() != 0 ? nOS::GetTime() : 0.0;
    } else if (answer == 3) {
        // The test keeps an identifier from being listed twice.
        if (!IsExcludedFromSaveAlarm(document->mUniqueId)) {
            gReminderExclusions.Append(document->mUniqueId);
        }
    } else {
        document->mReminderStart = now;
    }
}

// ---- Project information ----------------------------------------------------------------------------------------

cWString cStoryboard::BuildInfoText() {
    // Builds the text from the top down: the project block always, then clip, layer, selection,
    // authorship and current frame. Blocks without data are left out, and without a current clip
    // the text ends after the project block.
    cWString text(LocalizedText(22190));
    text += u"\n  ";
    text += GetTitle();
    text += u"\n  ";
    text += LocalizedText(22198);
    text += cWString::Format(u"%d x %d", mWidth, mHeight);
    text += u"\n  ";
    text += LocalizedText(22195);
    text += cWString::Format(u"%0.03f", mFrameRate);
    text += u"\n  ";
    text += LocalizedText(22193);
    text += cWString::Format(u"%0.03f", InverseAspect(mPixelAspectRatio));
    text += u"\n  ";
    text += LocalizedText(22194);
    text += FieldOrderName(mFieldOrder);
    text += u"\n";

    cMultiProject* content = GetCurrentClip();
    if (content == nullptr) {
        return text;
    }
    const cClipPlace place = PlaceOf(mCurrentDrawing);
    text += LocalizedText(9522105);
    text += cWString::Format(u"\n  %d/%d\n", place.shot, place.shotCount);
    text += LocalizedText(9522106);
    text += u"\n  ";
    text += cWString::Format(u" %d/%d", place.clip, place.clipCount);
    text += u"\n  ";

    // Frames inside the clip count from 0, and the start frame is added only for display. With a
    // start of 10 and a last frame of 24 the range runs from 10 to 34 with a count of 25.
    const int32_t start = content->GetStartFrame();
    const int32_t last = content->GetLastFrame();
    text += content->mName.IsEmpty() ? cWString(LocalizedText(25091)) : content->mName;
    text += FrameRangeText(start, last + start, last + 1);
    text += u"\n";
    text += LocalizedText(40);
    text += u"\n";

    if (const cLayer* layer = content->mCurrentLayer) {
        text += LocalizedText(22189);
        text += u"\n  ";
        text += layer->mName.IsEmpty() ? cWString(LocalizedText(28720)) : layer->mName;
        text += FrameRangeText(layer->mFirstFrame + start, layer->mLastFrame + start,
                               layer->mLastFrame - layer->mFirstFrame + 1);
        text += u"\n\n";
    }

    int32_t first = 0;
    int32_t lastSelected = 0;
    // The hook answers for the current project, so its range is used only when this project's clip
    // is that same one. The range counts from 0 like the others and is shifted by the start frame.
    if (content == GetCurrentProject() && nProjectInfo::Hooks().GetFrameRangeForScope(2, first, lastSelected)) {
        text += LocalizedText(22188);
        text += u"\n";
        text += FrameRangeText(first + start, lastSelected + start, lastSelected - first + 1);
        text += u"\n\n";
    }

    const cConfigFile& information = content->mInformation;
    const cWString createdBy = information.GetValue(u"Info", u"CreateBy");
    if (!createdBy.IsEmpty()) {
        text += LocalizedText(122100);
        text += u"\n";
        text += createdBy;
        text += u"\n";
        text += information.GetValue(u"Info", u"CreationDate");
        text += u"\n\n";
    }
    const cWString changedBy = information.GetValue(u"Info", u"LastChangeBy");
    if (!changedBy.IsEmpty()) {
        text += LocalizedText(122101);
        text += u"\n";
        text += changedBy;
        text += u"\n";
        text += information.GetValue(u"Info", u"LastChangeDate");
        text += u"\n\n";
    }
    text += LocalizedText(22187);
    text += FormatFrameLabel(content->mCurrentFrame + start);
    return text;
}

// Returns before touching the values when there is no current clip. A missing layer, drawing or
// document does not stop it: the affected rows get zeros, empty texts or default names.
bool CollectProjectInfo(cProjectInfoValues& values) {
    cMultiProject* content = GetCurrentProject();
    if (content == nullptr) {
        return false;
    }
    cStoryboard* document = content->GetStoryboard();
    const cLayer* layer = content->mCurrentLayer;
    const cClipPlace place = PlaceOf(content->mDrawing);
    const cWString imageName = layer != nullptr ? layer->GetImageName(content->mCurrentFrame) : cWString();
    // Both ends count: a layer from frame 5 to frame 14 has a length of 10.
    const int32_t layerLength = layer != nullptr ? layer->mLastFrame - layer->mFirstFrame + 1 : 0;
    const int32_t position = content->mDrawing != nullptr ? content->mDrawing->GetStoryboardPosition() : 0;

    values.title = LocalizedText(10022107);
    // The order must match the indexes used for the values below, since label and value of a row
    // are paired by position alone.
    static constexpr uint32_t kLabels[cProjectInfoValues::kRowCount] = {10022108, 22198,    22193, 22194,   10022110,
                                                                        10022111, 10022109, 22189, 10022112};
    for (int32_t row = 0; row < cProjectInfoValues::kRowCount; ++row) {
        values.labels[row] = LocalizedText(kLabels[row]);
    }
    values.values[0] = document != nullptr ? document->GetTitle() : cWString();
    // 24 frames per second stand in when the clip has no document to ask.
    values.values[1] = cWString::Format(u"%d x %d (%0.03f fps)", content->mWidth, content->mHeight,
                                        document != nullptr ? document->GetFrameRate() : 24.0);
    values.values[2] = cWString::Format(u"%0.03f", InverseAspect(content->mPixelAspect));
    values.values[3] = FieldOrderName(content->mFieldOrder);
    values.values[4] = cWString::Format(u"%d/%d", place.shot, place.shotCount);
    values.values[5] = imageName;
    // The clip's position in the storyboard is added, so this is a frame of the whole project:
    // frame 12 of a clip at position 100 gives 112, against the total duration.
    values.values[5] += cWString::Format(u" (%d/%d)", content->mCurrentFrame + position,
                                         document != nullptr ? document->GetTotalDuration() : 0);
    values.values[6] = content->mName;
    values.values[6] += cWString::Format(u" (%d/%d)", place.clip, place.clipCount);
    values.values[7] = layer == nullptr || layer->mName.IsEmpty() ? cWString(LocalizedText(28720)) : layer->mName;
    values.values[7] += cWString::Format(
        u" (%d/%d)", layer != nullptr ? cMultiProject::GetLayerIndex(content, layer) + 1 : 0, content->mLayerCount);
    values.values[8] = imageName;
    // Here the frame stays relative to the clip and stands beside the layer's length.
    values.values[8] += cWString::Format(u" (%d/%d)", content->mCurrentFrame, layerLength);
    return true;
}

void FillProjectInfoWindow() {
    cProjectInfoValues values;
    if (CollectProjectInfo(values)) {
        // The values live only for this call, so a hook that needs them later has to copy them.
        nProjectInfo::Hooks().ShowProjectInfo(values);
    }
}

namespace nProjectInfo {
namespace {
cProjectInfoHooks gDefaultHooks;
// Never null, so Hooks can dereference it without a test.
cProjectInfoHooks* gHooks = &gDefaultHooks;
} // namespace

bool cProjectInfoHooks::GetFrameRangeForScope(int32_t scope, int32_t& first, int32_t& last) {
    // The leading :: picks the free function; without it the member would call itself without end.
    return ::GetFrameRangeForScope(scope, first, last);
}

cProjectInfoHooks& Hooks() {
    return *gHooks;
}

// Null brings the defaults back. Only the pointer is kept, so the caller still owns the object and
// must keep it alive until other hooks are installed.
void InstallHooks(cProjectInfoHooks* hooks) {
    gHooks = hooks != nullptr ? hooks : &gDefaultHooks;
}
} // namespace nProjectInfo
