/*
 * Lets the user edit a copy of a layer's textures in a modal window and writes the result back on
 * Apply. Open fills the shared state, BuildDialog and BuildRows make the gadgets, and RunModal
 * then leads to DialogEvent and RowEvent. Row events change the working list or the row's start
 * frame, while adding or deleting a texture remakes the rows through BuildRows. The layer keeps
 * its old data until ApplyTextures sets markers, grids and list inside one undo group. Row objects
 * and working list must stay parallel, index by index.
 */
#include "panels/scribbles_textures_dialog.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "document/frame_commands.h"
#include "document/layer.h"
#include "document/layer_frame_edit.h"
#include "document/layer_list.h"
#include "document/layer_undo.h"
#include "document/multi_project.h"
#include "document/undo.h"
#include "formats/image_files.h"
#include "foundation/file_path.h"
#include "foundation/geometry.h"
#include "foundation/user_data.h"
#include "foundation/user_interaction.h"
#include "foundation/value_array.h"
#include "gui/interface_scale.h"
#include "gui/menu.h"
#include "gui/requester.h"
#include "image/rgba_block.h"
#include "panels/internal/panel_window.h"
#include "tools/deform/deformation_tool.h"
#include "tools/framework/tool_registry.h"

// The dialog's own pieces sit inside its namespace: the colours panel, compiled in the same batch, has pieces of
// the same names.
namespace nScribblesTexturesDialog {
namespace {

namespace nTD = nScribblesTexturesDialog;

constexpr uint32_t kTextNewStartRebuilds = 11061100;
constexpr uint32_t kTextTitle = 11061102;
constexpr uint32_t kTextApplicationHeader = 11061103;
constexpr uint32_t kTextDeformationHeader = 11061104;
constexpr uint32_t kTextAddTexture = 11061105;
constexpr uint32_t kTextApply = 11061106;
constexpr uint32_t kTextCancel = 11061107;
constexpr uint32_t kTextStartFrame = 11061109;
constexpr uint32_t kTextResetGrid = 11061110;
constexpr uint32_t kTextColorsMissing = 11061111;
constexpr uint32_t kTextUndoName = 11061112;
// The main panel's entry of the texturizer's registration shape.
constexpr int32_t kEntryOfTheTexturizer = 43;
constexpr uint32_t kTextNoPicture = 11061114;
constexpr uint32_t kTextWrongSize = 11061115;
constexpr uint32_t kTextTooManyColors = 11061116;
constexpr uint32_t kTextEmptyPixels = 11061117;
constexpr uint32_t kTextDeleteHelp = 11061118;
constexpr uint32_t kTextChooseColors = 11061119;
constexpr uint32_t kTextDefaultName = 11085050;

constexpr uint32_t kDialogFlags = 0x2000050;
constexpr int32_t kDialogWidth = 714;
constexpr int32_t kDialogHeight = 289;
// BuildRows puts row i at 22 + i * 80 below the top of the dialog's inner area, so row 2 starts at
// 182.
constexpr int32_t kRowHeight = 80;
constexpr int32_t kColumnWidth = 203;
constexpr int32_t kLine = 17;
constexpr int32_t kButtonWidth = 75;
// Ten swatches are what a column can show: swatch i sits at 20 * i and is 17 wide, so the tenth
// ends at 197 of the column's 203.
constexpr int32_t kMaxColors = 10;
// Swatch ids count up from this base, one per colour; the wide gap to the next base keeps the two
// groups apart.
constexpr int32_t kDeformationSwatch = 10000;
constexpr int32_t kApplicationSwatch = 20000;

struct cTextureRow {
    int32_t index = 0;
    // Counted in the layer's own frames; the clip's start frame is added only for display and
    // taken off again when a typed number is read.
    int32_t startFrame = 0;
    // True when the image at startFrame carries no start marker of this texture. The grid must
    // then be rebuilt, and the user cannot untick that.
    bool newStart = false;
    cAIRequester* window = nullptr;
};

struct cPanelScribblesTextures {
    cAIRequester* dialog = nullptr;
    cLayer* layer = nullptr;
    // The edited copy. Cancelling simply drops it, so edits must go here and not to the layer.
    tScribblesTextureList working;
    tScribblesColorList colors;
    // Held by pointer because each row's address is the user data of its window; growing the
    // vector must not move the rows.
    std::vector<std::unique_ptr<cTextureRow>> rows;
    nTD::tChoosePicture choose = nullptr;
};

// One state serves the whole program, so only one dialog can run at a time; Open enforces this
// through the dialog pointer.
cPanelScribblesTextures& TexturesState() {
    static cPanelScribblesTextures state;
    return state;
}

cIntRect TexturesBox(int32_t x, int32_t y, int32_t width, int32_t height) {
    return cIntRect{false, x, y, width, height};
}

// A frame without a user data list counts as having no marker.
bool HasStartMarker(cLayer* layer, int32_t frame, const cScribblesTexture& texture) {
    const cPointerArray* list = layer->GetImageUserData(frame);
    return list != nullptr && UserDataFind(*list, nTD::StartMarkerName(texture.mAUID.ToString())) != nullptr;
}

// A texture's colours that are still named colours of the layer (0 kept for the application colours).
void KeepNamedColors(std::vector<uint32_t>& colors, bool keepZero) {
    const tScribblesColorList& named = TexturesState().colors;
    // With named colours A and B, the list {A, C, 0} becomes {A, 0} when keepZero is set and {A}
    // when it is not.
    colors.erase(std::remove_if(colors.begin(), colors.end(),
                                [&](uint32_t c) {
                                    if (keepZero && c == 0)
                                        return false;
                                    return std::none_of(named.begin(), named.end(),
                                                        [c](const cScribblesColor& n) { return n.mColor == c; });
                                }),
                 colors.end());
}

// Declared early because the calls form a circle: BuildRows hands RowEvent to the windows, and
// RowEvent leads back to BuildRows.
int64_t RowEvent(cAIRequester* window, uint32_t code, void* data);
int64_t DialogEvent(cAIRequester* window, uint32_t code, void* data);

// Redraws one row from scratch out of its texture and row object. Nothing is read back from the
// old gadgets, so a change must be stored before this is called.
void BuildRow(cTextureRow& row) {
    cPanelScribblesTextures& state = TexturesState();
    cAIRequester* window = row.window;
    cScribblesTexture& texture = state.working[size_t(row.index)];
    // Pruning works on the working list itself, so a texture whose colours have all lost their
    // names ends up with an empty list and is refused by ApplyTextures.
    KeepNamedColors(texture.mApplicationColors, true);
    KeepNamedColors(texture.mDeformationColors, false);
    cAIRequester::BeginUpdate(window);
    cAIRequester::RemoveAllGadgets(window);
    const int32_t left = 3;
    // This gives 714 - 406 - 30 = 278 for the left column; the deformation column then starts at
    // 293 and the application column at 501.
    const int32_t leftWidth = kDialogWidth - 2 * kColumnWidth - 30;
    window->AddStringGadget(nTD::kRowName, TexturesBox(left, 3, leftWidth - kLine - 6, kLine), texture.mName);
    window->AddButton(nTD::kRowDelete, TexturesBox(left + leftWidth - kLine, 3, kLine, kLine), cWString(), 0);
    if (cRGBABlock* icon = LoadIconCopy(cWString(u"SystemClose.dip")))
        cAIRequester::SetGadgetImage(window, nTD::kRowDelete, icon, 0);
    window->SetGadgetHighlight(nTD::kRowDelete, true);
    window->SetGadgetHelp(nTD::kRowDelete, Text(kTextDeleteHelp), cWString());
    window->AddButton(nTD::kRowPicture, TexturesBox(left, 22, 55, 55), cFilePath(texture.mPath).GetFileName(), 0);
    window->AddText(7, TexturesBox(left + 60, 22, 120, kLine), Text(kTextStartFrame));
    // With a clip that starts at 100, layer frame 5 is shown as 105.
    const int32_t clipStart = state.layer->mClip != nullptr ? state.layer->mClip->mStartFrame : 0;
    window->AddStringGadget(nTD::kRowStartFrame, TexturesBox(left + 182, 22, 50, kLine),
                            Integer(row.startFrame + clipStart));
    window->AddDragButton(8, TexturesBox(left + 234, 22, kLine, kLine), cWString());
    window->AddToggleGadget(nTD::kRowResetGrid, TexturesBox(left + 60, 42, kLine, kLine), cWString(),
                            texture.mResetGrid || row.newStart);
    window->AddText(4, TexturesBox(left + 80, 42, 150, kLine), Text(kTextResetGrid));
    window->AddVerticalSeparatorAt(1, left + leftWidth + 5, 0, kRowHeight);
    window->AddVerticalSeparatorAt(2, left + leftWidth + 10 + kColumnWidth, 0, kRowHeight);
    auto swatches = [&](int32_t firstId, int32_t x, const std::vector<uint32_t>& colors) {
        for (size_t i = 0; i < colors.size(); ++i) {
            const int32_t id = firstId + int32_t(i);
            window->AddButton(id, TexturesBox(x + int32_t(i) * 20, 8, kLine, kLine), cWString(), 0);
            // Zero has no colour of its own and gets a dark grey; for other values only the low 24
            // bits are used, so 0xff112233 is shown as 0x112233.
            window->SetGadgetColor(id, colors[i] == 0 ? 0x404040u : (colors[i] & 0xffffffu), 0);
        }
    };
    const int32_t middle = left + leftWidth + 12;
    const int32_t rightColumn = middle + kColumnWidth + 5;
    swatches(kDeformationSwatch, middle, texture.mDeformationColors);
    window->AddActionButton(nTD::kRowDeformationColors, TexturesBox(middle, 40, 100, kLine), Text(kTextChooseColors));
    swatches(kApplicationSwatch, rightColumn, texture.mApplicationColors);
    window->AddActionButton(nTD::kRowApplicationColors, TexturesBox(rightColumn, 40, 100, kLine),
                            Text(kTextChooseColors));
    window->AddSeparator(11, 0, TexturesBox(0, kRowHeight - 2, kDialogWidth, 2), cWString());
    cAIRequester::EndUpdate(window);
    window->Redraw();
}

// Remakes the rows for the whole working list. Every earlier cTextureRow is destroyed here, so a
// caller must not touch its row afterwards.
void BuildRows() {
    cPanelScribblesTextures& state = TexturesState();
    cAIRequester* dialog = state.dialog;
    if (dialog == nullptr)
        return;
    cAIRequester::BeginUpdate(dialog);
    // The row windows go before the row objects, since the windows hold pointers to them.
    dialog->RemoveGadgetRange(nTD::kFirstRow, nTD::kFirstRow + 999);
    state.rows.clear();
    const cIntRect area = dialog->GetRect(3);
    for (size_t i = 0; i < state.working.size(); ++i) {
        auto row = std::make_unique<cTextureRow>();
        row->index = int32_t(i);
        cScribblesTexture& texture = state.working[i];
        row->startFrame = state.layer->mFirstFrame;
        row->newStart = true;
        // The first frame with a marker wins. Without a marker the row keeps the layer's first
        // frame and newStart stays true.
        for (int32_t f = state.layer->mFirstFrame; f <= state.layer->mLastFrame; ++f) {
            if (HasStartMarker(state.layer, f, texture)) {
                row->startFrame = f;
                row->newStart = false;
                break;
            }
        }
        if (row->newStart)
            texture.mResetGrid = true;
        row->window = dialog->AddAreaWithCallbacks(
            nTD::kFirstRow + int32_t(i),
            TexturesBox(area.x, area.y + 22 + int32_t(i) * kRowHeight, area.width, kRowHeight), RowEvent, row.get());
        if (row->window != nullptr)
            BuildRow(*row);
        // Stored even when its window could not be made, so that rows[i] still belongs to
        // working[i] when ApplyTextures gathers the start frames.
        state.rows.push_back(std::move(row));
    }
    cAIRequester::EndUpdate(dialog);
    dialog->Redraw();
}

// Makes the fixed gadgets once per dialog; later changes to the list go through BuildRows alone.
void BuildDialog() {
    cPanelScribblesTextures& state = TexturesState();
    cAIRequester* dialog = state.dialog;
    const cIntRect area = dialog->GetRect(3);
    const int32_t right = area.x + area.width;
    dialog->AddActionButton(nTD::kAddTexture, TexturesBox(area.x, area.y, area.width - 2 * kColumnWidth - 10, kLine),
                            Text(kTextAddTexture));
    dialog->AddText(15, TexturesBox(right - 2 * kColumnWidth, area.y, kColumnWidth, kLine),
                    Text(kTextDeformationHeader));
    dialog->AddText(16, TexturesBox(right - kColumnWidth, area.y, kColumnWidth, kLine), Text(kTextApplicationHeader));
    const int32_t bottom = area.y + area.height - kLine;
    dialog->AddActionButton(nTD::kCancel, TexturesBox(right - kButtonWidth, bottom, kButtonWidth, kLine),
                            Text(kTextCancel));
    dialog->AddActionButton(nTD::kApply, TexturesBox(right - 2 * kButtonWidth - 3, bottom, kButtonWidth, kLine),
                            Text(kTextApply));
    BuildRows();
}

// A picture file for the texture: it must load and have the clip's size. The name follows the file while it was
// the old file's name or empty.
bool ChooseTexturePicture(cScribblesTexture& texture) {
    cPanelScribblesTextures& state = TexturesState();
    // The chooser works on a copy of the path, so a cancelled or refused choice leaves the texture
    // as it was.
    cWString path = texture.mPath;
    if (state.choose == nullptr || !state.choose(Text(kTextAddTexture), path))
        return false;
    // Loaded only to check that the file is readable and to get its size; the block is freed on
    // return.
    std::unique_ptr<cRGBABlock> picture(LoadImageFile(cFilePath(path)));
    if (picture == nullptr) {
        nBase::nUserInteraction::WarningDefaultButton(Text(kTextNoPicture));
        return false;
    }
    const cMultiProject* clip = state.layer->mClip;
    if (clip == nullptr || picture->Width() != clip->mWidth || picture->Height() != clip->mHeight) {
        nBase::nUserInteraction::WarningDefaultButton(Text(kTextWrongSize));
        return false;
    }
    const cWString oldName = cFilePath(texture.mPath).GetFileName();
    // Must run before mPath changes. Going from a.png to b.png renames a texture called "a.png" to
    // "b.png", but one called "Grass" keeps its name.
    if (texture.mName.IsEmpty() || texture.mName == oldName)
        texture.mName = cFilePath(path).GetFileName();
    texture.mPath = path;
    return true;
}

// The tick menu of a row's colours; false when more than ten were ticked (nothing changes then).
void ChooseColors(cTextureRow& row, bool application) {
    cPanelScribblesTextures& state = TexturesState();
    cScribblesTexture& texture = state.working[size_t(row.index)];
    std::vector<uint32_t>& colors = application ? texture.mApplicationColors : texture.mDeformationColors;
    cAIMenu menu;
    const uint32_t tick = kMenuItemCheckBox | kMenuItemNoSplit;
    for (size_t i = 0; i < state.colors.size(); ++i) {
        const bool on = std::find(colors.begin(), colors.end(), state.colors[i].mColor) != colors.end();
        // Item numbers are the colour's index plus one; 10000 is kept for the empty pixels entry,
        // which only application colours offer.
        menu.AddItem(state.colors[i].mName, int32_t(i) + 1, tick | (on ? kMenuItemMarked : 0u), nullptr, nullptr);
    }
    if (application) {
        const bool on = std::find(colors.begin(), colors.end(), 0u) != colors.end();
        menu.AddItem(Text(kTextEmptyPixels), 10000, tick | (on ? kMenuItemMarked : 0u), nullptr, nullptr);
    }
    cAIMenu::PopupAtGadget(&menu, -1, kMenuBelow, row.window,
                           application ? nTD::kRowApplicationColors : nTD::kRowDeformationColors);
    cValueArray<int32_t> ids;
    cValueArray<uint8_t> states;
    menu.CollectItems(&ids, &states);
    std::vector<uint32_t> ticked;
    for (int32_t i = 0; i < ids.Count() && i < states.Count(); ++i) {
        if (states[i] == 0)
            continue;
        // Tested before the index range, because 10000 is a marker and not a position in the
        // colour list.
        if (ids[i] == 10000)
            ticked.push_back(0);
        else if (ids[i] >= 1 && size_t(ids[i]) <= state.colors.size())
            ticked.push_back(state.colors[size_t(ids[i] - 1)].mColor);
    }
    // Exactly ten is accepted. With eleven the texture keeps its old list, as the new one is
    // assigned only after this check.
    if (int32_t(ticked.size()) > kMaxColors) {
        nBase::nUserInteraction::WarningDefaultButton(Text(kTextTooManyColors));
        return;
    }
    colors = ticked;
}

void SetStartFrame(cTextureRow& row, int32_t value) {
    cPanelScribblesTextures& state = TexturesState();
    cScribblesTexture& texture = state.working[size_t(row.index)];
    // On a layer with frames 0 to 24 a value of 30 becomes 24 and -3 becomes 0, so the marker
    // lands on a frame that ApplyTextures visits.
    row.startFrame = std::clamp(value, state.layer->mFirstFrame, state.layer->mLastFrame);
    row.newStart = !HasStartMarker(state.layer, row.startFrame, texture);
    // The tick follows the new frame: a frame without a marker turns it on, a frame that has one
    // turns it off.
    texture.mResetGrid = row.newStart;
}

// Checks every texture before changing anything: one empty colour list is enough for a warning,
// and the dialog stays open with its edits.
void ApplyTextures() {
    cPanelScribblesTextures& state = TexturesState();
    for (const cScribblesTexture& texture : state.working) {
        if (texture.mApplicationColors.empty() || texture.mDeformationColors.empty()) {
            nBase::nUserInteraction::WarningDefaultButton(Text(kTextColorsMissing));
            return;
        }
    }
    cLayer* layer = state.layer;
    std::vector<int32_t> starts;
    for (const auto& row : state.rows)
        starts.push_back(row->startFrame);
    // The start frames and the list are copied before the window is deleted, so the work below
    // does not lean on the rows or the shared state.
    const tScribblesTextureList working = state.working;
    cAIRequester::Delete(state.dialog);
    state.dialog = nullptr;
    BeginUndoGroup();
    for (int32_t frame = layer->mFirstFrame; frame <= layer->mLastFrame; ++frame) {
        // The texture's marker is taken off each frame and put back on its start frame alone,
        // which leaves one marker per texture. Grids are dropped only where a rebuild was asked
        // for.
        for (size_t i = 0; i < working.size(); ++i) {
            const cWString id = working[i].mAUID.ToString();
            if (working[i].mResetGrid)
                RemoveImageUserData(layer, frame, TexturizeGridName(working[i].mAUID));
            RemoveImageUserData(layer, frame, nTD::StartMarkerName(id));
            if (i < starts.size() && frame == starts[i]) {
                nBase::cUserDataElement* marker = nBase::cUserDataElement::Create(nTD::StartMarkerName(id));
                SetImageUserData(layer, frame, marker);
                // Gives up the reference obtained from Create once the element has been handed to
                // the image.
                nBase::cRefCountObject::Release(marker);
            }
        }
    }
    // Pushed while the layer still holds its old list; the next line replaces that list.
    PushScribblesTexturesUndo(layer, working);
    layer->SetScribblesTextures(working);
    // The texturizer starts on the first texture, in an undo group of its own inside this one.
    if (!working.empty()) {
        SetCurrentLayerAndFrame(layer, layer->mClip != nullptr ? layer->mClip->mCurrentFrame : layer->mFirstFrame);
        nToolKindHooks::Hooks().SelectMainPanelEntry(kEntryOfTheTexturizer);
        StartTexturizer(AsTexturizerTool(GetToolOfKind(kToolKindTexturizer)));
    }
    EndUndoGroup(Text(kTextUndoName));
}

void RowReleased(cTextureRow& row, int32_t gadget) {
    cPanelScribblesTextures& state = TexturesState();
    // Guards the index below: a row whose texture has left the list does nothing.
    if (size_t(row.index) >= state.working.size())
        return;
    cScribblesTexture& texture = state.working[size_t(row.index)];
    switch (gadget) {
    case nTD::kRowPicture:
        if (ChooseTexturePicture(texture))
            BuildRow(row);
        return;
    case nTD::kRowName:
        texture.mName = cAIRequester::GetGadgetText(row.window, nTD::kRowName);
        return;
    case nTD::kRowResetGrid:
        // A new start always needs its grid rebuilt, so the user gets a warning and the toggle is
        // set back to ticked below.
        if (row.newStart)
            nBase::nUserInteraction::WarningDefaultButton(Text(kTextNewStartRebuilds));
        else
            texture.mResetGrid = !texture.mResetGrid;
        cAIRequester::SelectGadget(row.window, nTD::kRowResetGrid, texture.mResetGrid || row.newStart);
        return;
    case nTD::kRowDelete:
        // The indexes of later rows shift down by one, so all rows are remade. The reference row
        // is dead after BuildRows.
        state.working.erase(state.working.begin() + row.index);
        BuildRows();
        return;
    case nTD::kRowStartFrame: {
        const int32_t clipStart = state.layer->mClip != nullptr ? state.layer->mClip->mStartFrame : 0;
        const cNarrowText text(cAIRequester::GetGadgetText(row.window, nTD::kRowStartFrame));
        // Text that is not a number reads as 0; with a clip start of 100 that gives -100, which
        // SetStartFrame raises to the layer's first frame.
        SetStartFrame(row, int32_t(std::strtol(text.Data(), nullptr, 10)) - clipStart);
        BuildRow(row);
        return;
    }
    case nTD::kRowDeformationColors:
    case nTD::kRowApplicationColors:
        ChooseColors(row, gadget == nTD::kRowApplicationColors);
        BuildRow(row);
        return;
    default:
        return;
    }
}

int64_t RowEvent(cAIRequester* window, uint32_t code, void* data) {
    auto* row = static_cast<cTextureRow*>(cAIRequester::GetUserData(window));
    const auto* pointer = static_cast<const cAIPointerEvent*>(data);
    if (row == nullptr || pointer == nullptr)
        return 1;
    if (code == kEventReleased) {
        RowReleased(*row, pointer->gadget);
    } else if (code == kEventDragStep && pointer->gadget == 8) {
        // The drag value is a step relative to the present start frame, not a frame number.
        SetStartFrame(*row, row->startFrame + pointer->value);
        BuildRow(*row);
    }
    return 1;
}

int64_t DialogEvent(cAIRequester* window, uint32_t code, void* data) {
    cPanelScribblesTextures& state = TexturesState();
    const auto* pointer = static_cast<const cAIPointerEvent*>(data);
    switch (code) {
    case kEventDeleted:
        state.dialog = nullptr;
        return 1;
    case kEventCloseAsked:
        cAIRequester::Delete(window);
        state.dialog = nullptr;
        return 0;
    case kEventReleased:
        if (pointer == nullptr)
            return 1;
        if (pointer->gadget == nTD::kCancel) {
            cAIRequester::Delete(window);
            state.dialog = nullptr;
        } else if (pointer->gadget == nTD::kApply) {
            ApplyTextures();
        } else if (pointer->gadget == nTD::kAddTexture) {
            cScribblesTexture texture;
            // The identifier comes first because the marker and grid names are made from it. The
            // texture joins the list only if a picture is accepted.
            texture.mAUID.Create();
            texture.mName = Text(kTextDefaultName);
            if (ChooseTexturePicture(texture)) {
                state.working.push_back(texture);
                BuildRows();
            }
        }
        return 1;
    default:
        return 1;
    }
}

} // namespace
} // namespace nScribblesTexturesDialog

