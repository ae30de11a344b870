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

inline constexpr std::array<cIconArtworkEntry, 28> kIconArtwork = {{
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
    {"InfoBarRooms", 13, 13},
}};

inline constexpr std::array<const char*, 2> kIconArtworkThemes = {"light", "dark"};
