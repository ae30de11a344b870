#pragma once
#include "script/command_dispatcher.h"

// "cv_recorder": start [layer|display [layer]], mode layer|display, stop, save, pause, resume (unpause, continue),
// on the current clip's drawing recorder.
void CvRecorder(cCommandContext& context, const cWString& arguments);
