/*
 * Keeps a list of presets, each of which can add a new layer to the current clip from its stored
 * choices. Every choice that refers to the current layer, its group, the selection or the marks is
 * resolved when the preset runs, not when it is stored. A preset registers itself as an extra
 * action whose callback leads to CreateLayer, so its identity and name must be set before it
 * registers. Entries from a file pass through Read, ValidatePreset and AddPreset, which keeps
 * identities unique and the list sorted by name. The list owns its presets and a second set of
 * copies used to undo an editing session.
 */
#include "document/layers/layer_presets.h"

#include <algorithm>
#include <climits>
#include <ctime>
#include <new>
#include <vector>

#include "document/color_groups.h"
#include "document/document.h"
#include "document/internal/edit_support.h"
#include "document/layer.h"
#include "document/layer_creation.h"
#include "document/layer_list.h"
#include "document/layer_undo.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "document/undo.h"
#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "foundation/result_code.h"
#include "foundation/user_interaction.h"
#include "image/blending_modes.h"

using nBase::nUserInteraction::LocalizedText;

namespace nExtraActions {
namespace {
cExtraActionHooks gDefaultHooks;
// Never null, because InstallHooks puts the default back when given null; Hooks() can therefore
// return a reference without a test. An installed object is not owned here and must outlive its
// use.
cExtraActionHooks* gHooks = &gDefaultHooks;
} // namespace
cExtraActionHooks& Hooks() {
    return *gHooks;
}
void InstallHooks(cExtraActionHooks* hooks) {
    gHooks = hooks != nullptr ? hooks : &gDefaultHooks;
}
} // namespace nExtraActions

namespace nLayerPresetFiles {
namespace {
cLayerPresetFileHooks gDefaultHooks;
// Kept non-null in the same way as the action hooks above.
cLayerPresetFileHooks* gHooks = &gDefaultHooks;
} // namespace
cLayerPresetFileHooks& Hooks() {
    return *gHooks;
}
void InstallHooks(cLayerPresetFileHooks* hooks) {
    gHooks = hooks != nullptr ? hooks : &gDefaultHooks;
}
} // namespace nLayerPresetFiles

