#include "timeline/timeline_hooks.h"

#include "document/neighbours.h"
#include "document/selection.h"
#include "timeline/xsheet_edits.h"

namespace {

class cTimelineSeams : public nTimeline::cTimelineHooks {
public:
    void PasteSheetCells() override { PasteXSheetSourceFrames(); }
};

class cSheetCellSeams : public nSelection::cSheetCellHooks {
public:
    void SelectAllCells() override { SelectAllXSheetSourceFrames(); }
    void CopySelectedCells() override { CopyXSheetSourceFrames(); }
};

cTimelineSeams gTimelineSeams;
cSheetCellSeams gSheetCellSeams;

} // namespace

void InstallTimelineHooks() {
    nTimeline::InstallHooks(&gTimelineSeams);
    nSelection::InstallHooks(&gSheetCellSeams);
}
