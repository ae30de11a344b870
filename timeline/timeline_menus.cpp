/*
 * Builds the timeline's popup menus for a layer's header, images and keys, for its behaviour
 * before and after its range, and for a frame, and runs the chosen item. A Show function fills a
 * cAIMenu through the matching Build function, pops it up and hands the chosen id to the matching
 * Run function. For the layer menus the Run function builds the menu again and goes on only if the
 * item is still enabled, then tries the common items before those of the area. Item ids are reused
 * between areas, so an id means something only together with its area. The state behind the menus
 * is the current clip with its current layer and frame, the selection and the clipboard, and some
 * work goes through the replaceable hooks.
 */
#include "timeline/timeline_menus.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "document/color_groups.h"
#include "document/copy_paste_actions.h"
#include "document/exposure_actions.h"
#include "document/frame_scope.h"
#include "document/layers/image_marks.h"
#include "document/layers/instance_names.h"
#include "document/internal_clipboard.h"
#include "document/layer.h"
#include "document/layer_arrangement.h"
#include "document/layer_clipboard.h"
#include "document/layer_creation.h"
#include "document/layer_frame_edit.h"
#include "document/layer_list.h"
#include "document/layer_list_commands.h"
#include "document/layer_properties.h"
#include "document/layer_scribbles.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "document/selection.h"
#include "document/shot.h"
#include "document/undo.h"
#include "foundation/user_interaction.h"
#include "gui/menu.h"
#include "timeline/internal/timeline_layer_rows.h"