namespace {
constexpr uint32_t kDefaultNameId = 11030040;
constexpr uint32_t kActionLabelId = 11030067;
constexpr uint32_t kLayerCreationId = 10085009;
constexpr uint32_t kCurrentValueId = 11030088;
constexpr uint32_t kUnnamedGroupId = 11030056;
constexpr int32_t kMaxColorGroup = 12;
constexpr int32_t kMaxPresetCount = 65536;
// The section name used in the configuration file and in the file of default presets alike.
const char16_t* const kSectionName = u"NewLayerPreset";

using nEditSupport::PrefixedKey;

// `data` is the preset that RegisterAction stored in mData. The cast holds because a preset
// removes its action before it is destroyed.
void RunPresetAction(void* data) {
    static_cast<cNewLayerPreset*>(data)->CreateLayer();
}

using nEditSupport::NextLayer;

using nEditSupport::PreviousLayer;

// Input mode kind 2 counts as layer selection. In other modes the selected flags are not
// consulted, and choices that refer to the selection fall back to the current layer.
bool IsLayerSelectionMode() {
    return nToolkit::Hooks().GetInputModeKind() == 2;
}

// The frame a structure choice names, for the clip and its current layer.
int32_t ResolveFrame(int32_t choice, const cMultiProject& clip, const cLayer& current) {
    const bool allLayers = clip.mAllLayersDisplay != 0;
    // Starts from the current layer, so that layer counts even if it is hidden; the others count
    // just when all layers are displayed and they are visible.
    auto layerFirst = [&]() {
        int32_t first = current.mFirstFrame;
        if (allLayers) {
            for (const cLayer* l = clip.FirstLayer(); l != nullptr; l = NextLayer(l)) {
                if ((l->mFlags & cLayer::kFlagHidden) == 0) {
                    first = std::min(first, l->mFirstFrame);
                }
            }
        }
        return first;
    };
    auto layerLast = [&]() {
        int32_t last = current.mLastFrame;
        if (allLayers) {
            for (const cLayer* l = clip.FirstLayer(); l != nullptr; l = NextLayer(l)) {
                if ((l->mFlags & cLayer::kFlagHidden) == 0) {
                    last = std::max(last, l->mLastFrame);
                }
            }
        }
        return last;
    };
    switch (choice) {
    case cNewLayerPreset::kFrameLayerFirst:
        return layerFirst();
    case cNewLayerPreset::kFrameLayerLast:
        return layerLast();
    case cNewLayerPreset::kFrameGroupFirst: {
        // Starts from the last frame, an upper bound for the minimum. With the current layer on
        // frames 5 to 9 and another of its group on 2 to 4, it goes 9, 5, 2 when all-layers
        // display is off.
        int32_t first = layerLast();
        for (const cLayer* l = clip.FirstLayer(); l != nullptr; l = NextLayer(l)) {
            if (l->mColorGroup == current.mColorGroup) {
                first = std::min(first, l->mFirstFrame);
            }
        }
        return first;
    }
    case cNewLayerPreset::kFrameGroupLast: {
        // The mirror case: the search for the highest frame starts from the first one. The group
        // need not be contiguous here; every layer with the same colour group takes part.
        int32_t last = layerFirst();
        for (const cLayer* l = clip.FirstLayer(); l != nullptr; l = NextLayer(l)) {
            if (l->mColorGroup == current.mColorGroup) {
                last = std::max(last, l->mLastFrame);
            }
        }
        return last;
    }
    case cNewLayerPreset::kFrameSelectionFirst: {
        if (!IsLayerSelectionMode()) {
            return current.mFirstFrame;
        }
        int32_t first = layerLast();
        for (const cLayer* l = clip.FirstLayer(); l != nullptr; l = NextLayer(l)) {
            if (l->mSelected != 0) {
                first = std::min(first, l->mFirstFrame);
            }
        }
        return first;
    }
    case cNewLayerPreset::kFrameSelectionLast: {
        if (!IsLayerSelectionMode()) {
            return current.mLastFrame;
        }
        int32_t last = layerFirst();
        for (const cLayer* l = clip.FirstLayer(); l != nullptr; l = NextLayer(l)) {
            if (l->mSelected != 0) {
                last = std::max(last, l->mLastFrame);
            }
        }
        return last;
    }
    case cNewLayerPreset::kFrameMarkIn: {
        const cStoryboard* board = clip.GetStoryboard();
        // Without a storyboard or an enabled mark, the range starts at frame 0; the mark-out case
        // below ends at the clip's last frame, so unset marks span the whole clip.
        return board != nullptr && board->IsMarkInEnabled() ? board->GetMarkInFrame() : 0;
    }
    case cNewLayerPreset::kFrameMarkOut: {
        const cStoryboard* board = clip.GetStoryboard();
        return board != nullptr && board->IsMarkOutEnabled() ? board->GetMarkOutFrame() : clip.GetLastFrame();
    }
    // kFrameCurrent has no case of its own and ends here, together with any value outside the
    // known choices.
    default:
        return clip.mCurrentFrame;
    }
}

// Reads leading decimal digits, saturating well below the int32 limit so that "+ 1" cannot overflow.
bool TakeNumber(cWString& text, int32_t& number) {
    int32_t count = 0;
    int64_t value = 0;
    while (count < text.Length() && text[count] >= u'0' && text[count] <= u'9') {
        // The product is taken in 64 bits and capped in each round, so a name with a very long run
        // of digits cannot overflow it.
        value = std::min<int64_t>(value * 10 + (text[count] - u'0'), INT32_MAX - 1);
        ++count;
    }
    if (count == 0) {
        return false;
    }
    text.Remove(0, count);
    number = int32_t(value);
    return true;
}

void ReplaceAll(cWString& text, const char16_t* pattern, const cWString& replacement) {
    int32_t length = 0;
    while (pattern[length] != 0) {
        ++length;
    }
    text.ReplaceAll(pattern, length, replacement.Text(), replacement.Length());
}

bool IsBlendingMode(int32_t mode) {
    // Has to come before the numbers are read, since the test below relies on the modes being
    // registered.
    RegisterBlendingModes();
    const cValueArray<int32_t>& numbers = GetBlendingModeNumbers();
    for (int32_t i = 0; i < numbers.Count(); ++i) {
        if (numbers[i] == mode) {
            return true;
        }
    }
    return false;
}

bool IsBehaviour(int32_t value) {
    return (value >= cLayer::kBehaviourNone && value <= cLayer::kBehaviourHold) ||
           value == cNewLayerPreset::kCurrentBehaviour;
}

// Deleting a preset also removes its action. The array is emptied afterwards so that no pointer to
// a deleted preset stays in it.
void DeletePresets(cPointerArray& presets) {
    for (int32_t i = 0; i < presets.Count(); ++i) {
        delete static_cast<cNewLayerPreset*>(presets[i]);
    }
    presets.RemoveAt(0, presets.Count());
}

// Reads "Count" entries; checked entries are brought into range first.
void ReadPresets(cNewLayerPresetList& list, const cConfigFileInterface& file, const cWString& section) {
    // An entry without "_id" is dropped anyway, so a damaged count cannot ask for more entries than a file could
    // hold; the bound keeps such a count from walking billions of missing keys.
    const int32_t count = std::min(file.GetInt(section, u"Count", 0), kMaxPresetCount);
    // A count of zero or less reads nothing. Entry i has keys that start with its number, and a
    // missing number is skipped, so gaps in a file do no harm to later entries.
    for (int32_t i = 0; i < count; ++i) {
        const cWString prefix = cWString::Format(u"%d", i);
        if (!file.HasKey(section, PrefixedKey(prefix, u"_id"))) {
            continue;
        }
        auto* preset = new (std::nothrow) cNewLayerPreset();
        // Out of memory ends the reading; the presets added so far stay in the list.
        if (preset == nullptr) {
            return;
        }
        preset->Read(file, section, prefix);
        // Runs before the preset joins the list, so the values that the list holds from a file are
        // in range.
        ValidatePreset(*preset);
        // The list takes ownership just when the result is 0. A refused preset, one without a set
        // identity, still belongs to this loop.
        if (AddPreset(list, preset) != 0) {
            delete preset;
        }
    }
}
} // namespace

