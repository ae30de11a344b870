#pragma once
#include <cstdint>

#include "document/layer_merge.h"

class cAIRequester;

// The layer-merge options dialog: kind 1 shows the mode, stamp and erase rows above the three keep options, kind 2
// only the keep options. It edits its own copy of the options; the caller reads `accepted` after it returned.
class cLayerMergeDialog {
public:
    explicit cLayerMergeDialog(const cLayerMergeOptions& options) : options(options) {}

    // Kind 1 (OpenMerge) or 2 (OpenMergeAll), then the modal run.
    void OpenMerge();
    void OpenMergeAll();
    void Open(int32_t kind);
    // The window's events; answers 1.
    int64_t HandleEvent(uint32_t code, void* data);

    cAIRequester* window = nullptr;
    bool accepted = false;
    cLayerMergeOptions options;

private:
    void Refresh();
    void ChooseMode();
    void Close(bool accept);

    int32_t mKind = 1;
};

// The toolkit's answer to the document's request for the merge options: the dialog on the options, true (with the
// edits) when accepted.
bool EditLayerMergeOptionsInDialog(cLayerMergeOptions& options, int32_t kind);