namespace {

// Texts of the menus.
constexpr uint32_t kTextRenameLayer = 11085190;
constexpr uint32_t kTextMakeCurrent = 25100;
constexpr uint32_t kTextDeleteSelectedLayers = 25102;
constexpr uint32_t kTextDeleteLayer = 25103;
constexpr uint32_t kTextConfirmDelete = 25139;
constexpr uint32_t kTextDuplicateSelectedLayers = 25104;
constexpr uint32_t kTextDuplicateLayer = 25105;
constexpr uint32_t kTextSelectAll = 25111;
constexpr uint32_t kTextSelectGroup = 10525111;
constexpr uint32_t kTextSelectLayer = 25112;
constexpr uint32_t kTextCutSelectedLayers = 25114;
constexpr uint32_t kTextCutLayer = 25116;
constexpr uint32_t kTextCopySelectedLayers = 25113;
constexpr uint32_t kTextCopyLayer = 25115;
constexpr uint32_t kTextPasteLayers = 25117;
constexpr uint32_t kTextExposureLength = 25145;
constexpr uint32_t kTextSingleExposure = 11085194;
constexpr uint32_t kTextAppendImages = 25106;
constexpr uint32_t kTextDuplicateImage = 25135;
constexpr uint32_t kTextDeleteSelectedImages = 25107;
constexpr uint32_t kTextDeleteImage = 25108;
constexpr uint32_t kTextInstance = 10086270;
constexpr uint32_t kTextInstanceCount = 29681;
constexpr uint32_t kTextInstanceCountReset = 11085195;
constexpr uint32_t kTextInstanceRepeat = 10086271;
constexpr uint32_t kTextInstancePingPong = 10086272;
constexpr uint32_t kTextInstanceRandom = 10086273;
constexpr uint32_t kTextInstanceNames = 11085196;
constexpr uint32_t kTextRenameInstance = 11085197;
constexpr uint32_t kTextSmartRenameInstances = 11085210;
constexpr uint32_t kTextRenameAllInstances = 11085198;
constexpr uint32_t kTextResetInstanceNames = 11085199;
constexpr uint32_t kTextImageMarks = 28484;
constexpr uint32_t kTextSetImageMark = 10086280;
constexpr uint32_t kTextClearImageMark = 10086281;
constexpr uint32_t kTextPreviousImageMark = 28482;
constexpr uint32_t kTextNextImageMark = 28481;
constexpr uint32_t kTextClearAllImageMarks = 28483;
constexpr uint32_t kTextSelectKeyRange = 25138;
constexpr uint32_t kTextCutSelectedImages = 25119;
constexpr uint32_t kTextCutImage = 25121;
constexpr uint32_t kTextCopySelectedImages = 25118;
constexpr uint32_t kTextCopyImage = 25120;
constexpr uint32_t kTextPasteImages = 25122;
constexpr uint32_t kTextReverseImages = 25134;
constexpr uint32_t kTextModifyTextures = 11025192;
constexpr uint32_t kTextModifyTexturesUndo = 11025193;
// An item id, not a text id like its neighbours. It must differ from the other ids of the image
// menu and from those RunCommonItem takes.
constexpr int32_t kItemModifyTextures = 250;
constexpr uint32_t kTextSplitLayer = 25171;
constexpr uint32_t kTextLockPosition = 25210;
constexpr uint32_t kTextMakeAnimation = 25126;
constexpr uint32_t kTextAllIcons = 25190;
constexpr uint32_t kTextMakeScribbles = 11025191;
constexpr uint32_t kTextLock = 25191;
constexpr uint32_t kTextLockedMenuItem = 25192;
constexpr uint32_t kTextCreateKey = 25109;
constexpr uint32_t kTextDeleteKeys = 25110;
constexpr uint32_t kTextCutKeys = 25124;
constexpr uint32_t kTextCopyKeys = 25123;
constexpr uint32_t kTextPasteKeys = 25125;
constexpr uint32_t kTextInvertKeys = 11085200;
constexpr uint32_t kTextScribblesFailed = 11025190;
constexpr uint32_t kTextEditColorGroups = 60350;
constexpr uint32_t kTextBehaviourNone = 25129;
constexpr uint32_t kTextBehaviourRepeat = 25130;
constexpr uint32_t kTextBehaviourPingPong = 25131;
constexpr uint32_t kTextBehaviourHold = 25132;
constexpr uint32_t kTextPreBehaviour = 11030013;
constexpr uint32_t kTextPostBehaviour = 11030014;
constexpr uint32_t kTextToggleBookmark = 28467;
constexpr uint32_t kTextSetMarkIn = 29682;
constexpr uint32_t kTextMarkIn = 29683;
constexpr uint32_t kTextSetMarkOut = 29684;
constexpr uint32_t kTextMarkOut = 29685;

// The image-mark items: 100000 + the mark (0 none, 1 to 12 a colour group) and the item that edits the groups.
constexpr int32_t kMarkItemBase = 100000;
// The groups take 100000 to 100012 and this item is 100014. FillColorGroupMenu writes the same
// offset of 14 for itself, so the two have to change together.
constexpr int32_t kMarkItemEditGroups = kMarkItemBase + 14;
// Item 0 for no mark and items 1 to 12 for the groups; RunImageItem accepts the same offsets, 0 to
// 12.
constexpr int32_t kColorGroupItems = 13;

const cWString& Text(uint32_t id) {
    return nBase::nUserInteraction::LocalizedText(id);
}

uint32_t Tick(bool on) {
    return on ? kMenuItemMarked : 0;
}

// True means greyed out, so callers pass the negated condition under which the item may be used.
uint32_t Disabled(bool on) {
    return on ? kMenuItemDisabled : 0;
}

// The action name only goes along with the menu item; the Run functions below decide by the id.
void Add(cAIMenu& menu, uint32_t text, int32_t id, uint32_t flags, const char* action) {
    menu.AddItem(Text(text), id, flags, action, nullptr);
}

// The current clip when the layer is one of its layers, else null.
cMultiProject* CurrentClipOfMenuLayer(const cLayer* layer) {
    cMultiProject* clip = GetCurrentProject();
    if (layer == nullptr || clip == nullptr || layer->mClip != clip || !layer->IsInClip())
        return nullptr;
    // The layer's own clip pointer is not enough, since a layer can name a clip without standing
    // in its list; the index lookup settles it.
    return cMultiProject::GetLayerIndex(clip, layer) >= 0 ? clip : nullptr;
}

// Tells the layer types that offer instance names, image marks, an instance count and reversing.
bool HasEntries(const cLayer* layer) {
    return layer->mType == cLayer::kTypeSequence || layer->mType == cLayer::kTypeScribbles;
}

// The layer selection is in force and holds the layer.
bool IsSelectedInForce(const cLayer* layer) {
    return IsLayerSelectionActive() && layer->mSelected != 0;
}

// An image selection of more than one frame.
bool IsMultiImageSelection() {
    // The two ends are compared only for being different, because a selection may run backwards,
    // with its start after its end.
    return IsImageSelectionActive() && GetImageSelectionStart() != GetImageSelectionEnd();
}

// Makes the layer and frame current unless both are already.
void MakeCurrent(cMultiProject* clip, cLayer* layer, int32_t frame) {
    if (clip->mCurrentLayer != layer || clip->mCurrentFrame != frame)
        GoToFrame(layer, frame, kSelectPlain, true);
}

// Makes the layer and frame current and runs the operation, both undone in one step named by the text.
template <typename tOperation>
void RunMadeCurrent(cMultiProject* clip, cLayer* layer, int32_t frame, uint32_t text, tOperation operation) {
    // A result of 0 means there is no group to close here, so EndUndoGroup is skipped and the two
    // calls stay paired. The move to the layer and the operation both happen inside the group.
    const int32_t opened = BeginUndoGroup();
    MakeCurrent(clip, layer, frame);
    operation();
    if (opened != 0)
        EndUndoGroup(Text(text));
}

// After an image-mark edit: the layer panels and the current image show the marks.
void ShowChangedImageMarks() {
    RefreshLayerPanel(false);
    RefreshCurrentImage(true);
}

// ---- Building ------------------------------------------------------------------------------------------------

// The pack submenu lists the packed-animation sources in use; there are none until those sources exist, and the
// submenu is shown only when there are some.
void AddLayerBlock(cAIMenu& menu, const cLayer* layer, bool current) {
    // A locked layer gets a short block: the icons switch, unless it is an Image layer, and the
    // ticked lock item, whose id 32 unlocks it.
    if (nTimelineLayerRows::IsLocked(layer)) {
        if (layer->mType != cLayer::kTypeImage)
            Add(menu, kTextAllIcons, 31, Tick(layer->mAllIcons != 0), nullptr);
        Add(menu, kTextLockedMenuItem, 32, kMenuItemMarked, nullptr);
        return;
    }
    Add(menu, kTextSplitLayer, 110, 0, "LayerSplit");
    Add(menu, kTextLockPosition, 34, Tick((layer->mFlags & cLayer::kFlagLockPosition) != 0), nullptr);
    menu.AddSeparator();
    // The conversions depend on the type: a Sequence can become scribbles but not an animation
    // again, and any other type is offered only the animation.
    if (layer->mType != cLayer::kTypeSequence)
        Add(menu, kTextMakeAnimation, 30, 0, "LayerMakeAnim");
    if (layer->mType != cLayer::kTypeImage)
        Add(menu, kTextAllIcons, 31, Tick(layer->mAllIcons != 0), nullptr);
    if (layer->mType == cLayer::kTypeSequence)
        Add(menu, kTextMakeScribbles, 35, 0, "LayerMakeScribbles");
    // The current layer is not offered the lock. Because a chosen item is checked against a
    // freshly built menu, this also keeps the command from locking a layer that has become current
    // in the meantime.
    if (!current)
        Add(menu, kTextLock, 33, 0, nullptr);
}

// The order of the items matters beyond their looks, because GetLayerPopupMenuIndex returns fixed
// positions that fit this sequence. A locked layer keeps renaming, duplicating and selecting all,
// but loses deletion, the clipboard items and the group and layer selection.
void BuildHeaderMenu(cAIMenu& menu, const cLayer* layer, bool current) {
    const bool locked = nTimelineLayerRows::IsLocked(layer);
    const bool selected = IsSelectedInForce(layer);
    Add(menu, kTextRenameLayer, 0, kMenuItemNoSplit, "LayerRename");
    menu.AddSeparator();
    if (!current) {
        Add(menu, kTextMakeCurrent, 5, 0, nullptr);
        menu.AddSeparator();
    }
    if (!locked) {
        // Deleting takes a second click: the path opens a submenu whose single item confirms. Each
        // PushPath needs its PopPath, or the items that follow would land in the submenu.
        menu.PushPath(Text(selected ? kTextDeleteSelectedLayers : kTextDeleteLayer));
        Add(menu, kTextConfirmDelete, 21, kMenuItemRed, "LayerDelete");
        menu.PopPath();
    }
    Add(menu, selected ? kTextDuplicateSelectedLayers : kTextDuplicateLayer, 22, 0, "LayerDuplicate");
    menu.AddSeparator();
    Add(menu, kTextSelectAll, 60, 0, "SelectAll");
    if (!locked) {
        Add(menu, kTextSelectGroup, 63, 0, "LayerSelectGroup");
        Add(menu, kTextSelectLayer, 61, 0, "LayerSelectCurrentLayer");
    }
    menu.AddSeparator();
    if (!locked) {
        Add(menu, selected ? kTextCutSelectedLayers : kTextCutLayer, 27, 0, "Cut");
        Add(menu, selected ? kTextCopySelectedLayers : kTextCopyLayer, 25, 0, "Copy");
        // Pasting is offered only while the clipboard holds layers. The images and the keys make
        // the same test with their own kind, although all three share id 26.
        Add(menu, kTextPasteLayers, 26, Disabled(GetClipboardKind() != kClipboardKindLayers), "Paste");
        menu.AddSeparator();
    }
    AddLayerBlock(menu, layer, current);
}

// The colour groups as the mark submenu's items, the mark at the frame ticked.
void AddMarkItems(cAIMenu& menu, const cMultiProject* clip, uint32_t mark) {
    if (clip->mColorGroups == nullptr)
        return;
    // The hook fills a menu of its own, which is then added as a whole to the submenu that is
    // open. It has to number the items from kMarkItemBase, because RunImageItem reads the mark
    // back out of the id.
    cAIMenu groups;
    nTimelineMenus::Hooks().FillColorGroupMenu(*clip->mColorGroups, groups, int32_t(mark), kMarkItemBase);
    menu.AddItemsWhole(groups);
}

// The texture rendered into a Sequence layer at a frame: the Scribbles layer of the clip with a texture entry bound to
// the layer, the start of its drawing shown at the frame, which holds the texturizer's grid, and the texture's AUID.
struct cTextureAtFrame {
    // Null means that no texture was found; callers test this field before they use the other two.
    cLayer* scribbles = nullptr;
    int32_t frame = 0;
    cGUID texture;
};

cTextureAtFrame FindTextureAt(const cMultiProject* clip, const cLayer* layer, int32_t frame) {
    cTextureAtFrame found;
    if (layer->mType != cLayer::kTypeSequence)
        return found;
    // Walks the clip's layers and stops at the first match, so if two Scribbles layers hold a
    // texture for this layer at the frame, the earlier one in the list wins.
    for (cLayer* each = clip->FirstLayer(); each != nullptr; each = GetNextLayer(clip, each)) {
        const tScribblesTextureList* textures = each->GetScribblesTextures();
        if (textures == nullptr || each->IsOutside(frame))
            continue;
        for (const cScribblesTexture& texture : *textures) {
            // The grid belongs to the start of a drawing, not to each frame that shows it: if a
            // drawing starts at 5 and is still shown at 7, frame 7 leads to 5.
            const int32_t start = each->GetInstanceStart(frame);
            if (texture.mLayerId == layer->mId && each->HasTexturizeGrid(start)) {
                found.scribbles = each;
                found.frame = start;
                found.texture = texture.mAUID;
                return found;
            }
        }
    }
    return found;
}

// What is offered depends on whether the frame lies in the layer's range, on the layer's type and
// on a selection of several frames. A locked layer gets the layer block alone.
void BuildImageMenu(cAIMenu& menu, const cMultiProject* clip, const cLayer* layer, int32_t frame, bool current) {
    if (nTimelineLayerRows::IsLocked(layer)) {
        AddLayerBlock(menu, layer, current);
        return;
    }
    const bool inRange = !layer->IsOutside(frame);
    const bool multi = IsMultiImageSelection();
    if (inRange) {
        Add(menu, kTextExposureLength, 15, 0, "SetFrameRepeat");
        Add(menu, kTextSingleExposure, 14, 0, nullptr);
    }
    Add(menu, kTextAppendImages, 20, Disabled(!inRange), "UserAppendImage");
    Add(menu, kTextDuplicateImage, 22, Disabled(!inRange), "UserDuplicateImage");
    menu.PushPath(Text(multi ? kTextDeleteSelectedImages : kTextDeleteImage));
    // With several frames selected the deletion works on the selection, so it stays enabled even
    // if the clicked frame is outside the layer. Otherwise the frame itself must be in range.
    Add(menu, kTextConfirmDelete, 21, multi || inRange ? kMenuItemRed : kMenuItemDisabled, "DeleteImage");
    menu.PopPath();
    if (inRange) {
        const bool instance = layer->IsExposure(frame);
        // A repeat count needs a layer with entries and a frame that is an exposure; the three
        // modes below need only the exposure.
        const bool countable = HasEntries(layer) && instance;
        const int32_t mode = layer->GetInstanceMode(frame);
        menu.AddSeparator();
        menu.PushPath(Text(kTextInstance));
        Add(menu, kTextInstanceCount, 16, Disabled(!countable), "InstanceRefCount");
        if (countable)
            Add(menu, kTextInstanceCountReset, 71, 0, "InstanceRefCountReset");
        menu.AddSeparator();
        // Modes 0 and 1 both show as Repeat, while choosing the item stores 1. Ping-pong is 4 and
        // random is 5, the same values RunImageItem writes.
        Add(menu, kTextInstanceRepeat, 17, Tick(mode < 2) | Disabled(!instance), "InstanceModeRepeat");
        Add(menu, kTextInstancePingPong, 18, Tick(mode == 4) | Disabled(!instance), "InstanceModePingPong");
        Add(menu, kTextInstanceRandom, 19, Tick(mode == 5) | Disabled(!instance), "InstanceModeRandom");
        menu.PopPath();
    }
    if (inRange && HasEntries(layer)) {
        menu.AddSeparator();
        menu.PushPath(Text(kTextInstanceNames));
        Add(menu, kTextRenameInstance, 89, 0, "LayerRenameInstance");
        Add(menu, kTextSmartRenameInstances, 86, 0, "LayerRenameInstancesSmart");
        Add(menu, kTextRenameAllInstances, 88, 0, "LayerRenameAllInstances");
        Add(menu, kTextResetInstanceNames, 87, 0, "LayerRenameInstancesReset");
        menu.PopPath();
        // The mark at the frame is ticked among the groups, and the item that clears it is greyed
        // out when it is 0.
        const uint32_t mark = layer->GetImageMark(frame);
        menu.PushPath(Text(kTextImageMarks));
        menu.PushPath(Text(kTextSetImageMark));
        AddMarkItems(menu, clip, mark);
        menu.PopPath();
        Add(menu, kTextClearImageMark, 90, Disabled(mark == 0), "ImageMarkClear");
        Add(menu, kTextPreviousImageMark, 91, 0, "ImageMarkPrev");
        Add(menu, kTextNextImageMark, 92, 0, "ImageMarkNext");
        Add(menu, kTextClearAllImageMarks, 93, 0, "ImageMarkClearAll");
        menu.PopPath();
    }
    menu.AddSeparator();
    Add(menu, kTextSelectAll, 60, 0, "SelectAll");
    Add(menu, kTextSelectGroup, 63, 0, "LayerSelectGroup");
    Add(menu, kTextSelectKeyRange, 62, Disabled(nAnimPanels::GetActiveAnimPanel() == nullptr), nullptr);
    menu.AddSeparator();
    // A selection of several frames implies an active one, so cutting and copying are enabled
    // exactly while an image selection is active, even of a single frame. Only the wording depends
    // on the count.
    const uint32_t copyFlags = multi ? 0 : Disabled(!IsImageSelectionActive());
    Add(menu, multi ? kTextCutSelectedImages : kTextCutImage, 27, copyFlags, "Cut");
    Add(menu, multi ? kTextCopySelectedImages : kTextCopyImage, 25, copyFlags, "Copy");
    Add(menu, kTextPasteImages, 26, Disabled(GetClipboardKind() != kClipboardKindImages), "Paste");
    menu.AddSeparator();
    AddLayerBlock(menu, layer, current);
    menu.AddSeparator();
    Add(menu, kTextReverseImages, 80, Disabled(!(HasEntries(layer) && multi)), "LayerReverseSelection");
    // The item appears only if a texture is found now, and the command searches again when it
    // runs.
    if (FindTextureAt(clip, layer, frame).scribbles != nullptr)
        Add(menu, kTextModifyTextures, kItemModifyTextures, 0, "ModifyTextures");
}

// Ids 20 and 21 create and delete keys here, while the image menu uses the same numbers for
// appending and deleting images; RunKeyItem must stay in step with this list.
void BuildKeyMenu(cAIMenu& menu, const cLayer* layer) {
    Add(menu, kTextCreateKey, 20, 0, "LayerCreateKey");
    menu.PushPath(Text(kTextDeleteKeys));
    Add(menu, kTextConfirmDelete, 21, kMenuItemRed, "LayerDeleteKey");
    menu.PopPath();
    menu.AddSeparator();
    if (!nTimelineLayerRows::IsLocked(layer)) {
        Add(menu, kTextSelectAll, 60, 0, "SelectAll");
        Add(menu, kTextSelectGroup, 63, 0, "LayerSelectGroup");
        menu.AddSeparator();
    }
    const uint32_t copyFlags = Disabled(!IsKeySelectionActive());
    Add(menu, kTextCutKeys, 27, copyFlags, "Cut");
    Add(menu, kTextCopyKeys, 25, copyFlags, "Copy");
    Add(menu, kTextPasteKeys, 26, Disabled(GetClipboardKind() != kClipboardKindInputMode), "Paste");
    menu.AddSeparator();
    Add(menu, kTextInvertKeys, 28, 0, "InvertFXKeys");
}

// ---- Commands --------------------------------------------------------------------------------------------------

// Unlocks the layer; a layer of a protected colour group asks for the group's password first and unprotects the
// group with it.
void UnlockLayer(cMultiProject* clip, cLayer* layer) {
    cLayerColorGroups* groups = clip->mColorGroups;
    const int32_t group = layer->mColorGroup;
    if (groups != nullptr && groups->GetFlag(group)) {
        // A failed check returns before anything has changed: the layer stays locked and the group
        // protected.
        if (!groups->CheckPassword(group))
            return;
        // The protection goes for the whole group, so its other layers no longer ask for the
        // password, but each keeps its own lock.
        groups->ClearFlag(group);
    }
    layer->mFlags &= ~cLayer::kFlagLocked;
    RefreshLayerPanel(false);
}

// The search starts from the clip's current layer, not from the layer whose menu was opened.
// Without a hit the position stays where it is, as the found frame counts only with a true result.
void GoToImageMark(cMultiProject* clip, bool forward) {
    if (clip->mCurrentLayer == nullptr)
        return;
    int32_t found = 0;
    const bool hit = forward ? clip->FindNextImageMark(clip->mCurrentLayer, kAnyImageMark, found)
                             : clip->FindPreviousImageMark(clip->mCurrentLayer, kAnyImageMark, found);
    if (hit)
        GoToFrame(nullptr, found, kSelectPlain, true);
}

void RunSelectAll(cMultiProject* clip, cLayer* layer, int32_t area) {
    int32_t kind = kSelectionLayers;
    // For images the layer is first made current at the clip's current frame, not at the clicked
    // one, so the selection is taken on the layer of the menu. The header and key areas leave the
    // position alone.
    if (area == kLayerMenuImages) {
        MakeCurrent(clip, layer, clip->mCurrentFrame);
        kind = kSelectionImages;
    } else if (area == kLayerMenuKeys) {
        kind = kSelectionKeys;
    }
    // The kind is set before the selection is filled, and keys also get the user flag in between.
    SetSelectionKind(kind);
    if (kind == kSelectionKeys)
        SetKeySelectionUserFlag(true);
    SelectionSelectAll(kind);
}

void RunCut() {
    // Nothing is deleted unless the copy succeeded; otherwise a failed copy would lose the
    // content.
    if (CopySelection())
        DeleteSelection();
}

// Items of the layer block and those that mean the same in every area.
bool RunCommonItem(cMultiProject* clip, cLayer* layer, int32_t id) {
    const bool current = layer == clip->mCurrentLayer;
    switch (id) {
    case 26:
        Paste();
        return true;
    case 30:
        // When the layer is not the current one, the existing selection belongs to other work and
        // is dropped before the conversion.
        if (!current)
            SetSelectionKind(kSelectionNone);
        cLayer::MakeAnimation(layer);
        return true;
    case 31: {
        // The wait cursor lasts as long as this object, so the braces of the case keep it up until
        // the panel has been refreshed.
        nBase::nUserInteraction::cWaitCursor wait;
        layer->mAllIcons = layer->mAllIcons != 0 ? 0 : 1;
        RefreshLayerPanel(false);
        return true;
    }
    case 32:
        UnlockLayer(clip, layer);
        return true;
    case 33:
        // Only the flag of the layer is set; the protection of its colour group is left as it is.
        layer->mFlags |= cLayer::kFlagLocked;
        RefreshLayerPanel(false);
        return true;
    case 34:
        TogglePositionLock(layer);
        return true;
    case 35:
        if (!current)
            SetSelectionKind(kSelectionNone);
        if (!MakeScribblesLayer(layer))
            nBase::nUserInteraction::WarningDefaultButton(Text(kTextScribblesFailed));
        return true;
    case 63:
        RunFrameScopeAction("LayerSelectGroup");
        return true;
    case 110:
        // The split works on the current layer: the layer becomes current at the current frame in the same step.
        RunMadeCurrent(clip, layer, clip->mCurrentFrame, kTextSplitLayer, [] { SplitLayer(); });
        return true;
    default:
        return false;
    }
}

void RunHeaderItem(cMultiProject* clip, cLayer* layer, int32_t id) {
    // Decides between the whole selection and the clicked layer. With two layers selected and the
    // menu opened on a third, deleting removes only the third.
    const bool selected = IsSelectedInForce(layer);
    switch (id) {
    case 0:
        AskRenameLayer(layer);
        break;
    case 5:
        GoToFrame(layer, clip->mCurrentFrame, kSelectPlain, true);
        break;
    case 21:
        if (selected) {
            DeleteLayers();
        } else {
            // The clicked layer is not part of the selection, so the selection is cleared first
            // and only this layer is removed.
            SetSelectionKind(kSelectionNone);
            RemoveLayer(layer, true);
        }
        break;
    case 22:
        if (selected) {
            DuplicateLayers();
        } else {
            // DuplicateLayers takes no layer, so the clicked one is made current first, within the
            // same undo step.
            RunMadeCurrent(clip, layer, clip->mCurrentFrame, kTextDuplicateLayer, [] { DuplicateLayers(); });
        }
        break;
    case 25:
        if (selected)
            CopySelection();
        else
            CopyLayerToClipboard(layer);
        break;
    case 27:
        if (selected) {
            RunCut();
        } else if (CopyLayerToClipboard(layer)) {
            // Reached only after the layer is on the clipboard, the same order RunCut keeps for a
            // selection.
            RemoveLayer(layer, true);
        }
        break;
    case 60:
        RunSelectAll(clip, layer, kLayerMenuHeader);
        break;
    case 61:
        // The item toggles the layer in the selection, and the rows are refreshed afterwards to
        // show it.
        UpdateLayerSelection(layer, kSelectToggle);
        nFrameScope::Hooks().RefreshLayerRows();
        break;
    default:
        break;
    }
}

// Many of the operations work on the current layer and frame and take neither, so they go through
// RunMadeCurrent. Those that receive the layer, such as the marks, the names and the instance
// mode, run without moving the position.
void RunImageItem(cMultiProject* clip, cLayer* layer, int32_t frame, int32_t id) {
    switch (id) {
    case 14:
        RunMadeCurrent(clip, layer, frame, kTextSingleExposure, [frame] { SetFrameRepeat(frame, 1); });
        break;
    case 15:
        RunMadeCurrent(clip, layer, frame, kTextExposureLength, [] { UserSetFrameRepeat(); });
        break;
    case 16:
        RunMadeCurrent(clip, layer, frame, kTextInstanceCount, [] { UserSetInstanceRefCount(); });
        break;
    case 17:
    case 18:
    case 19: {
        // Id 17 becomes mode 1, id 18 mode 4 and id 19 mode 5, matching the ticks in
        // BuildImageMenu.
        const int32_t mode = id == 17 ? 1 : id == 18 ? 4 : 5;
        // A result of 0 means nothing was changed, so the panel and the image are not refreshed
        // for nothing.
        if (SetExposureInstanceMode(clip, layer, frame, mode) != 0) {
            RefreshLayerPanel(false);
            RefreshCurrentImage(true);
        }
        break;
    }
    case 20:
        RunMadeCurrent(clip, layer, frame, kTextAppendImages, [] { UserInsertImagesAtCurrent(false); });
        break;
    case 21:
        // A selection of several frames is deleted as it stands, without moving the current frame.
        // Otherwise the clicked frame is made current, and the move and the deletion form one undo
        // step.
        if (IsMultiImageSelection())
            DeleteImages(false);
        else
            RunMadeCurrent(clip, layer, frame, kTextDeleteImage, [] { DeleteImages(false); });
        break;
    case 22:
        RunMadeCurrent(clip, layer, frame, kTextDuplicateImage, [] { UserInsertImagesAtCurrent(true); });
        break;
    case 25:
        CopySelection();
        break;
    case 27:
        RunCut();
        break;
    case 60:
        RunSelectAll(clip, layer, kLayerMenuImages);
        break;
    case 62:
        MakeCurrent(clip, layer, frame);
        SelectImagesFromKeys();
        break;
    case 71:
        RunMadeCurrent(clip, layer, frame, kTextInstanceCountReset, [] { RunExposureAction("InstanceRefCountReset"); });
        break;
    case 80:
        ReverseSelectedImages();
        break;
    case kItemModifyTextures: {
        // The menu returns only an id, so the texture is looked up again. The Scribbles layer at
        // the start of its drawing becomes current, not the clicked Sequence layer; the lambda may
        // refer to the local result because it runs before this block ends.
        const cTextureAtFrame found = FindTextureAt(clip, layer, frame);
        if (found.scribbles != nullptr) {
            RunMadeCurrent(clip, found.scribbles, found.frame, kTextModifyTexturesUndo, [&found] {
                nTimelineMenus::Hooks().EditTexture(found.scribbles, found.frame, found.texture);
            });
        }
        break;
    }
    case 86:
        SmartRenameInstancesAsk(layer);
        break;
    case 87:
        ResetInstanceNames(layer);
        break;
    case 88:
        RenameAllInstances(layer, frame);
        break;
    case 89:
        RenameInstance(layer, frame);
        break;
    case 90:
        clip->RemoveImageMark(layer, frame, kAnyImageMark);
        ShowChangedImageMarks();
        break;
    case 91:
        GoToImageMark(clip, false);
        break;
    case 92:
        GoToImageMark(clip, true);
        break;
    case 93:
        // Clears the marks of the whole clip and takes no layer, unlike the single removal above.
        clip->ClearAllImageMarks(kAnyImageMark);
        ShowChangedImageMarks();
        break;
    case kMarkItemEditGroups:
        if (clip->mColorGroups != nullptr)
            nTimelineMenus::Hooks().OpenColorGroupsPanel(*clip->mColorGroups);
        break;
    default:
        // The mark is the distance from the base: 100003 sets mark 3 and 100000 sets 0, which is
        // no mark. An id outside 0 to 12 that has no case of its own does nothing.
        if (id >= kMarkItemBase && id <= kMarkItemBase + 12) {
            clip->SetImageMark(layer, frame, uint32_t(id - kMarkItemBase));
            ShowChangedImageMarks();
        }
        break;
    }
}

// The key commands take no layer or frame and work on the present state; the layer is needed only
// for selecting all.
void RunKeyItem(cLayer* layer, int32_t id) {
    switch (id) {
    case 20:
        CreateKey();
        break;
    case 21:
        DeleteKeys();
        break;
    case 25:
        CopySelection();
        break;
    case 27:
        RunCut();
        break;
    case 28:
        // Inverting keys has no implementation here and is handed to the hook by its action name.
        nTimelineMenus::Hooks().RunAction("InvertFXKeys");
        break;
    case 60:
        RunSelectAll(layer->mClip, layer, kLayerMenuKeys);
        break;
    default:
        break;
    }
}

// Whether the id is an item of the menu as it would be built now: a disabled or absent item is never run.
bool IsOffered(cLayer* layer, int32_t area, int32_t frame, int32_t id) {
    // The selection, the clipboard or a lock may have changed since the menu was shown, and a
    // caller can pass an id without showing a menu at all. Building the menu again keeps the
    // conditions in one place, so a new item needs no second check.
    cAIMenu menu;
    if (!BuildLayerPopupMenu(menu, layer, area, frame))
        return false;
    for (int32_t i = 0; i < menu.mCount; ++i) {
        // The first item with the id decides, so an id must not stand for two items within one
        // area.
        if (menu.mItems[i].id == id)
            return (menu.mItems[i].flags & kMenuItemDisabled) == 0;
    }
    return false;
}

// ---- The behaviour change ----------------------------------------------------------------------------------------

// The pre- or post-behaviour of some layers, each with its value before and after the change.
class cBehaviourUndo : public cUndoInterface {
public:
    // The layers are held by pointer and not owned, so they must still exist when the change is
    // undone or redone.
    struct cEntry {
        cLayer* layer;
        int32_t before;
        int32_t after;
    };
    cBehaviourUndo(const cWString& name, int32_t kind, std::vector<cEntry> entries)
        : cUndoInterface(name), mKind(kind), mEntries(std::move(entries)) {}
    // Counts the object and its entries, so a change over many layers weighs more than one over a
    // single layer.
    int64_t MemorySize() override { return int64_t(sizeof(*this) + mEntries.size() * sizeof(cEntry)); }
    int32_t Undo() override { return Apply(true); }
    int32_t Redo() override { return Apply(false); }

