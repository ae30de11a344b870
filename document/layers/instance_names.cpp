/*
 * Gives names to the instance starts of a layer, singly or in batches, with every change recorded
 * for undo. Null and locked layers are turned away before any name changes. The batch operations
 * walk the instance starts inside one scoped undo group and write through a helper that skips
 * names already in place. The smart rename takes its pattern from a shared options record, filled
 * from the configuration and updated by the requester. Both of those are reached through function
 * pointers that have to be installed first.
 */
#include "document/layers/instance_names.h"

#include <map>
#include <vector>

#include "document/image_list.h"
#include "document/internal/edit_support.h"
#include "document/layer.h"
#include "document/layer_list.h"
#include "document/layer_undo.h"
#include "document/multi_project.h"
#include "document/undo.h"
#include "foundation/config_file.h"
#include "foundation/result_code.h"
#include "foundation/user_interaction.h"

namespace {

constexpr uint32_t kTextNameTitle = 28494;
constexpr uint32_t kTextResetInstanceNames = 11085153;
constexpr uint32_t kTextNameAllInstances = 11085154;
constexpr uint32_t kTextSmartRename = 11085155;

// Both pointers are null until SetInstanceNameSeams runs; until then the asking rename answers
// 'canc' and loading changes nothing.
cInstanceNameSeams gSeams;

const char16_t kInstanceRenameSection[] = u"InstanceRenameOptions";

using nEditSupport::Localized;

// A locked layer, or one whose colour group is protected, takes no names.
bool IsLockedOrGroupLocked(const cLayer* layer) {
    if ((layer->mFlags & cLayer::kFlagLocked) != 0) {
        return true;
    }
    // A layer without a clip has no group to ask, so the null test must come first.
    return layer->mClip != nullptr && layer->mClip->GetLayerGroupFlag(layer) != 0;
}

// The range test comes first, so IsExposure is asked only about frames inside the layer.
bool IsInstanceStart(const cLayer* layer, int32_t frame) {
    return !layer->IsOutside(frame) && !layer->IsExposure(frame);
}

// Both ends of the range count, and the result is in ascending order, which the numbering relies
// on. With frames 0 to 4 and frame 2 repeating frame 1 it holds 0, 1, 3, 4.
std::vector<int32_t> InstanceStarts(const cLayer* layer) {
    std::vector<int32_t> starts;
    for (int32_t frame = layer->mFirstFrame; frame <= layer->mLastFrame; ++frame) {
        if (IsInstanceStart(layer, frame)) {
            starts.push_back(frame);
        }
    }
    return starts;
}

// The list whose entries are compared for identical drawings: the sequence images, or a Scribbles layer's scribble
// images. XSheet and Image layers have none.
cImageList* ComparedList(const cLayer* layer) {
    switch (layer->mType) {
    case cLayer::kTypeSequence:
        return layer->mSequenceImages;
    case cLayer::kTypeScribbles:
        return layer->GetScribbleImages();
    // With a null list the smart rename compares nothing, so each eligible instance gets a number
    // of its own.
    default:
        return nullptr;
    }
}

// The changes of one operation as one undo step (a history that cannot open a group still records each change),
// with one refresh of the layer panel at the end instead of one per name.
class cNameGroup {
public:
    // mOpen remembers whether there is a group to close; the refresh is suspended in either case
    // and so is resumed in either case.
    cNameGroup() : mOpen(BeginUndoGroup() != 0) { SuspendLayerPanelRefresh(); }
    ~cNameGroup() {
        if (mOpen) {
            // The name is read only here, so SetName may be called at any time before the scope
            // ends.
            EndUndoGroup(Localized(mName));
        }
        ResumeLayerPanelRefresh();
    }
    // A copy would close the group and resume the refresh a second time.
    cNameGroup(const cNameGroup&) = delete;
    cNameGroup& operator=(const cNameGroup&) = delete;
    void SetName(uint32_t name) { mName = name; }

private:
    bool mOpen;
    uint32_t mName = 0;
};

// An equal name is skipped, so it adds no record to the undo group.
void SetName(cLayer* layer, int32_t frame, const cWString& name) {
    if (layer->GetImageName(frame) != name) {
        PushLayerImageNameUndo(layer, frame, name);
    }
}

} // namespace

