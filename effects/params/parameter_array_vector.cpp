/*
 * Keeps a grid of 2D vectors in one array, stores it as text rows, and ties each element to a key
 * track of its own. Element i of the value, entry i of the id list and track i belong together, so
 * a change of size has to rebuild all three. Load and Resize share one path for this: DropTracks
 * while the old ids are still listed, then the new mValue, then MakeTracks, which counts the
 * elements of mValue. TrackValue and ReadTracks convert between an element and the point its track
 * holds.
 */
#include "effects/params/parameter_array_vector.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "effects/keys/key_list.h"
#include "effects/params/internal/parameter_keys.h"
#include "foundation/config_file.h"
#include "foundation/wide_string_list.h"

namespace nFilterStack {

// ---- cArrayVector -------------------------------------------------------------------------------------------------

bool IsArrayVectorSizeAllowed(int64_t width, int64_t height) {
    // The limit on each count is tested before the product, so the 64-bit product stays at or
    // below 2^28 and cannot overflow. A zero count passes: 0 x 4 is allowed and keeps its shape,
    // while 16385 x 0 is refused.
    return width >= 0 && height >= 0 && width <= kMostArrayVectorElements && height <= kMostArrayVectorElements &&
           width * height <= kMostArrayVectorElements;
}

// The members start as an empty 0 x 0 grid, and a refused size leaves them so. Only negative
// counts are clamped: (-2, 3) becomes 0 x 3, but (129, 128) becomes 0 x 0.
cArrayVector::cArrayVector(int32_t width, int32_t height) : mElements(0) {
    const int32_t w = width > 0 ? width : 0;
    const int32_t h = height > 0 ? height : 0;
    if (IsArrayVectorSizeAllowed(w, h)) {
        mWidth = w;
        mHeight = h;
        mElements = cValueArray<cArrayVectorElement>(w * h);
    }
}

cArrayVector::cArrayVector(const cArrayVector& other)
    : mWidth(other.mWidth), mHeight(other.mHeight), mElements(other.mElements) {}

cArrayVector& cArrayVector::operator=(const cArrayVector& other) {
    mWidth = other.mWidth;
    mHeight = other.mHeight;
    mElements = other.mElements;
    return *this;
}

cArrayVector::~cArrayVector() = default;

void cArrayVector::Set(int32_t column, int32_t row, const double* xy) {
    cArrayVectorElement* element = Element(column, row);
    if (element != nullptr && xy != nullptr) {
        element->x = xy[0];
        element->y = xy[1];
    }
}

cArrayVectorElement* cArrayVector::Element(int32_t column, int32_t row) {
    // The column needs its own test, because a wrong one can still give an index inside the array:
    // in a 3 x 2 grid, (3, 0) would land on index 3, which is element (0, 1).
    if (column < 0 || column >= mWidth || row < 0 || row >= mHeight) {
        return nullptr;
    }
    return &mElements[column + row * mWidth];
}

const cArrayVectorElement* cArrayVector::Element(int32_t column, int32_t row) const {
    if (column < 0 || column >= mWidth || row < 0 || row >= mHeight) {
        return nullptr;
    }
    return &mElements[column + row * mWidth];
}

cArrayVectorElement* cArrayVector::At(int32_t index) {
    return index >= 0 && index < mElements.Count() ? &mElements[index] : nullptr;
}

const cArrayVectorElement* cArrayVector::At(int32_t index) const {
    return index >= 0 && index < mElements.Count() ? &mElements[index] : nullptr;
}

namespace {

// Load and Save both build their row names here, so the two cannot drift apart: prefix "G" and row
// 1 give "G_value_1".
cWString ArrayVectorRowKey(const cWString& prefix, int32_t row) {
    cWString key = prefix;
    key += cWString::Format(u"_value_%d", int(row));
    return key;
}

// A number of a stored row; one that is not finite would reach every pixel the grid moves: it reads as 0.
double ArrayVectorNumber(const cWString& text) {
    const double value = text.ToDouble();
    return std::isfinite(value) ? value : 0.0;
}

} // namespace

bool cArrayVector::Load(const cConfigFileInterface& file, const cWString& section, const cWString& prefix) {
    const int32_t width = file.GetInt(section, ParameterKey(prefix, u"_size_x"), mWidth);
    const int32_t height = file.GetInt(section, ParameterKey(prefix, u"_size_y"), mHeight);
    // Tested before the grid is allocated, so a huge stored size costs no memory and *this is
    // still untouched.
    if (!IsArrayVectorSizeAllowed(width, height)) {
        return false;
    }
    // The rows are read into a fresh zero grid, not over the old one. A missing row or element
    // therefore becomes (0, 0) even when the stored size equals the current one.
    cArrayVector loaded(width, height);
    cWStringList pieces;
    const cWString blank(u" ");
    for (int32_t row = 0; row < height; ++row) {
        const cWString text = file.GetString(section, ArrayVectorRowKey(prefix, row), u"");
        text.Split(pieces, blank);
        // An element is taken only when both of its numbers exist. With "1 2 3", column 1 would
        // need piece 3 of only 3 pieces, so the loop stops and the lone 3 is dropped.
        for (int32_t column = 0; column < width && 2 * column + 1 < pieces.Count(); ++column) {
            cArrayVectorElement* element = loaded.Element(column, row);
            element->x = ArrayVectorNumber(pieces[2 * column]);
            element->y = ArrayVectorNumber(pieces[2 * column + 1]);
        }
    }
    *this = loaded;
    return true;
}

bool cArrayVector::Save(cConfigFileInterface& file, const cWString& section, const cWString& prefix) const {
    file.SetInt(section, ParameterKey(prefix, u"_size_x"), mWidth);
    file.SetInt(section, ParameterKey(prefix, u"_size_y"), mHeight);
    for (int32_t row = 0; row < mHeight; ++row) {
        cWString text;
        for (int32_t column = 0; column < mWidth; ++column) {
            const cArrayVectorElement* element = Element(column, row);
            // %g keeps six significant digits, so 1234567 is stored as 1.23457e+06 and does not
            // come back exactly. The blank after each pair separates it from the next.
            text += cWString::Format(u"%g %g ", element->x, element->y);
        }
        file.SetString(section, ArrayVectorRowKey(prefix, row), text);
    }
    return true;
}

bool cArrayVector::operator==(const cArrayVector& other) const {
    // The shape is compared as well as the count, since 2 x 3 and 3 x 2 both hold six elements.
    // Equal counts also keep the index below valid for both arrays.
    if (mWidth != other.mWidth || mHeight != other.mHeight || Count() != other.Count()) {
        return false;
    }
    for (int32_t i = 0; i < Count(); ++i) {
        if (!(mElements[i] == other.mElements[i])) {
            return false;
        }
    }
    return true;
}

// ---- cParameterArrayVector ----------------------------------------------------------------------------------------

cParameterArrayVector::cParameterArrayVector(cFilter* filter, const cWString& name, const cArrayVector& initial,
                                             bool notAnimated, int32_t firstKeyTrackId, int32_t editorStyle,
                                             const cWString& label)
    : cTrackedParameter<cArrayVector>(filter, name, kParameterTypeArrayVector, notAnimated, 0, editorStyle, label,
                                      cWString(), initial, cArrayVector(initial.Width(), initial.Height())),
      mFirstTrackId(firstKeyTrackId) {
    // Only ids are registered here; the tracks are created in SetKeyTrackIds, once the final ids
    // are known.
    for (int32_t i = 0; i < initial.Count(); ++i) {
        AddKeyTrackId(firstKeyTrackId + i, kCounterKindPoint);
    }
}

cParameterArrayVector::~cParameterArrayVector() {
    mSizeCallback = nullptr;
}

void cParameterArrayVector::SetSizeCallback(tArrayVectorSizeCallback callback) {
    mSizeCallback = std::move(callback);
}

void cParameterArrayVector::CallSizeCallback(int32_t a, int32_t b) {
    // Calling an empty std::function throws, so a grid without a callback has to be caught here.
    if (mSizeCallback) {
        mSizeCallback(a, b);
    }
}

void cParameterArrayVector::TrackSuffix(const cArrayVector& grid, int32_t index, char* out, int32_t size) {
    // The width of 1 for an empty grid avoids a division by zero. In a grid 3 wide, index 5 gives
    // " 02 01"; %02d is a minimum, so column 127 is written with three digits.
    const int32_t width = grid.Width() > 0 ? grid.Width() : 1;
    std::snprintf(out, size_t(size), " %02d %02d", int(index % width), int(index / width));
}

int32_t cParameterArrayVector::DropTracks() {
    // A copy of the list, because ClearKeyTrackIds empties the original before the first id is
    // returned.
    const cValueArray<int32_t> ids = KeyTrackIds();
    // An empty grid has no id left: the first id it had before is kept for the grid that follows, so that it does
    // not number its tracks from 0 into the ids of the filter's other parameters.
    const int32_t firstId = ids.Count() > 0 ? ids[0] : mFirstTrackId;
    cKeyList* keys = Keys();
    // A grid that is not animated never made its tracks: the ids it holds may be another parameter's.
    if (IsAnimated() && keys != nullptr) {
        for (int32_t i = 0; i < ids.Count(); ++i) {
            if (ids[i] != 0) {
                keys->RemoveTrack(ids[i]);
            }
        }
    }
    ClearKeyTrackIds();
    return firstId;
}

// Expects mValue to hold the new grid already and the id list to be empty, as DropTracks leaves
// it, since ids are appended. A grid that is not animated gets its ids too, but no tracks.
void cParameterArrayVector::MakeTracks(int32_t firstId) {
    mFirstTrackId = firstId;
    for (int32_t i = 0; i < mValue.Count(); ++i) {
        AddKeyTrackId(firstId + i, kCounterKindPoint);
    }
    if (NotAnimated()) {
        return;
    }
    CreateElementTracks();
}

void cParameterArrayVector::CreateElementTracks() {
    cAutoKeyOff autoKeyOff;
    char suffix[32];
    for (int32_t i = 0; i < mValue.Count(); ++i) {
        TrackSuffix(mValue, i, suffix, int32_t(sizeof suffix));
        CreateOwnTrack(i, kKeyTypePoint, TrackValue(mValue, i), suffix);
    }
}

bool cParameterArrayVector::Load(cConfigFile& file, const cWString& section, const cWString& prefix) {
    // Starts as a copy of the current grid so that absent size keys fall back on the current size.
    cArrayVector loaded = mValue;
    if (!loaded.Load(file, section, prefix)) {
        // The stored size is refused: the grid, its tracks and their keys stay as they are.
        return false;
    }
    const int32_t firstId = DropTracks();
    mValue = loaded;
    MakeTracks(firstId);
    // Comes last because the stored keys need the new tracks to go into.
    return cParameter::Load(file, section, prefix);
}

bool cParameterArrayVector::Save(cConfigFile& file, const cWString& section, const cWString& prefix) {
    mValue.Save(file, section, prefix);
    return cParameter::Save(file, section, prefix);
}

void cParameterArrayVector::SetKeyTrackIds(const cValueArray<int32_t>& ids) {
    TakeKeyTrackIds(ids);
    if (ids.Count() > 0) {
        mFirstTrackId = ids[0];
    }
    CreateElementTracks();
}

// The index must lie inside the grid: the pointer from At is used without a test.
cKeyArgs cParameterArrayVector::TrackValue(const cArrayVector& grid, int32_t index) const {
    const cArrayVectorElement* element = grid.At(index);
    return cKeyArgs::Point(element->x, element->y, 0.0);
}

// The caller sizes the grid beforehand. An element whose track gives no value keeps what the grid
// already held, and the result is true even then.
bool cParameterArrayVector::ReadTracks(cArrayVector& grid, const double* time) const {
    for (int32_t i = 0; i < grid.Count(); ++i) {
        cKeyArgs args;
        if (ReadTrackAt(i, time, &args)) {
            cArrayVectorElement* element = grid.At(i);
            element->x = args.d[0];
            element->y = args.d[1];
        }
    }
    return true;
}

void cParameterArrayVector::SetValue(const cArrayVector& value, tPassThrough a) {
    cTrackedParameter<cArrayVector>::SetValue(value, a);
    NotifyChanged(0);
    CallValueHook();
}

cArrayVector cParameterArrayVector::StepValue() {
    return cArrayVector(mValue.Width(), mValue.Height());
}

void cParameterArrayVector::Resize(int32_t width, int32_t height) {
    if (!IsArrayVectorSizeAllowed(width, height)) {
        return;
    }
    const int32_t firstId = DropTracks();
    mValue = cArrayVector(width, height);
    MakeTracks(firstId);
    // SetValue gets a separate copy because its argument is a reference, and mValue itself is
    // rewritten while the call runs.
    const cArrayVector resized = mValue;
    SetValue(resized);
}

void cParameterArrayVector::StoreZeroKey() {
    if (NotAnimated()) {
        return;
    }
    cAutoKeyOff autoKeyOff;
    // Writes mValue directly instead of going through SetValue, so the value hook is not called
    // from here, and listeners get one change report after the loop rather than one per element.
    for (int32_t i = 0; i < mValue.Count(); ++i) {
        WriteTrack(i, cKeyArgs::Point(0.0, 0.0, 0.0));
        AddTrackKey(i);
        *mValue.At(i) = cArrayVectorElement();
    }
    SetKeyState(kKeyStateAtKey);
    NotifyChanged(1);
}

} // namespace nFilterStack
