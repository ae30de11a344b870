#include "panels/colour/palette_commands.h"

#include "foundation/file_path.h"
#include "foundation/wide_string_list.h"
#include "panels/colour/palette_entry_points.h"
#include "script/command_dispatcher.h"
#include "script/command_shared.h"
#include "script/command_table.h"
#include "tools/framework/script_arguments.h"

namespace {

// A folder's entries in listing order, sub-folders taken recursively; failures are not reported. The depth limit
// ends folder links that loop.
void LoadPaletteFolder(const cFilePath& folder, int32_t depth) {
    cWStringList names;
    if (depth > 64 || !folder.ListNames(names))
        return;
    for (int32_t i = 0; i < names.Count(); ++i) {
        const cFilePath entry = cFilePath::Combine(folder, names[i]);
        if (entry.IsDirectory())
            LoadPaletteFolder(entry, depth + 1);
        else
            nColorPanelPalette::Store().LoadPaletteFile(entry);
    }
}

// cv_loadpalette <file or folder>: one palette file, or every file of the folder and its sub-folders, each a new
// palette. The empty item whatever was loaded; "ERROR -1" without a name.
void CvLoadPalette(cCommandContext& context, const cWString& arguments) {
    cWString name;
    ExtractQuotedWord(arguments, name);
    if (name.IsEmpty()) {
        AppendCommandError(context, -1);
        return;
    }
    const cFilePath path = ResolveScriptFilePath(name);
    if (path.IsDirectory())
        LoadPaletteFolder(path, 0);
    else
        nColorPanelPalette::Store().LoadPaletteFile(path);
    AppendCommandError(context, 0);
}

// cv_savepalette [file]: the current palette as a palette text file (".pal"), the file chooser asking for a name when
// none is given. The empty item when saved, "ERROR -1" when not.
void CvSavePalette(cCommandContext& context, const cWString& arguments) {
    // Without a name the store asks for one.
    const cFilePath path = arguments.IsEmpty() ? cFilePath() : ResolveScriptFilePath(arguments);
    const int32_t saved = nColorPanelPalette::Store().SavePaletteFile(path);
    AppendCommandError(context, saved - 1);
}

} // namespace

void InstallPaletteCommands() {
    SetCommandHandler("cv_loadpalette", CvLoadPalette);
    SetCommandHandler("cv_savepalette", CvSavePalette);
}
