#pragma once
// The out-of-pegs store: one placement (an offset, a rotation and a scale) per integer key, for drawings that lie off
// their pegs. The light table keys the placements by its level numbers (-10 to 10) and reads and writes them under its
// own lock; the store has no lock of its own. The same object keeps the pegs bar settings (which pegs, at the top or
// the bottom edge), stored in section "OutOfPegs". One store exists, made at start-up.
#include <cstdint>

#include "foundation/hash_table.h"

// One placement: offsets in image pixels, the angle in radians (kept in -pi..pi), the scale (never below 0.01).
struct cOutOfPegPlacement {
    double x = 0.0;
    double y = 0.0;
    double angle = 0.0;
    double zoom = 1.0;

    void SetPosition(double newX, double newY) {
        x = newX;
        y = newY;
    }
    // The remainder of the angle by 2 pi (its sign kept), then brought into -pi..pi; exactly -pi stays.
    void SetAngle(double radians);
    // Factors not above 0.01 store 0.01.
    void SetZoom(double factor);
    double GetAngle() const { return angle; }
    double GetZoom() const { return zoom; }
    // Anything but the identity (0, 0, 0, 1).
    bool IsDisplaced() const;
};

class cOutOfPegs : public cHashTable<int, cOutOfPegPlacement> {
public:
    using cValue = cOutOfPegPlacement;

    cOutOfPegs() : cHashTable<int, cOutOfPegPlacement>(101, 0.75) {}

    // The key's placement, or the identity when it has none; `found` (when given) tells which.
    cValue GetValue(int32_t key, bool* found) const;
    void SetValue(int32_t key, const cValue& value);
    void RemoveValue(int32_t key);
    void RemoveAll();

    // The pegs bar: type 0 none, 1 three circular pegs, 2 flat-circular-flat, 3 oblong-circular-oblong, 4 flat pegs
    // closer together; position 0 along the top edge, 1 along the bottom.
    int32_t GetPegsBarType() const { return mBarType; }
    void SetPegsBarType(int32_t type) { mBarType = type; }
    int32_t GetPegsBarPosition() const { return mBarPosition; }
    void SetPegsBarPosition(int32_t position) { mBarPosition = position; }

    // "OOPPegsBarBar" and "OOPPegsBarPosition" of section "OutOfPegs", decimal integers; loading takes the current
    // values as defaults.
    void LoadSettings();
    void SaveSettings() const;

private:
    int32_t mBarType = 2;
    int32_t mBarPosition = 0;
};

// The program's one store.
cOutOfPegs& GetOutOfPegs();
