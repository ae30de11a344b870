// The header half of a layer row: the layer's colour, collapse arrow, name, switches and blending mode, each shown
// from the layer's state at every refresh and changed by a click.
#include <algorithm>
#include <cmath>

#include "config/localisation.h"
#include "document/color_groups.h"
#include "document/exposure_actions.h"
#include "document/frame_scope.h"
#include "document/layer.h"
#include "document/layer_info.h"
#include "document/layer_list.h"
#include "document/layer_list_commands.h"
#include "document/layer_properties.h"
#include "document/multi_project.h"
#include "document/layers/scribbles_commands.h"
#include "document/selection.h"
#include "document/undo.h"
#include "gui/color_scheme.h"
#include "gui/interface_scale.h"
#include "gui/interface_text.h"
#include "gui/menu.h"
#include "gui/requester.h"
#include "gui/scroller.h"
#include "gui/small_windows.h"
#include "image/blending_modes.h"
#include "image/rgba_block.h"
#include "platform/display.h"
#include "shell/desktop_services.h"
#include "timeline/layer_panel_popups.h"
#include "timeline/scribbles_panel_openers.h"
#include "timeline/timeline_drags.h"
#include "timeline/timeline_layers.h"
#include "timeline/timeline_menus.h"
#include "timeline/timeline_rows.h"

