#pragma once
#include <cstdint>

// The page view: the animation alone, fitted into the main window on black, as a flip-book player. The current clip
// plays when the layer panel shows a clip, the whole project when it shows the storyboard; through the camera when
// the transport's camera switch is on; with the clip's or the project's sound. Space pauses and resumes, the arrow
// keys step (Ctrl to the first or last frame, Shift by a second's worth of frames), a thin bar along the bottom edge
// shows the progress. Any other typed character, F1 to F12 or a left or right click ends it and the interface comes
// back. Nothing happens without a window or in a run nobody watches (it would wait for a key forever).
void ShowPageView();

// The size the picture is shown at: reduced to fit the screen with its proportions kept, never enlarged.
void FitPageToScreen(int32_t width, int32_t height, int32_t screenWidth, int32_t screenHeight, int32_t* fittedWidth,
                     int32_t* fittedHeight);

// The frame an arrow key goes to from frame: Left (right false) the previous one, with Shift a second's worth
// (the rate rounded down) back, with Ctrl the first; a result below 0 wraps round the count. Right the next one,
// with Shift a second's worth on, with Ctrl the last. Ctrl wins over Shift. The result of Right is not limited.
int32_t StepPageFrame(int32_t frame, bool right, bool ctrl, bool shift, int32_t frameCount, double frameRate);
