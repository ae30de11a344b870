#include "mainwindow/layer_image_commands.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "document/copy_paste_actions.h"
#include "document/exposure_actions.h"
#include "document/frame_scope.h"
#include "document/frames/hold_fetch.h"
#include "document/image_list.h"
#include "document/layer.h"
#include "document/layer_frame_edit.h"
#include "document/layer_list.h"
#include "document/layer_merge.h"
#include "document/layer_retime.h"
#include "document/multi_project.h"
#include "foundation/value_array.h"
#include "foundation/wide_string.h"
#include "foundation/wide_string_list.h"
#include "gui/input_modes.h"
#include "image/blending_modes.h"
#include "mainwindow/internal/command_words.h"
#include "mainwindow/layer_stretch_dialog.h"
#include "script/command_dispatcher.h"
#include "script/command_table.h"
#include "tools/framework/script_arguments.h"

namespace {

// The most images one command inserts: the same bound the insertion requesters give the user, so that a script's
// count never asks the layer for an unbounded number of entries.
constexpr int32_t kLargestInsertCount = 300000;

void CvFirstImage(cCommandContext& context, const cWString& /*arguments*/) {
    AnswerNumber(context, GetFirstDisplayedFrame());
}

void CvLastImage(cCommandContext& context, const cWString& /*arguments*/) {
    AnswerNumber(context, GetLastDisplayedFrame());
}

void CvLayerGetImage(cCommandContext& context, const cWString& /*arguments*/) {
    AnswerNumber(context, GetCurrentFrame(nullptr));
}

void CvLayerImage(cCommandContext& /*context*/, const cWString& arguments) {
    if (GetCurrentLayer(nullptr) == nullptr) {
        return;
    }
    ParseCommandNumbers(arguments, 1);
    BeginInputMode(0);
    SelectFrame(CommandIntArgs[0]);
    RefreshLayerPanel(false);
    RefreshCurrentImage(false);
}

void CvLayerAnim(cCommandContext& /*context*/, const cWString& /*arguments*/) {
    if (GetCurrentLayer(nullptr) != nullptr) {
        cLayer::MakeAnimation(nullptr);
    }
}

void CvLayerCopy(cCommandContext& /*context*/, const cWString& /*arguments*/) {
    CopyImages();
}

void CvLayerPaste(cCommandContext& /*context*/, const cWString& /*arguments*/) {
    PasteImages();
}

// The image list and entry that a frame of the layer shows: an image layer's one image whatever the frame, the entry
// at the frame's place in a sequence or scribbles layer (-1 outside it). Null for the other kinds.
cImageList* ListAtFrame(const cLayer* layer, int32_t frame, int32_t& index) {
    if (layer->mType == cLayer::kTypeImage) {
        index = 0;
        return layer->GetEditList();
    }
    if (layer->mType == cLayer::kTypeSequence || layer->mType == cLayer::kTypeScribbles) {
        index = layer->EntryIndex(frame);
        return layer->GetEditList();
    }
    return nullptr;
}

// "1" when two frames, each of a layer of the current clip given by its id, show one image; "0" otherwise, also when
// a layer is missing or of a kind without image entries.
void CvLayerCompareImage(cCommandContext& context, const cWString& arguments) {
    ParseCommandNumbers(arguments, 4);
    const cMultiProject* clip = GetCurrentProject();
    const cLayer* first = clip != nullptr ? cMultiProject::FindLayerById(clip, CommandIntArgs[0]) : nullptr;
    const cLayer* second = clip != nullptr ? cMultiProject::FindLayerById(clip, CommandIntArgs[2]) : nullptr;
    bool same = false;
    if (first != nullptr && second != nullptr) {
        int32_t firstIndex = -1;
        int32_t secondIndex = -1;
        cImageList* firstList = ListAtFrame(first, CommandIntArgs[1], firstIndex);
        cImageList* secondList = ListAtFrame(second, CommandIntArgs[3], secondIndex);
        // A repeated frame's entry links to the drawing it repeats: the drawings themselves are compared.
        if (firstList != nullptr && secondList != nullptr) {
            same = firstList->SameImageAs(firstList->ResolveLinkIndex(firstIndex), secondList,
                                          secondList->ResolveLinkIndex(secondIndex));
        }
    }
    AppendCommandResult(context, same ? u"1" : u"0");
}

// Cuts the selected images of the current layer into the image clipboard, the current frame's image when none is
// selected: they are copied, and only a successful copy removes them (one undo step brings them back).
void CvLayerCut(cCommandContext& /*context*/, const cWString& /*arguments*/) {
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr || clip->mCurrentLayer == nullptr) {
        return;
    }
    if (!IsImageSelectionActive()) {
        SelectImageRange(clip->mCurrentFrame, clip->mCurrentFrame);
    }
    if (CopyImages()) {
        DeleteImages(false);
    }
}

