/*
 * Builds the path popup for a point parameter and carries out the chosen item on that parameter's
 * key track. Run fills a menu through Build, shows it and hands the returned id to Choose. Ids of
 * the copy items pack a filter index and a point number, and FindPoint unpacks them by repeating
 * the walk that Build numbered them with, so the two must visit points in the same order. Panels
 * that this code doesn't open directly are reached through one global set of hooks, in which a
 * null member means that the action is skipped.
 */
#include "effects/stack_panel/path_menu.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

#include "config/localisation.h"
#include "document/multi_project.h"
#include "effects/filters/filter.h"
#include "effects/filters/filter_stack.h"
#include "effects/filters/path_copy_key.h"
#include "effects/keys/key_list.h"
#include "effects/keys/key_framer_path.h"
#include "effects/params/parameter.h"
#include "effects/params/parameter_group.h"
#include "effects/stack_panel/stroke_recorder.h"
#include "foundation/wide_string.h"
#include "gui/menu.h"
#include "gui/value_requester.h"

namespace {

constexpr uint32_t kTextEditPath = 25881;
constexpr uint32_t kTextRecordPath = 25882;
constexpr uint32_t kTextCopyFrom = 25883;
constexpr uint32_t kTextPathManager = 25884;
constexpr uint32_t kTextPixelTracker = 28998;
constexpr uint32_t kTextSavePath = 25885;
constexpr uint32_t kTextApplyPath = 25886;
constexpr uint32_t kTextResetPoint = 25887;
constexpr uint32_t kTextConstantSpeed = 29365;
constexpr uint32_t kTextDeletePath = 25888;
constexpr uint32_t kTextDeleteConfirm = 25889;
constexpr uint32_t kTextDefaultPathName = 29230;
constexpr uint32_t kTextPromptPathName = 29231;

// These values are compared with TypeCode() and pick the class a parameter is cast to, so they
// must agree with the codes the parameter classes return.
constexpr int32_t kTypePoint2 = 17;
constexpr int32_t kTypePoint3 = 18;
constexpr int32_t kTypeGroup = 0;
constexpr int32_t kTypeGroupBool = 1;
constexpr int32_t kTypeGroupEnum = 2;
constexpr int32_t kTypeGroupArray = 3;
constexpr int32_t kPathNameLength = 512;

// Shared by every cPathMenu and by the static ForgetTrack. The members stay null until
// SetPathMenuHooks runs, so each call through them is preceded by a null test.
cPathMenuHooks gPathMenuHooks;

using tPointVisitor = std::function<bool(nFilterStack::cParameter*)>;

// The static casts are unchecked: the type code alone decides which group class is assumed.
// Anything that isn't a group counts zero children, which ends the walk at that parameter.
int32_t ChildCount(nFilterStack::cParameter* parameter) {
    using namespace nFilterStack;
    switch (parameter->TypeCode()) {
    case kTypeGroup:
        return static_cast<cParameterGroup*>(parameter)->ChildCount();
    case kTypeGroupBool:
        return static_cast<cParameterGroupBool*>(parameter)->ChildCount();
    case kTypeGroupEnum:
        return static_cast<cParameterGroupEnum*>(parameter)->ChildCount();
    case kTypeGroupArray:
        return static_cast<cParameterGroupArray*>(parameter)->ChildCount();
    default:
        return 0;
    }
}

// Must handle the same type codes as ChildCount, since WalkPoints asks for each index below that
// count. A non-group gives null, which WalkPoints skips.
nFilterStack::cParameter* ChildAt(nFilterStack::cParameter* parameter, int32_t index) {
    using namespace nFilterStack;
    switch (parameter->TypeCode()) {
    case kTypeGroup:
        return static_cast<cParameterGroup*>(parameter)->Child(index);
    case kTypeGroupBool:
        return static_cast<cParameterGroupBool*>(parameter)->Child(index);
    case kTypeGroupEnum:
        return static_cast<cParameterGroupEnum*>(parameter)->Child(index);
    case kTypeGroupArray:
        return static_cast<cParameterGroupArray*>(parameter)->Child(index);
    default:
        return nullptr;
    }
}

// Leaves the enumeration group out; WalkPoints tests for that type separately because it also
// changes how direct child points are treated.
bool IsGroup(int32_t type) {
    return type == kTypeGroup || type == kTypeGroupBool || type == kTypeGroupArray;
}

// Depth first in order: points are visited, groups walked into; an enumeration group gives the points inside the
// groups that are its children (a point placed directly under it is not visited). False stops the walk.
bool WalkPoints(nFilterStack::cParameter* parameter, const tPointVisitor& visit, bool underEnum) {
    if (parameter == nullptr)
        return true;
    const int32_t type = parameter->TypeCode();
    // Returning true for a point directly under an enumeration group skips it without ending the
    // walk, and it takes no number in the menu.
    if (type == kTypePoint2 || type == kTypePoint3)
        return underEnum || visit(parameter);
    if (type == kTypeGroupEnum || IsGroup(type)) {
        for (int32_t i = 0; i < ChildCount(parameter); ++i) {
            // Only the immediate parent matters. In enumeration > group > point, the group is
            // entered with true but passes false to its own children, so the point is visited.
            if (!WalkPoints(ChildAt(parameter, i), visit, type == kTypeGroupEnum))
                return false;
        }
    }
    return true;
}

// Visits the points of one filter in parameter order. When the visitor returns false, the
// remaining top-level parameters are skipped too, not just the rest of the current group.
void WalkFilterPoints(nFilterStack::cFilter* filter, const tPointVisitor& visit) {
    for (int32_t i = 0; i < filter->ParameterCount(); ++i) {
        if (!WalkPoints(filter->Parameter(i), visit, false))
            return;
    }
}

// Tries numbers upwards from 1 until no saved path has the name. With "Path 1" and "Path 2" taken,
// it gives "Path 3"; a gap left by a deleted path is filled first.
std::string FreePathName() {
    const char* base = GetLocalizedTextA(kTextDefaultPathName);
    char name[kPathNameLength];
    for (int32_t n = 1;; ++n) {
        std::snprintf(name, sizeof name, "%s %d", base, n);
        if (FindKeyFramerPath(name) == nullptr)
            return name;
    }
}

// The parameter's track as a new named saved path; a filter whose path carries other tracks copies them along.
void SavePath(nFilterStack::cParameter* parameter, cKeyList* keys, int32_t track) {
    char name[kPathNameLength];
    std::snprintf(name, sizeof name, "%s", FreePathName().c_str());
    // The buffer goes in holding the proposal and comes back holding the name to use. A nonzero
    // result leaves before anything is created, so cancelling keeps the saved paths as they were.
    if (RequestStringA(GetLocalizedTextA(kTextPromptPathName), name, kPathNameLength - 1) != 0)
        return;
    cKeyFramerPath* path = CreateKeyFramerPath(name);
    if (path == nullptr)
        return;
    path->keys->CopyTrackKeys(keys, track, kPathPositionTrack);
    // Filters that don't implement cPathCopyKey give null here, and only the position track is
    // saved. The parameter is passed along so that the filter can decide by it whether its other
    // tracks belong to this path.
    if (auto* carrier = dynamic_cast<cPathCopyKey*>(parameter->Filter()))
        carrier->CopyPathKeys(parameter, path->keys);
    // Registration comes after the copying, so the path already holds its keys when it joins the
    // saved ones.
    RegisterKeyFramerPath(path);
    SelectKeyFramerPath(path);
}

// Falls back to square pixels (1.0) when there is no current project or its aspect isn't positive,
// so that y distances are never scaled by zero or a negative factor.
double ClipPixelAspect() {
    const cMultiProject* clip = GetCurrentProject();
    return clip != nullptr && clip->mPixelAspect > 0.0 ? clip->mPixelAspect : 1.0;
}

// A point's path is taken from the first of its track ids; 0 stands in when the parameter reports
// none.
int32_t PointTrack(const nFilterStack::cParameter* parameter) {
    const cValueArray<int32_t> ids = parameter->KeyTrackIds();
    return ids.Count() > 0 ? ids[0] : 0;
}

} // namespace

