/*
 * Turns the text of a script command into a reading or a change of a layer in the current clip and
 * writes the answer into the command's context. InstallLayerCommands copies the rows of
 * kLayerCommands into the command table, through which scripts reach the handlers. A handler takes
 * its words apart itself or calls ParseCommandNumbers, which leaves the numbers in the shared
 * arrays CommandIntArgs and CommandRealArgs; those taking an id then look the layer up through
 * LayerById. Handlers that set a state read the old one first, because the old state is what they
 * answer. The error answers differ between commands and are part of each command's contract with
 * scripts.
 */
#include "mainwindow/layer_commands.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "document/frame_commands.h"
#include "document/frame_scope.h"
#include "document/image_change.h"
#include "document/layer.h"
#include "document/layer_arrangement.h"
#include "document/layer_blending.h"
#include "document/layer_creation.h"
#include "document/layers/layer_dependencies.h"
#include "document/layer_info.h"
#include "document/layer_list.h"
#include "document/layer_list_commands.h"
#include "document/layer_properties.h"
#include "document/multi_project.h"
#include "foundation/value_array.h"
#include "foundation/wide_string.h"
#include "foundation/wide_string_list.h"
#include "image/blending_modes.h"
#include "mainwindow/internal/command_words.h"
#include "platform/wide_text.h"
#include "script/command_dispatcher.h"
#include "script/command_table.h"
#include "tools/framework/script_arguments.h"

