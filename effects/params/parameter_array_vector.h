#pragma once
#include <cstdint>
#include <functional>

#include "effects/params/parameter_tracks.h"
#include "foundation/value_array.h"

class cConfigFileInterface;

namespace nFilterStack {

// One vector of a grid.
struct cArrayVectorElement {
    double x = 0.0;
    double y = 0.0;

    bool operator==(const cArrayVectorElement& other) const { return x == other.x && y == other.y; }
};

// The most elements a grid may have (128 x 128): the filters' grids are some 20 x 15, and every element of an
// animated grid owns a key track, which the key list makes in a time that grows with the square of their number. A
// stored or requested size beyond it is refused.
constexpr int32_t kMostArrayVectorElements = 16384;

// A grid of 2D vectors (the vector field of the motion-blur and optic-flow filters), row after row: the element of
// column c and row r has the index c + r x width. Copies are deep.
class cArrayVector {
public:
    // width x height elements, all (0, 0). A negative count is taken as 0; a size beyond kMostArrayVectorElements
    // gives an empty grid.
    cArrayVector(int32_t width = 0, int32_t height = 0);
    cArrayVector(const cArrayVector& other);
    // Copies the size and the elements, reusing the storage when it is large enough.
    cArrayVector& operator=(const cArrayVector& other);
    virtual ~cArrayVector();

    // Sets the element to the two doubles; nothing happens outside the grid.
    void Set(int32_t column, int32_t row, const double* xy);
    // The element, or null outside the grid.
    cArrayVectorElement* Element(int32_t column, int32_t row);
    const cArrayVectorElement* Element(int32_t column, int32_t row) const;
    // The element of an index (c + r x width), or null outside the grid.
    cArrayVectorElement* At(int32_t index);
    const cArrayVectorElement* At(int32_t index) const;

    int32_t Width() const { return mWidth; }
    int32_t Height() const { return mHeight; }
    int32_t Count() const { return mElements.Count(); }

    // "_size_x" and "_size_y" (the current size when absent), then one text per row, "_value_<row>", read as
    // pairs of numbers split at each blank: missing elements of a row stay (0, 0), extra numbers are ignored, and a
    // number that is not finite reads as 0. A size with a negative count or beyond kMostArrayVectorElements is
    // refused: false, and the grid is unchanged.
    bool Load(const cConfigFileInterface& file, const cWString& section, const cWString& prefix);
    // The size, then each row as "%g %g " per element.
    bool Save(cConfigFileInterface& file, const cWString& section, const cWString& prefix) const;

    bool operator==(const cArrayVector& other) const;
    bool operator!=(const cArrayVector& other) const { return !(*this == other); }

private:
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    cValueArray<cArrayVectorElement> mElements;
};

// Whether a grid of the size may be made: both counts at least 0 and at most kMostArrayVectorElements elements.
bool IsArrayVectorSizeAllowed(int64_t width, int64_t height);

// Called with two whole numbers the user gave (the grid's new counts); the filter decides what to do with them.
using tArrayVectorSizeCallback = std::function<void(int32_t, int32_t)>;

// A grid of 2D vectors whose every element animates in its own point track (x, y, 0). The tracks are numbered from
// the first id onwards, one per element, and named after the parameter followed by the column and the row as
// two-digit numbers; loading and resizing remove them and create them again.
class cParameterArrayVector : public cTrackedParameter<cArrayVector> {
public:
    // Key-track ids firstKeyTrackId, firstKeyTrackId + 1, ... one per element (counter kind 1).
    cParameterArrayVector(cFilter* filter, const cWString& name, const cArrayVector& initial, bool notAnimated,
                          int32_t firstKeyTrackId, int32_t editorStyle, const cWString& label);
    ~cParameterArrayVector() override;

    // Installs the size callback (the filters that own a grid install theirs in their constructors).
    void SetSizeCallback(tArrayVectorSizeCallback callback);
    // Hands the two numbers to the size callback when one is installed (the grid's editor calls it).
    void CallSizeCallback(int32_t a, int32_t b);

    // Removes the tracks, loads the grid, creates the tracks again with consecutive ids from the old first id, then
    // reads their keys. A refused stored size keeps the grid, its tracks and their keys (false).
    bool Load(cConfigFile& file, const cWString& section, const cWString& prefix) override;
    // The grid, then the tracks.
    bool Save(cConfigFile& file, const cWString& section, const cWString& prefix) override;
    // Takes the ids as they are and creates one point track per element (an existing track only takes the name).
    void SetKeyTrackIds(const cValueArray<int32_t>& ids) override;
    // As every kind's SetValue, then the change callback and the value hook whether or not the grid is animated.
    void SetValue(const cArrayVector& value, tPassThrough a = 0) override;
    // A zero grid of the current size.
    cArrayVector StepValue() override;

    // A zero grid of the size, with new tracks (without keys) numbered from the old first id; a size that is not
    // allowed changes nothing.
    virtual void Resize(int32_t width, int32_t height);
    // When animated: every element becomes (0, 0), with a key holding it at the current time on every track.
    virtual void StoreZeroKey();

protected:
    // One track per element, in the order of the elements.
    int32_t TrackCount() const override { return mValue.Count(); }
    cKeyArgs TrackValue(const cArrayVector& grid, int32_t index) const override;
    bool ReadTracks(cArrayVector& grid, const double* time) const override;

private:
    // Removes every track of the grid and empties both id lists; the first id it had.
    int32_t DropTracks();
    // Ids firstId + i for every element of the value, and their tracks when animated.
    void MakeTracks(int32_t firstId);
    // Creates the track of every element with its value, named after the parameter and the element.
    void CreateElementTracks();
    // The element's track name suffix: " cc rr".
    static void TrackSuffix(const cArrayVector& grid, int32_t index, char* out, int32_t size);

    tArrayVectorSizeCallback mSizeCallback;
    // The id the tracks are numbered from, kept while the grid is empty.
    int32_t mFirstTrackId;
};

} // namespace nFilterStack