cPathMenu::~cPathMenu() = default;

void cPathMenu::Build(cAIMenu& menu) const {
    menu.AddItem(GetLocalizedText(kTextEditPath), kPathMenuEdit, 0, nullptr, nullptr);
    menu.AddItem(GetLocalizedText(kTextRecordPath), kPathMenuRecord, 0, nullptr, nullptr);
    menu.AddSeparator();
    menu.PushPath(GetLocalizedText(kTextCopyFrom));
    // The limit of 100 filters keeps copy ids below kPathMenuSave: the last possible one is 100000
    // + 1000 * 99 + 999 = 199999. Without a stack the submenu gets no items.
    for (int32_t f = 0; stack != nullptr && f < stack->FilterCount() && f < 100; ++f) {
        nFilterStack::cFilter* filter = stack->FilterAt(f);
        char number[16];
        std::snprintf(number, sizeof number, "%d", f);
        cWString prefix = MultiByteToWString(number, 0);
        prefix += u" - ";
        prefix += *filter->UserName();
        prefix += u" - ";
        int32_t k = 0;
        WalkFilterPoints(filter, [&](nFilterStack::cParameter* point) {
            cWString label = prefix;
            label += point->Name();
            // Each filter owns a block of 1000 ids. The first point of filter 1 gets 100000 + 1000
            // + 0 = 101000.
            menu.AddItem(label, kPathMenuFirstCopy + 1000 * f + k, kMenuItemEscapeSlash, nullptr, nullptr);
            // Stops after point 999, because the next id would fall into the following filter's
            // block.
            return ++k < 1000;
        });
    }
    menu.PopPath();
    menu.AddSeparator();
    menu.AddItem(GetLocalizedText(kTextPathManager), kPathMenuManager, 0, nullptr, nullptr);
    menu.AddItem(GetLocalizedText(kTextPixelTracker), kPathMenuTracker, 0, nullptr, nullptr);
    menu.AddItem(GetLocalizedText(kTextSavePath), kPathMenuSave, 0, nullptr, nullptr);
    // The item ids are positions in the list of saved paths, so the list must not change between
    // building the menu and applying the choice.
    if (GetKeyFramerPathCount() > 0) {
        menu.PushPath(GetLocalizedText(kTextApplyPath));
        for (int32_t i = 0; i < GetKeyFramerPathCount(); ++i)
            menu.AddItem(MultiByteToWString(GetKeyFramerPath(i)->Name().c_str(), 0), kPathMenuFirstSaved + i,
                         kMenuItemEscapeSlash, nullptr, nullptr);
        menu.PopPath();
    }
    menu.AddSeparator();
    menu.AddItem(GetLocalizedText(kTextResetPoint), kPathMenuReset, 0, nullptr, nullptr);
    menu.AddItem(GetLocalizedText(kTextConstantSpeed), kPathMenuConstantSpeed, 0, nullptr, nullptr);
    menu.AddSeparator();
    menu.PushPath(GetLocalizedText(kTextDeletePath));
    menu.AddItem(GetLocalizedText(kTextDeleteConfirm), kPathMenuDelete, kMenuItemRed, nullptr, nullptr);
    menu.PopPath();
}