    // Writes the field without refreshing anything. The first change and its undo both use it; a
    // kind other than kBehaviourMenuBefore means the behaviour after the range.
    static void Store(cLayer* layer, int32_t kind, int32_t value) {
        (kind == kBehaviourMenuBefore ? layer->mPreBehaviour : layer->mPostBehaviour) = value;
    }

private:
    // Writes one side of each entry and refreshes once after the last one, so the display never
    // shows a half-applied change.
    int32_t Apply(bool undo) {
        for (const cEntry& entry : mEntries)
            Store(entry.layer, mKind, undo ? entry.before : entry.after);
        RefreshLayerPanel(false);
        RefreshCurrentImage(true);
        return 1;
    }

    int32_t mKind;
    std::vector<cEntry> mEntries;
};

// ---- The bookmarks -----------------------------------------------------------------------------------------------

void ToggleBookmark(cMultiProject* clip, int32_t frame) {
    cValueArray<int32_t>& marks = clip->mMarks;
    int32_t index = 0;
    // Finds the first mark that is not before the frame, which keeps the list ascending and free
    // of duplicates as long as it was so before. In {3, 8}, frame 5 stops at index 1 and is
    // inserted, giving {3, 5, 8}; frame 8 also stops at index 1 and is removed.
    while (index < marks.Count() && marks[index] < frame)
        ++index;
    if (index < marks.Count() && marks[index] == frame)
        marks.RemoveRange(index, 1);
    else
        marks.InsertAt(index, frame);
}

nTimelineMenus::cTimelineMenuHooks gDefaultHooks;
// Never null: InstallHooks puts the default back when it is given null, so Hooks can follow the
// pointer unchecked. Installed hooks are not owned and must stay alive while they are in use.
nTimelineMenus::cTimelineMenuHooks* gHooks = &gDefaultHooks;

} // namespace