// The image stack: no arguments, no answer (a full or empty stack changes nothing).
void CvImagePush(cCommandContext& /*context*/, const cWString& /*arguments*/) {
    PushImageStack();
}

void CvImagePop(cCommandContext& /*context*/, const cWString& /*arguments*/) {
    PopImageStack();
}

// The value after the word exactly `key` among the words; `fallback` when the key is absent or last.
int32_t ValueAfter(const cWStringList& words, const char16_t* key, int32_t fallback) {
    for (int32_t i = 0; i + 1 < words.Count(); ++i) {
        if (words[i] == key) {
            return WordNumber(words[i + 1]);
        }
    }
    return fallback;
}

void CvLayerInsertImage(cCommandContext& context, const cWString& arguments) {
    const int32_t noted = GetCurrentFrame(nullptr);
    cWStringList words;
    SplitArguments(words, arguments);
    if (words.Count() < 2) {
        if (words.Count() == 0 || WordNumber(words[0]) != 0) {
            InsertImagesAtCurrent(1, false);
        } else {
            InsertImagesAtCurrent(1, true);
        }
        AnswerNumber(context, noted);
        return;
    }
    const int32_t count = ValueAfter(words, u"count", 1);
    bool before = false;
    for (int32_t i = 0; i + 1 < words.Count(); ++i) {
        if (words[i] == u"direction") {
            before = words[i + 1].EqualsNoCase(u"before");
            break;
        }
    }
    if (count <= 0 || count > kLargestInsertCount) {
        AppendCommandError(context, -2);
        return;
    }
    if (before) {
        if (InsertEmptyImages(count) == 0) {
            AppendCommandError(context, -5);
            return;
        }
        AnswerNumber(context, noted + count);
        return;
    }
    if (InsertImagesAtCurrent(count, false) == 0) {
        AppendCommandError(context, -6);
        return;
    }
    AnswerNumber(context, noted);
}

// The keep options found anywhere among the words: "keepcolorgroup", "keepimagemark" or "keepinstancename" (exact)
// followed by an integer.
void ReadKeepOptions(const cWStringList& words, cLayerMergeOptions& options) {
    for (int32_t i = 0; i + 1 < words.Count(); ++i) {
        const bool on = WordNumber(words[i + 1]) != 0;
        if (words[i] == u"keepcolorgroup") {
            options.SetKeepColorGroup(on);
        } else if (words[i] == u"keepimagemark") {
            options.SetKeepImageMark(on);
        } else if (words[i] == u"keepinstancename") {
            options.SetKeepInstanceName(on);
        }
    }
}

void CvLayerMerge(cCommandContext& context, const cWString& arguments) {
    cWStringList words;
    SplitArguments(words, arguments);
    cLayer* layer =
        words.Count() > 0 ? cMultiProject::FindLayerById(GetCurrentProject(), WordNumber(words[0])) : nullptr;
    cLayer* target = GetCurrentLayer(nullptr);
    if (layer == nullptr || target == nullptr) {
        AppendCommandError(context, -1);
        return;
    }
    words.RemoveRange(0, 1);
    cLayerMergeOptions options;
    options.Init();
    if (words.Count() > 0) {
        // A blending or drawing mode by name; a drawing mode paints the layer's shape (stamp). The word is taken
        // whatever it names.
        bool drawingMode = false;
        options.SetMode(FindBlendingModeByName(words[0], drawingMode));
        options.SetStamp(drawingMode);
        words.RemoveRange(0, 1);
    }
    for (int32_t step = 0; step < 2 && words.Count() > 0; ++step) {
        if (words[0].EqualsNoCase(u"stamp")) {
            options.SetStamp(true);
        } else if (words[0].EqualsNoCase(u"erase")) {
            options.SetErase(true);
        } else {
            break;
        }
        words.RemoveRange(0, 1);
    }
    ReadKeepOptions(words, options);
    if (layer != target) {
        MergeLayerOnto(layer, target, options);
    }
}

void CvLayerMergeAll(cCommandContext& /*context*/, const cWString& arguments) {
    cWStringList words;
    SplitArguments(words, arguments);
    cLayerMergeOptions options;
    options.Init();
    ReadKeepOptions(words, options);
    MergeLayers(kMergeDisplay, options);
    SetSelectionKind(kSelectionNone);
}