// Counts points from 0 with the walk Build uses, so k means the same point in both. The result is
// null for a missing filter or when k is past its last point.
nFilterStack::cParameter* cPathMenu::FindPoint(int32_t filterIndex, int32_t k) const {
    nFilterStack::cFilter* filter = stack != nullptr ? stack->FilterAt(filterIndex) : nullptr;
    if (filter == nullptr)
        return nullptr;
    nFilterStack::cParameter* found = nullptr;
    int32_t index = 0;
    WalkFilterPoints(filter, [&](nFilterStack::cParameter* point) {
        if (index++ == k) {
            found = point;
            return false;
        }
        return true;
    });
    return found;
}

void cPathMenu::Run(const std::string& title, nFilterStack::cParameter* parameter) {
    if (parameter == nullptr || parameter->Filter() == nullptr)
        return;
    cAIMenu menu;
    Build(menu);
    // Popup's result goes to Choose unchecked, since Choose ignores negative ids.
    Choose(menu.Popup(0), title, parameter);
}

// Can be called without showing a menu, so it repeats the null checks made in Run. Fixed ids are
// handled in the switch; the copy and saved-path ranges are decoded after it.
void cPathMenu::Choose(int32_t id, const std::string& title, nFilterStack::cParameter* parameter) {
    if (id < 0 || parameter == nullptr || parameter->Filter() == nullptr)
        return;
    nFilterStack::cFilter* filter = parameter->Filter();
    cKeyList* keys = filter->KeyList();
    const int32_t track = PointTrack(parameter);
    switch (id) {
    case kPathMenuManager:
        if (gPathMenuHooks.openPathManager != nullptr)
            gPathMenuHooks.openPathManager();
        return;
    case kPathMenuTracker:
        // The tracker is titled with the parameter's own name, not with the title passed in.
        if (gPathMenuHooks.openPixelTracker != nullptr && keys != nullptr)
            gPathMenuHooks.openPixelTracker(std::string(cNarrowText(parameter->Name()).View()), keys, track);
        return;
    case kPathMenuEdit:
        // A key moved on the canvas is a change of the parameter, as one set in its editor: the panel shows the
        // new value and records the drag as one step of the stack's history.
        if (gPathMenuHooks.startPathTool != nullptr && keys != nullptr)
            gPathMenuHooks.startPathTool(title, keys, track, [parameter] {
                parameter->Refresh();
                parameter->NotifyChanged(0);
            });
        return;
    case kPathMenuRecord:
        OpenStrokeRecorder(title, keys, track);
        return;
    case kPathMenuReset:
        filter->ResetParameter(parameter, 0, 0);
        return;
    case kPathMenuConstantSpeed:
        if (keys != nullptr)
            MakePathConstantSpeed(keys, track, ClipPixelAspect());
        parameter->Refresh();
        return;
    case kPathMenuDelete:
        // Goes further than kPathMenuReset: after the reset the track's keys are removed as well,
        // and the refresh follows once they are gone.
        filter->ResetParameter(parameter, 0, 0);
        if (keys != nullptr)
            keys->DeleteAllKeys(track);
        parameter->Refresh();
        return;
    case kPathMenuSave:
        if (keys != nullptr)
            SavePath(parameter, keys, track);
        return;
    default:
        break;
    }
    // The ids left write keys into the parameter's own track, so without a key list there is
    // nothing to do.
    if (keys == nullptr)
        return;
    // The upper bound is 200000, exclusive, which matches 100 filters of 1000 points. Id 100001
    // decodes to filter 0, point 1.
    if (id >= kPathMenuFirstCopy && id < kPathMenuSave - 1) {
        const int32_t f = (id - kPathMenuFirstCopy) / 1000;
        const int32_t k = (id - kPathMenuFirstCopy) % 1000;
        nFilterStack::cParameter* source = FindPoint(f, k);
        // The menu also lists the parameter it was opened for; choosing that entry does nothing,
        // rather than copying a track onto itself.
        if (source != nullptr && source != parameter && source->Filter()->KeyList() != nullptr) {
            keys->CopyTrackKeys(source->Filter()->KeyList(), PointTrack(source), track);
            parameter->Refresh();
        }
        return;
    }
    if (id >= kPathMenuFirstSaved && id < 300000) {
        // An id beyond the saved paths finds no path and leaves the track unchanged.
        if (cKeyFramerPath* path = GetKeyFramerPath(id - kPathMenuFirstSaved)) {
            keys->CopyTrackKeys(path->keys, kPathPositionTrack, track);
            parameter->Refresh();
        }
    }
}

