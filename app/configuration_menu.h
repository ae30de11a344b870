#pragma once
// The configuration menu of the start-up dialog: switches to another configuration set, goes back to the default
// configuration root or picks any folder as the root, and takes over the settings that earlier versions of the
// product (and the maker's earlier product) left in the user's application-data folder: their sets copied or moved
// into the current root, or their root used as it is. User-interface thread only.
#include <cstdint>

#include "foundation/file_path.h"
#include "foundation/wide_string.h"

class cWStringList;

// Menu identifiers: the sets are numbered from 1 in the order of the set list; the earlier roots k from 0.
inline constexpr int32_t kConfigMenuDefaultRoot = 9999;
inline constexpr int32_t kConfigMenuChooseRoot = 10000;
inline constexpr int32_t kConfigMenuUseEarlier = 11000;
inline constexpr int32_t kConfigMenuCopyEarlier = 12000;
inline constexpr int32_t kConfigMenuMoveEarlier = 13000;

// Builds the menu, pops it at the pointer and carries out the choice (nothing when it is cancelled).
void ShowConfigurationMenu();
// Carries out one choice of the menu whose earlier roots were listed as given.
void RunConfigurationMenuChoice(int32_t id, const cWStringList& earlierRoots);

// The entries of the application-data folder that carry one of the known names of earlier configuration roots (case
// ignored), in listing order; the current product's own root is never among them. The list is cleared first.
void FindEarlierConfigurationRoots(cWStringList& roots);

// Every sub-folder of the folder becomes a new set of the current root, named after the folder's last component and
// the sub-folder ("alpha default"; "alpha default (2)" and up when that name, case ignored, is taken). The current set
// stays selected; the set list is read again from the disk afterwards, so only folders that arrived become sets.
void CopyConfigurationSetsFrom(const cFilePath& folder);
void MoveConfigurationSetsFrom(const cFilePath& folder);

// The folder the user picked as the configuration root: a folder without "system.ini" that is not already named like
// the product's root gets that root made inside it. False when the resulting folder does not exist or could not be
// taken into use (nothing changes then).
bool UseChosenConfigurationRoot(const cFilePath& chosen);