void CvLayerRecomputeExposure(cCommandContext& /*context*/, const cWString& arguments) {
    ParseCommandNumbers(arguments, 3);
    cLayer* layer = cMultiProject::FindLayerById(GetCurrentProject(), CommandIntArgs[0]);
    if (layer == nullptr) {
        return;
    }
    if (CommandIntArgs[2] <= 0) {
        RecomputeExposures(layer, 0.0);
    } else {
        // The range never runs past the layer's last frame, however large the script's count.
        const int64_t span = int64_t(layer->mLastFrame) - CommandIntArgs[1] + 1;
        if (span > 0) {
            RecomputeExposuresInRange(layer, CommandIntArgs[1], int32_t(std::min<int64_t>(CommandIntArgs[2], span)),
                                      0.0);
        }
    }
}

// The stretch mode a word names, whole and without regard to case; any other word is the fast time stretch.
int32_t StretchModeByName(const cWString& word) {
    struct cName {
        const char16_t* name;
        int32_t mode;
    };
    static constexpr cName kNames[] = {
        {u"timestretch", kStretchTime},  {u"fast", kStretchFast},         {u"loop", kStretchLoop},
        {u"pingpong", kStretchPingPong}, {u"last", kStretchLast},         {u"clear", kStretchClear},
        {u"cut", kStretchCut},           {u"exposure", kStretchExposure},
    };
    for (const cName& name : kNames) {
        if (word.EqualsNoCase(name.name)) {
            return name.mode;
        }
    }
    return kStretchFast;
}

// cv_layerstretch id start|end amount mode: moves one end of the layer (0: the current layer) by the amount and
// re-times its frames in the mode. A layer the clip does not hold answers -1.
void CvLayerStretch(cCommandContext& context, const cWString& arguments) {
    cWString idWord;
    cWString rest = ExtractQuotedWord(arguments, idWord);
    ParseCommandNumbers(arguments, 1);
    cLayer* layer = cMultiProject::FindLayerById(GetCurrentProject(), CommandIntArgs[0]);
    if (layer == nullptr) {
        AppendCommandError(context, -1);
        return;
    }
    cWString boundary;
    cWString amountWord;
    cWString modeWord;
    rest = ExtractQuotedWord(rest, boundary);
    rest = ExtractQuotedWord(rest, amountWord);
    ExtractQuotedWord(rest, modeWord);
    const int64_t amount = amountWord.ToInt();
    // Frames stay within 32 bits however large the amount.
    auto moved = [amount](int32_t frame) {
        return int32_t(std::clamp<int64_t>(int64_t(frame) + amount, INT32_MIN, INT32_MAX));
    };
    int32_t first = layer->mFirstFrame;
    int32_t last = layer->mLastFrame;
    if (boundary.EqualsNoCase(u"start")) {
        first = moved(first);
    } else if (boundary.EqualsNoCase(u"end")) {
        last = moved(last);
    }
    // A range longer than the most images a command inserts is refused before any frame is made.
    if (int64_t(last) - first + 1 > kLargestInsertCount) {
        return;
    }
    layer->Stretch(StretchModeByName(modeWord), first, last);
    RefreshLayerPanel(false);
}

struct cLayerImageCommand {
    const char* name;
    tCommandHandler handler;
};

constexpr cLayerImageCommand kLayerImageCommands[] = {
    {"cv_firstimage", CvFirstImage},
    {"cv_lastimage", CvLastImage},
    {"cv_layergetimage", CvLayerGetImage},
    {"cv_layerimage", CvLayerImage},
    {"cv_layeranim", CvLayerAnim},
    {"cv_layercopy", CvLayerCopy},
    {"cv_layerpaste", CvLayerPaste},
    {"cv_layercut", CvLayerCut},
    {"cv_layercompareimage", CvLayerCompareImage},
    {"cv_layerinsertimage", CvLayerInsertImage},
    {"cv_layermerge", CvLayerMerge},
    {"cv_layermergeall", CvLayerMergeAll},
    {"cv_layerrecomputeexposure", CvLayerRecomputeExposure},
    {"cv_imagepush", CvImagePush},
    {"cv_imagepop", CvImagePop},
    {"cv_layerstretch", CvLayerStretch},
};

} // namespace

void InstallLayerImageCommands() {
    for (const cLayerImageCommand& command : kLayerImageCommands) {
        SetCommandHandler(command.name, command.handler);
    }
}
