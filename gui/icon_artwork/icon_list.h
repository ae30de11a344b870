#pragma once
#include <array>
#include <cstdint>

// The interface icons the toolkit draws, with their size in interface units. The artwork generator draws each one
// at scales 1, 2 and 3 into both installed themes ("light" ink for dark schemes, "dark" ink for light schemes) as
// "<name>.dip", "<name>-x2.dip" and "<name>-x3.dip".
struct cIconArtworkEntry {
    const char* name; // file name stem, without ".dip"
    int32_t width;
    int32_t height;
};

inline constexpr std::array<cIconArtworkEntry, 80> kIconArtwork = {{
    {"SystemClose", 11, 11},
    {"SystemIconify", 11, 11},
    {"SystemMaximize", 11, 11},
    {"SystemUserUI", 11, 11},
    {"SystemCollapsed", 11, 11},
    {"SystemUncollapsed", 11, 11},
    {"SystemCheck", 12, 12},
    {"SystemRadioSelect", 12, 12},
    {"SystemRadioUnselect", 12, 12},
    {"SystemMiniSlider", 14, 10},
    {"SystemPopup", 7, 7},
    {"SystemSticky", 7, 7},
    {"SystemPopupRight", 7, 7},
    {"SystemLeft", 9, 9},
    {"SystemRight", 9, 9},
    {"SystemUp", 9, 9},
    {"SystemDown", 9, 9},
    {"SystemUpDown", 9, 11},
    {"SystemScrollbarHorizontal", 7, 7},
    {"SystemScrollbarVertical", 7, 7},
    {"SliderHorizontalActive", 9, 15},
    {"SliderHorizontalInactive", 9, 15},
    {"SliderVerticalActive", 15, 9},
    {"SliderVerticalInactive", 15, 9},
    {"GadgetTabsPopup", 9, 9},
    {"Pin", 13, 13},
    {"Unpin", 13, 13},
    // The main panel's shape gadgets, their popups and its tool row.
    {"Shape-FreeHand-Dot-Single", 21, 21},
    {"Shape-FreeHand-Dot", 21, 21},
    {"Shape-FreeHand-Line", 21, 21},
    {"Shape-Fill-FreeHand-Line", 21, 21},
    {"Shape-Line", 21, 21},
    {"Shape-Fill-Line", 21, 21},
    {"Shape-Rectangle", 21, 21},
    {"Shape-Fill-Rectangle", 21, 21},
    {"Shape-Ellipse", 21, 21},
    {"Shape-Circle2Pts", 21, 21},
    {"Shape-Circle3Pts", 21, 21},
    {"Shape-Fill-Ellipse", 21, 21},
    {"Shape-Fill-Circle2Pts", 21, 21},
    {"Shape-Fill-Circle3Pts", 21, 21},
    {"Shape-Spline3Pts", 21, 21},
    {"Shape-Bezier", 21, 21},
    {"Shape-B-Spline", 21, 21},
    {"Shape-Fill-Bezier", 21, 21},
    {"Shape-Fill-B-Spline", 21, 21},
    {"Shape-FloodFill", 21, 21},
    {"Shape-CutBrush-Rectangle", 21, 21},
    {"Shape-CutBrush-Polygon", 21, 21},
    {"Shape-CutBrush-FreeHand", 21, 21},
    {"Shape-Brush-Magicstick", 21, 21},
    {"Shape-Selection-Rectangle", 21, 21},
    {"Shape-Selection-Circle", 21, 21},
    {"Shape-Selection-Polygon", 21, 21},
    {"Shape-Selection-FreeHand", 21, 21},
    {"Shape-Selection-Magicstick", 21, 21},
    {"Shape-Selection-Bezier", 21, 21},
    {"Shape-Selection-B-Spline", 21, 21},
    {"SelectionClear", 21, 21},
    {"Shape-Crop", 21, 21},
    {"Shape-Zoom-In", 21, 21},
    {"Shape-Zoom-Out", 21, 21},
    {"Shape-Zoom-Rect", 21, 21},
    {"Shape-Zoom-Hand", 21, 21},
    {"Shape-Panning-Tool", 21, 21},
    {"Shape-Transform", 21, 21},
    {"Shape-Warp", 21, 21},
    {"Shape-Deformation", 21, 21},
    {"Shape-Camera", 21, 21},
    {"Shape-Options", 21, 21},
    {"SelectionMask", 21, 21},
    {"Paper", 21, 21},
    {"LineSmoothing", 21, 21},
    {"Clear", 21, 21},
    {"InfoBarRooms", 13, 13},
    // The movie player's transport buttons.
    {"Remote-Play", 13, 13},
    {"Remote-Pause", 13, 13},
    {"Remote-Stop", 13, 13},
    {"Remote-LoopOff", 13, 13},
    {"Remote-LoopOn", 13, 13},
}};

inline constexpr std::array<const char*, 2> kIconArtworkThemes = {"light", "dark"};
