/*
 * Answers the cv_layercolor script command, which reads and changes the colour groups of layers.
 * CvLayerColor takes the first word as the subcommand, hands the rest to the Lc helpers and writes
 * the reply to the command context. The subcommands getcolor and setcolor name their clip by
 * identifier, while the others work on the current clip. Changes of colour, name or membership are
 * recorded through LcRecord, and showing or hiding layers runs inside an undo group; locking,
 * selecting and timeline visibility record no undo step here.
 */
#include "mainwindow/layer_color_commands.h"

#include <algorithm>
#include <cstdint>

#include "config/localisation.h"
#include "document/color_groups.h"
#include "document/frame_scope.h"
#include "document/layer.h"
#include "document/layer_list.h"
#include "document/layer_properties.h"
#include "document/multi_project.h"
#include "document/undo.h"
#include "foundation/wide_string.h"
#include "foundation/wide_string_list.h"
#include "mainwindow/internal/command_words.h"
#include "mainwindow/layer_panel.h"
#include "platform/wide_text.h"
#include "script/command_dispatcher.h"
#include "script/command_table.h"
#include "tools/framework/script_arguments.h"

namespace {

// The undo steps of the group's layers shown and hidden together.
constexpr uint32_t kTextShowColorGroup = 10085089;
constexpr uint32_t kTextHideColorGroup = 10085090;
// The undo step of a group's colour or name, or of a layer's group, changed.
constexpr uint32_t kTextColorGroupChange = 60351;
constexpr int32_t kLastColorGroup = cLayerColorGroups::kCount - 1;

// True when the text begins with the first count characters of the word, without regard to case.
bool LcBegins(const cWString& text, const char16_t* word, size_t count) {
    // The length test comes first, so a text shorter than the word fails without being compared.
    // Only the beginning has to match, which makes the order of the tests in CvLayerColor matter.
    return size_t(text.Length()) >= count && nWideText::CompareNoCase(text.Text(), word, count) == 0;
}

// The text after its first word, leading white space removed.
cWString LcRest(const cWString& text) {
    // Stops at the first space or tab: "setcolor  3 1" leaves "3 1". A text of one word runs to
    // its end and leaves an empty rest.
    int32_t i = 0;
    while (i < text.Length() && text[i] != u' ' && text[i] != u'\t')
        ++i;
    cWString rest(text.Text() + i);
    rest.TrimLeft();
    return rest;
}

// A colour group's colour and name, or a layer's group, changed by the command: one undo step, which finds the clip
// (and the layer) by identifier again, so that it does nothing once they are gone.
class cLcUndo : public cUndoInterface {
public:
    // A layerId of 0 makes this a step for the group's colour and name; any other value makes it a
    // step for that layer's membership.
    cLcUndo(uint32_t clipId, int32_t layerId, int32_t group)
        : cUndoInterface(GetLocalizedText(kTextColorGroupChange)), mClipId(clipId), mLayerId(layerId), mGroup(group) {}
    int64_t MemorySize() override { return int64_t(sizeof *this); }
    int32_t Undo() override { return Apply(mColourBefore, mNameBefore, mGroupBefore); }
    int32_t Redo() override { return Apply(mColourAfter, mNameAfter, mGroupAfter); }

    // Filled in by the caller of LcRecord after construction. A step needs only the pairs of its
    // own kind: colour and name, or group.
    uint32_t mColourBefore = 0, mColourAfter = 0;
    cWString mNameBefore, mNameAfter;
    int32_t mGroupBefore = 0, mGroupAfter = 0;

private:
    // Undo and Redo differ only in the values they pass here. A clip that is gone gives the same
    // result, 1, as a change that was applied.
    int32_t Apply(uint32_t colour, const cWString& name, int32_t group) {
        cMultiProject* clip = FindClipById(mClipId);
        if (clip == nullptr)
            return 1;
        if (mLayerId == 0) {
            if (clip->mColorGroups != nullptr) {
                clip->mColorGroups->SetColor(mGroup, colour);
                clip->mColorGroups->SetName(mGroup, name);
            }
        } else if (cLayer* layer = cMultiProject::FindLayerById(clip, mLayerId)) {
            layer->mColorGroup = group;
        }
        RedrawLayerPanels(false);
        return 1;
    }

