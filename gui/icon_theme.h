#pragma once
#include <cstdint>

class cFilePath;
class cRGBABlock;
class cWString;
class cWStringList;

// Interface icons are image files in a theme folder below the installation's "icons" folder ("light" icons for dark
// schemes, "dark" ones for light schemes). Icons are loaded once into a cache that lives for the whole run; an icon
// that could not be loaded is remembered as missing, so painting it again does not go to the disk again.
// User-interface thread only.

// Reads one icon file into a new image the cache then owns (deleted with delete); null when the file is missing or
// cannot be read. The program installs the reader of its icon format; until then every icon is missing.
using tIconFileLoader = cRGBABlock* (*)(const cFilePath& path);
void SetIconFileLoader(tIconFileLoader loader);

// The names of the folders in the installation's "icons" folder, in listing order; read on the first call that
// finds any and kept for the rest of the run.
const cWStringList& GetIconThemes();
// Makes the named theme current when it is installed; otherwise "light" when that is installed, else the first
// theme listed, else the empty name. Also makes the interface's icon lookup use this cache.
void SetIconTheme(const cWString& name);
// The current theme's folder name; empty before SetIconTheme.
const cWString& GetIconTheme();

// The image of the icon file of that name in the current theme, from the cache or loaded into it; null when it is
// missing or cannot be loaded (or the name is not a plain file name). The image belongs to the cache.
cRGBABlock* LoadThemeIcon(const cWString& name);

// Turns the image (premultiplied) into its disabled look in place: grey at a quarter of the opacity. Returns it.
cRGBABlock* MakeDisabledIcon(cRGBABlock* image);

// Frees the cached images and forgets the theme list and the current theme. Called at exit.
void FreeIconThemes();