// ---- cNewLayerPreset --------------------------------------------------------------------------------------------

cNewLayerPreset::cNewLayerPreset() : mName(LocalizedText(kDefaultNameId)), mPattern(LocalizedText(kDefaultNameId)) {
    // The identity has to exist before the action is registered, because the action's name is made
    // from it.
    mIdentity.Create();
    RegisterAction();
}

cNewLayerPreset::~cNewLayerPreset() {
    // The action holds a pointer to this preset, so it must be gone before the object is.
    UnregisterAction();
}

cNewLayerPreset* cNewLayerPreset::Clone() const {
    auto* copy = new (std::nothrow) cNewLayerPreset();
    if (copy == nullptr) {
        return nullptr;
    }
    // The constructor has already registered an action under a fresh identity. It is taken out
    // before the fields are copied and registered again at the end with the copied identity and
    // name. The clone's action then has the same name as the original's, and BackupPresets takes
    // it away from its copies.
    copy->UnregisterAction();
    copy->mIdentity = mIdentity;
    copy->mName = mName;
    copy->mType = mType;
    copy->mPosition = mPosition;
    copy->mStructureStart = mStructureStart;
    copy->mStructureEnd = mStructureEnd;
    copy->mStructureContent = mStructureContent;
    copy->mColorGroup = mColorGroup;
    copy->mBlendingMode = mBlendingMode;
    copy->mPreBehaviour = mPreBehaviour;
    copy->mPostBehaviour = mPostBehaviour;
    copy->mPattern = mPattern;
    copy->mLockPosition = mLockPosition;
    copy->mCollapse = mCollapse;
    copy->mAutoStretchLayer = mAutoStretchLayer;
    copy->mAutoBreakInstance = mAutoBreakInstance;
    copy->mSource = mSource;
    copy->RegisterAction();
    return copy;
}

void cNewLayerPreset::SetName(const cWString& name) {
    // The action's label contains the name, so the action is rebuilt around the change.
    UnregisterAction();
    mName = name;
    RegisterAction();
}

void cNewLayerPreset::RegisterAction() {
    // Makes repeated calls harmless: a preset has at most one action, and a second registration
    // replaces the first.
    UnregisterAction();
    mAction = new (std::nothrow) nExtraActions::cExtraAction();
    // Without memory for the action the preset stays usable, and UnregisterAction later finds
    // nothing to remove.
    if (mAction == nullptr) {
        return;
    }
    mAction->mName = mIdentity.ToString();
    mAction->mLabel = LocalizedText(kActionLabelId);
    mAction->mLabel += mName;
    mAction->mRun = RunPresetAction;
    mAction->mData = this;
    // The action is handed over after all its fields are set.
    nExtraActions::Hooks().AddExtraAction(mAction);
}

void cNewLayerPreset::UnregisterAction() {
    if (mAction != nullptr) {
        // Removed from the hooks before it is deleted, as they were given the pointer. Clearing
        // the pointer lets the function be called again without effect.
        nExtraActions::Hooks().RemoveExtraAction(mAction);
        delete mAction;
        mAction = nullptr;
    }
}

// Each value passes its present content as the default, so a key missing from the file leaves that
// setting as it was.
void cNewLayerPreset::Read(const cConfigFileInterface& file, const cWString& section, const cWString& prefix) {
    const cWString id = file.GetString(section, PrefixedKey(prefix, u"_id"), u"");
    // Drops the identity made by the constructor. If the file's text is not a valid GUID, the
    // preset must not keep that random one; AddPreset tests the identity and refuses an unset one.
    mIdentity = cGUID();
    if (cGUID::IsValidString(id)) {
        mIdentity.FromString(id);
    }
    mName = file.GetString(section, PrefixedKey(prefix, u"_name"), mName);
    mType = file.GetInt(section, PrefixedKey(prefix, u"_type"), mType);
    mPosition = file.GetInt(section, PrefixedKey(prefix, u"_position"), mPosition);
    mStructureStart = file.GetInt(section, PrefixedKey(prefix, u"_structurestart"), mStructureStart);
    // Despite the key's name, the value is the choice of the end frame and not a length. Write
    // uses the same key, and both must agree for saved presets to load.
    mStructureEnd = file.GetInt(section, PrefixedKey(prefix, u"_structureduration"), mStructureEnd);
    mStructureContent = file.GetInt(section, PrefixedKey(prefix, u"_structurecontent"), mStructureContent);
    mColorGroup = file.GetInt(section, PrefixedKey(prefix, u"_group"), mColorGroup);
    mBlendingMode = file.GetInt(section, PrefixedKey(prefix, u"_blendingmode"), mBlendingMode);
    mPreBehaviour = file.GetInt(section, PrefixedKey(prefix, u"_prebehavior"), mPreBehaviour);
    mPostBehaviour = file.GetInt(section, PrefixedKey(prefix, u"_postbehavior"), mPostBehaviour);
    mPattern = file.GetString(section, PrefixedKey(prefix, u"_pattern"), mPattern);
    mLockPosition = file.GetBool(section, PrefixedKey(prefix, u"_lockposition"), mLockPosition);
    mCollapse = file.GetBool(section, PrefixedKey(prefix, u"_collapse"), mCollapse);
    mAutoStretchLayer = file.GetBool(section, PrefixedKey(prefix, u"_autostretchlayer"), mAutoStretchLayer);
    mAutoBreakInstance = file.GetBool(section, PrefixedKey(prefix, u"_autobreakinstance"), mAutoBreakInstance);
    mSource = file.GetInt(section, PrefixedKey(prefix, u"_source"), mSource);
    // Identity and name may both have changed, and the action still carries the old ones until
    // this call.
    RegisterAction();
}