namespace nTimelineMenus {

void cTimelineMenuHooks::FillColorGroupMenu(const cLayerColorGroups& groups, cAIMenu& menu, int32_t current,
                                            int32_t firstId) {
    for (int32_t i = 0; i < kColorGroupItems; ++i) {
        // Entry 0 stands for no mark and takes its stored name, while the groups from 1 up are
        // asked by GetName.
        const cWString name = i == 0 ? groups.GetStoredName(0) : groups.GetName(i);
        menu.AddItem(name, firstId + i, kMenuItemNoSplit | Tick(i == current), nullptr, nullptr);
    }
    menu.AddSeparator();
    menu.AddItem(Text(kTextEditColorGroups), firstId + 14, kMenuItemNoSplit, nullptr, nullptr);
}

cWString cTimelineMenuHooks::GetActionShortcuts(const cWString& action) {
    (void)action;
    return cWString();
}

cTimelineMenuHooks& Hooks() {
    return *gHooks;
}

void InstallHooks(cTimelineMenuHooks* hooks) {
    gHooks = hooks != nullptr ? hooks : &gDefaultHooks;
}

} // namespace nTimelineMenus

// Both limits can be returned. std::clamp requires the earliest frame not to lie after the latest,
// and without a clip the frame comes back unchanged.
int32_t ClampMenuFrame(const cMultiProject* clip, int32_t frame) {
    if (clip == nullptr)
        return frame;
    return std::clamp(frame, GetEarliestFrame(clip), GetLatestFrame(clip));
}

