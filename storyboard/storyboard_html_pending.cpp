// Parts of the HTML export pages that are not built yet: each answers as a page without that part would (no
// writers, empty texts, nothing drawn). They leave this file as they are built in their own files.
#include "storyboard/storyboard_html_export.h"

cPointerArray cStoryboard::cExportHTMLIndex::CreateStyleSheetWriters() {
    return cPointerArray();
}
cPointerArray cStoryboard::cExportHTMLIndex::CreateScriptWriters() {
    return cPointerArray();
}
cPointerArray cStoryboard::cExportHTMLSingle::CreateStyleSheetWriters() {
    return cPointerArray();
}
cPointerArray cStoryboard::cExportHTMLSingle::CreateScriptWriters() {
    return cPointerArray();
}
