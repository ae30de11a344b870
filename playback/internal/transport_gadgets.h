#pragma once
// What the two transport panels share: the icons and help of their buttons, the frame fields they read and filter,
// the rate field and the instance steps. User-interface thread only.
#include <cstdint>

#include "foundation/wide_string.h"

class cAIRequester;
class cRemoteControl;

namespace nTransportGadgets {

// The pointer buttons and modifiers of the toolkit's pointer records.
inline constexpr int32_t kRightButton = 2;
inline constexpr int32_t kShift = 1;

// The height of a row of gadgets and the gap between two rows, in interface units.
inline constexpr int32_t kRow = 17;
inline constexpr int32_t kRowGap = 2;

// The texts of the mark buttons.
inline constexpr uint32_t kTextMarkIn = 30411;
inline constexpr uint32_t kTextMarkOut = 30412;

// The image of a button (its selected image with `selected`); nothing while the icon is not installed.
void SetIcon(cAIRequester* window, int32_t id, const char16_t* name, bool selected);
// The help text of a gadget and the action it names, with the highlight on.
void SetHelp(cAIRequester* window, int32_t id, uint32_t help, const char16_t* action = u"");

// The number typed into a frame field: a time code in time-code mode, else a base-10 integer.
int32_t ReadFrameField(cAIRequester* window, int32_t id, double rate);
// Keeps only digits in a frame field, or digits and ':' in time-code mode.
void FilterFrameField(cAIRequester* window, int32_t id);
// A typed mark: the field's number minus the document's first frame number becomes the mark, which is enabled.
void SetMarkFromField(cRemoteControl& remote, cAIRequester* window, int32_t id, bool markIn);
// The marks' fields: the mark frames plus the document's first frame number, at the effective rate.
void ShowMarkFields(cRemoteControl& remote, cAIRequester* window, int32_t inField, int32_t outField);
// The rate field: the effective rate with its unit, red with " !" when it differs from the document's rate.
void ShowRateField(cRemoteControl& remote, cAIRequester* window, int32_t id);
// The play button as playback starts (selected, the pause image), pauses (the play image) or stops (unselected, the
// play image); nothing without a window.
enum class ePlayState { kStarted, kPaused, kStopped };
void ShowPlayState(cAIRequester* window, int32_t playId, ePlayState state);
// Whether the pointer is over the window or one of its child areas (a press there belongs to the window's panel).
bool PointerIsOverWindow(cAIRequester* window);
// Steps to the next (previous) instance of the current layer and shows where the transport now stands.
void GotoInstance(cRemoteControl& remote, bool next);

} // namespace nTransportGadgets