// Fills the menu only if the layer is in the current clip and the area is known; when it returns
// false the menu has not been touched. Clamping a frame that the caller has already clamped
// changes nothing.
bool BuildLayerPopupMenu(cAIMenu& menu, cLayer* layer, int32_t area, int32_t frame) {
    const cMultiProject* clip = CurrentClipOfMenuLayer(layer);
    if (clip == nullptr)
        return false;
    frame = ClampMenuFrame(clip, frame);
    const bool current = layer == clip->mCurrentLayer;
    switch (area) {
    case kLayerMenuHeader:
        BuildHeaderMenu(menu, layer, current);
        return true;
    case kLayerMenuImages:
        BuildImageMenu(menu, clip, layer, frame, current);
        return true;
    case kLayerMenuKeys:
        BuildKeyMenu(menu, layer);
        return true;
    default:
        return false;
    }
}

// Gives the place at which the menu opens, not an item id: the header returns 2 or 4, and neither
// is an id in its menu. The numbers go with the order in the Build functions and have to be looked
// at whenever items are added or moved there.
int32_t GetLayerPopupMenuIndex(const cLayer* layer, int32_t area) {
    if (layer == nullptr)
        return 0;
    const bool locked = nTimelineLayerRows::IsLocked(layer);
    switch (area) {
    case kLayerMenuHeader:
        if (locked)
            return 4;
        return layer->mClip != nullptr && layer == layer->mClip->mCurrentLayer ? 0 : 2;
    case kLayerMenuImages:
        if (locked)
            return 0;
        return layer->mType == cLayer::kTypeImage || layer->mType == cLayer::kTypeVideo ? 11 : 4;
    default:
        return 5;
    }
}

