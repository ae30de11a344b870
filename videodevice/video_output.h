#pragma once
// The video outputs of the plug-in Ferrule64: every V4L2 output node (v4l2loopback and the like) becomes a video-out
// listener that the plug-in registers with the program (host message 1128). The program sends it the changed regions
// of its canvas, centred or scaled; the listener keeps one frame of the node's size in 32-bit B, G, R, X and writes
// it to the node whenever the program flushes after a change. Nodes are reached through the capture I/O seam, so the
// fake devices of the tests serve as outputs too. The program calls every operation on its user-interface thread.

#include <string>
#include <vector>

#include "formats/video_out_listener.h"

class cCaptureIO;

struct cV4L2Output {
    cVideoListener base; // the part the program reads; first, so that the listener is the output
    cCaptureIO* io = nullptr;
    std::string path;
    std::string name;
    int fd = -1;
    uint32_t bytesPerLine = 0;
    std::vector<uint8_t> frame;
    bool changed = false;
};

// The output nodes the I/O offers, in position order, each with the size its node reports. The caller owns them.
std::vector<cV4L2Output*> FindVideoOutputs(cCaptureIO& io);
// Closes the node when open and frees the record.
void DestroyVideoOutput(cV4L2Output* output);
