#include "app/timeline_link.h"

#include "app/main_settings.h"
#include "timeline/timeline_layers.h"

void InstallTimelineLinks() {
    SetTimelineDnDImagePopupQuery([] { return GetMainSettings().timelineDnDImagePopup; });
}