void RunLayerPopupMenuItem(cLayer* layer, int32_t area, int32_t frame, int32_t id) {
    cMultiProject* clip = CurrentClipOfMenuLayer(layer);
    if (clip == nullptr)
        return;
    frame = ClampMenuFrame(clip, frame);
    // Refuses an item that is absent or disabled by now, before any handler sees the id.
    if (!IsOffered(layer, area, frame, id))
        return;
    // The common items come first; only an id they do not take is read as one of the area's own.
    if (RunCommonItem(clip, layer, id))
        return;
    switch (area) {
    case kLayerMenuHeader:
        RunHeaderItem(clip, layer, id);
        break;
    case kLayerMenuImages:
        RunImageItem(clip, layer, frame, id);
        break;
    case kLayerMenuKeys:
        RunKeyItem(layer, id);
        break;
    default:
        break;
    }
}

void ShowLayerPopupMenu(cLayer* layer, int32_t area, int32_t frame) {
    cMultiProject* clip = CurrentClipOfMenuLayer(layer);
    if (clip == nullptr)
        return;
    frame = ClampMenuFrame(clip, frame);
    cAIMenu menu;
    if (!BuildLayerPopupMenu(menu, layer, area, frame))
        return;
    const int32_t chosen = menu.Popup(GetLayerPopupMenuIndex(layer, area));
    // Id 0 is a real item, renaming in the header, so only a negative result means that nothing
    // was chosen.
    if (chosen >= 0)
        RunLayerPopupMenuItem(layer, area, frame, chosen);
}

