#pragma once

class cMultiProject;

// Frames per second of the project document that owns the clip, for turning frame numbers into time and back; a clip
// without a project document (or a null clip) counts 24.
double GetClipFrameRate(const cMultiProject* clip);