void cInstanceRenameOptions::Load(const cConfigFileInterface& file) {
    const cWString section(kInstanceRenameSection);
    mPrefix = file.GetString(section, cWString(u"prefix"), mPrefix);
    mSuffix = file.GetString(section, cWString(u"suffix"), mSuffix);
    // Bits beyond the three kinds are dropped: a stored 10 (8 + 2) loads as 2.
    mProcess = uint32_t(file.GetInt(section, cWString(u"process"), int32_t(mProcess))) &
               (kProcessEmpty | kProcessNumeric | kProcessOther);
}

void cInstanceRenameOptions::Save(cConfigFileInterface& file) const {
    const cWString section(kInstanceRenameSection);
    file.SetString(section, cWString(u"prefix"), mPrefix);
    file.SetString(section, cWString(u"suffix"), mSuffix);
    file.SetInt(section, cWString(u"process"), int32_t(mProcess));
}

// Sorts the name into exactly one kind and tests that kind's bit. The first character outside 0 to
// 9 decides for "other", so "1a" stops at the second character.
bool cInstanceRenameOptions::IsEligible(const cWString& name) const {
    // Has to precede the loop: an empty name would pass through it and count as numeric.
    if (name.IsEmpty()) {
        return (mProcess & kProcessEmpty) != 0;
    }
    for (int32_t i = 0; i < name.Length(); ++i) {
        if (name[i] < u'0' || name[i] > u'9') {
            return (mProcess & kProcessOther) != 0;
        }
    }
    return (mProcess & kProcessNumeric) != 0;
}

int32_t NameAllInstances(cLayer* layer, const cWString& base) {
    if (layer == nullptr) {
        return FourCC("null");
    }
    if (IsLockedOrGroupLocked(layer)) {
        return FourCC("lock");
    }
    // Opened after the refusals, so a refused call leaves no group behind.
    cNameGroup group;
    group.SetName(kTextNameAllInstances);
    int32_t counter = 1;
    for (const int32_t frame : InstanceStarts(layer)) {
        // The counter advances even when SetName skips an equal name, so numbers follow position
        // alone.
        SetName(layer, frame, base + cWString::Format(u" %d", counter++));
    }
    return 0;
}

int32_t RenameAllInstances(cLayer* layer, int32_t frame) {
    if (layer == nullptr) {
        return FourCC("null");
    }
    // NameAllInstances checks this again, but here it spares the user a question whose answer
    // would be refused.
    if (IsLockedOrGroupLocked(layer)) {
        return FourCC("lock");
    }
    cWString base;
    if (!layer->IsOutside(frame)) {
        base = layer->GetImageName(layer->GetInstanceStart(frame));
    }
    if (!nBase::nUserInteraction::AskText(Localized(kTextNameTitle), base)) {
        return FourCC("canc");
    }
    return NameAllInstances(layer, base);
}

int32_t RenameInstance(cLayer* layer, int32_t frame) {
    if (layer == nullptr) {
        return FourCC("null");
    }
    if (IsLockedOrGroupLocked(layer)) {
        return FourCC("lock");
    }
    if (layer->IsOutside(frame)) {
        return FourCC("rnge");
    }
    // For these two types a repeated frame is traced back to its start; for the others the frame
    // is used as given.
    if (layer->mType == cLayer::kTypeSequence || layer->mType == cLayer::kTypeScribbles) {
        frame = layer->GetInstanceStart(frame);
    }
    const cWString current = layer->GetImageName(frame);
    cWString name = current;
    if (!nBase::nUserInteraction::AskText(Localized(kTextNameTitle), name)) {
        return FourCC("canc");
    }
    if (name == current) {
        return FourCC("same");
    }
    // No cNameGroup here: one change needs neither a group nor a held-back refresh.
    PushLayerImageNameUndo(layer, frame, name);
    return 0;
}

