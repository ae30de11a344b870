#pragma once
// Numbers that several of the document's sources use: the texts naming undo steps and layers, display and input
// mode bits, and the frame rate of a clip that names none.
#include <cstdint>

namespace nEditConstants {

// Undo step names.
constexpr uint32_t kStepInsertFrames = 10085006;
constexpr uint32_t kStepNewLayer = 10085009;
constexpr uint32_t kStepAddExposures = 10085016;
constexpr uint32_t kStepRemoveExposures = 10085018;
constexpr uint32_t kStepInstanceCount = 10085054;
// The name of a new layer, and of a layer without one.
constexpr uint32_t kNameLayer = 25090;
constexpr uint32_t kTextClip = 9580105;
// The tool-context reason given around a stencil change.
constexpr uint32_t kReasonStencil = 11;

// The exposure-sheet cell that repeats the cell above.
constexpr char16_t kRepeatCell[] = u"-";

constexpr double kDefaultFrameRate = 24.0;

// Field display bits of the clip's views.
constexpr uint32_t kDisplayFieldView1 = 0x10;
constexpr uint32_t kDisplayFieldView2 = 0x20;

constexpr int32_t kInputModeClipSelection = 6;

} // namespace nEditConstants