namespace {

// The layer type whose light-table flag counts; for other types cv_layerdisplay stores the flag
// but reads it as off.
constexpr int32_t kTypeSequence = 2;

// A word compared with a keyword over the keyword's first `count` characters, without regard to case.
bool Prefix(const cWString& word, const char16_t* keyword, size_t count) {
    // Words longer than the count match too: over 6 characters "lightt" and "lighttable" are both
    // accepted, but "light" ends too early. A count as long as the keyword still lets extra
    // letters follow, so "offset" passes as "off".
    return nWideText::CompareNoCase(word.Text(), keyword, count) == 0;
}

// The layer with the id in the current clip (0: its current layer); null when the clip has no such layer. The list is
// searched on every call, so an id kept by a script after its layer was deleted finds nothing.
cLayer* LayerById(int32_t id) {
    return cMultiProject::FindLayerById(GetCurrentProject(), id);
}

// The first word of the arguments as a layer id, and the rest of the text after it with leading blanks removed.
cLayer* LayerOfFirstWord(const cWString& arguments, cWString& rest) {
    cWString word;
    rest = ExtractQuotedWord(arguments, word);
    rest.TrimLeft();
    return LayerById(WordNumber(word));
}

// For changes that show in both the layer list and the picture; handlers whose change shows only
// in the list call RefreshLayerPanel alone.
void RefreshPanelAndImage() {
    RefreshLayerPanel(false);
    RefreshCurrentImage(false);
}

void CvLayerCreate(cCommandContext& context, const cWString& arguments) {
    cLayer* made = CreateLayerCommand(arguments);
    // When no layer was made, the answer is the id of the current layer, so a script sees a
    // failure only by comparing the id with the one it had before.
    AnswerNumber(context, made != nullptr ? made->mId : GetLayerId(nullptr));
}

void CvLayerCurrentId(cCommandContext& context, const cWString& /*arguments*/) {
    AnswerNumber(context, GetLayerId(nullptr));
}

void CvLayerDuplicate(cCommandContext& context, const cWString& arguments) {
    DuplicateLayerNamed(arguments);
    // The copy is the current layer after a successful duplication, so the current id names it; no
    // separate error is answered.
    AnswerNumber(context, GetLayerId(nullptr));
}

void CvLayerKill(cCommandContext& context, const cWString& arguments) {
    ParseCommandNumbers(arguments, 1);
    cLayer* layer = LayerById(CommandIntArgs[0]);
    if (layer == nullptr) {
        AppendCommandError(context, -1);
        return;
    }
    // The pointer must not be used after this call, which is why the answer needs nothing from the
    // layer.
    RemoveLayer(layer, true);
    AppendCommandError(context, 0);
}

void CvLayerRename(cCommandContext& context, const cWString& arguments) {
    cWString rest;
    cLayer* layer = LayerOfFirstWord(arguments, rest);
    if (layer == nullptr) {
        AppendCommandError(context, -1);
        return;
    }
    cWString name;
    // Only the first word or one quoted text becomes the name: "0 Paint and more" renames the
    // current layer to "Paint". Success answers nothing.
    ExtractQuotedWord(rest, name);
    RenameLayer(layer, name);
}

void CvLayerSet(cCommandContext& context, const cWString& arguments) {
    ParseCommandNumbers(arguments, 1);
    cLayer* layer = LayerById(CommandIntArgs[0]);
    if (layer == nullptr) {
        AppendCommandError(context, -1);
        return;
    }
    // The frame stays where it is; only the layer changes.
    SelectLayerAndFrame(layer, GetCurrentFrame(nullptr));
    RefreshPanelAndImage();
    AppendCommandError(context, 0);
}

void CvLayerGetId(cCommandContext& context, const cWString& arguments) {
    ParseCommandNumbers(arguments, 1);
    // The number is a position in the list, not an id, so 0 is the first layer here and not the
    // current one. CvLayerGetPos is the inverse.
    const cLayer* layer = cMultiProject::GetLayerAt(GetCurrentProject(), CommandIntArgs[0]);
    if (layer == nullptr) {
        AppendCommandResult(context, u"none");
        return;
    }
    AnswerNumber(context, layer->mId);
}

void CvLayerGetPos(cCommandContext& context, const cWString& arguments) {
    ParseCommandNumbers(arguments, 1);
    const cLayer* layer = LayerById(CommandIntArgs[0]);
    if (layer == nullptr) {
        AppendCommandResult(context, u"none");
        return;
    }
    AnswerNumber(context, cMultiProject::GetLayerIndex(GetCurrentProject(), layer));
}

void CvLayerInfo(cCommandContext& context, const cWString& arguments) {
    ParseCommandNumbers(arguments, 1);
    // Both -1 and 0 ask for the current layer; the lookup of other ids is left to LayerInfoText.
    const int32_t id = CommandIntArgs[0] == -1 ? 0 : CommandIntArgs[0];
    AppendCommandResult(context, LayerInfoText(id));
}

void CvLayerMove(cCommandContext& context, const cWString& arguments) {
    ParseCommandNumbers(arguments, 1);
    const cMultiProject* clip = GetCurrentProject();
    const int32_t position = CommandIntArgs[0];
    // The list position is checked here: the target must name a layer of the list.
    const bool moved = clip != nullptr && clip->mCurrentLayer != nullptr &&
                       cMultiProject::GetLayerAt(clip, position) != nullptr && MoveCurrentLayer(position, 0) != 0;
    RefreshPanelAndImage();
    if (!moved) {
        AppendCommandError(context, -1);
        return;
    }
    AppendCommandError(context, 0);
}

void CvLayerShift(cCommandContext& context, const cWString& arguments) {
    ParseCommandNumbers(arguments, 2);
    cLayer* layer = LayerById(CommandIntArgs[0]);
    if (layer == nullptr) {
        AppendCommandError(context, -1);
        return;
    }
    // Success adds nothing to the answer, unlike the missing layer above.
    MoveLayerStart(layer, CommandIntArgs[1]);
}

void CvLayerDisplay(cCommandContext& context, const cWString& arguments) {
    cWString rest;
    cLayer* layer = LayerOfFirstWord(arguments, rest);
    if (layer == nullptr) {
        AppendCommandResult(context, u"0");
        return;
    }
    // Kept before any word is applied, since the answer is the old state and "toggle" is worked
    // out from it.
    const bool wasShown = (layer->mFlags & cLayer::kFlagHidden) == 0;
    cWString word;
    rest = ExtractQuotedWord(rest, word);
    // The light-table form has to be split off first, because it takes its state from a third word
    // and answers differently from the plain display form.
    if (Prefix(word, u"lighttable", 6)) {
        // The flag counts only on a sequence layer. On another type `on` stays false, so the word
        // "on" sets the flag and the next reading still says "Lighttable Off".
        const bool on = (layer->mFlags & cLayer::kFlagLightTable) != 0 && layer->mType == kTypeSequence;
        AppendCommandResult(context, on ? u"Lighttable On" : u"Lighttable Off");
        cWString state;
        ExtractQuotedWord(rest, state);
        bool changed = false;
        // A word that asks for the state already reported falls through both branches, so no
        // refresh is made for it.
        if (on && (Prefix(state, u"0", 1) || Prefix(state, u"off", 3))) {
            layer->mFlags &= ~cLayer::kFlagLightTable;
            changed = true;
        } else if (!on && (Prefix(state, u"1", 1) || Prefix(state, u"on", 2))) {
            layer->mFlags |= cLayer::kFlagLightTable;
            changed = true;
        }
        if (changed) {
            RefreshPanelAndImage();
        }
        return;
    }
    // A missing or unknown word matches none of the branches, which makes the command a pure
    // query.
    if (Prefix(word, u"0", 1) || Prefix(word, u"off", 3)) {
        SetLayerDisplay(layer, 0);
    } else if (Prefix(word, u"1", 1) || Prefix(word, u"on", 2)) {
        SetLayerDisplay(layer, 1);
    } else if (Prefix(word, u"toggle", 6)) {
        SetLayerDisplay(layer, wasShown ? 0 : 1);
    }
    RefreshPanelAndImage();
    AppendCommandResult(context, wasShown ? u"On" : u"Off");
}

void CvLayerDensity(cCommandContext& context, const cWString& arguments) {
    ParseCommandNumbers(arguments, 1);
    // Read before the new value is stored, because the old density is the answer.
    const double old = GetLayerDensity(nullptr);
    if (GetCurrentLayer(nullptr) != nullptr) {
        // The script gives percent and the setter takes a fraction. 50 becomes 0.5 and is stored
        // as 127 of 255, which the next call reads as 49.8 and cuts to 49, so a value set by a
        // script need not be read back unchanged.
        SetLayerDensity(nullptr, CommandRealArgs[0] / 100.0);
        RefreshCurrentImage(false);
        RefreshLayerPanel(false);
    }
    AnswerNumber(context, static_cast<int32_t>(old * 100.0));
}

void CvLayerBlendingMode(cCommandContext& context, const cWString& arguments) {
    cWString rest;
    cLayer* layer = LayerOfFirstWord(arguments, rest);
    if (layer == nullptr) {
        AppendCommandError(context, -1);
        return;
    }
    // Answered before the change, so the script gets the name of the old mode.
    AppendCommandResult(context, GetBlendingModeName(layer->mBlendingMode));
    if (rest.IsEmpty()) {
        return;
    }
    const cWStringList& names = GetBlendingModeNames();
    const cValueArray<int32_t>& numbers = GetBlendingModeNumbers();
    // The two lists run in parallel: the name at i belongs to the mode number at i, and the loop
    // ends with the shorter one. The whole rest of the text is compared, so names with blanks work
    // without quotes. A name that is not found leaves the mode as it was.
    for (int32_t i = 0; i < names.Count() && i < numbers.Count(); ++i) {
        if (rest.EqualsNoCase(names[i])) {
            SetLayerBlendingMode(layer, numbers[i]);
            return;
        }
    }
}

void CvLayerLock(cCommandContext& context, const cWString& arguments) {
    cWString rest;
    cLayer* layer = LayerOfFirstWord(arguments, rest);
    if (layer == nullptr) {
        AppendCommandResult(context, u"error");
        return;
    }
    const bool wasLocked = (layer->mFlags & cLayer::kFlagLocked) != 0;
    AppendCommandResult(context, wasLocked ? u"On" : u"Off");
    if (layer == GetCurrentLayer(nullptr)) {
        // The pending change of the current image is put into the undo history while the lock flag
        // still has its old value.
        SaveCurrentImageForUndo();
    }
    cWString word;
    ExtractQuotedWord(rest, word);
    // Starting from the old state means that a missing or unknown word writes the same flag back.
    bool lock = wasLocked;
    if (Prefix(word, u"0", 1) || Prefix(word, u"unlock", 6) || Prefix(word, u"off", 3)) {
        lock = false;
    } else if (Prefix(word, u"1", 1) || Prefix(word, u"lock", 4) || Prefix(word, u"on", 2)) {
        lock = true;
    } else if (Prefix(word, u"toggle", 6)) {
        lock = !wasLocked;
    }
    if (lock) {
        layer->mFlags |= cLayer::kFlagLocked;
    } else {
        layer->mFlags &= ~cLayer::kFlagLocked;
    }
    RefreshLayerPanel(false);
}

void CvLayerLockPosition(cCommandContext& context, const cWString& arguments) {
    ParseCommandNumbers(arguments, 2);
    cLayer* layer = LayerById(CommandIntArgs[0]);
    if (layer == nullptr) {
        AppendCommandError(context, -1);
        return;
    }
    const bool wasLocked = (layer->mFlags & cLayer::kFlagLockPosition) != 0;
    AppendCommandResult(context, wasLocked ? u"on" : u"off");
    cWStringList words;
    SplitArguments(words, arguments);
    // With the id alone the command only reports; the first of the two words is always the id.
    if (words.Count() < 2) {
        return;
    }
    const cWString& word = words[1];
    if (Prefix(word, u"on", 2) || Prefix(word, u"1", 1)) {
        layer->mFlags |= cLayer::kFlagLockPosition;
    } else if (Prefix(word, u"of", 2) || Prefix(word, u"0", 1)) {
        layer->mFlags &= ~cLayer::kFlagLockPosition;
    }
}

void CvLayerStencil(cCommandContext& context, const cWString& arguments) {
    cWStringList words;
    SplitArguments(words, arguments);
    // Without words the id is 0, so the bare command reports on the current layer.
    cLayer* layer = LayerById(words.Count() > 0 ? WordNumber(words[0]) : 0);
    if (layer == nullptr) {
        AppendCommandError(context, -1);
        return;
    }
    // The text is built before the loop because the words below change the flags it describes.
    const cWString answer =
        cWString::Format(u"%d%ls%ls", layer->mId, (layer->mFlags & cLayer::kFlagStencil) != 0 ? u" on" : u" off",
                         (layer->mFlags & cLayer::kFlagStencilInverted) != 0 ? u" invert" : u" normal");
    // Words are applied from left to right and can be combined: "on invert" sets both flags, and
    // of two opposite words the later one wins. Unknown words are passed over.
    for (int32_t i = 1; i < words.Count(); ++i) {
        const cWString& word = words[i];
        if (Prefix(word, u"on", 2)) {
            SetLayerStencil(layer, 1, true);
        } else if (Prefix(word, u"off", 3)) {
            SetLayerStencil(layer, 0, true);
        } else if (Prefix(word, u"invert", 5)) {
            SetLayerStencilInverted(layer, 1, true);
        } else if (Prefix(word, u"normal", 5)) {
            SetLayerStencilInverted(layer, 0, true);
        }
    }
    AppendCommandResult(context, answer);
}

void CvLayerShowThumbnails(cCommandContext& context, const cWString& arguments) {
    cWString rest;
    cLayer* layer = LayerOfFirstWord(arguments, rest);
    if (layer == nullptr) {
        AppendCommandResult(context, u"error");
        return;
    }
    AnswerNumber(context, layer->mAllIcons);
    cWString word;
    ExtractQuotedWord(rest, word);
    // There is no query form: a missing word counts as 0 and turns the flag off, while any other
    // number, such as 7, is stored as 1.
    layer->mAllIcons = WordNumber(word) != 0 ? 1 : 0;
    RefreshLayerPanel(false);
}

// The flag family of cv_layercollapse, cv_layerautobreakinstance and cv_layerautocreateinstance: the words are an id
// and an optional state, compared exactly.
enum class eLayerFlag { kCollapsed, kAutoBreak, kAutoCreate };

uint8_t ReadLayerFlag(const cLayer* layer, eLayerFlag flag) {
    switch (flag) {
    case eLayerFlag::kCollapsed:
        return layer->mSmall;
    case eLayerFlag::kAutoBreak:
        return layer->mAutoBreakInstance;
    case eLayerFlag::kAutoCreate:
        return layer->mAutoCreateInstance;
    }
    // Reached only by a value outside the enumeration; the switch covers its three members.
    return 0;
}

// The collapsed state is a plain field, so the panel is refreshed here; the two instance flags go
// through their own setters.
void WriteFlag(cLayer* layer, eLayerFlag flag, bool on) {
    switch (flag) {
    case eLayerFlag::kCollapsed:
        layer->mSmall = on ? 1 : 0;
        RefreshLayerPanel(false);
        break;
    case eLayerFlag::kAutoBreak:
        SetLayerAutoBreakInstance(layer, on);
        break;
    case eLayerFlag::kAutoCreate:
        SetLayerAutoCreateInstance(layer, on);
        break;
    }
}

// The shared body of the three flag commands. The codes are -1 for no words, -3 for more than two
// and -2 for an unknown layer. The word count is checked before the lookup, so too many words
// answer -3 even when the id is wrong too. No code can be mistaken for a flag that holds 0 or 1.
void LayerFlagCommand(cCommandContext& context, const cWString& arguments, eLayerFlag flag) {
    cWStringList words;
    SplitArguments(words, arguments);
    if (words.Count() == 0) {
        AppendCommandResult(context, u"-1");
        return;
    }
    if (words.Count() > 2) {
        AppendCommandResult(context, u"-3");
        return;
    }
    cLayer* layer = LayerById(WordNumber(words[0]));
    if (layer == nullptr) {
        AppendCommandResult(context, u"-2");
        return;
    }
    const uint8_t old = ReadLayerFlag(layer, flag);
    if (words.Count() == 2) {
        const cWString& state = words[1];
        // These comparisons respect case, unlike Prefix: "True" matches nothing and leaves the
        // flag alone.
        if (state == u"1" || state == u"true" || state == u"on") {
            WriteFlag(layer, flag, true);
        } else if (state == u"0" || state == u"false" || state == u"off") {
            WriteFlag(layer, flag, false);
        } else if (state == u"toggle") {
            WriteFlag(layer, flag, old == 0);
        }
    }
    AnswerNumber(context, old);
}

void CvLayerCollapse(cCommandContext& context, const cWString& arguments) {
    LayerFlagCommand(context, arguments, eLayerFlag::kCollapsed);
}

void CvLayerAutoBreakInstance(cCommandContext& context, const cWString& arguments) {
    LayerFlagCommand(context, arguments, eLayerFlag::kAutoBreak);
}

void CvLayerAutoCreateInstance(cCommandContext& context, const cWString& arguments) {
    LayerFlagCommand(context, arguments, eLayerFlag::kAutoCreate);
}

void CvLayerSelection(cCommandContext& context, const cWString& arguments) {
    cWStringList words;
    SplitArguments(words, arguments);
    cLayer* layer = words.Count() > 0 ? LayerById(WordNumber(words[0])) : nullptr;
    if (layer == nullptr) {
        AppendCommandResult(context, u"-1");
        return;
    }
    const uint8_t old = layer->mSelected;
    if (words.Count() >= 2) {
        // Reached only with a state word, so asking for the state leaves the clip's kind of
        // selection alone.
        if (GetSelectionKind() != kSelectionLayers) {
            SetSelectionKind(kSelectionLayers);
        }
        const cWString& state = words[1];
        if (state.EqualsNoCase(u"toggle")) {
            layer->mSelected = old != 0 ? 0 : 1;
        } else {
            // Any word outside these three deselects the layer, "yes" included.
            layer->mSelected = state.EqualsNoCase(u"1") || state.EqualsNoCase(u"on") || state.EqualsNoCase(u"true");
        }
        RefreshLayerPanel(false);
    }
    AppendCommandResult(context, old != 0 ? u"1" : u"0");
}

void CvLayerSelect(cCommandContext& context, const cWString& arguments) {
    ParseCommandNumbers(arguments, 2);
    // The far end is worked out in 64 bits: a script's count may be anywhere in the integer range.
    const int64_t first = CommandIntArgs[0];
    // The second number is a count, so the last image is first + count - 1: 5 and 3 give 5 to 7. A
    // negative sum is turned positive, as in 10 and -20, where -11 becomes 11 and the range is 10
    // to 11. The upper limit keeps the later cast to 32 bits in range.
    const int64_t far = std::min<int64_t>(std::llabs(first + int64_t(CommandIntArgs[1]) - 1), INT32_MAX);
    AnswerNumber(context, SelectImageRange(int32_t(first), int32_t(far)));
}

void CvLayerSelectInfo(cCommandContext& context, const cWString& arguments) {
    int32_t first = 0;
    int32_t last = 0;
    // Two letters are enough, so "fu" asks for the whole layer as well.
    if (Prefix(arguments, u"full", 2)) {
        GetFrameRangeForScope(kScopeLayer, first, last);
    } else if (!GetFrameRangeForScope(kScopeSelection, first, last)) {
        AppendCommandResult(context, u"0 0");
        return;
    }
    // The last frame belongs to the range, hence the + 1: frames 10 to 11 are answered as "10 2".
    AppendCommandResult(context, cWString::Format(u"%d %d", first, last - first + 1));
}

void CvLayerLoadDependencies(cCommandContext& /*context*/, const cWString& arguments) {
    ParseCommandNumbers(arguments, 1);
    cLayer* layer = LayerById(CommandIntArgs[0]);
    if (layer == nullptr) {
        return;
    }
    // The images linked to packed sources are read and stored in the layer, then every tile is brought in.
    LoadLayerDependencies(layer);
    // Both ends are inclusive, so a layer with a single frame still gets one pass.
    for (int32_t frame = layer->mFirstFrame; frame <= layer->mLastFrame; ++frame) {
        layer->LoadImageTiles(frame);
    }
}

void CvLayerBlendingCache(cCommandContext& context, const cWString& arguments) {
    cWStringList words;
    SplitArguments(words, arguments);
    const uint8_t old = GetLayerBlendingCache() != 0 ? 1 : 0;
    if (words.Count() > 0) {
        const cWString& word = words[0];
        // Only "1", or "toggle" while the cache is off, turns it on. Every other word turns it
        // off, and that includes "on".
        SetLayerBlendingCache(word == u"1" || (word.EqualsNoCase(u"toggle") && old == 0) ? 1 : 0);
    }
    AnswerNumber(context, old);
}

// Ties a script name to its handler; the name must be the one the command table knows for the row.
struct cLayerCommand {
    const char* name;
    tCommandHandler handler;
};

constexpr cLayerCommand kLayerCommands[] = {
    {"cv_layercreate", CvLayerCreate},
    {"cv_layercurrentid", CvLayerCurrentId},
    {"cv_layerduplicate", CvLayerDuplicate},
    {"cv_layerkill", CvLayerKill},
    {"cv_layerrename", CvLayerRename},
    {"cv_layerset", CvLayerSet},
    {"cv_layergetid", CvLayerGetId},
    {"cv_layergetpos", CvLayerGetPos},
    {"cv_layerinfo", CvLayerInfo},
    {"cv_layermove", CvLayerMove},
    {"cv_layershift", CvLayerShift},
    {"cv_layerdisplay", CvLayerDisplay},
    {"cv_layerdensity", CvLayerDensity},
    {"cv_layerblendingmode", CvLayerBlendingMode},
    {"cv_layerlock", CvLayerLock},
    {"cv_layerlockposition", CvLayerLockPosition},
    {"cv_layerstencil", CvLayerStencil},
    {"cv_layershowthumbnails", CvLayerShowThumbnails},
    {"cv_layercollapse", CvLayerCollapse},
    {"cv_layerautobreakinstance", CvLayerAutoBreakInstance},
    {"cv_layerautocreateinstance", CvLayerAutoCreateInstance},
    {"cv_layerselection", CvLayerSelection},
    {"cv_layerselect", CvLayerSelect},
    {"cv_layerselectinfo", CvLayerSelectInfo},
    {"cv_layerloaddependencies", CvLayerLoadDependencies},
    {"cv_layerblendingcache", CvLayerBlendingCache},
};

} // namespace

void InstallLayerCommands() {
    // Running this again stores the same handlers, so a repeated call changes nothing.
    for (const cLayerCommand& command : kLayerCommands) {
        SetCommandHandler(command.name, command.handler);
    }
}
