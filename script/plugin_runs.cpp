/*
 * Runs plug-ins through the host's call helpers, groups what they paint into undo steps, and keeps
 * the menu entries they register. The functions that take a path load first and then look the
 * record up, so a failed load shows as a null record. An image run is built as a general job:
 * RunPluginOnImages packs the plug-in's calls into callbacks, and RunLayerFramesJob picks the
 * frames, makes them current one by one, calls back and stores the result. The run counter, the
 * changed flag and the menu list are file-level state without locking.
 */
#include "script/plugin_runs.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "config/localisation.h"
#include "document/frame_scope.h"
#include "document/image_change.h"
#include "document/layer.h"
#include "document/layer_list.h"
#include "document/multi_project.h"
#include "document/undo.h"
#include "foundation/plugin_record.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string_list.h"
#include "script/plugin_host.h"
#include "shell/desktop_services.h"

namespace {

constexpr uint32_t kTextPluginRunTitle = 9700;

struct cMenuEntry {
    cWString library;
    cWString path;
    cWString text;
};
// The three List functions walk this in the same order, so index n in their results belongs to the
// same entry. Nothing here removes entries or rejects duplicates.
std::vector<cMenuEntry> gMenuEntries;

int32_t gImageRuns = 0;
bool gImageChanged = false;

cWString RecordName(const cPluginRecord* record) {
    // The read is bounded by the field's size, so a name that fills it without a terminating zero
    // does not run on into the next field.
    return MultiByteToWString(std::string(record->name, strnlen(record->name, sizeof(record->name))).c_str(), 1);
}

// The localised title with the plug-in's name in place of its "%s".
cWString RunTitle(const cWString& name) {
    const cWString title = GetLocalizedText(kTextPluginRunTitle);
    const std::u16string text(title.Text(), size_t(title.Length()));
    const size_t at = text.find(u"%s");
    // Without a placeholder the title is used as it stands, and an empty title gives way to the
    // name. Otherwise "Run %s now" with the name "Blur" becomes "Run Blur now"; a second "%s"
    // would stay.
    if (at == std::u16string::npos)
        return title.IsEmpty() ? name : title;
    const std::u16string result =
        text.substr(0, at) + std::u16string(name.Text(), size_t(name.Length())) + text.substr(at + 2);
    return cWString(result.c_str());
}

// The plug-in's changes of the current image land in one undo step named after it.
class cPluginUndoStep {
public:
    // Whether a group was really begun is remembered, so that the destructor ends no group this
    // object did not open.
    explicit cPluginUndoStep(const cWString& name) : mName(name), mGrouped(BeginUndoGroup() != 0) {}
    ~cPluginUndoStep() {
        if (mGrouped)
            EndUndoGroup(mName);
    }
    // A copy would end the same group a second time.
    cPluginUndoStep(const cPluginUndoStep&) = delete;
    cPluginUndoStep& operator=(const cPluginUndoStep&) = delete;

private:
    cWString mName;
    bool mGrouped;
};

} // namespace

int32_t RunPluginAbout(const char* path) {
    // The load's own result is not looked at; the look-up that follows decides between 1 and 0.
    LoadPlugin(path, cWString());
    cPluginRecord* record = FindPluginByPath(path);
    if (record == nullptr)
        return 0;
    CallPluginAbout(record);
    return 1;
}

int32_t RunPluginParameters(const char* path, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const char* text) {
    int32_t left = std::min(x1, x2);
    int32_t right = std::max(x1, x2);
    int32_t top = std::min(y1, y2);
    int32_t bottom = std::max(y1, y2);
    // Edges are inclusive. On a 400 x 200 clip the corners (500, 10) and (-20, 300) become left 0,
    // top 10, right 399, bottom 199. A rectangle that misses the clip returns before the plug-in
    // is loaded; without a clip it goes on unclipped.
    if (const cMultiProject* clip = GetCurrentProject()) {
        if (right < 0 || bottom < 0 || left >= clip->mWidth || top >= clip->mHeight)
            return 0;
        right = std::min(right, clip->mWidth - 1);
        bottom = std::min(bottom, clip->mHeight - 1);
        left = std::max(left, 0);
        top = std::max(top, 0);
    }
    LoadPlugin(path, cWString());
    cPluginRecord* record = FindPluginByPath(path);
    if (record == nullptr)
        return 0;
    const int32_t saved[4] = {record->areaX1, record->areaY1, record->areaX2, record->areaY2};
    record->areaX1 = left;
    record->areaY1 = top;
    record->areaX2 = right;
    record->areaY2 = bottom;
    // A text of blanks alone ends up empty but not null, so the area is still put back after the
    // call.
    if (text != nullptr) {
        while (*text == ' ' || *text == '\t' || *text == '\r' || *text == '\n')
            ++text;
    }
    int32_t result = 0;
    {
        // The step takes its own copy of the name before the call, because the record may be gone
        // when the group is closed.
        const cPluginUndoStep step(RecordName(record));
        result = CallPluginParameters(record, text);
    }
    // The plug-in may have been unloaded by what it ran (the program's end); its record is gone then.
    if (text != nullptr && IsLoadedPlugin(record)) {
        record->areaX1 = saved[0];
        record->areaY1 = saved[1];
        record->areaX2 = saved[2];
        record->areaY2 = saved[3];
    }
    return result;
}