void cNewLayerPreset::Write(cConfigFileInterface& file, const cWString& section, const cWString& prefix) const {
    file.SetString(section, PrefixedKey(prefix, u"_id"), mIdentity.ToString());
    file.SetString(section, PrefixedKey(prefix, u"_name"), mName);
    file.SetInt(section, PrefixedKey(prefix, u"_type"), mType);
    file.SetInt(section, PrefixedKey(prefix, u"_position"), mPosition);
    file.SetInt(section, PrefixedKey(prefix, u"_structurestart"), mStructureStart);
    file.SetInt(section, PrefixedKey(prefix, u"_structureduration"), mStructureEnd);
    file.SetInt(section, PrefixedKey(prefix, u"_structurecontent"), mStructureContent);
    file.SetInt(section, PrefixedKey(prefix, u"_group"), mColorGroup);
    file.SetInt(section, PrefixedKey(prefix, u"_blendingmode"), mBlendingMode);
    file.SetInt(section, PrefixedKey(prefix, u"_prebehavior"), mPreBehaviour);
    file.SetInt(section, PrefixedKey(prefix, u"_postbehavior"), mPostBehaviour);
    file.SetString(section, PrefixedKey(prefix, u"_pattern"), mPattern);
    // The switches are written as the texts "1" and "0", which Read takes back through GetBool.
    file.SetString(section, PrefixedKey(prefix, u"_lockposition"), mLockPosition ? u"1" : u"0");
    file.SetString(section, PrefixedKey(prefix, u"_collapse"), mCollapse ? u"1" : u"0");
    file.SetString(section, PrefixedKey(prefix, u"_autostretchlayer"), mAutoStretchLayer ? u"1" : u"0");
    file.SetString(section, PrefixedKey(prefix, u"_autobreakinstance"), mAutoBreakInstance ? u"1" : u"0");
    file.SetInt(section, PrefixedKey(prefix, u"_source"), mSource);
}

// Expands the type, date, time and current layer placeholders first, then gives each "%i" a number
// one above the highest found at that place in the clip's layer names. With "Shot %i" and a layer
// "Shot 4" the result is "Shot 5"; without a matching name it is "Shot 0".
cWString cNewLayerPreset::BuildLayerName() const {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    cWString name = mPattern;
    ReplaceAll(name, u"%pt", GetPresetTypeName(mType));
    ReplaceAll(name, u"%Y", cWString::Format(u"%d", local.tm_year + 1900));
    ReplaceAll(name, u"%m", cWString::Format(u"%02d", local.tm_mon + 1));
    ReplaceAll(name, u"%d", cWString::Format(u"%02d", local.tm_mday));
    ReplaceAll(name, u"%H", cWString::Format(u"%02d", local.tm_hour));
    ReplaceAll(name, u"%M", cWString::Format(u"%02d", local.tm_min));
    ReplaceAll(name, u"%S", cWString::Format(u"%02d", local.tm_sec));
    const cMultiProject* clip = GetCurrentProject();
    const cLayer* current = clip != nullptr ? clip->mCurrentLayer : nullptr;
    // Inserted after the date and time, so a "%Y" that is part of the current layer's name stays
    // as it is. Without a current layer the placeholder vanishes.
    ReplaceAll(name, u"%cln", current != nullptr ? current->mName : cWString());

    // Two counters with no text between them could not be told apart in a name, so they become
    // one. The loop is needed for longer runs: "%i%i%i" may take a second pass.
    while (name.Find(u"%i%i") >= 0) {
        name.ReplaceAll(u"%i%i", 4, u"%i", 2);
    }
    const int32_t n = name.Count(u"%i");
    if (n < 1) {
        return name;
    }
    // The texts around the counters, one more than there are counters: "A%iB%i" gives "A", "B" and
    // an empty last piece. The search resumes 2 characters on, behind the "%i".
    std::vector<cWString> pieces;
    int32_t from = 0;
    for (int32_t at = name.Find(u"%i"); at >= 0; at = name.Find(u"%i", from)) {
        pieces.emplace_back(name.Text() + from, at - from);
        from = at + 2;
    }
    pieces.emplace_back(name.Text() + from, name.Length() - from);
    std::vector<int32_t> counters(size_t(n), 0);
    for (const cLayer* layer = clip != nullptr ? clip->FirstLayer() : nullptr; layer != nullptr;
         layer = NextLayer(layer)) {
        // Works on a copy of the name, which is used up from the front: a piece is removed, then a
        // number, and so on. For "Shot 4" and the pieces "Shot " and "", removing the first leaves
        // "4", which yields the number 4 and an empty rest.
        cWString rest = layer->mName;
        std::vector<int32_t> numbers;
        bool matches = true;
        for (size_t k = 0; k < pieces.size(); ++k) {
            if (!pieces[k].IsEmpty()) {
                const int32_t at = rest.Find(pieces[k]);
                if (at < 0) {
                    matches = false;
                    break;
                }
                rest.Remove(at, pieces[k].Length());
            }
            // Ends the match when the name is used up. After the last piece of a fitting name this
            // is the normal way out; with text left over, as in "Shot 4b", TakeNumber fails on the
            // "b" and the name does not match.
            if (rest.IsEmpty()) {
                break;
            }
            int32_t number = 0;
            if (!TakeNumber(rest, number)) {
                matches = false;
                break;
            }
            numbers.push_back(number);
        }
        // A name that ended early, such as "Shot " alone, has too few numbers and is ignored.
        if (matches && numbers.size() == size_t(n)) {
            for (int32_t j = 0; j < n; ++j) {
                // Every counter keeps its own maximum: for "%i_%i", the names "3_1" and "1_7" lead
                // to "4_8". Adding 1 cannot overflow because TakeNumber stops below the int32
                // limit.
                counters[size_t(j)] = std::max(counters[size_t(j)], numbers[size_t(j)] + 1);
            }
        }
    }
    cWString result = pieces[0];
    for (int32_t j = 0; j < n; ++j) {
        result += cWString::Format(u"%d", counters[size_t(j)]);
        result += pieces[size_t(j) + 1];
    }
    return result;
}