// Needs no menu object. It only lets go of the windows and tools bound to this list and track; the
// keys themselves are not touched.
void cPathMenu::ForgetTrack(cKeyList* keyList, int32_t track) {
    StrokeRecorderForget(keyList, track);
    if (gPathMenuHooks.releasePixelTracker != nullptr)
        gPathMenuHooks.releasePixelTracker(keyList, track);
    if (gPathMenuHooks.releasePathTool != nullptr)
        gPathMenuHooks.releasePathTool(keyList, track);
}

// Replaces the whole set: members left null in the argument switch off hooks installed earlier,
// and passing {} clears them all.
void SetPathMenuHooks(const cPathMenuHooks& hooks) {
    gPathMenuHooks = hooks;
}

// Works on straight-line distances between neighbouring keys, not on the length of a curve between
// them. The first and last keys keep their times.
void MakePathConstantSpeed(cKeyList* keyList, int32_t track, double pixelAspect) {
    const int32_t count = keyList->KeyCount(track);
    if (count < 3)
        return;
    // Times and running lengths are gathered for all keys before any key moves, so the new times
    // are worked out from the original path.
    std::vector<double> times(static_cast<size_t>(count), 0.0);
    std::vector<double> lengths(static_cast<size_t>(count), 0.0);
    cKeyArgs previous;
    for (int32_t i = 0; i < count; ++i) {
        times[size_t(i)] = keyList->KeyTime(track, i);
        cKeyArgs point;
        keyList->EvaluateTrack(track, times[size_t(i)], &point);
        if (i > 0) {
            const double dx = point.d[0] - previous.d[0];
            const double dy = (point.d[1] - previous.d[1]) * pixelAspect;
            const double dz = point.d[2] - previous.d[2];
            lengths[size_t(i)] = lengths[size_t(i) - 1] + std::sqrt(dx * dx + dy * dy + dz * dz);
        }
        previous = point;
    }
    const double total = lengths.back();
    // Keys that all lie at one position give no length to share out, and the division below would
    // be by zero.
    if (total <= 0.0)
        return;
    const double first = times.front();
    const double span = times.back() - first;
    // Each inner key gets the share of the time span that its distance has of the total. Keys at
    // times 0, 1 and 10 with x at 0, 90 and 100 have lengths 0, 90 and 100, so the middle one
    // moves to 0 + 10 * 90 / 100 = 9.
    for (int32_t i = 1; i < count - 1; ++i)
        keyList->MoveKey(track, i, first + span * lengths[size_t(i)] / total);
}
