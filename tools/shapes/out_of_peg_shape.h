#pragma once
// The out-of-peg shape ("Out Of Peg"): moves, turns and scales one light-table level's drawing on the canvas. It
// edits the level's placement in the out-of-pegs store through the light table, with a frame and handles over the
// drawing, while a worker thread recomposes the frame so that the canvas follows the gesture. The light table makes
// one per edit; it is pushed as a temporary paint target over the current shape and ends with Apply, Abort or a
// double click, which bring the previous shape back, and then frees itself. User-interface thread, except the
// composition job.
#include <atomic>
#include <cstdint>

#include "foundation/thread.h"
#include "shell/input_queue.h"
#include "tools/framework/out_of_pegs.h"
#include "tools/shapes/shape.h"

class cMultiProject;
class cRGBABlock;

class cShapeOutOfPeg : public cShape {
public:
    // The composition job: recomposes the current clip's frame (every light-table level through its placement).
    class cJob : public nOS::cThread {
    public:
        cJob();
        ~cJob() override;
        void Run() override;
        std::atomic<uint8_t> done{0}; // set once, at the end of Run
        cMultiProject* clip = nullptr;  // the clip recomposed, set before each start
        cRGBABlock* work = nullptr;     // owned: the job's own work image of the clip's size
    };

    int32_t state = 0;               // 0 idle, 1 while a button is held after a press on the canvas
    int32_t level = 0;               // the light-table level (out-of-pegs key) whose placement is edited
    cOutOfPegs::cValue placement;    // the shape's copy of the level's placement
    int32_t mode = 0;                // gesture of the current drag: 0 move, 1 rotate, 2 zoom, 3 none
    int32_t corner = 0;              // 1 to 4: the corner handle of the last press (with mode 2)
    cPenEvent lastEvent;             // the previous pointer event of the drag
    cJob* job = nullptr;             // owned; null until the first composition
    uint8_t restartPending = 1;      // a recomposition was asked while the job was running
};

// What the shape needs of the light table: the placements of its levels (each access under the light table's lock;
// move, rotate and zoom also change the other enabled levels when the light table links them), the key being
// edited, the light table's key buttons, and the status bar. The defaults work on the store alone, keep the current
// key here and show nothing; the application installs the light table's. Installing null restores the defaults.
namespace nOutOfPegShape {
class cOutOfPegHooks {
public:
    virtual ~cOutOfPegHooks() = default;
    virtual cOutOfPegs::cValue GetOutOfPeg(int32_t key, bool* found);
    virtual void SetOutOfPeg(int32_t key, const cOutOfPegs::cValue& placement);
    virtual void MoveOutOfPeg(int32_t key, double dx, double dy);
    virtual void RotateOutOfPeg(int32_t key, double radians);
    virtual void ZoomOutOfPeg(int32_t key, double factor);
    virtual int32_t GetCurrentOutOfPegKey();
    virtual void SetCurrentOutOfPegKey(int32_t key);
    virtual void RefreshOutOfPegGadgets() {}
    // The status bar's main and right texts.
    virtual void SetStatusText(const cWString& main, const cWString& right) {
        (void)main;
        (void)right;
    }
};
cOutOfPegHooks& Hooks();
void InstallHooks(cOutOfPegHooks* hooks);
} // namespace nOutOfPegShape

// Makes a shape for the key's placement, pushes it as the temporary paint target (an out-of-peg shape that is the
// target already is replaced and freed) and records it as the current out-of-peg shape.
cShapeOutOfPeg* CreateOutOfPegShape(int32_t key);
// The out-of-peg shape that exists, or null.
cShapeOutOfPeg* GetCurrentOutOfPegShape();
// After a change of the current key's placement made outside the shape: the placement is read again into the current
// shape, then the job is started (start) or stopped, which waits for the recomposition, and the clip is marked for
// redraw. Nothing without an out-of-peg shape.
void ReloadOutOfPegShape(bool start);
// Ends the out-of-peg shape when it is the temporary paint target: the previous shape comes back.
void EndOutOfPegShape();