    uint32_t mClipId;
    int32_t mLayerId;
    // Read only for a colour and name step; a membership step takes its groups from mGroupBefore
    // and mGroupAfter.
    int32_t mGroup;
};

// Creates the step and lets fill store its values. fill runs before this returns, so the callers'
// lambdas may capture locals by reference.
template <typename tFill> void LcRecord(uint32_t clipId, int32_t layerId, int32_t group, tFill fill) {
    auto* record = new cLcUndo(clipId, layerId, group);
    // A step that was not pushed still belongs to this function and is deleted unfilled; a pushed
    // one must not be deleted here.
    if (!record->WasPushed()) {
        delete record;
        return;
    }
    fill(*record);
}

int32_t LcGroup(const cWString& text) {
    // Brings numbers outside the range to the nearest group: -2 becomes 0, and anything above
    // kLastColorGroup becomes kLastColorGroup.
    return std::clamp(text.ToInt(), 0, kLastColorGroup);
}

cWString LcDescribe(int32_t clipId, int32_t group, const cLayerColorGroups& groups) {
    const uint32_t colour = groups.GetColor(group);
    // Red, green and blue are taken from the high to the low byte and the top byte is left out:
    // clip 3, group 2, colour 0xffff8040 and name Sky give 3 2 255 128 64 "Sky".
    return cWString::Format(u"%d %d %d %d %d ", clipId, group, int32_t((colour >> 16) & 0xff),
                            int32_t((colour >> 8) & 0xff), int32_t(colour & 0xff)) +
           u"\"" + groups.GetName(group) + u"\"";
}

cLayerColorGroups* LcGroupsOfClip(int32_t clipId) {
    cMultiProject* clip = FindClipById(uint32_t(clipId));
    // An unknown clip and a clip without groups both give null, so callers report one error for
    // either.
    return clip != nullptr ? clip->mColorGroups : nullptr;
}

// Calls the action on every layer of the current clip in the group; the number of them.
template <typename tAction>
int32_t LcForGroup(int32_t group, tAction action) {
    cMultiProject* clip = GetCurrentProject();
    int32_t count = 0;
    // The next layer is looked up from the present one after the action has run, so an action must
    // not remove its layer. Without a current clip the loop is skipped and the count is 0.
    for (cLayer* layer = clip != nullptr ? clip->FirstLayer() : nullptr; layer != nullptr; layer = GetNextLayer(clip, layer)) {
        if (layer->mColorGroup == group) {
            action(layer);
            ++count;
        }
    }
    return count;
}

int32_t LcSetLocked(int32_t group, bool locked) {
    // Only the lock bit changes; the layer's other flags are kept. The count includes layers that
    // were already in the wanted state.
    const int32_t count = LcForGroup(group, [&](cLayer* layer) {
        if (locked)
            layer->mFlags |= cLayer::kFlagLocked;
        else
            layer->mFlags &= ~cLayer::kFlagLocked;
    });
    RefreshCurrentImage(true);
    RefreshLayerPanel(false);
    return count;
}

// "show"/"hide" followed by "display" or "timeline" and the group; -1 for another word.
int32_t LcShowOrHide(const cWString& arguments, bool show) {
    if (LcBegins(arguments, u"display", 7)) {
        const int32_t group = LcGroup(LcRest(arguments));
        // The group encloses the whole loop, so the visibility changes of several layers are
        // undone together.
        BeginUndoGroup();
        const int32_t count = LcForGroup(group, [&](cLayer* layer) { SetLayerVisibility(layer, show ? 1 : 0); });
        EndUndoGroup(GetLocalizedText(show ? kTextShowColorGroup : kTextHideColorGroup));
        RefreshCurrentImage(true);
        RefreshLayerPanel(false);
        return count;
    }
    if (LcBegins(arguments, u"timeline", 8)) {
        cMultiProject* clip = GetCurrentProject();
        // Changes the visibility kept by the clip's colour groups and leaves the layers themselves
        // alone.
        if (clip != nullptr && clip->mColorGroups != nullptr)
            clip->mColorGroups->SetVisible(LcGroup(LcRest(arguments)), show);
        RefreshLayerPanel(false);
        RefreshClipPanel();
        // No layers are counted here, so the answer is 0, even without a clip; a negative value
        // would be reported as an error.
        return 0;
    }
    return -1;
}

int32_t LcSelect(int32_t group, bool selected) {
    SetSelectionKind(kSelectionLayers);
    // Only layers of the group are visited, and the count covers them whether or not their
    // selection changed.
    const int32_t count = LcForGroup(group, [&](cLayer* layer) { layer->mSelected = selected ? 1 : 0; });
    RefreshLayerPanel(false);
    return count;
}

void CvLayerColor(cCommandContext& context, const cWString& text) {
    // The text is const, so leading white space is trimmed from a copy.
    cWString command = text;
    command.TrimLeft();
    const cWString arguments = LcRest(command);
    // The longer words getcolor and setcolor must be tested before get and set, because "getcolor
    // 3 1" also begins with "get" and would be taken for a layer query.
    if (LcBegins(command, u"getcolor", 7)) {
        cWStringList words;
        SplitArguments(words, arguments);
        // Exactly two words are required, clip and group. The count is checked before words[0] is
        // read, and a wrong count ends in the same error as an unknown clip.
        const cLayerColorGroups* groups = words.Count() == 2 ? LcGroupsOfClip(words[0].ToInt()) : nullptr;
        if (groups == nullptr) {
            AppendCommandResult(context, u"error");
            return;
        }
        AppendCommandResult(context, LcDescribe(words[0].ToInt(), words[1].ToInt(), *groups));
    } else if (LcBegins(command, u"setcolor", 7)) {
        cWStringList words;
        SplitArguments(words, arguments);
        // Needs clip, group, red, green and blue; a sixth word is the new name, and without it the
        // name stays.
        cLayerColorGroups* groups = words.Count() >= 5 ? LcGroupsOfClip(words[0].ToInt()) : nullptr;
        if (groups == nullptr) {
            AppendCommandResult(context, u"error");
            return;
        }
        const int32_t group = words[1].ToInt();
        // The reply describes the group as it was, so it has to be written before SetColor.
        AppendCommandResult(context, LcDescribe(words[0].ToInt(), group, *groups));
        // The top byte is always 0xff, and each component keeps its low eight bits: 255 128 64
        // gives 0xffff8040, while 300 would become 44.
        const uint32_t colour = 0xff000000u | (uint32_t(words[2].ToInt() & 0xff) << 16) |
                                (uint32_t(words[3].ToInt() & 0xff) << 8) | uint32_t(words[4].ToInt() & 0xff);
        const uint32_t colourBefore = groups->GetColor(group);
        const cWString nameBefore = groups->GetName(group);
        groups->SetColor(group, colour);
        if (words.Count() >= 6)
            groups->SetName(group, words[5]);
        // Compares what the group now holds with the old values, not with the request, so a
        // command that leaves both as they were adds no undo step.
        if (groups->GetColor(group) != colourBefore || groups->GetName(group) != nameBefore) {
            // The 0 in place of a layer identifier marks a colour and name step for
            // cLcUndo::Apply.
            LcRecord(uint32_t(words[0].ToInt()), 0, group, [&](cLcUndo& record) {
                record.mColourBefore = colourBefore;
                record.mNameBefore = nameBefore;
                record.mColourAfter = groups->GetColor(group);
                record.mNameAfter = groups->GetName(group);
            });
        }
        RedrawLayerPanels(false);
    } else if (LcBegins(command, u"get", 3)) {
        const cLayer* layer = cMultiProject::FindLayerById(GetCurrentProject(), arguments.ToInt());
        // -1 means that the layer was not found, since 0 is a valid group.
        AnswerNumber(context, layer != nullptr ? layer->mColorGroup : -1);
    } else if (LcBegins(command, u"set", 3)) {
        cWStringList words;
        SplitArguments(words, arguments);
        cLayer* layer = cMultiProject::FindLayerById(GetCurrentProject(), words.Count() > 0 ? words[0].ToInt() : 0);
        // Answers with the group before the change, so a script can put it back later; the
        // assignment must stay below.
        AnswerNumber(context, layer != nullptr ? layer->mColorGroup : -1);
        if (layer != nullptr) {
            const int32_t before = layer->mColorGroup;
            layer->mColorGroup = LcGroup(words.Count() > 1 ? words[1] : cWString());
            // Setting the group the layer already has leaves no undo step, though the panel is
            // still refreshed.
            if (layer->mColorGroup != before && GetCurrentProject() != nullptr) {
                LcRecord(GetCurrentProject()->mId, layer->mId, 0, [&](cLcUndo& record) {
                    record.mGroupBefore = before;
                    record.mGroupAfter = layer->mColorGroup;
                });
            }
            RefreshLayerPanel(false);
        }
    } else if (LcBegins(command, u"lock", 4)) {
        AnswerNumber(context, LcSetLocked(LcGroup(arguments), true));
    } else if (LcBegins(command, u"unlock", 6)) {
        AnswerNumber(context, LcSetLocked(LcGroup(arguments), false));
    } else if (LcBegins(command, u"show", 4) || LcBegins(command, u"hide", 4)) {
        // Both words share this branch, so the second test decides the direction: true for show,
        // false for hide.
        const int32_t count = LcShowOrHide(arguments, LcBegins(command, u"show", 4));
        if (count < 0)
            AppendCommandResult(context, u"error");
        else
            AnswerNumber(context, count);
    } else if (LcBegins(command, u"visible", 7)) {
        const cMultiProject* clip = GetCurrentProject();
        // A missing clip or missing colour groups answers 0, the same as a hidden group.
        const bool shown = clip != nullptr && clip->mColorGroups != nullptr &&
                           clip->mColorGroups->IsVisible(LcGroup(arguments));
        AnswerNumber(context, shown ? 1 : 0);
    } else if (LcBegins(command, u"select", 6)) {
        AnswerNumber(context, LcSelect(LcGroup(arguments), true));
    } else if (LcBegins(command, u"deselect", 8) || LcBegins(command, u"unselect", 8)) {
        AnswerNumber(context, LcSelect(LcGroup(arguments), false));
    } else {
        AppendCommandResult(context, u"error");
    }
}

} // namespace

void InstallLayerColorCommands() {
    // Until this has run, the dispatcher does not reach CvLayerColor through this file.
    SetCommandHandler("cv_layercolor", CvLayerColor);
}
