#pragma once
// The stroke-recording shape ("stroke"): while it is the temporary paint target, the strokes drawn on the canvas are
// painted by the current tool and recorded into a saved-path record, one key per sample (position with its tangents,
// pen down and up), timed either one frame per sample or with the real timing of the pointer. When the shape is left
// (the recorder's stop button, another shape), the recording goes to the stroke recorder. User-interface thread only.
#include <cstdint>

#include "shell/input_queue.h"
#include "tools/shapes/shape.h"

class cKeyFramerPath;

struct cStrokeRecordShape : cShape {
    cKeyFramerPath* path; // the record the keys go to; null once the recording ended
    uint8_t realTime;    // 1: keys at the pointer's real time, in frames
    int32_t state;       // 0 up, 1 pressed, 2 moving
    double time;         // the time of the next sample
    int32_t samples;     // samples recorded
    int32_t samplesAtPress;
    double timeAtPress;
    double timeAtRelease;
    double wallStart; // the wall-clock seconds of time 0; 0 until the first real-time sample
    cPenEvent previous;
    cPenEvent segmentStart;
    cPenEvent current;
    uint8_t firstPiece;
};

// The shape set up to record into the path; the caller makes it the paint target.
cShape* SelectStrokeShape(cKeyFramerPath* path, bool realTime);
// Makes the recording shape the temporary paint target; false without a path.
bool StartStrokeRecording(cKeyFramerPath* path, bool preserveTime);
// Ends the recording: the shape is left when it is current, and the recording goes to the stroke recorder.
void StopStrokeRecording();
// The recording shape's record (tests).
cStrokeRecordShape* GetStrokeRecordShape();
// The stroke recorder's canvas side, installed at start-up.
void InstallStrokeRecordingHooks();