// Works in three stages: resolve the preset's choices against the clip, build the layer apart from
// it, then insert the layer and record the undo step. It returns null without touching the clip
// when there is no current layer or no memory for the new one.
cLayer* cNewLayerPreset::CreateLayer() {
    cMultiProject* clip = GetCurrentProject();
    cLayer* model = clip != nullptr ? clip->mCurrentLayer : nullptr;
    if (model == nullptr) {
        return nullptr;
    }
    const int32_t layerType = mType == kTypeScribbles ? cLayer::kTypeScribbles
                              : mType == kTypeXSheet  ? cLayer::kTypeXSheet
                                                      : cLayer::kTypeSequence;

    // The layer the new one goes after (null: the top of the list).
    cLayer* after = PreviousLayer(model);
    switch (mPosition) {
    case kPositionBelow:
        after = model;
        break;
    case kPositionAboveGroup: {
        cLayer* top = model;
        // Follows just the unbroken run of layers with the same colour group. For groups 2, 1, 2,
        // 2 with the fourth layer current, it stops at the third, and the new layer goes after the
        // second.
        while (PreviousLayer(top) != nullptr && PreviousLayer(top)->mColorGroup == model->mColorGroup) {
            top = PreviousLayer(top);
        }
        after = PreviousLayer(top);
        break;
    }
    case kPositionBelowGroup: {
        cLayer* bottom = model;
        while (NextLayer(bottom) != nullptr && NextLayer(bottom)->mColorGroup == model->mColorGroup) {
            bottom = NextLayer(bottom);
        }
        after = bottom;
        break;
    }
    case kPositionTop:
        after = nullptr;
        break;
    case kPositionBottom:
        after = clip->LastLayer();
        break;
    default:
        break;
    }

    // Collected before the new layer exists, so it cannot become its own source. The ids are in
    // the order of the clip.
    cValueArray<int32_t> sources;
    if (mType == kTypeScribbles) {
        if (mSource == kSourceCurrentLayer) {
            if (IsLayerSelectionMode()) {
                for (const cLayer* l = clip->FirstLayer(); l != nullptr; l = NextLayer(l)) {
                    if (l->mSelected != 0) {
                        sources.Append(l->mId);
                    }
                }
            } else {
                sources.Append(model->mId);
            }
        } else if (mSource == kSourceGroup) {
            // Unlike the group positions above, this takes every layer of the colour group,
            // wherever it stands in the clip.
            for (const cLayer* l = clip->FirstLayer(); l != nullptr; l = NextLayer(l)) {
                if (l->mColorGroup == model->mColorGroup) {
                    sources.Append(l->mId);
                }
            }
        }
    }

    int32_t first = ResolveFrame(mStructureStart, *clip, *model);
    int32_t last = ResolveFrame(mStructureEnd, *clip, *model);
    // The start and end are chosen independently and may come out reversed, for example a mark-in
    // behind the current frame; the rest relies on first <= last.
    if (last < first) {
        std::swap(first, last);
    }
    // Built before the new layer joins the clip, so its own name has no part in the numbering.
    const cWString name = BuildLayerName();

    auto* layer = new (std::nothrow) cLayer(clip, clip->mWidth, clip->mHeight, layerType);
    if (layer == nullptr) {
        return nullptr;
    }
    // The layer is set up completely before it joins the clip: the layer-order record then undoes and redoes it
    // whole.
    layer->mAllIcons = GetShowLayerIcon() ? 1 : 0;
    // The layer begins as a single frame and is then extended frame by frame or by exposures,
    // according to the content choice.
    layer->mFirstFrame = first;
    layer->mLastFrame = first;
    // The number of frames after the first. The difference is taken in 64 bits, since a negative
    // first frame could push it past the int32 range.
    const int32_t extra = int32_t(std::min<int64_t>(int64_t(last) - first, INT32_MAX - 1));
    if (extra > 0) {
        if (mStructureContent == kContentEveryFrame) {
            // An X-sheet layer gets no inserted frames in this mode.
            if (layerType != cLayer::kTypeXSheet) {
                for (int32_t k = 1; k <= extra; ++k) {
                    layer->InsertEmptyFrame(first + k);
                }
            }
        } else if (mStructureContent == kContentCurrentLayer) {
            layer->SetImageName(first, model->GetImageName(first));
            layer->SetInstanceMode(first, model->GetInstanceMode(first));
            layer->SetInstanceCount(first, model->GetInstanceCount(first));
            for (int32_t k = 1; k <= extra; ++k) {
                const int32_t frame = first + k;
                // A held frame of the model lengthens the new layer's previous image instead of
                // adding one. If the model has images at 1 and 4 and the range is 1 to 5, then 2
                // and 3 are exposures, 4 is a new empty image with the model's image name, and 5
                // is an exposure again.
                if (model->IsExposure(frame)) {
                    layer->AddExposures(frame - 1, 1);
                } else if (layer->InsertEmptyFrame(frame)) {
                    layer->SetImageName(frame, model->GetImageName(frame));
                }
                layer->SetInstanceMode(frame, model->GetInstanceMode(frame));
                layer->SetInstanceCount(frame, model->GetInstanceCount(frame));
            }
        } else {
            layer->AddExposures(first, extra);
        }
    } else if (mStructureContent == kContentCurrentLayer) {
        // A range of one frame needs no extension, but its image still takes over the name and
        // instance settings.
        layer->SetImageName(first, model->GetImageName(first));
        layer->SetInstanceMode(first, model->GetInstanceMode(first));
        layer->SetInstanceCount(first, model->GetInstanceCount(first));
    }
    // An empty result leaves the layer the name it had from its construction.
    if (!name.IsEmpty()) {
        layer->mName = name;
    }
    if (layerType == cLayer::kTypeScribbles) {
        for (int32_t i = 0; i < sources.Count(); ++i) {
            layer->AddScribblesSource(sources[i]);
        }
    }
    // "Current" is replaced by the model's value here, so the new layer stores a real group and
    // blending mode and does not follow later changes of the model.
    layer->mColorGroup = mColorGroup == kCurrentGroup ? model->mColorGroup : mColorGroup;
    layer->mBlendingMode = mBlendingMode == kCurrentBlendingMode ? model->mBlendingMode : mBlendingMode;
    if (layerType != cLayer::kTypeScribbles) {
        layer->mPreBehaviour = mPreBehaviour == kCurrentBehaviour ? model->mPreBehaviour : mPreBehaviour;
        layer->mPostBehaviour = mPostBehaviour == kCurrentBehaviour ? model->mPostBehaviour : mPostBehaviour;
    }
    layer->mSmall = mCollapse ? 1 : 0;
    // Sets or clears the lock bit alone; the other flags keep the values from the construction.
    layer->mFlags =
        mLockPosition ? (layer->mFlags | cLayer::kFlagLockPosition) : (layer->mFlags & ~cLayer::kFlagLockPosition);
    layer->SetAutoBreakInstance(mAutoBreakInstance);
    layer->SetAutoCreateInstance(mAutoStretchLayer);

    // The group is closed below just if this call opened it, so the begin and end calls stay
    // balanced.
    const bool grouped = BeginUndoGroup() != 0;
    cMultiProject::InsertLayerAfter(clip, after, layer);
    // The layer array is rebuilt after the insertion and before the undo record and the frame
    // change, so these see the clip with the new layer in it.
    clip->RebuildLayerArray();
    PushLayerOrderUndo(layer);
    GoToFrame(layer, first);
    if (grouped) {
        EndUndoGroup(LocalizedText(kLayerCreationId));
    }
    RefreshLayerPanel(true);
    return layer;
}