namespace {

constexpr uint32_t kHeaderEventAskDelete = 99;
constexpr uint32_t kHeaderEventDeleted = 101;
constexpr uint32_t kHeaderEventInnerPress = 116;
constexpr uint32_t kHeaderEventInnerHeld = 117;
constexpr uint32_t kHeaderEventInnerReleased = 118;
constexpr uint32_t kHeaderEventBounds = 122;
constexpr uint32_t kHeaderEventRowsClose = 129;
constexpr uint32_t kHeaderEventGadgetDown = 200;
constexpr uint32_t kHeaderEventGadgetUp = 201;
constexpr uint32_t kHeaderEventGadgetUpOutside = 202;
constexpr uint32_t kHeaderEventGadgetHeld = 209;
constexpr uint32_t kHeaderEventSliderMoved = 213;
constexpr uint32_t kHeaderEventSliderSet = 214;
constexpr uint32_t kTextOpacityStep = 10085036;
constexpr uint32_t kHeaderEventTyped = 231;

constexpr uint32_t kTextUnlockGroup = 60364;
// The colour group chooser's first item (group 0); the item that opens the colour groups window is 14 after it.
constexpr int32_t kGroupItemFirst = 1000;
constexpr int32_t kGroupItemEdit = kGroupItemFirst + 14;

constexpr uint32_t kTextHeaderNoName = 25090;
constexpr uint32_t kTextHelpColor = 25344;
constexpr uint32_t kTextHelpCollapse = 25339;
constexpr uint32_t kTextHelpName = 25340;
constexpr uint32_t kTextHelpVisible = 25334;
constexpr uint32_t kTextHelpLock = 25335;
constexpr uint32_t kTextHelpLightTable = 25346;
constexpr uint32_t kTextHelpPreserve = 25338;
constexpr uint32_t kTextHelpStencil = 28370;
constexpr uint32_t kTextHelpLockPosition = 11085173;
constexpr uint32_t kTextHelpAutoBreak = 11085172;
constexpr uint32_t kTextHelpAutoStretch = 11085171;
constexpr uint32_t kTextHelpOpacity = 25342;
constexpr uint32_t kTextHelpBlendingMode = 25343;
constexpr uint32_t kTextHelpThumbnail = 11085170;
constexpr uint32_t kTextHelpColorRendering = 11085177;
constexpr uint32_t kTextHelpSourceCount = 11085175;
constexpr uint32_t kTextHelpApplyChanges = 11085181;
constexpr uint32_t kTextHelpSquiggles = 11085182;
constexpr uint32_t kTextHelpTracks = 25345;
// The words after a Scribbles layer's source count; the submenu of the hidden layers in the source list.
constexpr uint32_t kTextSourceLayers = 11085176;
constexpr uint32_t kTextHiddenSourceLayers = 11085185;
// The colour rendering menu of a Scribbles layer: its commands, the colour extraction submenu with its colour ticks,
// the smoothing and hide-the-layer ticks.
constexpr uint32_t kTextScribbleColors = 11085137;
constexpr uint32_t kTextScribbleTextures = 11085139;
constexpr uint32_t kTextFollowSources = 11085140;
constexpr uint32_t kTextFillEmpty = 11085186;
constexpr uint32_t kTextCopyToSameNamed = 11085204;
constexpr uint32_t kTextExtractColours = 11085142;
constexpr uint32_t kTextExtractPerColour = 11085143;
constexpr uint32_t kTextExtractTogether = 11085187;
constexpr uint32_t kTextSmoothColours = 11085188;
constexpr uint32_t kTextHideAfterExtract = 11085203;
constexpr int32_t kItemScribbleColors = 1;
constexpr int32_t kItemScribbleTextures = 10;
constexpr int32_t kItemFollowSources = 20;
constexpr int32_t kItemFillEmpty = 22;
constexpr int32_t kItemCopyToSameNamed = 23;
constexpr int32_t kItemExtractPerColour = 10000;
constexpr int32_t kItemExtractTogether = 10001;
constexpr int32_t kItemSmoothColours = 10500;
constexpr int32_t kItemHideAfterExtract = 10600;
constexpr int32_t kItemFirstColour = 30000;
// A Scribbles layer without sources shows its count in opaque red.
constexpr uint32_t kNoSourcesInk = 0xffff0000u;

// The lines of the header's edges, and the scheme colour of the bottom line.
constexpr int32_t kHeaderBottomLine = 9001;
constexpr int32_t kHeaderTopLine = 9002;
constexpr int32_t kSchemeHeaderLine = 16;
// The drop feedback of the layer drag (the layer's drop marker): onto the layer, a line at its top or bottom.
constexpr int32_t kDropOntoLayer = 1;
constexpr int32_t kDropLineTop = 2;
constexpr int32_t kDropLineBottom = 4;

// Scheme colours: the current layer's background and the others', a selected name's, the opacity's ink.
constexpr int32_t kSchemeHeaderCurrent = 44;
constexpr int32_t kSchemeHeaderOther = 45;
constexpr int32_t kSchemeHeaderSelected = 34;
constexpr int32_t kSchemeOpacityInk = 17;

// Sizes in interface units.
constexpr int32_t kIcon = 17;
constexpr int32_t kLine = 19;
constexpr int32_t kTop = 2;
constexpr int32_t kRightMargin = 2;
constexpr int32_t kArrowX = 20;
constexpr int32_t kNameX = 37;
constexpr int32_t kGap = 3;
constexpr int32_t kCollapsedOpacityWidth = 34;
constexpr int32_t kThumbnailHeight = 36;
// Scheme colours of the thumbnail's frame and of a selected layer's border.
constexpr int32_t kSchemeThumbnailFrame = 16;

cTimelineLayers& HeaderRows() {
    return GetTimelineLayers();
}

bool HeaderGroupHidden(const cLayer* layer) {
    const cMultiProject* clip = layer->mClip;
    return clip != nullptr && clip->mColorGroups != nullptr && !clip->mColorGroups->IsVisible(layer->mColorGroup);
}

// Which switches a layer of the type shows.
bool ShowsLightTable(const cLayer* layer) {
    return layer->mType == cLayer::kTypeSequence;
}
bool ShowsPreserve(const cLayer* layer) {
    return layer->mType == cLayer::kTypeImage || layer->mType == cLayer::kTypeSequence;
}
bool ShowsAutoBreak(const cLayer* layer) {
    return layer->mType != cLayer::kTypeImage && layer->mType != cLayer::kTypeXSheet;
}
bool ShowsAutoStretch(const cLayer* layer) {
    return layer->mType != cLayer::kTypeXSheet;
}

// One gadget's place in pixels.
struct cHeaderBox {
    int32_t id = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// The gadgets of the header for the layer in a window of the inner size, in the order they are made.
std::vector<cHeaderBox> LayoutHeader(const cLayer* layer, int32_t width, int32_t height) {
    std::vector<cHeaderBox> boxes;
    // The line across the bottom and the strip across the top that shows a drop above the layer.
    const int32_t one = std::max(UiScale(1), 1);
    boxes.push_back({kHeaderBottomLine, 0, std::max(height - one, 0), std::max(width, 1), one});
    boxes.push_back({kHeaderTopLine, 0, 0, std::max(width, 1), one});
    if (HeaderGroupHidden(layer))
        return boxes;
    const int32_t icon = UiScale(kIcon);
    const int32_t right = width - UiScale(kRightMargin);
    const int32_t line1 = UiScale(kTop);
    boxes.push_back({kHeaderColorGadget, 0, one, icon, std::max(height - 2 * one, 1)});
    boxes.push_back({kHeaderCollapseGadget, UiScale(kArrowX), line1, icon, icon});
    // The switches from the right edge leftwards.
    auto switches = [&](int32_t y) {
        int32_t x = right;
        for (const int32_t id : {kHeaderStencilGadget, kHeaderPreserveGadget, kHeaderLightTableGadget,
                                 kHeaderLockGadget, kHeaderVisibleGadget}) {
            if ((id == kHeaderPreserveGadget && !ShowsPreserve(layer)) ||
                (id == kHeaderLightTableGadget && !ShowsLightTable(layer)))
                continue;
            x -= icon;
            boxes.push_back({id, x, y, icon, icon});
        }
        return x;
    };
    if (layer->mSmall != 0) {
        const int32_t left = switches(line1) - UiScale(kGap);
        const int32_t opacityX = left - UiScale(kCollapsedOpacityWidth);
        const int32_t nameX = UiScale(kNameX);
        boxes.push_back({kHeaderOpacityGadget, opacityX, line1, UiScale(kCollapsedOpacityWidth), icon});
        boxes.push_back({kHeaderNameGadget, nameX, line1, std::max(opacityX - nameX, 1), icon});
        return boxes;
    }
    const int32_t nameX = UiScale(kNameX);
    boxes.push_back({kHeaderNameGadget, nameX, line1, std::max(right - nameX, 1), icon});
    const int32_t line2 = line1 + UiScale(kLine);
    const int32_t switchesLeft = switches(line2);
    int32_t x = switchesLeft - UiScale(kGap) - 2 * icon;
    for (const int32_t id : {kHeaderAutoStretchGadget, kHeaderAutoBreakGadget, kHeaderLockPositionGadget}) {
        if ((id == kHeaderAutoStretchGadget && !ShowsAutoStretch(layer)) ||
            (id == kHeaderAutoBreakGadget && !ShowsAutoBreak(layer)))
            continue;
        x -= icon;
        boxes.push_back({id, x, line2, icon, icon});
    }
    // The thumbnail from the arrow's column up to 3 before the position lock, over lines 2 and 3.
    boxes.push_back({kHeaderThumbnailGadget, UiScale(kArrowX), line2, std::max(x - UiScale(kGap) - UiScale(kArrowX), 1),
                     UiScale(kThumbnailHeight)});
    const int32_t line3 = line2 + UiScale(kLine);
    const int32_t upDownX = switchesLeft - UiScale(kGap) - icon;
    boxes.push_back({kHeaderModeStepGadget, upDownX, line3, icon, icon});
    boxes.push_back({kHeaderBlendingModeGadget, x, line3, std::max(upDownX - x, 1), icon});
    boxes.push_back({kHeaderOpacityGadget, switchesLeft, line3, std::max(right - switchesLeft, 1), icon});
    if (layer->mType == cLayer::kTypeScribbles) {
        // The Scribbles line: the source count under the opacity up to the right edge, the apply-changes and
        // squiggles switches 20 and 40 before it, the colour rendering menu in the arrow's column.
        const int32_t line4 = line3 + UiScale(kLine);
        boxes.push_back({kHeaderSourceCountGadget, switchesLeft, line4, std::max(right - switchesLeft, 1), icon});
        boxes.push_back({kHeaderApplyChangesGadget, switchesLeft - UiScale(20), line4, icon, icon});
        boxes.push_back({kHeaderSquigglesGadget, switchesLeft - UiScale(40), line4, icon, icon});
        boxes.push_back({kHeaderColorRenderingGadget, UiScale(kArrowX), line4, icon, icon});
    }
    // Below the last line, for the current layer while an animation panel is active: its disclosure arrow and name,
    // then (two tracks or more, disclosed) a line per visible track that has a name.
    nAnimPanels::cAnimPanel* panel = nAnimPanels::GetActiveAnimPanel();
    const cTimelineTracks& tracks = HeaderRows().GetTracks();
    if (panel != nullptr && tracks.mPanelActive && layer->mClip != nullptr && layer->mClip->mCurrentLayer == layer) {
        int32_t y = line3 + UiScale(kLine) * (layer->mType == cLayer::kTypeScribbles ? 2 : 1);
        boxes.push_back({kHeaderTracksArrowGadget, UiScale(kArrowX), y, icon, icon});
        boxes.push_back({kHeaderPanelNameGadget, nameX, y, std::max(right - nameX, 1), icon});
        if (panel->GetTrackCount() >= 2 && tracks.mExpanded) {
            int32_t k = 0;
            for (int32_t track = 1; track <= panel->GetTrackCount(); ++track) {
                if (panel->IsTrackHidden(track))
                    continue;
                y += UiScale(kLine);
                if (!panel->GetTrackName(track).IsEmpty())
                    boxes.push_back({kHeaderFirstTrackGadget + k, nameX, y, std::max(right - nameX, 1), icon});
                ++k;
            }
        }
    }
    return boxes;
}

// The track of the active panel shown on line k of the header (k counts the visible tracks from 0), or 0.
int32_t VisibleTrack(nAnimPanels::cAnimPanel& panel, int32_t k) {
    for (int32_t track = 1; track <= panel.GetTrackCount(); ++track) {
        if (panel.IsTrackHidden(track))
            continue;
        if (k-- == 0)
            return track;
    }
    return 0;
}

// The animation panel's lines: its name, the names of the visible tracks, and the disclosure arrow while the panel
// has two tracks or more and one of them is visible.
void ShowTrackLines(cAIRequester* window) {
    nAnimPanels::cAnimPanel* panel = nAnimPanels::GetActiveAnimPanel();
    if (panel == nullptr || !window->HasGadget(kHeaderPanelNameGadget))
        return;
    window->SetGadgetTextIfChanged(kHeaderPanelNameGadget, panel->GetName());
    bool anyVisible = false;
    for (int32_t k = 0;; ++k) {
        const int32_t track = VisibleTrack(*panel, k);
        if (track == 0)
            break;
        anyVisible = true;
        if (window->HasGadget(kHeaderFirstTrackGadget + k))
            window->SetGadgetTextIfChanged(kHeaderFirstTrackGadget + k, panel->GetTrackName(track));
    }
    if (panel->GetTrackCount() >= 2 && anyVisible) {
        const bool expanded = HeaderRows().GetTracks().mExpanded;
        if (cRGBABlock* image = LoadIconCopy(cWString(expanded ? u"Uncollapsed02.dip" : u"Collapsed02.dip")))
            cAIRequester::SetGadgetImage(window, kHeaderTracksArrowGadget, image, 0);
    }
}

const cHeaderBox* FindBox(const std::vector<cHeaderBox>& boxes, int32_t id) {
    for (const cHeaderBox& box : boxes) {
        if (box.id == id)
            return &box;
    }
    return nullptr;
}

uint32_t HelpOf(int32_t id) {
    if (id >= kHeaderFirstTrackGadget) {
        return kTextHelpTracks;
    }
    switch (id) {
    case kHeaderColorGadget:
        return kTextHelpColor;
    case kHeaderCollapseGadget:
        return kTextHelpCollapse;
    case kHeaderNameGadget:
        return kTextHelpName;
    case kHeaderVisibleGadget:
        return kTextHelpVisible;
    case kHeaderLockGadget:
        return kTextHelpLock;
    case kHeaderLightTableGadget:
        return kTextHelpLightTable;
    case kHeaderPreserveGadget:
        return kTextHelpPreserve;
    case kHeaderStencilGadget:
        return kTextHelpStencil;
    case kHeaderLockPositionGadget:
        return kTextHelpLockPosition;
    case kHeaderAutoBreakGadget:
        return kTextHelpAutoBreak;
    case kHeaderAutoStretchGadget:
        return kTextHelpAutoStretch;
    case kHeaderOpacityGadget:
        return kTextHelpOpacity;
    case kHeaderThumbnailGadget:
        return kTextHelpThumbnail;
    case kHeaderColorRenderingGadget:
        return kTextHelpColorRendering;
    case kHeaderTracksArrowGadget:
    case kHeaderPanelNameGadget:
        return kTextHelpTracks;
    case kHeaderSourceCountGadget:
        return kTextHelpSourceCount;
    case kHeaderSquigglesGadget:
        return kTextHelpSquiggles;
    case kHeaderApplyChangesGadget:
        return kTextHelpApplyChanges;
    default:
        return kTextHelpBlendingMode;
    }
}

// The icon a switch shows for the layer's state.
const char16_t* SwitchIcon(const cLayer* layer, int32_t id) {
    const uint32_t flags = layer->mFlags;
    switch (id) {
    case kHeaderVisibleGadget:
        return (flags & cLayer::kFlagHidden) != 0 ? u"LayerActiveOff.dip" : u"LayerActiveOn.dip";
    case kHeaderLockGadget:
        return (flags & cLayer::kFlagLocked) != 0 ? u"LayerLockOn.dip" : u"LayerLockOff.dip";
    case kHeaderLightTableGadget:
        return (flags & cLayer::kFlagLightTable) != 0 ? u"LayerLighttableOn.dip" : u"LayerLighttableOff.dip";
    case kHeaderPreserveGadget:
        return (flags & cLayer::kFlagPreserveTransparency) != 0 ? u"LayerPreserveTransparencyOn.dip"
                                                                : u"LayerPreserveTransparencyOff.dip";
    case kHeaderStencilGadget:
        if ((flags & cLayer::kFlagStencil) == 0)
            return u"LayerStencilOff.dip";
        return (flags & cLayer::kFlagStencilInverted) != 0 ? u"LayerStencilNegativeOn.dip"
                                                           : u"LayerStencilPositiveOn.dip";
    case kHeaderLockPositionGadget:
        return (flags & cLayer::kFlagLockPosition) != 0 ? u"LayerLockPositionOn.dip" : u"LayerLockPositionOff.dip";
    case kHeaderAutoBreakGadget:
        return layer->IsAutoBreakInstance() ? u"LayerAutoBreakOn.dip" : u"LayerAutoBreakOff.dip";
    case kHeaderAutoStretchGadget:
        return layer->IsAutoCreateInstance() ? u"LayerAutoCreateOn.dip" : u"LayerAutoCreateOff.dip";
    case kHeaderCollapseGadget:
        return layer->mSmall != 0 ? u"Collapsed02.dip" : u"Uncollapsed02.dip";
    case kHeaderModeStepGadget:
        return u"SystemUpDown.dip";
    case kHeaderColorRenderingGadget:
        return u"LayerColorRendering.dip";
    case kHeaderSquigglesGadget:
        return (flags & cLayer::kFlagScribblesHidden) != 0 ? u"LayerSquigglesOff.dip" : u"LayerSquigglesOn.dip";
    case kHeaderApplyChangesGadget:
        return layer->GetScribblesApplyChanges() ? u"LayerApplyChangesOn.dip" : u"LayerApplyChangesOff.dip";
    default:
        return nullptr;
    }
}

bool IsSwitch(int32_t id) {
    return (id >= kHeaderCollapseGadget && id <= kHeaderAutoStretchGadget && id != kHeaderNameGadget) ||
           id == kHeaderModeStepGadget || id == kHeaderSquigglesGadget || id == kHeaderApplyChangesGadget;
}

// The Scribbles layer's source count and the words after it, red without sources.
void ShowSourceCount(cAIRequester* window, const cLayer* layer) {
    if (!window->HasGadget(kHeaderSourceCountGadget)) {
        return;
    }
    cValueArray<int32_t> sources;
    layer->GetScribblesSources(sources);
    const int32_t count = sources.Count();
    const cWString text = cWString::Format(u"%d ", count) + GetLocalizedText(kTextSourceLayers);
    window->SetGadgetTextIfChanged(kHeaderSourceCountGadget, text);
    window->SetGadgetTextColor(kHeaderSourceCountGadget, count == 0 ? kNoSourcesInk : GetSchemeColor(kSchemeOpacityInk),
                               true);
}

cScribblesPanelOpeners gScribblesPanelOpeners;

// The colour rendering menu of a Scribbles layer (see the constants above); the ticks are read when it closes.
void ShowColorRenderingMenu(cLayer* layer, cAIRequester* window) {
    cMultiProject* clip = layer->mClip;
    const tScribblesColorList* colours = layer->GetScribblesColors();
    if (clip == nullptr || colours == nullptr) {
        return;
    }
    // Labels are taken whole; inside the colour extraction submenu a slash of a colour's name stays a slash.
    const uint32_t plain = kMenuItemNoSplit;
    const uint32_t tick = kMenuItemCheckBox | kMenuItemNoSplit;
    const uint32_t inSubmenu = kMenuItemEscapeSlash;
    cAIMenu menu;
    if (gScribblesPanelOpeners.openColors != nullptr) {
        menu.AddItem(GetLocalizedText(kTextScribbleColors), kItemScribbleColors, plain, nullptr, nullptr);
        menu.AddSeparator();
    }
    if (gScribblesPanelOpeners.openTextures != nullptr) {
        menu.AddItem(GetLocalizedText(kTextScribbleTextures), kItemScribbleTextures, plain, nullptr, nullptr);
        menu.AddSeparator();
    }
    menu.AddItem(GetLocalizedText(kTextFollowSources), kItemFollowSources, plain, nullptr, nullptr);
    menu.AddItem(GetLocalizedText(kTextFillEmpty), kItemFillEmpty, plain, nullptr, nullptr);
    menu.AddItem(GetLocalizedText(kTextCopyToSameNamed), kItemCopyToSameNamed, plain, nullptr, nullptr);
    menu.AddSeparator();
    menu.PushPath(GetLocalizedText(kTextExtractColours));
    menu.AddItem(GetLocalizedText(kTextExtractPerColour), kItemExtractPerColour, inSubmenu, nullptr, nullptr);
    menu.AddItem(GetLocalizedText(kTextExtractTogether), kItemExtractTogether, inSubmenu, nullptr, nullptr);
    menu.AddSeparator();
    for (size_t i = 0; i < colours->size(); ++i) {
        menu.AddItem((*colours)[i].mName, kItemFirstColour + int32_t(i), kMenuItemCheckBox | inSubmenu, nullptr,
                     nullptr);
    }
    menu.PopPath();
    menu.AddSeparator();
    menu.AddItem(GetLocalizedText(kTextSmoothColours), kItemSmoothColours,
                 tick | (layer->GetScribblesWithAA() ? kMenuItemMarked : 0u), nullptr, nullptr);
    menu.AddItem(GetLocalizedText(kTextHideAfterExtract), kItemHideAfterExtract, tick | kMenuItemMarked, nullptr,
                 nullptr);
    const int32_t layerId = layer->mId;
    const int32_t chosen = cAIMenu::PopupAtGadget(&menu, 0, kMenuBelow, window, kHeaderColorRenderingGadget);
    // The menu ran modally: the layer is found again.
    cLayer* still = cMultiProject::FindLayerById(GetCurrentProject(), layerId);
    const tScribblesColorList* now = still != nullptr && still->mClip == clip ? still->GetScribblesColors() : nullptr;
    if (now == nullptr) {
        return;
    }
    cValueArray<int32_t> ids;
    cValueArray<uint8_t> states;
    menu.CollectItems(&ids, &states);
    tScribblesColorList ticked;
    bool smooth = still->GetScribblesWithAA();
    bool hide = true;
    for (int32_t i = 0; i < ids.Count() && i < states.Count(); ++i) {
        const bool on = states[i] != 0;
        if (ids[i] == kItemSmoothColours) {
            smooth = on;
        } else if (ids[i] == kItemHideAfterExtract) {
            hide = on;
        } else if (on && ids[i] >= kItemFirstColour && size_t(ids[i] - kItemFirstColour) < now->size()) {
            ticked.push_back((*now)[size_t(ids[i] - kItemFirstColour)]);
        }
    }
    still->SetScribblesWithAA(smooth);
    switch (chosen) {
    case kItemScribbleColors:
        if (gScribblesPanelOpeners.openColors != nullptr)
            gScribblesPanelOpeners.openColors(still);
        break;
    case kItemScribbleTextures:
        if (gScribblesPanelOpeners.openTextures != nullptr)
            gScribblesPanelOpeners.openTextures(still);
        break;
    case kItemFollowSources:
        FollowSourceExposures(still, false);
        break;
    case kItemFillEmpty:
        FillEmptyScribbleDrawings(still);
        break;
    case kItemCopyToSameNamed:
        CopyDrawingToSameNamed(still);
        break;
    case kItemExtractPerColour:
    case kItemExtractTogether:
        ExtractScribbleColors(still, ticked, chosen == kItemExtractPerColour, smooth, hide ? 1 : 0);
        break;
    default:
        break;
    }
}

// The source list of a Scribbles layer: every shown layer of the clip that is not a Scribbles layer, the hidden ones
// in a submenu, each ticked while it is a source; the layers ticked when the list closes become the sources.
void ChooseScribblesSources(cLayer* layer, cAIRequester* window) {
    cMultiProject* clip = layer->mClip;
    if (clip == nullptr) {
        return;
    }
    cValueArray<int32_t> sources;
    layer->GetScribblesSources(sources);
    auto isSource = [&](int32_t id) {
        for (int32_t i = 0; i < sources.Count(); ++i) {
            if (sources[i] == id) {
                return true;
            }
        }
        return false;
    };
    cAIMenu menu;
    bool anyHidden = false;
    for (const bool hidden : {false, true}) {
        for (cLayer* each = clip->FirstLayer(); each != nullptr; each = GetNextLayer(clip, each)) {
            if (each->mType == cLayer::kTypeScribbles || ((each->mFlags & cLayer::kFlagHidden) != 0) != hidden) {
                continue;
            }
            if (hidden && !anyHidden) {
                menu.PushPath(GetLocalizedText(kTextHiddenSourceLayers));
                anyHidden = true;
            }
            // An unnamed layer is listed as its header names it; the hidden ones go into their submenu.
            menu.AddItem(each->mName.Length() > 0 ? each->mName : GetLocalizedText(kTextHeaderNoName), each->mId,
                         kMenuItemCheckBox | (hidden ? kMenuItemEscapeSlash : kMenuItemNoSplit) |
                             (isSource(each->mId) ? kMenuItemMarked : 0u),
                         nullptr, nullptr);
        }
    }
    if (anyHidden) {
        menu.PopPath();
    }
    if (menu.mCount == 0) {
        return;
    }
    const int32_t layerId = layer->mId;
    cAIMenu::PopupAtGadget(&menu, 0, kMenuBelow, window, kHeaderSourceCountGadget);
    // The list ran modally: the layer is found again.
    cLayer* still = cMultiProject::FindLayerById(GetCurrentProject(), layerId);
    if (still == nullptr || still->mClip != clip) {
        return;
    }
    cValueArray<int32_t> ids;
    cValueArray<uint8_t> states;
    menu.CollectItems(&ids, &states);
    cValueArray<int32_t> ticked;
    for (int32_t i = 0; i < ids.Count() && i < states.Count(); ++i) {
        if (states[i] != 0 && ids[i] >= 0) {
            ticked.Append(ids[i]);
        }
    }
    SetScribblesSourceLayers(still, ticked);
}

// An image of the size filled with one colour (0xAARRGGBB).
cRGBABlock* FilledImage(int32_t width, int32_t height, uint32_t argb) {
    auto* image = new cRGBABlock(std::max(width, 1), std::max(height, 1));
    image->Fill(&argb);
    return image;
}

// After a change of the layer's state: every header and time bar shows it, and the picture.
void ShowLayerChange() {
    RefreshLayerPanel(false);
    HeaderRows().RequestLayout();
    HeaderRows().Refresh(true);
}

// The opacity (0-255) as a percentage.
cWString OpacityText(int32_t opacity) {
    return cWString::Format(u"%d%%", int32_t(std::clamp(opacity, 0, 255) * 100 / 255));
}

// The opacity slider shows its percentage on an image of its own size: from the left edge above one half, else
// ending at the right edge.
void ShowOpacity(cAIRequester* window, int32_t opacity) {
    int32_t width = 0;
    int32_t height = 0;
    if (!window->HasGadget(kHeaderOpacityGadget) ||
        cAIRequester::GetGadgetSize(window, kHeaderOpacityGadget, &width, &height) == 0) {
        return;
    }
    window->SetScrollerValuesOwnAxis(kHeaderOpacityGadget, 256, 1, std::clamp(opacity, 0, 255));
    auto* image = new (std::nothrow) cRGBABlock(std::max(width, 1), std::max(height, 1));
    if (image == nullptr) {
        return;
    }
    const cWString text = OpacityText(opacity);
    const int32_t textWidth = MeasureText(text.Text(), text.Length());
    const int32_t x = opacity / 255.0 > 0.5 ? UiScale(3) : width - UiScale(3) - textWidth;
    const int32_t baseline = (height + GetTextRendererAscent() - GetTextRendererDescent()) / 2;
    DrawTextLine(text.Text(), image, GetSchemeColor(kSchemeOpacityInk), x, baseline, 0, 0, width - 1, height - 1);
    if (cAIRequester::SetGadgetImage(window, kHeaderOpacityGadget, image, 0) == 0) {
        delete image;
    }
}

// The thumbnail of the layer's image at the current frame (kept inside the layer's frames), or of the pending picture
// when one is given, scaled to fit 3 pixels inside the gadget with its aspect kept, over the clip's background, in a
// 1-pixel frame; a selected layer of a layer selection gets a 2-pixel border of the selection's colour around it.
void ShowThumbnail(cAIRequester* window, const cLayer* layer, const cRGBABlock* pending) {
    int32_t width = 0;
    int32_t height = 0;
    const cMultiProject* clip = layer->mClip;
    if (clip == nullptr || !window->HasGadget(kHeaderThumbnailGadget) ||
        cAIRequester::GetGadgetSize(window, kHeaderThumbnailGadget, &width, &height) == 0 || layer->mWidth <= 0 ||
        layer->mHeight <= 0) {
        return;
    }
    auto* image = new (std::nothrow) cRGBABlock(std::max(width, 1), std::max(height, 1));
    if (image == nullptr) {
        return;
    }
    const int32_t one = UiScale(1);
    const double fit = std::min(double(std::max(width - 6 * one, 1)) / layer->mWidth,
                                double(std::max(height - 6 * one, 1)) / layer->mHeight);
    const int32_t w = std::max(int32_t(layer->mWidth * fit), 1);
    const int32_t h = std::max(int32_t(layer->mHeight * fit), 1);
    const int32_t x0 = (width - w) / 2;
    const int32_t y0 = (height - h) / 2;
    if (IsLayerSelectionActive() && layer->mSelected != 0) {
        const cRGBAPixel border = ArgbPixel(GetSchemeColor(kSchemeHeaderSelected));
        image->FillRect(x0 - 3 * one, y0 - 3 * one, x0 + w - 1 + 3 * one, y0 + h - 1 + 3 * one, &border);
    }
    const cRGBAPixel frame = ArgbPixel(GetSchemeColor(kSchemeThumbnailFrame));
    image->FillRect(x0 - one, y0 - one, x0 + w - 1 + one, y0 + h - 1 + one, &frame);
    // The clip's background under the picture: one colour, a checkerboard, or none (transparent).
    const uint32_t mode = clip->mBackgroundFlags & cMultiProject::kBackgroundModeMask;
    const cRGBAPixel first = ArgbPixel(clip->mBackgroundColor1 | 0xff000000u);
    const cRGBAPixel second = ArgbPixel(clip->mBackgroundColor2 | 0xff000000u);
    const cRGBAPixel clear = ArgbPixel(0);
    image->FillRect(x0, y0, x0 + w - 1, y0 + h - 1, mode == 0 ? &clear : &first);
    if (mode == cMultiProject::kBackgroundChecker) {
        const int32_t square = std::max(UiScale(4), 1);
        for (int32_t y = 0; y < h; y += square) {
            for (int32_t x = (y / square) % 2 == 0 ? square : 0; x < w; x += 2 * square) {
                image->FillRect(x0 + x, y0 + y, x0 + std::min(x + square, w) - 1, y0 + std::min(y + square, h) - 1,
                                &second);
            }
        }
    }
    cRGBABlock scaled(w, h);
    if (pending != nullptr && pending->HasPixels()) {
        if (scaled.Width() == w) {
            pending->CopyScaledFastTrilinearTo(0, &scaled, 0);
            scaled.BlendOnto(0, 0, image, x0, y0, w, h, 256);
        }
    } else {
        cRGBABlock source(layer->mWidth, layer->mHeight);
        const int32_t frameShown = std::clamp(clip->mCurrentFrame, layer->mFirstFrame, layer->mLastFrame);
        if (source.Width() == layer->mWidth && scaled.Width() == w && layer->GetImage(source, frameShown) != 0) {
            source.CopyScaledFastTrilinearTo(0, &scaled, 0);
            scaled.BlendOnto(0, 0, image, x0, y0, w, h, 256);
        }
    }
    if (cAIRequester::SetGadgetImage(window, kHeaderThumbnailGadget, image, 0) == 0) {
        delete image;
    }
}

bool IsLockedHeaderLayer(const cLayer* layer) {
    return (layer->mFlags & cLayer::kFlagLocked) != 0;
}

// The layers a change of the layer's opacity applies to: the selected unlocked ones while the layer is one of a
// layer selection, else the layer itself.
std::vector<cLayer*> OpacityTargets(cLayer* layer) {
    std::vector<cLayer*> targets;
    cMultiProject* clip = layer->mClip;
    if (clip != nullptr && IsLayerSelectionActive() && layer->mSelected != 0) {
        for (cLayer* each = clip->FirstLayer(); each != nullptr; each = GetNextLayer(clip, each)) {
            if (each->mSelected != 0 && !IsLockedHeaderLayer(each)) {
                targets.push_back(each);
            }
        }
        return targets;
    }
    targets.push_back(layer);
    return targets;
}

// While the slider moves: the picture shows the opacity, then every stored value is put back exactly (nothing is
// recorded until the slider is let go).
void PreviewOpacity(cLayer* layer, cAIRequester* window, double opacity) {
    const std::vector<cLayer*> targets = OpacityTargets(layer);
    std::vector<int32_t> stored;
    for (cLayer* each : targets) {
        stored.push_back(each->mDensity);
        SetLayerDensity(each, opacity);
    }
    ShowOpacity(window, layer->mDensity);
    RefreshCurrentImage(true);
    for (size_t i = 0; i < targets.size(); ++i) {
        targets[i]->mDensity = stored[i];
    }
}

// The slider let go: the opacity through the undoable change, one undo step for several layers.
void ApplyOpacity(cLayer* layer, double opacity) {
    const std::vector<cLayer*> targets = OpacityTargets(layer);
    if (targets.size() > 1) {
        const bool grouped = BeginUndoGroup() != 0;
        for (cLayer* each : targets) {
            SetLayerOpacity(each, opacity);
        }
        if (grouped) {
            EndUndoGroup(GetLocalizedText(kTextOpacityStep));
        }
    } else if (!targets.empty()) {
        SetLayerOpacity(targets.front(), opacity);
    }
}

// The layer whose header holds the running layer drag (its busy count stays raised until the release).
int32_t gHeaderDragLayerId = 0;

constexpr eTimelineDragSlot kHeaderSlot = eTimelineDragSlot::kHeaders;

void ReleaseHeaderDragRow() {
    const int32_t id = gHeaderDragLayerId;
    gHeaderDragLayerId = 0;
    if (id != 0) {
        if (cLayer* layer = cMultiProject::FindLayerById(HeaderRows().GetClip(), id)) {
            HeaderRows().ReleaseRow(layer);
        }
    }
}

// An event position as a pixel, kept well inside 32 bits whatever the pointer record holds.
int32_t HeaderPixel(double v) {
    if (!(v == v)) {
        return 0;
    }
    return int32_t(std::floor(std::clamp(v, -1.0e7, 1.0e7)));
}

// The event's position (relative to the gadget, or to the inner area for gadget 0) in the header area, where the
// layer drag works.
void HeaderToArea(const cAIRequester* window, int32_t gadget, const cAIPointerEvent& event, int32_t& x, int32_t& y) {
    int32_t left = window->mInnerLeft;
    int32_t top = window->mInnerTop;
    if (gadget != 0) {
        if (const cAIButton* button = cAIRequester::FindGadget(window, gadget)) {
            left = button->mX1;
            top = button->mY1;
        }
    }
    x = window->mX + left + HeaderPixel(event.x);
    y = window->mY + top + HeaderPixel(event.y);
}

// The press that starts the layer drag (the header's name, its thumbnail or its empty area): true when it runs.
bool StartHeaderLayerDrag(cTimelineLayerOptions* row, cLayer* layer, int32_t x, int32_t y, int32_t modifiers) {
    if (HeaderGroupHidden(layer)) {
        return false;
    }
    int32_t width = 0;
    int32_t height = 0;
    if (!IsRequesterValid(row->GetParent()) ||
        cAIRequester::GetGadgetSize(row->GetParent(), row->GetAreaId(), &width, &height) == 0) {
        return false;
    }
    if ((modifiers & 3) == 0 && !(IsLayerSelectionActive() && layer->mSelected != 0) &&
        GetSelectionKind() != kSelectionNone) {
        SetSelectionKind(kSelectionNone);
    }
    // A drag whose release never arrived is taken back before the next one starts.
    SetRunningTimelineDrag(kHeaderSlot, nullptr);
    ReleaseHeaderDragRow();
    auto* drag = new (std::nothrow) cTimelineDragLayerOrder(layer, x, y, width, height, modifiers & 3);
    if (drag == nullptr) {
        return false;
    }
    HeaderRows().HoldRow(layer);
    SetRunningTimelineDrag(kHeaderSlot, drag);
    gHeaderDragLayerId = layer->mId;
    return true;
}

void MoveHeaderLayerDrag(int32_t x, int32_t y, const cAIPointerEvent& event) {
    if (cTimelineDrag* drag = GetRunningTimelineDrag(kHeaderSlot)) {
        drag->Move(x, y, (event.buttons & 2) != 0 ? 2 : 1, event.modifiers & 3);
    }
}

// The release: the drag ends where the pointer is and the row is let go (the rows may change under it: do not use
// the row or its window afterwards).
void EndHeaderLayerDrag(int32_t x, int32_t y, const cAIPointerEvent& event) {
    if (GetRunningTimelineDrag(kHeaderSlot) == nullptr) {
        return;
    }
    EndRunningTimelineDrag(kHeaderSlot, x, y, (event.buttons & 2) != 0 ? 2 : 1, event.modifiers & 3);
    ReleaseHeaderDragRow();
}

bool IsEscape(const void* data) {
    const auto* typed = static_cast<const cAITypedText*>(data);
    return typed != nullptr && (typed->keyCode == nPlatform::kKeyEscape ||
                                (typed->keyCode == 0 && typed->text.Length() == 1 && typed->text[0] == u'\x1b'));
}

} // namespace

void SetScribblesPanelOpeners(const cScribblesPanelOpeners& openers) {
    gScribblesPanelOpeners = openers;
}

void SetColorGroupOfLayers(cLayer* layer, int32_t group) {
    cMultiProject* clip = layer != nullptr ? layer->mClip : nullptr;
    if (clip == nullptr || cMultiProject::FindLayerById(clip, layer->mId) != layer || group < 0 ||
        group >= cLayerColorGroups::kCount) {
        return;
    }
    if (IsLayerSelectionActive() && layer->mSelected != 0) {
        for (cLayer* each = clip->FirstLayer(); each != nullptr; each = GetNextLayer(clip, each)) {
            if (each->mSelected != 0) {
                each->mColorGroup = group;
            }
        }
    }
    layer->mColorGroup = group;
    RefreshLayerPanel(false);
}

void ShowLayerColorGroupChooser(cLayer* layer) {
    cMultiProject* clip = layer != nullptr ? layer->mClip : nullptr;
    if (clip == nullptr || clip->mColorGroups == nullptr || cMultiProject::FindLayerById(clip, layer->mId) != layer) {
        return;
    }
    cLayerColorGroups* groups = clip->mColorGroups;
    const int32_t group = layer->mColorGroup;
    const int32_t layerId = layer->mId;
    cAIMenu menu;
    if (groups->GetFlag(group)) {
        // A protected group only offers its unlocking; the password is asked when the group has one.
        menu.AddItem(GetLocalizedText(kTextUnlockGroup), 1, kMenuItemNoSplit, nullptr, nullptr);
        if (menu.Popup(0) == 1 && groups->CheckPassword(group)) {
            groups->ClearFlag(group);
            RefreshLayerPanel(false);
        }
        return;
    }
    nTimelineMenus::Hooks().FillColorGroupMenu(*groups, menu, group, kGroupItemFirst);
    const int32_t chosen = menu.Popup(std::clamp(group, 0, cLayerColorGroups::kCount - 1));
    // The menu ran modally: the layer is found again.
    cLayer* still = cMultiProject::FindLayerById(GetCurrentProject(), layerId);
    if (still == nullptr || still->mClip != clip) {
        return;
    }
    if (chosen == kGroupItemEdit) {
        nTimelineMenus::Hooks().OpenColorGroupsPanel(*groups);
    } else if (chosen >= kGroupItemFirst && chosen < kGroupItemFirst + cLayerColorGroups::kCount) {
        SetColorGroupOfLayers(still, chosen - kGroupItemFirst);
    }
}

void EditLayerNameInPlace(cLayer* layer, cAIRequester* header) {
    if (layer == nullptr || !IsRequesterValid(header) || !header->HasGadget(kHeaderNameGadget)) {
        return;
    }
    const int32_t layerId = layer->mId;
    cMultiProject* clip = layer->mClip;
    cAIInlineEditor editor;
    editor.Init(layer->mName);
    editor.Open(header, kHeaderNameGadget, 0);
    if (editor.WasCancelled()) {
        return;
    }
    // The editor ran modally: the layer is found again, and an equal name changes nothing.
    cLayer* still = cMultiProject::FindLayerById(GetCurrentProject(), layerId);
    if (still != nullptr && still->mClip == clip) {
        RenameLayer(still, editor.mText);
    }
}

bool cTimelineLayerOptions::Open(cAIRequester* parent, int32_t areaId, int32_t y, int32_t height) {
    if (FindLayer() == nullptr || !OpenWindow(parent, areaId, y, height, HandleEvent)) {
        return false;
    }
    Build();
    return true;
}

void cTimelineLayerOptions::Build() {
    if (mWindow == nullptr) {
        return;
    }
    cAIRequester::RemoveAllGadgets(mWindow);
    const cLayer* layer = FindLayer();
    if (layer == nullptr) {
        return;
    }
    for (const cHeaderBox& box : LayoutHeader(layer, mWindow->mInnerWidth, mWindow->mInnerHeight)) {
        if (box.id == kHeaderOpacityGadget) {
            mWindow->AddScrollerPx(box.id, box.x, box.y, box.width, box.height,
                                   cAIScroller::kHorizontal | cAIScroller::kSlider, 256, 1,
                                   std::clamp(layer->mDensity, 0, 255), 0, 0, 0);
        } else if (box.id == kHeaderNameGadget || box.id == kHeaderBlendingModeGadget ||
                   box.id == kHeaderSourceCountGadget || box.id == kHeaderPanelNameGadget ||
                   box.id >= kHeaderFirstTrackGadget) {
            mWindow->AddTextPx(box.id, box.x, box.y, box.width, box.height, cWString());
            mWindow->SetGadgetRightButton(box.id, true);
            if (box.id == kHeaderNameGadget) {
                // The name reports while held: the layer drag follows the pointer.
                mWindow->SetGadgetHoldReport(box.id, true);
            }
        } else {
            mWindow->AddButtonPx(box.id, box.x, box.y, box.width, box.height, cWString(), 0);
            mWindow->SetGadgetRightButton(box.id, true);
            if (box.id == kHeaderThumbnailGadget) {
                // The thumbnail starts the layer drag too: it reports while held.
                mWindow->SetGadgetHoldReport(box.id, true);
            }
        }
        if (box.id != kHeaderBottomLine && box.id != kHeaderTopLine) {
            mWindow->SetGadgetHelp(box.id, GetLocalizedText(HelpOf(box.id)), cWString());
        }
    }
    Refresh();
}

void cTimelineLayerOptions::Refresh() {
    // The pending picture serves this refresh only.
    const cRGBABlock* pending = mPendingThumbnail;
    mPendingThumbnail = nullptr;
    if (mWindow == nullptr) {
        return;
    }
    const cLayer* layer = FindLayer();
    if (layer == nullptr) {
        return;
    }
    const cMultiProject* clip = layer->mClip;
    const bool current = clip->mCurrentLayer == layer;
    const bool hidden = HeaderGroupHidden(layer);
    // A hidden colour group's layer is a strip of the group's colour; a drop onto the layer shows in the selection's
    // colour.
    mWindow->mBackgroundColor = hidden ? clip->mColorGroups->GetColor(layer->mColorGroup)
                                       : GetSchemeColor(layer->mDropMarker == kDropOntoLayer
                                                            ? kSchemeHeaderSelected
                                                            : (current ? kSchemeHeaderCurrent : kSchemeHeaderOther));
    const std::vector<cHeaderBox> boxes = LayoutHeader(layer, mWindow->mInnerWidth, mWindow->mInnerHeight);
    for (const cHeaderBox& box : boxes) {
        if ((box.id == kHeaderBottomLine || box.id == kHeaderTopLine) && mWindow->HasGadget(box.id)) {
            const int32_t marker = box.id == kHeaderBottomLine ? kDropLineBottom : kDropLineTop;
            const uint32_t colour = (layer->mDropMarker & marker) != 0 ? GetSchemeColor(kSchemeHeaderSelected)
                                    : box.id == kHeaderBottomLine      ? GetSchemeColor(kSchemeHeaderLine)
                                                                       : mWindow->mBackgroundColor;
            cAIRequester::SetGadgetImage(mWindow, box.id, FilledImage(box.width, box.height, colour), 0);
        }
    }
    if (hidden) {
        mWindow->Redraw();
        return;
    }
    for (const cHeaderBox& box : boxes) {
        if (!mWindow->HasGadget(box.id)) {
            continue;
        }
        if (box.id == kHeaderColorGadget) {
            const uint32_t colour =
                clip->mColorGroups != nullptr ? clip->mColorGroups->GetColor(layer->mColorGroup) : 0;
            cAIRequester::SetGadgetImage(mWindow, box.id, FilledImage(box.width, box.height, colour), 0);
        } else if (const char16_t* icon = SwitchIcon(layer, box.id)) {
            if (cRGBABlock* image = LoadIconCopy(cWString(icon))) {
                cAIRequester::SetGadgetImage(mWindow, box.id, image, 0);
            }
        }
    }
    if (mWindow->HasGadget(kHeaderNameGadget)) {
        const cWString name = layer->mName.Length() > 0 ? layer->mName : GetLocalizedText(kTextHeaderNoName);
        mWindow->SetGadgetTextIfChanged(kHeaderNameGadget, name);
        const bool selected = IsLayerSelectionActive() && layer->mSelected != 0;
        mWindow->SetGadgetColor(
            kHeaderNameGadget,
            GetSchemeColor(selected ? kSchemeHeaderSelected : (current ? kSchemeHeaderCurrent : kSchemeHeaderOther)),
            0);
        mWindow->EnableGadget(kHeaderNameGadget, (layer->mFlags & cLayer::kFlagHidden) != 0 ? 0 : 1);
        mWindow->SetGadgetHelp(kHeaderNameGadget, name, cWString());
    }
    if (mWindow->HasGadget(kHeaderBlendingModeGadget)) {
        mWindow->SetGadgetTextIfChanged(kHeaderBlendingModeGadget, GetBlendingModeDisplayName(layer->mBlendingMode));
    }
    ShowOpacity(mWindow, layer->mDensity);
    ShowThumbnail(mWindow, layer, pending);
    ShowTrackLines(mWindow);
    ShowSourceCount(mWindow, layer);
    mWindow->Redraw();
}

int64_t cTimelineLayerOptions::HandleEvent(cAIRequester* window, uint32_t code, void* data) {
    auto* row = static_cast<cTimelineLayerOptions*>(window != nullptr ? window->mUserData : nullptr);
    if (row == nullptr) {
        return 1;
    }
    switch (code) {
    case kHeaderEventAskDelete:
    case kHeaderEventRowsClose:
    case kHeaderEventBounds:
        return 1;
    case kHeaderEventDeleted:
        row->WindowClosed();
        return 1;
    case kHeaderEventTyped:
        // Escape takes a running layer drag back.
        if (IsEscape(data) && CancelRunningTimelineDrag(kHeaderSlot)) {
            ReleaseHeaderDragRow();
        }
        return 1;
    default:
        break;
    }
    if ((code == kHeaderEventSliderMoved || code == kHeaderEventSliderSet) && data != nullptr) {
        const auto* scroll = static_cast<const cAIScrollEvent*>(data);
        cLayer* layer = row->FindLayer();
        if (scroll->gadget != kHeaderOpacityGadget || layer == nullptr) {
            return 1;
        }
        const double opacity = std::clamp(scroll->valueX / 255.0, 0.0, 1.0);
        if (code == kHeaderEventSliderMoved) {
            PreviewOpacity(layer, window, opacity);
        } else {
            ApplyOpacity(layer, opacity);
            ShowOpacity(window, layer->mDensity);
        }
        return 1;
    }
    // Only these events carry a pointer record.
    if (data == nullptr ||
        (code != kHeaderEventGadgetDown && code != kHeaderEventGadgetUp && code != kHeaderEventInnerPress &&
         code != kHeaderEventInnerHeld && code != kHeaderEventInnerReleased && code != kHeaderEventGadgetHeld &&
         code != kHeaderEventGadgetUpOutside)) {
        return 1;
    }
    const auto* event = static_cast<const cAIPointerEvent*>(data);
    const bool inner =
        code == kHeaderEventInnerPress || code == kHeaderEventInnerHeld || code == kHeaderEventInnerReleased;
    const int32_t gadget = inner ? 0 : event->gadget;
    int32_t areaX = 0;
    int32_t areaY = 0;
    HeaderToArea(window, gadget, *event, areaX, areaY);
    const bool dragGadget = gadget == kHeaderNameGadget || gadget == kHeaderThumbnailGadget;
    // The running layer drag follows the pointer and ends at the release (the layer may be gone by then).
    if (code == kHeaderEventInnerHeld || (code == kHeaderEventGadgetHeld && dragGadget)) {
        MoveHeaderLayerDrag(areaX, areaY, *event);
        return 1;
    }
    if (code == kHeaderEventInnerReleased || code == kHeaderEventGadgetUpOutside ||
        (code == kHeaderEventGadgetUp && dragGadget)) {
        EndHeaderLayerDrag(areaX, areaY, *event);
        return 1;
    }
    if (code == kHeaderEventGadgetHeld) {
        return 1;
    }
    cLayer* layer = row->FindLayer();
    if (layer == nullptr) {
        return code == kHeaderEventInnerPress ? 0 : 1;
    }
    cMultiProject* clip = layer->mClip;
    const bool context = (event->buttons & 2) != 0;
    const int32_t modifiers = event->modifiers & 3;
    if (code == kHeaderEventGadgetDown && gadget == kHeaderColorGadget && !context) {
        ShowLayerColorGroupChooser(layer);
        return 1;
    }
    if (code == kHeaderEventGadgetDown && event->gadget == kHeaderBlendingModeGadget && !context) {
        ShowBlendingModeMenu(layer);
        ShowLayerChange();
        return 1;
    }
    if (code == kHeaderEventGadgetDown && event->gadget == kHeaderColorRenderingGadget && !context) {
        ShowColorRenderingMenu(layer, window);
        ShowLayerChange();
        return 1;
    }
    if (code == kHeaderEventGadgetDown && event->gadget == kHeaderSourceCountGadget && !context) {
        ChooseScribblesSources(layer, window);
        ShowLayerChange();
        return 1;
    }
    if (code == kHeaderEventGadgetDown && IsSwitch(event->gadget)) {
        // The switches act on their release.
        return 1;
    }
    if (code == kHeaderEventInnerPress || (code == kHeaderEventGadgetDown && dragGadget)) {
        if (context) {
            ShowLayerPopupMenu(layer, kLayerMenuHeader, clip->mCurrentFrame);
            return code == kHeaderEventInnerPress ? 0 : 1;
        }
        if (modifiers != 0) {
            // Shift or toggle: the layers from the current one to this one become the layer selection.
            UpdateLayerSelection(layer, kSelectRange);
            HeaderRows().Refresh(true);
            return code == kHeaderEventInnerPress ? 0 : 1;
        }
        if (gadget == kHeaderNameGadget && event->doubleClick) {
            EditLayerNameInPlace(layer, window);
            return 1;
        }
        // The empty area keeps the press running (its moves and release come here) while the drag runs.
        const bool started = StartHeaderLayerDrag(row, layer, areaX, areaY, modifiers);
        return code == kHeaderEventInnerPress ? (started ? 1 : 0) : 1;
    }
    if (code == kHeaderEventGadgetDown) {
        if (context) {
            ShowLayerPopupMenu(layer, kLayerMenuHeader, clip->mCurrentFrame);
        }
        return 1;
    }
    if (code != kHeaderEventGadgetUp) {
        return 1;
    }
    switch (event->gadget) {
    case kHeaderCollapseGadget:
        ToggleLayerExpanded(layer);
        break;
    case kHeaderVisibleGadget:
        ToggleLayerVisibility(layer);
        break;
    case kHeaderLockGadget:
        ToggleLayerLock(layer);
        break;
    case kHeaderLightTableGadget:
        if (context) {
            nTimelineMenus::Hooks().RunAction("ToggleLTPanel");
            return 1;
        }
        ToggleLayerLightTable(layer);
        break;
    case kHeaderPreserveGadget:
        TogglePreserveTransparency(layer);
        break;
    case kHeaderStencilGadget:
        CycleLayerStencil(layer);
        break;
    case kHeaderLockPositionGadget:
        TogglePositionLock(layer);
        break;
    case kHeaderAutoBreakGadget:
        SetAutoBreakInstance(layer, !layer->IsAutoBreakInstance());
        break;
    case kHeaderAutoStretchGadget:
        SetAutoStretchLayer(layer, !layer->IsAutoCreateInstance());
        break;
    case kHeaderSquigglesGadget:
        ToggleScribbles(layer);
        break;
    case kHeaderTracksArrowGadget: {
        cTimelineTracks tracks = HeaderRows().GetTracks();
        tracks.mExpanded = !tracks.mExpanded;
        HeaderRows().SetTracks(tracks);
        RefreshLayerPanel(true);
        return 1;
    }
    case kHeaderApplyChangesGadget:
        layer->SetScribblesApplyChanges(!layer->GetScribblesApplyChanges());
        break;
    case kHeaderModeStepGadget: {
        const std::vector<cHeaderBox> boxes = LayoutHeader(layer, window->mInnerWidth, window->mInnerHeight);
        const cHeaderBox* box = FindBox(boxes, kHeaderModeStepGadget);
        const bool upper = box != nullptr && event->y < box->y + box->height / 2.0;
        const int32_t mode =
            upper ? GetPreviousBlendingMode(layer->mBlendingMode) : GetNextBlendingMode(layer->mBlendingMode);
        if (IsLayerSelectionActive() && layer->mSelected != 0) {
            SetBlendingModeOfLayers(mode);
        } else {
            SetLayerBlendingMode(layer, mode);
        }
        break;
    }
    default:
        return 1;
    }
    ShowLayerChange();
    return 1;
}
