#include "app/timeline_link.h"

#include "app/main_settings.h"
#include "document/neighbours.h"
#include "timeline/timeline_layers.h"

namespace {

class cTimelineRowsLink : public nTimeline::cTimelineHooks {
public:
    void SetDraggedRange(cLayer* layer, int32_t firstFrame, int32_t frameCount, bool extend) override {
        GetTimelineLayers().SetDraggedRange(layer, firstFrame, frameCount, extend);
    }
    void ClearDraggedRange() override { GetTimelineLayers().ClearDraggedRange(); }
    void RedrawLayerRow(cLayer* layer) override { GetTimelineLayers().RedrawLayerRow(layer); }
};
cTimelineRowsLink gTimelineRows;

} // namespace

void InstallTimelineLinks() {
    nTimeline::InstallHooks(&gTimelineRows);
    SetTimelineDnDImagePopupQuery([] { return GetMainSettings().timelineDnDImagePopup; });
}