// ---- display names ----------------------------------------------------------------------------------------------

cWString GetPresetTypeName(int32_t value) {
    return LocalizedText(value == 1 ? 11030041u : value == 2 ? 11030042u : 11030043u);
}

cWString GetPresetPositionName(int32_t value) {
    return value >= 0 && value <= 5 ? LocalizedText(11030044u + uint32_t(value)) : cWString();
}

cWString GetPresetStructureStartName(int32_t value) {
    // Choices 0 to 7 have consecutive texts; 8 and any other value share the one that follows
    // them. GetPresetStructureEndName works the same way with its own block of texts.
    return LocalizedText(value >= 0 && value <= 7 ? 11030068u + uint32_t(value) : 11030076u);
}

cWString GetPresetStructureEndName(int32_t value) {
    return LocalizedText(value >= 0 && value <= 7 ? 11030077u + uint32_t(value) : 11030085u);
}

cWString GetPresetStructureContentName(int32_t value) {
    return value >= 0 && value <= 2 ? LocalizedText(11030086u + uint32_t(value)) : cWString();
}

cWString GetPresetColorGroupName(int32_t value) {
    if (value == cNewLayerPreset::kCurrentGroup) {
        return LocalizedText(kCurrentValueId);
    }
    const cMultiProject* clip = GetCurrentProject();
    cWString name;
    if (clip != nullptr && clip->mColorGroups != nullptr) {
        name = clip->mColorGroups->GetName(value);
    }
    // A group without a name and a missing clip both end up with the text for unnamed groups.
    return name.IsEmpty() ? LocalizedText(kUnnamedGroupId) : name;
}

