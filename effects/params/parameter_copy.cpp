/*
 * Copies key tracks from one parameter to another by position: track i of the source replaces
 * track i of the destination, whatever ids the two use on their filters' key lists.
 */
#include "effects/params/parameter_copy.h"

#include "effects/filters/filter.h"
#include "effects/keys/key_list.h"

namespace nFilterStack {

void CopyParameterKeys(cParameter* destination, cParameter* source) {
    if (destination == nullptr || source == nullptr)
        return;
    cKeyList* targetKeys = destination->Filter() != nullptr ? destination->Filter()->KeyList() : nullptr;
    cKeyList* sourceKeys = source->Filter() != nullptr ? source->Filter()->KeyList() : nullptr;
    if (targetKeys == nullptr || sourceKeys == nullptr)
        return;
    const cValueArray<int32_t> targetIds = destination->KeyTrackIds();
    const cValueArray<int32_t> sourceIds = source->KeyTrackIds();
    // With two destination tracks and one source track, only the first is copied and the second is
    // left alone.
    for (int32_t i = 0; i < targetIds.Count() && i < sourceIds.Count(); ++i)
        targetKeys->CopyTrackKeys(sourceKeys, sourceIds[i], targetIds[i]);
    destination->Refresh();
}

} // namespace nFilterStack
