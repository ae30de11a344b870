#include "storyboard/storyboard_view.h"

// The timeline view is not in the program yet: its kind shows the thumbnails.
cPanelStoryboardView* GetStoryboardTimelineView() {
    return GetStoryboardThumbnailsView();
}