cWString GetPresetBlendingModeName(int32_t value) {
    if (value == cNewLayerPreset::kCurrentBlendingMode) {
        return LocalizedText(kCurrentValueId);
    }
    return IsBlendingMode(value) ? GetBlendingModeDisplayName(value) : cWString();
}

cWString GetPresetBehaviourName(int32_t value) {
    if (value == cNewLayerPreset::kCurrentBehaviour) {
        return LocalizedText(kCurrentValueId);
    }
    return value >= 0 && value <= 3 ? LocalizedText(11030057u + uint32_t(value)) : cWString();
}

cWString GetPresetSourceName(int32_t value) {
    // Source 0 and any unknown value use the same text as behaviour 0 above.
    return LocalizedText(value == 1 ? kCurrentValueId : value == 2 ? 11030089u : 11030057u);
}

// Checks each setting by itself and replaces just those out of range, so one bad value does not
// cost the rest of the preset. Group 13, for example, becomes 0 because the limit is 12.
void ValidatePreset(cNewLayerPreset& preset) {
    auto inRange = [](int32_t value, int32_t low, int32_t high) { return value >= low && value <= high; };
    if (!inRange(preset.GetType(), 0, 2)) {
        preset.SetType(cNewLayerPreset::kTypeAnimation);
    }
    if (!inRange(preset.GetPosition(), 0, 5)) {
        preset.SetPosition(cNewLayerPreset::kPositionAbove);
    }
    if (!inRange(preset.GetStructureStart(), 0, 8)) {
        preset.SetStructureStart(cNewLayerPreset::kFrameCurrent);
    }
    if (!inRange(preset.GetStructureEnd(), 0, 8)) {
        preset.SetStructureEnd(cNewLayerPreset::kFrameCurrent);
    }
    if (!inRange(preset.GetStructureContent(), 0, 2)) {
        preset.SetStructureContent(cNewLayerPreset::kContentHeld);
    }
    // The value for "current" is compared apart from the range here, and likewise for the blending
    // mode and the behaviours, since it has to survive the check.
    if (!inRange(preset.GetColorGroup(), 0, kMaxColorGroup) &&
        preset.GetColorGroup() != cNewLayerPreset::kCurrentGroup) {
        preset.SetColorGroup(0);
    }
    if (preset.GetBlendingMode() != cNewLayerPreset::kCurrentBlendingMode &&
        !IsBlendingMode(preset.GetBlendingMode())) {
        preset.SetBlendingMode(0);
    }
    if (!IsBehaviour(preset.GetPreBehaviour())) {
        preset.SetPreBehaviour(cLayer::kBehaviourNone);
    }
    if (!IsBehaviour(preset.GetPostBehaviour())) {
        // The two behaviours have different fallbacks: hold after the layer, none before it.
        preset.SetPostBehaviour(cLayer::kBehaviourHold);
    }
    if (!inRange(preset.GetSource(), 0, 2)) {
        preset.SetSource(cNewLayerPreset::kSourceNone);
    }
}

// ---- the list ---------------------------------------------------------------------------------------------------

cNewLayerPresetList::~cNewLayerPresetList() {
    DeletePresets(mPresets);
    DeletePresets(mBackup);
}

int32_t cNewLayerPresetList::IndexOf(const cNewLayerPreset* preset) const {
    for (int32_t i = 0; i < mPresets.Count(); ++i) {
        // Compares addresses and does not look into `preset`, so the question can be asked with a
        // pointer whose preset has been deleted.
        if (mPresets[i] == preset) {
            return i;
        }
    }
    return -1;
}

cNewLayerPreset* cNewLayerPresetList::FindByIdentity(const cGUID& identity) const {
    for (int32_t i = 0; i < mPresets.Count(); ++i) {
        if (At(i)->GetIdentity() == identity) {
            return At(i);
        }
    }
    return nullptr;
}

void cNewLayerPresetList::Clear() {
    DeletePresets(mPresets);
}

cNewLayerPresetList& GetNewLayerPresets() {
    // Allocated once and not destroyed at exit, so the presets' destructors, which call the action
    // hooks, do not run at that point.
    static cNewLayerPresetList* list = new cNewLayerPresetList();
    return *list;
}

// On 0 the list owns the preset; on any other result it still belongs to the caller. A different
// preset with the same identity is deleted first, which makes pointers to it invalid.
int32_t AddPreset(cNewLayerPresetList& list, cNewLayerPreset* preset) {
    if (preset == nullptr || !preset->GetIdentity().IsSet()) {
        return FourCC("name");
    }
    for (int32_t i = 0; i < list.mPresets.Count(); ++i) {
        if (list.At(i) != preset && list.At(i)->GetIdentity() == preset->GetIdentity()) {
            RemovePresetAt(list, i);
            break;
        }
    }
    // A preset already in the list is not appended a second time; the call then just sorts again,
    // for example after a change of name.
    if (list.IndexOf(preset) < 0) {
        list.mPresets.Append(preset);
    }
    SortPresets(list);
    return 0;
}

