#pragma once
// Test support: a clip view that records what the clip asks of it.
#include <cstdint>
#include <vector>

#include "document/clip_views.h"

struct cRedraw {
    int32_t x, y, width, height;
    uint32_t flags;
    bool operator==(const cRedraw&) const = default;
};

class cRecordingClipView : public cClipView {
public:
    cRecordingClipView(uint32_t kind, uint32_t mask) {
        mKind = kind;
        mEventMask = mask;
    }
    void RedrawRegion(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t flags) override {
        redraws.push_back(cRedraw{x, y, width, height, flags});
    }
    void SetPixel(int32_t x, int32_t y, uint32_t flags) override { pixels.push_back(cRedraw{x, y, 1, 1, flags}); }
    void Notify(uint32_t event, intptr_t parameter) override {
        events.push_back(event);
        data.push_back(parameter);
    }
    void Close(int32_t reason) override { closes.push_back(reason); }
    bool WindowToClip(double windowX, double windowY, double& clipX, double& clipY) override {
        ++picks;
        clipX = windowX + offset;
        clipY = windowY + offset;
        return hits;
    }
    void DrawLine(double, double, double, double, uint32_t) override { ++lines; }
    void Invalidate() override { ++invalidations; }

    std::vector<cRedraw> redraws;
    std::vector<cRedraw> pixels;
    std::vector<uint32_t> events;
    std::vector<intptr_t> data;
    std::vector<int32_t> closes;
    int32_t picks = 0;
    int32_t lines = 0;
    int32_t invalidations = 0;
    bool hits = false;
    double offset = 0.0;
};

// The areas the update callback was given.
inline std::vector<cRedraw> gCallbackUpdates;
inline void RecordUpdate(int32_t x, int32_t y, int32_t width, int32_t height) {
    gCallbackUpdates.push_back(cRedraw{x, y, width, height, 0});
}