int32_t SendPluginMessage(cPluginRecord* record, int32_t message, void* window, void* data) {
    return CallPluginMsg(record, message, window, data);
}

int32_t RunPluginOnImages(cPluginRecord* record) {
    // A count instead of a flag keeps the value above zero when a run started inside another one
    // ends.
    ++gImageRuns;
    const cWString name = RecordName(record);
    cLayerFramesJob job;
    job.name = name;
    job.title = RunTitle(name);
    job.sequenceStart = [record](int32_t count) {
        bool present = false;
        const int32_t result = CallPluginSequenceStart(record, count, &present);
        // A missing PI_SequenceStart counts as consent, whereas a missing PI_Start in the frame
        // callback ends the run.
        return present ? result : 1;
    };
    job.frame = [record](int32_t index, int32_t count) {
        gImageChanged = true;
        bool present = false;
        // With four images, index 1 gets position 0.25 and step 0.25. When the start declines,
        // neither PI_Work nor PI_Finish is called for that image.
        if (CallPluginStart(record, double(index) / count, 1.0 / count, &present) == 0 || !present)
            return 0;
        const int32_t result = CallPluginWork(record);
        CallPluginFinish(record);
        return result;
    };
    job.sequenceFinish = [record] { CallPluginSequenceFinish(record); };
    const int32_t result = RunLayerFramesJob(job);
    --gImageRuns;
    return result;
}

int32_t RunLayerFramesJob(const cLayerFramesJob& job) {
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr || clip->mCurrentLayer == nullptr || !clip->IsCurrentLayerUnlocked())
        return 0;
    cLayer* layer = clip->mCurrentLayer;
    // Ids are kept for the later comparison because the objects themselves may be gone after a
    // callback.
    const uint32_t clipId = clip->mId;
    const int32_t layerId = layer->mId;
    const int32_t noted = clip->mCurrentFrame;
    // The current frame on an image layer; the selection, else the whole layer, on the others.
    int32_t first = noted;
    int32_t last = noted;
    GetFrameRangeForScope(kScopeCurrentFrame, first, last);
    std::vector<int32_t> frames;
    for (int32_t frame = std::min(first, last); frame <= std::max(first, last); ++frame) {
        if (!layer->IsOutside(frame))
            frames.push_back(frame);
    }
    const int32_t count = int32_t(frames.size());
    // Leaving here skips sequenceFinish: it is owed only after a start that was accepted. With no
    // frames the start is not called either.
    if (count == 0 || (job.sequenceStart && job.sequenceStart(count) == 0))
        return 0;

    // A frame operation may close the clip or change the layer: the run then ends.
    auto sameTarget = [clipId, layerId]() {
        const cMultiProject* now = GetCurrentProject();
        return now != nullptr && now->mId == clipId && now->mCurrentLayer != nullptr &&
               now->mCurrentLayer->mId == layerId;
    };
    nBase::nUserInteraction::cProgressBarInterface* gauge = nullptr;
    nBase::nUserInteraction::CreateProgressBar(gauge);
    std::unique_ptr<nBase::nUserInteraction::cProgressBarInterface> gaugeOwner(gauge);
    if (gauge != nullptr) {
        gauge->SetTitle(job.title);
        gauge->SetTotal(count);
        if (count > 1)
            gauge->Show();
    }
    int32_t result = 0;
    {
        const cPluginUndoStep step(job.name);
        for (int32_t i = 0; i < count; ++i) {
            if (!sameTarget())
                break;
            if (count > 1 || frames[size_t(i)] != GetCurrentProject()->mCurrentFrame)
                SelectFrame(frames[size_t(i)]);
            // A locked image is passed over without ending the run; result keeps the value of the
            // image before it.
            if (!GetCurrentProject()->IsCurrentImageEditable())
                continue;
            // A result of 0 stops the run, but only after this image has been stored and updated
            // below.
            result = job.frame ? job.frame(i, count) : 0;
            if (!sameTarget())
                break;
            // The image's changes are stored before the next image is made current.
            SaveCurrentImageForUndo();
            GetCurrentProject()->UpdateAll();
            if (result == 0 || (gauge != nullptr && gauge->SetPosition(i + 1)) || IsUserBreak())
                break;
        }
        // The noted frame is selected again while the undo group is still open, and not at all if
        // the clip or layer has changed.
        if (sameTarget() && GetCurrentProject()->mCurrentFrame != noted)
            SelectFrame(noted);
    }
    if (gauge != nullptr)
        gauge->Hide();
    if (job.sequenceFinish)
        job.sequenceFinish();
    return result;
}

void AddPluginMenuEntry(const cWString& library, const cWString& menuPath, const cWString& text) {
    gMenuEntries.push_back({library, menuPath, text});
}

void ListPluginMenuLibraries(cWStringList& libraries) {
    for (const cMenuEntry& entry : gMenuEntries)
        libraries.Append(entry.library);
}

void ListPluginMenuEntryPaths(cWStringList& paths) {
    for (const cMenuEntry& entry : gMenuEntries)
        paths.Append(entry.path);
}

void ListPluginMenuTexts(cWStringList& texts) {
    for (const cMenuEntry& entry : gMenuEntries)
        texts.Append(entry.text);
}

int32_t GetPluginImageRunCount() {
    return gImageRuns;
}

bool IsPluginImageChanged() {
    return gImageChanged;
}

void ClearPluginImageChanged() {
    gImageChanged = false;
}
