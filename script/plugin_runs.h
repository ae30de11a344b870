#pragma once
// Running loaded plug-ins: their about text, a run with parameters on an area of the current image, a run frame by
// frame over images of the current layer, messages, and the plug-in menu entries that plug-ins register. Every call
// into a plug-in goes through the host's call helpers (script/plugin_host.h). A run that paints into the current image
// through the host callback is one undo step. User-interface thread.
#include <cstdint>
#include <functional>

#include "foundation/wide_string.h"

class cWStringList;
struct cPluginRecord;

// Loads the plug-in (from the plug-in folders) and shows its about text: 1 when it is loaded, else 0.
int32_t RunPluginAbout(const char* path);
// Runs PI_Parameters on the rectangle (corners in any order, clipped to the current clip) with the text (leading
// blanks removed; null stays null). The plug-in's result; 0 when it cannot be loaded, the rectangle misses the clip
// or the export is missing. With a text the plug-in's area is put back afterwards.
int32_t RunPluginParameters(const char* path, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const char* text);
// PI_Msg's result; 0 when the plug-in has no PI_Msg.
int32_t SendPluginMessage(cPluginRecord* record, int32_t message, void* window, void* data);
// The image run (message 130): the plug-in's PI_SequenceStart, then PI_Start, PI_Work and PI_Finish for each image of
// the current layer that the run covers, then PI_SequenceFinish. The run's result.
int32_t RunPluginOnImages(cPluginRecord* record);

// The plug-in menu entries (message 948): library path, full menu path and entry text, in the order they were added.
void AddPluginMenuEntry(const cWString& library, const cWString& menuPath, const cWString& text);
void ListPluginMenuLibraries(cWStringList& libraries);
void ListPluginMenuEntryPaths(cWStringList& paths);
void ListPluginMenuTexts(cWStringList& texts);

// The image-run counter (non-zero while a message-130 run is in progress) and the current-image-changed flag (set
// before each frame of an image run, cleared when the display image was brought up to date).
int32_t GetPluginImageRunCount();
bool IsPluginImageChanged();
void ClearPluginImageChanged();

// The frame-run service: runs a job over the images of the current layer that the layer's settings select (the
// current image on an image layer; the image selection, or else the whole layer, on the others). The sequence start
// gets the image count (0 cancels the run); each image is made current and handed to the frame operation with its
// index and the count (0 stops the run), then stored; the progress gauge's stop ends the run. The current frame is
// restored and the sequence finish called at the end. The whole run is one undo step named after the job. The
// result of the last frame operation, 0 when none ran.
struct cLayerFramesJob {
    std::function<int32_t(int32_t count)> sequenceStart;
    std::function<int32_t(int32_t index, int32_t count)> frame;
    std::function<void()> sequenceFinish;
    cWString name;
    cWString title;
};
int32_t RunLayerFramesJob(const cLayerFramesJob& job);
