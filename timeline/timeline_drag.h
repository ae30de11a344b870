#pragma once
#include <cstdint>

// A drag over the timeline: a press on a layer header, a time bar or the rows' own areas makes one, it receives every
// pointer move while the button is held and the release, and then performs one edit. Positions are pixels of the
// layer-rows window. Modifier bits: 1 shift (extend), 2 toggle (extend or copy), 4 the navigation modifier.
class cTimelineDrag {
public:
    cTimelineDrag() = default;
    virtual ~cTimelineDrag() = default;
    cTimelineDrag(const cTimelineDrag&) = delete;
    cTimelineDrag& operator=(const cTimelineDrag&) = delete;

    // A pointer move while the button is held.
    virtual void Move(int32_t x, int32_t y, int32_t button, int32_t modifiers) = 0;
    // The release: the drag commits its edit and restores what it changed of the cursor. Its owner deletes it after.
    virtual void End(int32_t x, int32_t y, int32_t button, int32_t modifiers) = 0;
    // Escape: the drag undoes its preview. True when it has ended and its owner must delete and forget it.
    virtual bool Cancel() = 0;
};