bool BuildBehaviourMenu(cAIMenu& menu, const cLayer* layer, int32_t kind) {
    // The first test also catches a null layer, so the type is read only after it. Scribbles
    // layers have no behaviour menu.
    if (CurrentClipOfMenuLayer(layer) == nullptr || layer->mType == cLayer::kTypeScribbles ||
        (kind != kBehaviourMenuBefore && kind != kBehaviourMenuAfter))
        return false;
    const int32_t value = kind == kBehaviourMenuBefore ? layer->mPreBehaviour : layer->mPostBehaviour;
    const bool image = layer->mType == cLayer::kTypeImage;
    // The behaviour values serve as item ids, so RunBehaviourMenuItem can store the chosen id
    // directly. An Image layer is offered only none and hold.
    Add(menu, kTextBehaviourNone, cLayer::kBehaviourNone, Tick(value == cLayer::kBehaviourNone), nullptr);
    if (!image) {
        Add(menu, kTextBehaviourRepeat, cLayer::kBehaviourRepeat, Tick(value == cLayer::kBehaviourRepeat), nullptr);
        Add(menu, kTextBehaviourPingPong, cLayer::kBehaviourPingPong, Tick(value == cLayer::kBehaviourPingPong),
            nullptr);
    }
    Add(menu, kTextBehaviourHold, cLayer::kBehaviourHold, Tick(value == cLayer::kBehaviourHold), nullptr);
    return true;
}

