#pragma once
#include <cstdint>

#include "foundation/wide_string.h"

class cAIRequester;

// The gadget record. Only the fields the requester and its gadget lists read today are here; the kinds, the
// painter, text fields and the other records of a gadget are added to this class as they are built.
class cAIButton {
public:
    cAIButton(cAIRequester* owner, int32_t id, int32_t serial) : mId(id), mSerial(serial), mOwner(owner) {}
    virtual ~cAIButton() = default;
    cAIButton(const cAIButton&) = delete;
    cAIButton& operator=(const cAIButton&) = delete;

    // Repaints the gadget; the standard painter is not built yet, so this draws nothing.
    virtual void Draw() {}

    static constexpr uint32_t kPointerTransparent = 0x8000; // the pointer passes through the gadget
    static constexpr uint32_t kLabelOutside = 0xC3;         // label placements that put the label outside the gadget
    static constexpr uint32_t kLabelErase = 0x1000;         // the next draw erases the label

    int32_t mId = 0;
    int32_t mSerial = 0;
    cAIRequester* mOwner = nullptr;
    // Inclusive rectangle in the owner's frame coordinates.
    int32_t mX1 = 0;
    int32_t mY1 = 0;
    int32_t mX2 = 0;
    int32_t mY2 = 0;
    uint32_t mFlags = 0;
    cWString mLabel;
    uint32_t mLabelFlags = 0;
};