namespace nScribblesTexturesDialog {

// The chooser lives in the shared state and outlasts a dialog. While it is null,
// ChooseTexturePicture returns false and no texture can be added.
void SetPictureChooser(tChoosePicture choose) {
    TexturesState().choose = choose;
}

// Both the search for markers and their writing use this name; a different prefix would no longer
// find markers already on images.
cWString StartMarkerName(const cWString& auidText) {
    return cWString(u"TextureStartFrame_") + auidText;
}

cAIRequester* Window() {
    return TexturesState().dialog;
}

int32_t TextureCount() {
    return int32_t(TexturesState().working.size());
}

void Open(cLayer* layer) {
    cPanelScribblesTextures& state = TexturesState();
    if (state.dialog != nullptr || layer == nullptr || layer->GetScribblesTextures() == nullptr ||
        layer->GetScribblesColors() == nullptr)
        return;
    state.layer = layer;
    state.working = *layer->GetScribblesTextures();
    // A rebuild is a wish for this session only, so the copy starts without any; BuildRows sets it
    // again for textures that have no marker.
    for (cScribblesTexture& texture : state.working)
        texture.mResetGrid = false;
    state.colors = *layer->GetScribblesColors();
    cAIRequester* dialog = CreateRequester(TexturesBox(0, 0, kDialogWidth, kDialogHeight), kDialogFlags,
                                           Text(kTextTitle) + layer->mName, DialogEvent);
    if (dialog == nullptr)
        return;
    state.dialog = dialog;
    BuildDialog();
    // Read while the dialog surely exists. Apply, Cancel and closing delete it during the modal
    // loop, and the serial tells it from another requester at the same address.
    const int32_t serial = dialog->mSerial;
    cAIRequester::RunModal(dialog, 0);
    if (IsRequesterValid(dialog) && dialog->mSerial == serial)
        cAIRequester::Delete(dialog);
    state.dialog = nullptr;
    state.rows.clear();
    state.working.clear();
    state.colors.clear();
    state.layer = nullptr;
    RefreshLayerPanel(true);
}

} // namespace nScribblesTexturesDialog
