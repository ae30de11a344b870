#pragma once
// What the shape tests share: pointer events and a recorder of the clip as the shapes see it.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "foundation/wide_string.h"
#include "shell/input_queue.h"
#include "tools/shapes/shape_neighbours.h"

namespace nShapeTest {

inline constexpr uint32_t kShift = 1;
inline constexpr uint32_t kCtrl = 2;
inline constexpr uint32_t kLeft = 1;
inline constexpr uint32_t kRight = 2;

// A pointer event at (x, y) with the buttons and modifiers held.
inline cPenEvent Sample(double x, double y, uint32_t buttons, uint32_t modifiers = 0) {
    cPenEvent event(x, y);
    event.buttons = buttons;
    event.modifiers = modifiers;
    return event;
}

// The same with a valid pressure of one half.
inline cPenEvent Event(double x, double y, uint32_t buttons = 0, uint32_t modifiers = 0) {
    cPenEvent event = Sample(x, y, buttons, modifiers);
    event.pressureValid = 1;
    event.pressure = 0.5;
    return event;
}

// The clip as the shape sees it: the Shift constraints asked for, the redraws, the steps it takes (undo, fields,
// frames), frames and fields as plain numbers, and the layer paint operations, each run on `images` images.
class cClipRecorder : public nShapeNeighbours::cShapeHooks {
public:
    void ConstrainFreehandPointer(cPenEvent& event, bool constrain) override {
        (void)event;
        constraints.push_back(constrain);
    }
    void SetStrokeInProgress(bool on) override { strokeInProgress = on; }
    bool IsUserBreak() override { return escape; }
    void RequestClipRedraw() override { ++redraws; }
    bool HasPendingImageChange() override { return true; }
    void SaveImageForUndo() override { steps += "save "; }
    void UndoLast() override { steps += "undo "; }
    int32_t GetFieldDisplayMode() override { return fieldMode; }
    void SetFieldDisplay(int32_t mode) override {
        fieldMode = mode;
        steps += "field" + std::to_string(mode) + " ";
    }
    void UpdateAll() override { steps += "all "; }
    int32_t GetCurrentFrame() override { return frame; }
    void GetLayerFrames(int32_t& first, int32_t& last) override {
        first = firstFrame;
        last = lastFrame;
    }
    void GoToFrame(int32_t target) override {
        frame = target;
        steps += "frame" + std::to_string(target) + " ";
    }
    void RunLayerPaintOperation(const cWString& name, const cWString& title,
                                const std::function<void()>& paintImage) override {
        operationName = name;
        operationTitle = title;
        for (int32_t image = 0; image < images; ++image) {
            paintImage();
        }
    }

    std::vector<bool> constraints;
    bool strokeInProgress = false;
    bool escape = false;
    int32_t redraws = 0;
    std::string steps;
    int32_t fieldMode = 0;
    int32_t frame = 0;
    int32_t firstFrame = 0;
    int32_t lastFrame = 0;
    int32_t images = 1;
    cWString operationName;
    cWString operationTitle;
};

} // namespace nShapeTest