void RemovePresetAt(cNewLayerPresetList& list, int32_t index) {
    if (index < 0 || index >= list.mPresets.Count()) {
        return;
    }
    delete list.At(index);
    list.mPresets.RemoveAt(index);
}

void SortPresets(cNewLayerPresetList& list) {
    std::vector<cNewLayerPreset*> presets;
    for (int32_t i = 0; i < list.mPresets.Count(); ++i) {
        presets.push_back(list.At(i));
    }
    // Case is ignored, and the stable sort keeps names that differ in case alone, such as "ink"
    // and "Ink", in their present order.
    std::stable_sort(presets.begin(), presets.end(), [](const cNewLayerPreset* a, const cNewLayerPreset* b) {
        return a->GetName().CompareNoCase(b->GetName()) < 0;
    });
    for (size_t i = 0; i < presets.size(); ++i) {
        list.mPresets.At(int32_t(i)) = presets[i];
    }
}

// Accepts a pointer that may be out of date: it is returned just if the list still holds it.
// Otherwise the first animation preset is chosen, then the first of any type, and null for an
// empty list.
cNewLayerPreset* FindPresetOrDefault(const cNewLayerPresetList& list, const cNewLayerPreset* preset) {
    if (list.IndexOf(preset) >= 0) {
        return const_cast<cNewLayerPreset*>(preset);
    }
    for (int32_t i = 0; i < list.Count(); ++i) {
        if (list.At(i)->GetType() == cNewLayerPreset::kTypeAnimation) {
            return list.At(i);
        }
    }
    return list.Count() > 0 ? list.At(0) : nullptr;
}

// Replaces the whole list, and turns to the defaults when the file yields no usable entry.
void LoadPresets(cNewLayerPresetList& list, const cConfigFileInterface& file, const cWString& section) {
    list.Clear();
    ReadPresets(list, file, section);
    if (list.Count() == 0) {
        LoadDefaultPresets(list);
    }
}

void ImportPresets(cNewLayerPresetList& list, const cConfigFileInterface& file, const cWString& section) {
    // Adds to the list instead of clearing it. An entry whose identity is already present replaces
    // that preset; the others join in.
    ReadPresets(list, file, section);
    if (list.Count() == 0) {
        LoadDefaultPresets(list);
    }
}

void LoadDefaultPresets(cNewLayerPresetList& list) {
    // Cleared before the path is looked up, so without a defaults file the list ends up empty.
    list.Clear();
    const cWString path = nLayerPresetFiles::Hooks().GetDefaultsPath();
    if (path.IsEmpty()) {
        return;
    }
    cConfigFile defaults{cFilePath(path)};
    // Calls ReadPresets and not LoadPresets, which would come back here if the file held no usable
    // entry, without end.
    ReadPresets(list, defaults, kSectionName);
}

void SavePresets(const cNewLayerPresetList& list, cConfigFileInterface& file, const cWString& section) {
    file.SetInt(section, u"Count", list.Count());
    for (int32_t i = 0; i < list.Count(); ++i) {
        // The entry's position serves as the key prefix, running from 0 to Count - 1, which is how
        // ReadPresets looks the entries up.
        list.At(i)->Write(file, section, cWString::Format(u"%d", i));
    }
}

void LoadPresetsFromConfig(cNewLayerPresetList& list) {
    cConfigFileInterface* file = nLayerPresetFiles::Hooks().GetConfigFile();
    if (file == nullptr) {
        LoadDefaultPresets(list);
        return;
    }
    LoadPresets(list, *file, kSectionName);
}

void SavePresetsToConfig(const cNewLayerPresetList& list) {
    // Without a configuration file nothing is saved.
    if (cConfigFileInterface* file = nLayerPresetFiles::Hooks().GetConfigFile()) {
        // Entries of a longer list saved before must not come back.
        file->RemoveSection(kSectionName);
        SavePresets(list, *file, kSectionName);
    }
}

void BackupPresets(cNewLayerPresetList& list) {
    DeletePresets(list.mBackup);
    for (int32_t i = 0; i < list.Count(); ++i) {
        if (cNewLayerPreset* copy = list.At(i)->Clone()) {
            // The copies have the same identities as the presets in use, so their actions are
            // removed again and each preset in the list keeps the one action.
            copy->UnregisterAction();
            list.mBackup.Append(copy);
        }
    }
}

// Ends the session that BackupPresets began. A restore without an earlier backup would leave the
// list empty, since it is cleared before the copies are put back.
void EndPresetEdit(cNewLayerPresetList& list, bool restore) {
    if (restore) {
        // Deletes the edited presets first, so their actions are gone before the clones register
        // theirs under the same identities.
        list.Clear();
        for (int32_t i = 0; i < list.mBackup.Count(); ++i) {
            // Cloned rather than moved over, because Clone registers an action and the backup
            // copies have none.
            if (cNewLayerPreset* copy = static_cast<cNewLayerPreset*>(list.mBackup[i])->Clone()) {
                list.mPresets.Append(copy);
            }
        }
    }
    // The backup is dropped whether or not it was used, so it serves for one session.
    DeletePresets(list.mBackup);
}