int32_t ResetInstanceNames(cLayer* layer) {
    if (layer == nullptr) {
        return FourCC("null");
    }
    if (IsLockedOrGroupLocked(layer)) {
        return FourCC("lock");
    }
    cNameGroup group;
    group.SetName(kTextResetInstanceNames);
    for (const int32_t frame : InstanceStarts(layer)) {
        SetName(layer, frame, cWString());
    }
    return 0;
}

cInstanceRenameOptions* GetInstanceRenameOptions() {
    static cInstanceRenameOptions options;
    return &options;
}

// Copies member by member, so a new option must be added here as well as in Load and Save to be
// kept.
void SetInstanceRenameOptions(const cInstanceRenameOptions& options) {
    cInstanceRenameOptions& kept = *GetInstanceRenameOptions();
    kept.mPrefix = options.mPrefix;
    kept.mSuffix = options.mSuffix;
    kept.mProcess = options.mProcess;
}

void LoadInstanceRenameOptions() {
    if (cConfigFileInterface* configuration = gSeams.configuration != nullptr ? gSeams.configuration() : nullptr;
        configuration != nullptr) {
        GetInstanceRenameOptions()->Load(*configuration);
    }
}

int32_t SmartRenameInstancesAsk(cLayer* layer) {
    if (layer == nullptr) {
        return FourCC("null");
    }
    // A copy, so that cancelling leaves the shared record untouched.
    cInstanceRenameOptions options = *GetInstanceRenameOptions();
    if (gSeams.askRenameOptions == nullptr || !gSeams.askRenameOptions(options)) {
        return FourCC("canc");
    }
    // Stored and saved before the rename starts, so the confirmed options are kept even when the
    // layer is then refused as locked.
    SetInstanceRenameOptions(options);
    if (cConfigFileInterface* configuration = gSeams.configuration != nullptr ? gSeams.configuration() : nullptr;
        configuration != nullptr) {
        options.Save(*configuration);
    }
    return SmartRenameInstances(layer, options);
}

int32_t SmartRenameInstances(cLayer* layer, const cInstanceRenameOptions& options) {
    if (layer == nullptr) {
        return FourCC("null");
    }
    if (IsLockedOrGroupLocked(layer)) {
        return FourCC("lock");
    }
    // Eligibility is judged on the names before the renaming, so that an instance renamed earlier in the walk still
    // counts as the first occurrence of its drawing.
    std::vector<int32_t> eligible;
    for (const int32_t frame : InstanceStarts(layer)) {
        if (options.IsEligible(layer->GetImageName(frame))) {
            eligible.push_back(frame);
        }
    }
    cImageList* list = ComparedList(layer);
    cNameGroup group;
    group.SetName(kTextSmartRename);
    std::map<int32_t, int32_t> numbers; // frame -> number given
    int32_t next = 1;
    for (size_t i = 0; i < eligible.size(); ++i) {
        const int32_t frame = eligible[i];
        // 0 means no number yet, which works because the numbers given start at 1.
        int32_t number = 0;
        if (list != nullptr) {
            const int32_t index = layer->EntryIndex(frame);
            // Searches the earlier eligible starts and stops at the first match. Drawings a b a c
            // b are numbered 1, 2, 1, 3, 2.
            for (size_t j = 0; j < i && number == 0; ++j) {
                if (list->SameImage(layer->EntryIndex(eligible[j]), index)) {
                    number = numbers[eligible[j]];
                }
            }
        }
        if (number == 0) {
            number = next++;
        }
        // Recorded for repeats too, so the lookup above finds a real number for any earlier
        // eligible frame.
        numbers[frame] = number;
        SetName(layer, frame, options.mPrefix + cWString::Format(u"%d", number) + options.mSuffix);
    }
    return 0;
}

// Replaces the whole set; a default-constructed one removes both functions.
void SetInstanceNameSeams(const cInstanceNameSeams& seams) {
    gSeams = seams;
}