void RunBehaviourMenuItem(cLayer* layer, int32_t kind, int32_t id) {
    cMultiProject* clip = CurrentClipOfMenuLayer(layer);
    // Repeats the conditions of BuildBehaviourMenu and bounds the id, because the id is written
    // into the layer as it is.
    if (clip == nullptr || layer->mType == cLayer::kTypeScribbles ||
        (kind != kBehaviourMenuBefore && kind != kBehaviourMenuAfter) || id < cLayer::kBehaviourNone ||
        id > cLayer::kBehaviourHold)
        return;
    if (layer->mType == cLayer::kTypeImage && (id == cLayer::kBehaviourRepeat || id == cLayer::kBehaviourPingPong))
        return;
    std::vector<cLayer*> targets;
    if (IsSelectedInForce(layer)) {
        for (cLayer* each = GetFirstLayer(clip); each != nullptr; each = GetNextLayer(clip, each)) {
            // If the clicked layer belongs to the active selection, the change goes to the
            // selected layers that are not locked.
            if (each->mSelected != 0 && !nTimelineLayerRows::IsLocked(each))
                targets.push_back(each);
        }
    } else {
        targets.push_back(layer);
    }
    std::vector<cBehaviourUndo::cEntry> entries;
    for (cLayer* target : targets) {
        const int32_t before = kind == kBehaviourMenuBefore ? target->mPreBehaviour : target->mPostBehaviour;
        // Scribbles layers in the selection are passed over, and so are layers that already have
        // the value, so the record lists real changes only.
        if (target->mType == cLayer::kTypeScribbles || before == id)
            continue;
        // The value is stored here at once; the undo record is made afterwards and does not apply
        // the change itself.
        cBehaviourUndo::Store(target, kind, id);
        entries.push_back({target, before, id});
    }
    // Choosing the value already in force leaves no empty step in the undo history.
    if (entries.empty())
        return;
    auto* record = new cBehaviourUndo(Text(kind == kBehaviourMenuBefore ? kTextPreBehaviour : kTextPostBehaviour), kind,
                                      std::move(entries));
    // A record that the undo history did not take has no other owner and is deleted here. The
    // change itself remains, only without an undo step.
    if (!record->WasPushed())
        delete record;
    RefreshLayerPanel(false);
    RefreshCurrentImage(true);
}

void ShowLayerBehaviourMenu(cLayer* layer, int32_t kind) {
    cAIMenu menu;
    if (!BuildBehaviourMenu(menu, layer, kind))
        return;
    const int32_t chosen = menu.Popup(-1);
    if (chosen >= 0)
        RunBehaviourMenuItem(layer, kind, chosen);
}

bool BuildFrameMenu(cAIMenu& menu, cMultiProject* clip, int32_t frame) {
    (void)frame;
    if (clip == nullptr)
        return false;
    const cStoryboard::cDrawing* drawing = clip->mDrawing;
    // Without a drawing the mark items are still shown, unticked, and RunFrameMenuItem then does
    // nothing for them.
    const bool markIn = drawing != nullptr && drawing->IsMarkInEnabled();
    const bool markOut = drawing != nullptr && drawing->IsMarkOutEnabled();
    Add(menu, kTextToggleBookmark, 1, kMenuItemNoSplit, "BookmarkToggle");
    menu.AddSeparator();
    Add(menu, kTextSetMarkIn, 10, kMenuItemNoSplit, "SetMarkIn");
    Add(menu, kTextMarkIn, 11, kMenuItemNoSplit | Tick(markIn), "ToggleMarkIn");
    Add(menu, kTextSetMarkOut, 20, kMenuItemNoSplit, "SetMarkOut");
    Add(menu, kTextMarkOut, 21, kMenuItemNoSplit | Tick(markOut), "ToggleMarkOut");
    return true;
}

// Bookmarks are handled first because they need only the clip; the marks in and out belong to its
// drawing, which may be null.
void RunFrameMenuItem(cMultiProject* clip, int32_t frame, int32_t id) {
    if (clip == nullptr)
        return;
    frame = ClampMenuFrame(clip, frame);
    if (id == 1) {
        if (IsImageSelectionActive()) {
            // An active image selection replaces the clicked frame, and its ends are put in order
            // as it may run backwards. Each frame is toggled by itself: with a bookmark on 5 and
            // frames 4 to 6 selected, 4 and 6 gain one and 5 loses its own.
            const int32_t first = std::min(GetImageSelectionStart(), GetImageSelectionEnd());
            const int32_t last = std::max(GetImageSelectionStart(), GetImageSelectionEnd());
            for (int32_t each = first; each <= last; ++each)
                ToggleBookmark(clip, each);
        } else {
            ToggleBookmark(clip, frame);
        }
        nMainWindow::Hooks().RefreshLayerPanelContent();
        return;
    }
    cStoryboard::cDrawing* drawing = clip->mDrawing;
    if (drawing == nullptr)
        return;
    switch (id) {
    case 10:
        drawing->SetMarkIn(true, frame);
        break;
    case 11:
        // Switches the mark on or off and passes its own position back, so it returns to the same
        // frame when it is switched on again. Item 10 instead moves it to the clicked frame and
        // switches it on.
        drawing->SetMarkIn(!drawing->IsMarkInEnabled(), drawing->GetMarkInPosition());
        break;
    case 20:
        drawing->SetMarkOut(true, frame);
        break;
    case 21:
        drawing->SetMarkOut(!drawing->IsMarkOutEnabled(), drawing->GetMarkOutFrame());
        break;
    default:
        // An unknown id leaves at once, so neither the remote displays nor the layer panel is
        // refreshed.
        return;
    }
    if (cRemoteControl* remote = clip->GetRemoteControl())
        nPlayback::RemoteControlHooks().RefreshRemoteUIs(remote);
    nMainWindow::Hooks().RefreshLayerPanelContent();
}

void ShowFrameMenu(int32_t frame) {
    // May be null when there is no current clip; BuildFrameMenu refuses it then and no menu is
    // shown.
    cMultiProject* clip = GetCurrentProject();
    cAIMenu menu;
    if (!BuildFrameMenu(menu, clip, frame))
        return;
    const int32_t chosen = menu.Popup(-1);
    if (chosen >= 0)
        RunFrameMenuItem(clip, frame, chosen);
}
