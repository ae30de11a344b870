#pragma once
// cv_clipsavestructure <path> <format> [keyword value]...: writes the current clip's structure for another
// application through the clip structure front ends. Formats (case ignored): PSD (mode all | image n | markin n
// markout n), CSV (allimages, csvonly, exposurelabel), Flix (originalfile, parametersimport, parametersfile, send,
// image n | markin n markout n), AfterEffects or JSON (fileformat, background, patterfolder, patternfile,
// onlyvisiblelayers, excludenames), sprite (layout, space). Keywords are exact; yes-no values are 1, on or true (any
// case). A script's double-quoted path reaches the command without its quotes: when the second word names no format,
// the path runs, blanks included, up to the first later word that does. Answers an empty item when the front end
// wrote its file, "-1" when it failed, for fewer than two words and for an unknown format.
#include "script/command_dispatcher.h"

void CvClipSaveStructure(cCommandContext& context, const cWString& arguments);
