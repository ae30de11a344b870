#include "timeline/xsheet_sources.h"

#include "document/multi_project.h"
#include "timeline/xsheet_model.h"

cXSheetSourcesGadget3::cXSheetSourcesGadget3(cXSheetSources3* sources, cAIRequester* parent, int32_t id,
                                             const cIntRect& rect, uint8_t thumbnails)
    : mSources(sources), mParent(parent), mId(id), mRect(rect), mThumbnails(thumbnails) {}

cXSheetSourcesGadget3::~cXSheetSourcesGadget3() = default;
