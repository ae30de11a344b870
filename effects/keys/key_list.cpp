#include "effects/keys/key_list.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "config/localisation.h"
#include "document/layer_list.h"
#include "document/neighbours.h"
#include "effects/keys/active_anim_panel.h"
#include "effects/keys/internal/key_list_internal.h"
#include "foundation/pointer_array.h"
#include "foundation/process_lock.h"
#include "foundation/quaternion_interpolator.h"
#include "foundation/wide_string.h"

int32_t gAutoKey = 0;

namespace {

constexpr double kKeySeparation = 0.0001;
constexpr double kLowestKeyTime = -2147483648.0;
constexpr double kHighestKeyTime = 2147483647.0;

cKeyListHooks gDefaultHooks;
cKeyListHooks* gHooks = &gDefaultHooks;

// The registry of live lists and its lock, made on first use so that lists made while statics start up find them.
nOS::cProcessLock& RegistryLock() {
    static nOS::cProcessLock* lock = new nOS::cProcessLock;
    return *lock;
}
cPointerArray*& Registry() {
    static cPointerArray* registry = nullptr;
    return registry;
}

bool IsQuitting() {
    return nMainWindow::Hooks().IsQuitting();
}

// A 32-bit sum that wraps instead of overflowing.
int32_t WrapAdd(int32_t a, int64_t b) {
    return int32_t(uint32_t(int64_t(a) + b));
}

// A colour channel as stored in a packed pixel: truncated toward zero, low 8 bits.
uint32_t ChannelByte(double value) {
    if (!(std::fabs(value) < 9.0e18))
        return 0;
    return uint32_t(uint64_t(int64_t(value)) & 0xFFu);
}

uint32_t PackColour(const cKeyValue& v) {
    return ChannelByte(v.alpha) << 24 | ChannelByte(v.red) << 16 | ChannelByte(v.green) << 8 | ChannelByte(v.blue);
}

void Hermite(double x, double h[4]) {
    const double x2 = x * x;
    const double x3 = x2 * x;
    h[0] = 2 * x3 - 3 * x2 + 1;
    h[1] = 3 * x2 - 2 * x3;
    h[2] = x3 - 2 * x2 + x;
    h[3] = x3 - x2;
}

// One coordinate of the real or point curve between a and b. The values of the key before a and after b default to
// a's and b's own; false when a mode outside 0-2 leaves the output as it was.
bool CurveValue(double x, uint32_t modeA, uint32_t modeB, double va, double vb, double vp, double vn, double outA,
                double inB, double* result) {
    if (x == 0) {
        *result = va;
        return true;
    }
    if (x == 1) {
        *result = vb;
        return true;
    }
    if (modeA > 2 || modeB > 2)
        return false;
    if (modeA == kInterpolationLinear && modeB == kInterpolationLinear) {
        *result = va + (vb - va) * x;
        return true;
    }
    double h[4];
    Hermite(x, h);
    auto curve = [&](uint32_t mode) {
        switch (mode) {
        case kInterpolationLinear:
            return va + (vb - va) * x;
        case kInterpolationHandles:
            return h[0] * va + h[1] * vb + h[2] * outA + h[3] * -inB;
        default:
            return h[0] * va + h[1] * vb + h[2] * ((vb - vp) / 2) + h[3] * ((vn - va) / 2);
        }
    };
    const double ca = curve(modeA);
    *result = modeA == modeB ? ca : ca + (curve(modeB) - ca) * x;
    return true;
}

double Coordinate(const cKeyValue& v, int32_t c) {
    return c == 0 ? v.x : c == 1 ? v.y : v.z;
}
double& Coordinate(cKeyValue& v, int32_t c) {
    return c == 0 ? v.x : c == 1 ? v.y : v.z;
}

// The key's position in value space for the automatic handles: the point, or the real on the first axis.
void Position(int32_t keyType, const cKey* key, double p[3]) {
    if (keyType == kKeyTypePoint) {
        p[0] = key->Value().x;
        p[1] = key->Value().y;
        p[2] = key->Value().z;
    } else {
        p[0] = key->Value().real;
        p[1] = 0;
        p[2] = 0;
    }
}

double Distance(const double a[3], const double b[3]) {
    const double dx = b[0] - a[0], dy = b[1] - a[1], dz = b[2] - a[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

void CopyScaled(double target[3], const double source[3], double sign) {
    for (int32_t c = 0; c < 3; ++c)
        target[c] = source[c] * sign;
}

// Computes the automatic handles of the segment from a to its next key, once until a change nearby clears the flag.
void ComputeAutomaticHandles(int32_t keyType, cKey* a) {
    cKey* b = a->next;
    if (b == nullptr || a->handlesValid)
        return;
    a->handlesValid = 1;
    double pa[3], pb[3], d[3];
    Position(keyType, a, pa);
    Position(keyType, b, pb);
    for (int32_t c = 0; c < 3; ++c)
        d[c] = (pb[c] - pa[c]) / 6;
    const double ab = Distance(pa, pb);

    if (a->Value().mode == kInterpolationLinear) {
        CopyScaled(cKeyAccess::OutHandle(a), d, 1);
        if (a->previous == nullptr)
            CopyScaled(cKeyAccess::InHandle(a), d, -1);
    } else if (a->Value().mode == kInterpolationSmooth) {
        if (a->previous != nullptr) {
            double pp[3];
            Position(keyType, a->previous, pp);
            const double pa_ = Distance(pp, pa);
            const double w = ab + pa_ == 0 ? 0 : ab / (3 * ab + pa_);
            for (int32_t c = 0; c < 3; ++c)
                cKeyAccess::OutHandle(a)[c] = (pb[c] - pp[c]) * w;
        } else {
            CopyScaled(cKeyAccess::OutHandle(a), d, 1);
            CopyScaled(cKeyAccess::InHandle(a), d, -1);
        }
    }

    if (b->Value().mode == kInterpolationLinear) {
        CopyScaled(cKeyAccess::InHandle(b), d, -1);
        if (b->next == nullptr)
            CopyScaled(cKeyAccess::OutHandle(b), d, 1);
    } else if (b->Value().mode == kInterpolationSmooth) {
        if (b->next != nullptr) {
            double pn[3];
            Position(keyType, b->next, pn);
            const double bn = Distance(pb, pn);
            const double w = bn + ab == 0 ? 0 : ab / (3 * bn + ab);
            for (int32_t c = 0; c < 3; ++c)
                cKeyAccess::InHandle(b)[c] = -(pn[c] - pa[c]) * w;
        } else {
            CopyScaled(cKeyAccess::InHandle(b), d, -1);
            CopyScaled(cKeyAccess::OutHandle(b), d, 1);
        }
    }
}

double ClampKeyTime(const cKey* key, double time) {
    const double low = key->previous != nullptr ? key->previous->Time() + kKeySeparation : kLowestKeyTime;
    const double high = key->next != nullptr ? key->next->Time() - kKeySeparation : kHighestKeyTime;
    if (time < low)
        return low;
    if (time > high)
        return high;
    // A time that is not a number keeps the key where it was.
    return time == time ? time : key->Time();
}

char* CopyText(const char* text) {
    if (text == nullptr)
        return nullptr;
    const size_t n = std::strlen(text) + 1;
    char* copy = static_cast<char*>(std::malloc(n));
    if (copy != nullptr)
        std::memcpy(copy, text, n);
    return copy;
}

} // namespace

int CompareNoCaseAscii(const char* a, const char* b) {
    a = a != nullptr ? a : "";
    b = b != nullptr ? b : "";
    for (;; ++a, ++b) {
        int ca = static_cast<unsigned char>(*a), cb = static_cast<unsigned char>(*b);
        if (ca >= 'A' && ca <= 'Z')
            ca += 'a' - 'A';
        if (cb >= 'A' && cb <= 'Z')
            cb += 'a' - 'A';
        if (ca != cb || ca == 0)
            return ca - cb;
    }
}

namespace {

// Where a search for the time starts: the search hint when its time is at most the time, else a key before the
// time found by walking back from the hint, else the first key. Keys are in time order, so a forward walk from any
// key earlier than the time ends where a walk from the first key would, and stepping back a few frames stays cheap.
cKey* StartKey(const cKeyTrack* track, double time) {
    cKey* key = track->searchHint;
    if (key == nullptr)
        return track->firstKey;
    if (key->Time() <= time)
        return key;
    while (key != nullptr && !(key->Time() < time))
        key = key->previous;
    return key != nullptr ? key : track->firstKey;
}

// The first key whose time is at or after the time.
cKey* FindKeyAtOrAfter(const cKeyTrack* track, double time) {
    cKey* key = StartKey(track, time);
    while (key != nullptr && key->Time() < time)
        key = key->next;
    return key;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Values

cKeyArgs cKeyArgs::Real(double value) {
    cKeyArgs a;
    a.d[0] = value;
    return a;
}
cKeyArgs cKeyArgs::Int(int32_t value) {
    cKeyArgs a;
    a.integer = value;
    return a;
}
cKeyArgs cKeyArgs::Pixel(uint32_t value) {
    cKeyArgs a;
    a.pixel = value;
    return a;
}
cKeyArgs cKeyArgs::Colour(double red, double green, double blue, double alpha) {
    cKeyArgs a;
    a.d[0] = red;
    a.d[1] = green;
    a.d[2] = blue;
    a.d[3] = alpha;
    return a;
}
cKeyArgs cKeyArgs::Point(double x, double y, double z) {
    cKeyArgs a;
    a.d[0] = x;
    a.d[1] = y;
    a.d[2] = z;
    return a;
}
cKeyArgs cKeyArgs::Quaternion(double q0, double q1, double q2, double q3) {
    cKeyArgs a;
    a.d[0] = q0;
    a.d[1] = q1;
    a.d[2] = q2;
    a.d[3] = q3;
    return a;
}

void WriteKeyArgs(int32_t keyType, const cKeyArgs& in, cKeyValue* value) {
    switch (keyType) {
    case kKeyTypeReal:
        value->real = in.d[0];
        break;
    case kKeyTypeColour:
        value->red = in.d[0];
        value->green = in.d[1];
        value->blue = in.d[2];
        value->alpha = in.d[3];
        break;
    case kKeyTypePixel:
        value->red = double((in.pixel >> 16) & 0xFF);
        value->green = double((in.pixel >> 8) & 0xFF);
        value->blue = double(in.pixel & 0xFF);
        value->alpha = double(in.pixel >> 24);
        break;
    case kKeyTypePoint:
        value->x = in.d[0];
        value->y = in.d[1];
        value->z = in.d[2];
        break;
    case kKeyTypeQuaternion:
        for (int32_t i = 0; i < 4; ++i)
            value->quaternion[i] = in.d[i];
        break;
    default:
        value->integer = in.integer;
        break;
    }
}

void ReadKeyArgs(int32_t keyType, const cKeyValue& value, cKeyArgs* out) {
    switch (keyType) {
    case kKeyTypeReal:
        out->d[0] = value.real;
        break;
    case kKeyTypeColour:
    case kKeyTypePixel:
        out->pixel = PackColour(value);
        break;
    case kKeyTypePoint:
        out->d[0] = value.x;
        out->d[1] = value.y;
        out->d[2] = value.z;
        break;
    case kKeyTypeQuaternion:
        for (int32_t i = 0; i < 4; ++i)
            out->d[i] = value.quaternion[i];
        break;
    case kKeyTypeInteger0:
    case kKeyTypeInteger:
        out->integer = value.integer;
        break;
    default:
        break;
    }
}

// The curves at a fraction x of the segment from a to b (see cKeyList::Interpolate).
void InterpolateFraction(int32_t keyType, const cKey* a, const cKey* b, cKeyValue* out, double x) {
    for (int32_t c = 0; c < 3; ++c)
        out->inHandle[c] = out->outHandle[c] = 0;

    // Only the smooth curve reads the keys around the segment; the others leave them untouched (and uncached).
    const bool smooth = a->Value().mode == kInterpolationSmooth || b->Value().mode == kInterpolationSmooth;
    if (keyType == kKeyTypeReal) {
        const cKey* p = smooth && a->previous != nullptr ? a->previous : a;
        const cKey* n = smooth && b->next != nullptr ? b->next : b;
        CurveValue(x, a->Value().mode, b->Value().mode, a->Value().real, b->Value().real, p->Value().real,
                   n->Value().real, a->Value().outHandle[0], b->Value().inHandle[0], &out->real);
        return;
    }
    if (keyType == kKeyTypePoint) {
        const cKey* p = smooth && a->previous != nullptr ? a->previous : a;
        const cKey* n = smooth && b->next != nullptr ? b->next : b;
        for (int32_t c = 0; c < 3; ++c)
            CurveValue(x, a->Value().mode, b->Value().mode, Coordinate(a->Value(), c), Coordinate(b->Value(), c),
                       Coordinate(p->Value(), c), Coordinate(n->Value(), c), a->Value().outHandle[c],
                       b->Value().inHandle[c], &Coordinate(*out, c));
        return;
    }

    if (!(x > 0)) {
        *out = a->Value();
        return;
    }
    if (x >= 1) {
        *out = b->Value();
        return;
    }
    switch (keyType) {
    case kKeyTypeColour:
    case kKeyTypePixel:
        out->red = a->Value().red + (b->Value().red - a->Value().red) * x;
        out->green = a->Value().green + (b->Value().green - a->Value().green) * x;
        out->blue = a->Value().blue + (b->Value().blue - a->Value().blue) * x;
        out->alpha = a->Value().alpha + (b->Value().alpha - a->Value().alpha) * x;
        break;
    case kKeyTypeInteger:
        out->integer = a->Value().integer;
        break;
    case kKeyTypeQuaternion: {
        cISlerp slerp;
        const double* qa = a->Value().quaternion;
        const double* qb = b->Value().quaternion;
        slerp.AddKey(0.0, cQuaternion{qa[0], qa[1], qa[2], qa[3]});
        slerp.AddKey(1.0, cQuaternion{qb[0], qb[1], qb[2], qb[3]});
        const cQuaternion q = slerp.Evaluate(x);
        out->quaternion[0] = q.x;
        out->quaternion[1] = q.y;
        out->quaternion[2] = q.z;
        out->quaternion[3] = q.w;
        break;
    }
    default: {
        const int32_t difference = int32_t(uint32_t(b->Value().integer) - uint32_t(a->Value().integer));
        const double step = std::trunc(double(difference) * x);
        out->integer = WrapAdd(a->Value().integer, int64_t(step));
        break;
    }
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Tracks

cKey* cKeyTrack::KeyAt(int32_t index) const {
    if (index < 0)
        return nullptr;
    cKey* key = firstKey;
    for (; key != nullptr && index > 0; --index)
        key = key->next;
    return key;
}

int32_t cKeyTrack::KeyCount() const {
    int32_t count = 0;
    for (const cKey* key = firstKey; key != nullptr; key = key->next)
        ++count;
    return count;
}

// The keys of a track in time order with their times side by side, for the searches of jumps (playback steps from
// the search hint instead). The cursor is the place where the last search ended. It starts a cache line, so that a
// list asks for its two lines of every track at once.
// Of a real track the places also hold each key's real and mode, so that a jump into a linear or smooth segment reads
// the four places around it, side by side, instead of four keys scattered over memory (each key spans several
// cache lines). A key's time, real and mode are written only through cKeyTrack::SetKeyTime and SetKeyValue: a time
// drops the index, a real or mode rewrites its place (KeyValueChanged); every step that links or unlinks keys drops
// it too. So a valid index stands for the keys, and a jump into a linear or smooth segment reads no key at all.
struct alignas(64) cKeyIndex {
    // Each key beside its time, so that the search's last read also gives the key.
    struct cPlace {
        double time;
        double real;
        cKey* key;
        uint32_t mode;
    };
    std::vector<cPlace> places;
    size_t cursor = 0;
    bool valid = false;
    // The keys were in time order (no time less than the one before, none not a number) when the index was made.
    // Only then does the search find what a walk along the keys finds; otherwise the keys are walked.
    bool ordered = false;
    // Made for a real track: the places' reals and modes stand for the keys'.
    bool packedReal = false;
    // Evaluations since the keys last changed; the index is made at the second (see EvaluateKeys).
    int32_t reads = 0;
    // Copies of the times a jump reads first, kept beside the places' address so that a search that lands far from
    // the cursor reads no line of the places but those its guesses land on: the first and last keys' times, and
    // around the cursor the times of places cursor - 1, cursor and cursor + 1 and the key at cursor - 1 (null when
    // the cursor is 0). The ends' values stand for places that do not exist.
    double firstTime = 0;
    double lastTime = 0;
    double cursorLow = 0;
    double cursorHigh = 0;
    double cursorNext = 0;
    const cKey* cursorKey = nullptr;
};

void InvalidateKeyIndex(cKeyTrack* track) {
    if (track->keyIndex != nullptr) {
        track->keyIndex->valid = false;
        track->keyIndex->reads = 0;
    }
}

namespace {

// Places the cursor at j (0 .. the count) with the copies of the times around it.
void MoveCursor(cKeyIndex& index, size_t j) {
    const cKeyIndex::cPlace* places = index.places.data();
    const size_t n = index.places.size();
    index.cursor = j;
    index.cursorLow = j > 0 ? places[j - 1].time : 0;
    index.cursorKey = j > 0 ? places[j - 1].key : nullptr;
    index.cursorHigh = j < n ? places[j].time : 0;
    index.cursorNext = j + 1 < n ? places[j + 1].time : 0;
}

// The track's index, made again when the keys changed; null when memory runs out.
cKeyIndex* CurrentKeyIndex(cKeyTrack* track) {
    cKeyIndex* index = track->keyIndex;
    if (index != nullptr && index->valid)
        return index;
    if (index == nullptr) {
        index = new (std::nothrow) cKeyIndex;
        if (index == nullptr)
            return nullptr;
        track->keyIndex = index;
    }
    index->places.clear();
    bool ordered = true;
    try {
        for (cKey* key = track->firstKey; key != nullptr; key = key->next) {
            const double time = key->Time();
            if (!index->places.empty() ? !(index->places.back().time <= time) : time != time)
                ordered = false;
            index->places.push_back({time, key->Value().real, key, key->Value().mode});
        }
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    index->ordered = ordered;
    const size_t n = index->places.size();
    index->firstTime = n > 0 ? index->places[0].time : 0;
    index->lastTime = n > 0 ? index->places[n - 1].time : 0;
    index->packedReal = track->keyType == kKeyTypeReal;
    MoveCursor(*index, 0);
    index->valid = true;
    return index;
}

bool Before(const cKeyIndex::cPlace& place, double time) {
    return place.time < time;
}

// The first place whose time is not less than the time (n when there is none), as std::lower_bound finds it. Keys
// mostly lie on frames at even steps, so the place is first guessed from the time's share of the span between two
// known places, which finds it with a read or two where halving would read a dozen places far apart; guesses that
// do not close in on it hand over to halving the range they have narrowed.
// The place a guess between low and high reads first (low + 1 .. high - 1, high - low > 1), from the time's share
// of the span between their times; n (no place) when the share is not in (0, 1].
inline size_t GuessPlace(double lowTime, double highTime, size_t low, size_t high, double time, size_t n) {
    const double share = (time - lowTime) / (highTime - lowTime);
    if (!(share > 0 && share <= 1))
        return n;
    const size_t at = low + size_t(share * double(high - low));
    return std::clamp(at, low + 1, high - 1);
}

// firstTime and lastTime are the times of places 0 and n - 1.
size_t LowerBound(const cKeyIndex::cPlace* places, size_t n, double time, double firstTime, double lastTime) {
    if (n == 0 || !(time > firstTime))
        return 0;
    if (!(time <= lastTime))
        return time > lastTime ? n : size_t(std::lower_bound(places, places + n, time, Before) - places);
    // From here places[low].time < time <= places[high].time.
    size_t low = 0, high = n - 1;
    double lowTime = firstTime, highTime = lastTime;
    for (int32_t guess = 0; guess < 3 && high - low > 1; ++guess) {
        const size_t at = GuessPlace(lowTime, highTime, low, high, time, n);
        if (at == n)
            break;
        if (places[at].time < time) {
            low = at;
            lowTime = places[at].time;
            if (!(places[at + 1].time < time))
                return at + 1;
        } else {
            high = at;
            highTime = places[at].time;
            if (places[at - 1].time < time)
                return at;
        }
    }
    return size_t(std::lower_bound(places + low + 1, places + high, time, Before) - places);
}

// The place in the index of the first key at or after the time (a number time): the cursor's segment, the next
// one, else a binary search. The place found becomes the cursor.
// Whether the time lies in the segment at the index's cursor (read from the copies).
bool CursorCovers(const cKeyIndex& index, double time) {
    const size_t c = index.cursor;
    return (c == 0 || index.cursorLow < time) && (c == index.places.size() || time <= index.cursorHigh);
}

} // namespace

void KeyValueChanged(cKeyTrack* track, const cKey* key) {
    cKeyIndex* index = track->keyIndex;
    if (index == nullptr || !index->valid || key == nullptr)
        return;
    const size_t n = index->places.size();
    const size_t j = LowerBound(index->places.data(), n, key->Time(), index->firstTime, index->lastTime);
    if (j < n && index->places[j].key == key) {
        index->places[j].real = key->Value().real;
        index->places[j].mode = key->Value().mode;
    } else {
        InvalidateKeyIndex(track);
    }
}

namespace {

// The cursor's neighbours are read from their copies (see cKeyIndex).
size_t PlaceInIndex(cKeyIndex& index, double time) {
    const size_t n = index.places.size();
    const size_t c = index.cursor;
    if (CursorCovers(index, time))
        return c;
    size_t j;
    if (c < n && index.cursorHigh < time && (c + 1 == n || time <= index.cursorNext))
        j = c + 1;
    else
        j = LowerBound(index.places.data(), n, time, index.firstTime, index.lastTime);
    MoveCursor(index, j);
    return j;
}

// PlaceInIndex on the track's current index (the track has keys): the first key whose time is not less than the
// time, where a walk along the keys would stop. False when the index cannot be had or the keys are not in time order.
bool LocateKey(cKeyTrack* track, double time, cKeyIndex*& found, size_t& place) {
    cKeyIndex* index = CurrentKeyIndex(track);
    if (index == nullptr || !index->ordered)
        return false;
    found = index;
    place = PlaceInIndex(*index, time);
    return true;
}

// Asks for the lines of a key that a segment starting or ending there reads: its links and time, its value and both
// handles.
inline void PrefetchKey(const cKey* key) {
    __builtin_prefetch(&key->Time());
    __builtin_prefetch(&key->Value().real);
    __builtin_prefetch(&key->Value().inHandle[0]);
    __builtin_prefetch(&key->Value().outHandle[0]);
}

// Whether the segment ending at place j (inside the keys) is interpolated from the places alone: a real track's
// linear or smooth keys (the handles are read from the keys).
inline bool PackedSegment(const cKeyTrack* track, const cKeyIndex& index, size_t j) {
    if (!index.packedReal || track->keyType != kKeyTypeReal || j == 0 || j >= index.places.size())
        return false;
    return index.places[j - 1].mode != kInterpolationHandles && index.places[j].mode != kInterpolationHandles;
}

// The real curve of the segment ending at place j (see PackedSegment), as InterpolateFraction finds it from the keys.
void InterpolatePacked(const cKeyIndex& index, size_t j, double time, cKeyValue* out) {
    const cKeyIndex::cPlace* places = index.places.data();
    const cKeyIndex::cPlace& a = places[j - 1];
    const cKeyIndex::cPlace& b = places[j];
    for (int32_t c = 0; c < 3; ++c)
        out->inHandle[c] = out->outHandle[c] = 0;
    // The smooth curve reads the values of the keys beside the segment, where there are such keys.
    const bool smooth = a.mode == kInterpolationSmooth || b.mode == kInterpolationSmooth;
    const double previous = smooth && j >= 2 ? places[j - 2].real : a.real;
    const double next = smooth && j + 1 < index.places.size() ? places[j + 1].real : b.real;
    CurveValue((time - a.time) / (b.time - a.time), a.mode, b.mode, a.real, b.real, previous, next, 0, 0, &out->real);
}

// Asks for the line of a key's real, which the smooth curve reads from the keys beside a segment.
inline void PrefetchKeyReal(const cKey* key) {
    __builtin_prefetch(&key->Value().real);
}

// Asks for the index's lines that the search for the time will read first past its two ends: the place its first
// guess reads and the one after it. Made ahead of the searches so that the tracks' reads overlap.
void PrefetchIndexGuess(const cKeyTrack* track, double time) {
    const cKeyIndex* index = track->keyIndex;
    if (index == nullptr || !index->valid)
        return;
    const size_t n = index->places.size();
    if (n < 3 || CursorCovers(*index, time) || !(time > index->firstTime && time <= index->lastTime))
        return;
    const size_t at = GuessPlace(index->firstTime, index->lastTime, 0, n - 1, time, n);
    if (at == n)
        return;
    const cKeyIndex::cPlace* places = index->places.data();
    __builtin_prefetch(&places[at]);
    __builtin_prefetch(&places[at + 1]);
}

// Finds the track's place for the time in a standing index and asks for the keys around it, so that when a list
// evaluates its tracks at one time their reads from memory overlap instead of following one another.
void PrefetchKeysAt(cKeyTrack* track, double time) {
    cKeyIndex* index = track->keyIndex;
    if (index == nullptr || !index->valid || !index->ordered || std::isnan(time))
        return;
    const size_t n = index->places.size();
    const size_t j = PlaceInIndex(*index, time);
    if (PackedSegment(track, *index, j)) {
        // The places from j - 2 to j + 1 (the search has read those at j - 1 and j).
        const cKeyIndex::cPlace* places = index->places.data();
        const char* from = reinterpret_cast<const char*>(&places[j >= 2 ? j - 2 : j - 1]);
        const char* to = reinterpret_cast<const char*>(&places[j + 1 < n ? j + 1 : j] + 1) - 1;
        for (const char* line = from; line < to; line += 64)
            __builtin_prefetch(line);
        __builtin_prefetch(to);
        return;
    }
    if (j >= 2)
        PrefetchKeyReal(index->places[j - 2].key);
    if (j >= 1)
        PrefetchKey(index->places[j - 1].key);
    if (j < n)
        PrefetchKey(index->places[j].key);
    if (j + 1 < n)
        PrefetchKeyReal(index->places[j + 1].key);
}

// How far a walk from the search hint may go before the index is used instead. Playing and editing stay near the
// hint and never need the index, so a track whose keys keep changing does not rebuild it for every lookup.
constexpr int32_t kShortWalk = 8;

// The walk along the keys from the search hint (see StartKey). With a step limit it gives up, having changed nothing,
// once it would go further; false then.
// StartKey counting its steps back from the hint; null once they would pass the limit.
cKey* StartKeyWithin(const cKeyTrack* track, double time, int32_t limit, int32_t& steps) {
    cKey* start = track->searchHint;
    if (start == nullptr)
        return track->firstKey;
    if (start->Time() <= time)
        return start;
    while (start != nullptr && !(start->Time() < time)) {
        if (++steps > limit)
            return nullptr;
        start = start->previous;
    }
    return start != nullptr ? start : track->firstKey;
}

bool EvaluateKeysByWalk(cKeyTrack* track, double time, cKeyValue* out, bool forSetTime, int32_t limit) {
    int32_t steps = 0;
    cKey* start = StartKeyWithin(track, time, limit, steps);
    if (start == nullptr)
        return false;
    if (time < start->Time()) {
        *out = start->Value();
        return true;
    }
    for (cKey* key = start; key != nullptr; key = key->next) {
        if (++steps > limit)
            return false;
        if (key->Time() == time) {
            *out = key->Value();
            if (forSetTime)
                track->currentKey = key;
            track->searchHint = key;
            return true;
        }
        if (key->Time() > time) {
            // key is past start, whose time is at most the time, so it has a previous key.
            InterpolateFraction(track->keyType, key->previous, key, out,
                                (time - key->previous->Time()) / (key->Time() - key->previous->Time()));
            track->searchHint = key->previous;
            return true;
        }
    }
    *out = track->lastKey->Value();
    if (!forSetTime)
        track->searchHint = track->lastKey;
    return true;
}

// Like the walk in SetTime without evaluation: the key at exactly the time becomes the current key and the hint.
bool FindCurrentKeyByWalk(cKeyTrack* track, double time, int32_t limit) {
    int32_t steps = 0;
    cKey* start = StartKeyWithin(track, time, limit, steps);
    if (start == nullptr)
        return false;
    for (cKey* key = start; key != nullptr && key->Time() <= time; key = key->next) {
        if (++steps > limit)
            return false;
        if (key->Time() == time) {
            track->currentKey = key;
            track->searchHint = key;
            return true;
        }
    }
    return true;
}

// How many keys the cursor step may visit from the search hint: the hint's own segment and the two beside it, which
// is where playback, forwards or backwards, finds the next frame.
constexpr int32_t kCursorSteps = 3;

// The cursor step: the walk from the search hint when it ends within a few keys, with the key the next segment
// needs asked for ahead. False, having changed nothing, when the time lies further away.
bool EvaluateKeysFromHint(cKeyTrack* track, double time, cKeyValue* out, bool forSetTime) {
    cKey* start = track->searchHint;
    if (start == nullptr)
        return false;
    int32_t steps = 0;
    if (!(start->Time() <= time)) {
        start = start->previous;
        ++steps;
        if (start == nullptr || !(start->Time() < time))
            return false;
    }
    cKey* key = start;
    for (; key != nullptr && !(key->Time() == time) && !(key->Time() > time); key = key->next) {
        if (++steps > kCursorSteps)
            return false;
    }
    if (key == nullptr) {
        *out = track->lastKey->Value();
        if (!forSetTime)
            track->searchHint = track->lastKey;
        return true;
    }
    if (key->Time() == time) {
        *out = key->Value();
        if (forSetTime)
            track->currentKey = key;
        track->searchHint = key;
        if (key->next != nullptr)
            PrefetchKey(key->next);
        return true;
    }
    // key is past start, whose time is below the time, so it has a previous key.
    cKey* a = key->previous;
    InterpolateFraction(track->keyType, a, key, out, (time - a->Time()) / (key->Time() - a->Time()));
    track->searchHint = a;
    // The next segment reads the key after this one; the smooth curve has read it already and needs the one after.
    cKey* ahead = key->next;
    if (ahead != nullptr && (a->Value().mode == kInterpolationSmooth || key->Value().mode == kInterpolationSmooth))
        ahead = ahead->next;
    if (ahead == nullptr)
        return true;
    // Its handles are asked for only where this segment read handles too.
    if (a->Value().mode == kInterpolationHandles || key->Value().mode == kInterpolationHandles) {
        PrefetchKey(ahead);
    } else {
        __builtin_prefetch(&ahead->Time());
        __builtin_prefetch(&ahead->Value().real);
    }
    return true;
}

// Whether the time lies near the search hint's segment: within one segment's length of either end. Reads only the
// hint and the key after it, which the last evaluation read. A track with a standing index that is far from its
// hint is looked up in the index at once: the cursor step would follow the links key by key, each a read from
// memory, before giving up. Either way the same key, value and hint are found.
bool HintNear(const cKeyTrack* track, double time) {
    const cKey* a = track->searchHint;
    if (a == nullptr)
        return false;
    // Where the hint is the key at the index's cursor, the times come from the index's copies.
    const cKeyIndex* index = track->keyIndex;
    if (index != nullptr && index->valid && index->cursorKey == a) {
        if (index->cursor == index->places.size())
            return index->cursorLow <= time;
        const double span = index->cursorHigh - index->cursorLow;
        return time >= index->cursorLow - span && time <= index->cursorHigh + span;
    }
    const cKey* b = a->next;
    if (b == nullptr)
        return a->Time() <= time;
    const double span = b->Time() - a->Time();
    return time >= a->Time() - span && time <= b->Time() + span;
}

// Whether the index answers the time rather than the cursor step: the index stands, and the time is in the
// cursor's segment (where a list's prefetching left it) or far from the search hint.
bool IndexFirst(const cKeyTrack* track, double time) {
    const cKeyIndex* index = track->keyIndex;
    return index != nullptr && index->valid && (CursorCovers(*index, time) || !HintNear(track, time));
}

// Whether the cursor step will answer the time, read from keys that the last evaluation left in the cache.
bool HintCovers(const cKeyTrack* track, double time) {
    const cKey* a = track->searchHint;
    if (a == nullptr || !(a->Time() <= time))
        return false;
    for (int32_t step = 1; step < kCursorSteps && a->next != nullptr; ++step) {
        a = a->next;
        if (!(a->Time() < time))
            return true;
    }
    return a->next == nullptr;
}

} // namespace

// Finds the value at the time; with forSetTime the key found at the time becomes the current key. The key found and
// the search hint left behind are those of the walk from the search hint. Playback is answered by the cursor step;
// a jump by the index's binary search.
static void EvaluateKeys(cKeyTrack* track, double time, cKeyValue* out, bool forSetTime) {
    if (track->firstKey == nullptr) {
        if (!forSetTime)
            *out = track->currentValue;
        return;
    }
    if (!IndexFirst(track, time) && EvaluateKeysFromHint(track, time, out, forSetTime))
        return;
    // The first jump after a change walks when the walk is short: a track whose keys change between evaluations
    // (keys being added one by one) is not indexed again for each. A second one makes the index.
    if (track->keyIndex == nullptr)
        track->keyIndex = new (std::nothrow) cKeyIndex;
    cKeyIndex* standing = track->keyIndex;
    if (standing != nullptr && !standing->valid && standing->reads++ == 0 &&
        EvaluateKeysByWalk(track, time, out, forSetTime, kShortWalk))
        return;
    cKeyIndex* index = nullptr;
    size_t place = 0;
    if (std::isnan(time) || !LocateKey(track, time, index, place)) {
        EvaluateKeysByWalk(track, time, out, forSetTime, INT32_MAX);
        return;
    }
    const size_t n = index->places.size();
    if (place == n) {
        *out = track->lastKey->Value();
        if (!forSetTime)
            track->searchHint = track->lastKey;
        return;
    }
    cKey* b = index->places[place].key;
    if (index->places[place].time == time) {
        *out = b->Value();
        if (forSetTime)
            track->currentKey = b;
        track->searchHint = b;
        return;
    }
    if (place == 0) {
        *out = b->Value();
        return;
    }
    cKey* a = index->places[place - 1].key;
    if (PackedSegment(track, *index, place)) {
        InterpolatePacked(*index, place, time, out);
        track->searchHint = a;
        return;
    }
    // The keys around the segment, which the smooth curve reads, are fetched while the segment's own keys are read.
    if (place + 1 < n)
        PrefetchKeyReal(index->places[place + 1].key);
    if (place >= 2)
        PrefetchKeyReal(index->places[place - 2].key);
    InterpolateFraction(track->keyType, a, b, out, (time - a->Time()) / (b->Time() - a->Time()));
    track->searchHint = a;
}

void cKeyTrack::SetTime(double time, bool evaluate) {
    currentTime = time;
    currentKey = nullptr;
    if (evaluate) {
        EvaluateKeys(this, time, &currentValue, true);
        return;
    }
    if (firstKey == nullptr)
        return;
    if ((keyIndex == nullptr || !keyIndex->valid) && FindCurrentKeyByWalk(this, time, kShortWalk))
        return;
    cKeyIndex* index = nullptr;
    size_t place = 0;
    if (std::isnan(time) || !LocateKey(this, time, index, place)) {
        FindCurrentKeyByWalk(this, time, INT32_MAX);
        return;
    }
    if (place < index->places.size() && index->places[place].time == time)
        currentKey = searchHint = index->places[place].key;
}

void cKeyTrack::EvaluateAt(double time, cKeyArgs* out) {
    cKeyValue block = currentValue;
    EvaluateKeys(this, time, &block, false);
    ReadKeyArgs(keyType, block, out);
}

void cKeyTrack::EvaluateBlockAt(double time, cKeyValue* out) {
    *out = currentValue;
    EvaluateKeys(this, time, out, false);
}

// Links the key in time order (see AddKey); an existing key at that time wins and the new one is freed.
cKey* InsertKey(cKeyTrack* track, cKey* key) {
    cKey* at = FindKeyAtOrAfter(track, key->Time());
    InvalidateKeyIndex(track);
    if (at != nullptr && at->Time() == key->Time()) {
        delete key;
        track->searchHint = at;
        InvalidateKeyHandles(at);
        return at;
    }
    if (at != nullptr) {
        key->next = at;
        key->previous = at->previous;
        if (at->previous != nullptr)
            at->previous->next = key;
        else
            track->firstKey = key;
        at->previous = key;
    } else {
        key->previous = track->lastKey;
        if (track->lastKey != nullptr)
            track->lastKey->next = key;
        else
            track->firstKey = key;
        track->lastKey = key;
    }
    track->searchHint = key;
    InvalidateKeyHandles(key);
    return key;
}

void UnlinkKey(cKeyTrack* track, cKey* key) {
    InvalidateKeyIndex(track);
    cKey* previous = key->previous;
    cKey* next = key->next;
    if (previous != nullptr)
        previous->next = next;
    else
        track->firstKey = next;
    if (next != nullptr)
        next->previous = previous;
    else
        track->lastKey = previous;
    if (track->currentKey == key)
        track->currentKey = nullptr;
    track->searchHint = nullptr;
    if (previous != nullptr)
        InvalidateKeyHandles(previous);
    else if (next != nullptr)
        InvalidateKeyHandles(next);
    delete key;
}

void DeleteAllTrackKeys(cKeyTrack* track) {
    InvalidateKeyIndex(track);
    for (cKey* key = track->firstKey; key != nullptr;) {
        cKey* next = key->next;
        delete key;
        key = next;
    }
    track->firstKey = track->lastKey = nullptr;
    track->currentKey = track->searchHint = nullptr;
}

int32_t cKeyTrack::AddKey() {
    if (currentKey != nullptr)
        return 1;
    // A key at a time that is not a finite number could not keep its place in time order.
    if (!std::isfinite(currentTime))
        return 0;
    cKey* key = new (std::nothrow) cKey(currentTime, currentValue);
    if (key == nullptr)
        return 0;
    currentKey = InsertKey(this, key);
    return 1;
}

int32_t cKeyTrack::OffsetSelectedKeys(const cKeyArgs& delta) {
    int32_t count = 0;
    for (cKey* key = firstKey; key != nullptr; key = key->next) {
        if (!key->selected)
            continue;
        cKeyValue value = key->Value();
        if (keyType == kKeyTypeInteger0) {
            value.integer = WrapAdd(value.integer, delta.integer);
        } else if (keyType == kKeyTypeReal) {
            value.real += delta.d[0];
        } else if (keyType == kKeyTypePoint) {
            value.x += delta.d[0];
            value.y += delta.d[1];
            value.z += delta.d[2];
        }
        SetKeyValue(key, value);
        ++count;
    }
    if (count != 0)
        InvalidateKeyIndex(this);
    if (currentKey != nullptr && currentKey->selected)
        currentValue = currentKey->Value();
    return count;
}

int32_t cKeyTrack::DeleteSelectedKeys() {
    int32_t count = 0;
    for (cKey* key = firstKey; key != nullptr;) {
        cKey* next = key->next;
        if (key->selected) {
            UnlinkKey(this, key);
            ++count;
        }
        key = next;
    }
    searchHint = nullptr;
    return count;
}

int32_t cKeyTrack::DeleteKeyAt(int32_t index) {
    cKey* key = KeyAt(index);
    searchHint = nullptr;
    if (key == nullptr)
        return 0;
    UnlinkKey(this, key);
    return 1;
}

int32_t cKeyTrack::SetValueArgs(const cKeyArgs& value) {
    if (currentKey != nullptr)
        currentValue = currentKey->Value();
    return SetValue(value);
}

int32_t cKeyTrack::SetValue(const cKeyArgs& value) {
    WriteKeyArgs(keyType, value, &currentValue);
    if (currentKey != nullptr)
        SetKeyValue(currentKey, currentValue);
    return 0;
}

void cKeyTrack::GetValue(cKeyArgs* out) const {
    ReadKeyArgs(keyType, currentValue, out);
}

int32_t cKeyTrack::SetKeyTangent(int32_t index, int32_t side, const double vector[3]) {
    cKey* key = KeyAt(index);
    if (key == nullptr)
        return 0;
    double* handle = side != 0 ? cKeyAccess::OutHandle(key) : cKeyAccess::InHandle(key);
    for (int32_t c = 0; c < 3; ++c)
        handle[c] = vector[c];
    InvalidateKeyHandles(key);
    searchHint = key;
    if (key->Time() == currentTime)
        currentValue = key->Value();
    return 1;
}

void cKeyTrack::SetKeyTime(cKey* key, double time) {
    key->mTime = time;
    InvalidateKeyIndex(this);
    InvalidateKeyHandles(key);
}

void cKeyTrack::SetKeyValue(cKey* key, const cKeyValue& value) {
    key->mValue = value;
    InvalidateKeyHandles(key);
    KeyValueChanged(this, key);
}

void cKeyTrack::Destroy() {
    DeleteAllTrackKeys(this);
    delete keyIndex;
    keyIndex = nullptr;
    std::free(name);
    name = nullptr;
    delete this;
}

// The tracks of a list in link order. Following the links, each track's read waits for the one before; from this
// array the reads of all tracks are issued at once. Nothing keeps it up to date: each use first compares it with the
// links, and a stale order is made again.
struct cKeyTrackOrder {
    std::vector<cKeyTrack*> tracks;
};

// ---------------------------------------------------------------------------------------------------------------
// The registry, creation and destruction

cKeyList* CreateKeyList(const char* name, const char* idText) {
    nOS::cProcessLockGuard guard(RegistryLock());
    cKeyList* list = new (std::nothrow) cKeyList;
    if (list == nullptr)
        return nullptr;
    list->name = CopyText(name);
    list->idText = CopyText(idText);
    cPointerArray*& registry = Registry();
    if (registry == nullptr)
        registry = new (std::nothrow) cPointerArray;
    if ((name != nullptr && list->name == nullptr) || (idText != nullptr && list->idText == nullptr) ||
        registry == nullptr) {
        std::free(list->name);
        std::free(list->idText);
        delete list;
        return nullptr;
    }
    registry->Append(list);
    list->currentTime = double(GetCurrentFrame(nullptr));
    return list;
}

void cKeyList::Destroy(cKeyList* list) {
    if (list == nullptr)
        return;
    nKeyAnim::ForgetKeyList(list);
    nOS::cProcessLockGuard guard(RegistryLock());
    if (Registry() != nullptr)
        Registry()->Remove(list);
    while (list->firstTrack != nullptr)
        list->DestroyTrack(list->firstTrack);
    list->ForgetCache();
    delete list->trackOrder;
    std::free(list->name);
    std::free(list->idText);
    delete list;
}

void DestroyAllKeyLists() {
    nOS::cProcessLockGuard guard(RegistryLock());
    cPointerArray*& registry = Registry();
    if (registry == nullptr)
        return;
    while (registry->Count() > 0)
        cKeyList::Destroy(static_cast<cKeyList*>(registry->Last()));
    delete registry;
    registry = nullptr;
}

int32_t KeyListCount() {
    nOS::cProcessLockGuard guard(RegistryLock());
    return Registry() != nullptr ? Registry()->Count() : 0;
}

cKeyListHooks& KeyListHooks() {
    return *gHooks;
}

void InstallKeyListHooks(cKeyListHooks* hooks) {
    gHooks = hooks != nullptr ? hooks : &gDefaultHooks;
}

// ---------------------------------------------------------------------------------------------------------------
// Notifications

void cKeyList::CallBeforeChange(int32_t id, const double* args, int32_t argCount) {
    if (batchDepth == 0 && beforeChangeHook != nullptr && !IsQuitting())
        beforeChangeHook(this, id, args, argCount);
}

void cKeyList::NotifyChange(int32_t id) {
    if (IsQuitting())
        return;
    if (batchDepth != 0) {
        ++heldChanges;
        return;
    }
    const int32_t autoKey = gAutoKey;
    gAutoKey = 0;
    if (changeHook != nullptr)
        changeHook(this, id);
    gAutoKey = autoKey;
    if (KeyListHooks().TimelineKeyList() == this)
        KeyListHooks().RedrawTimeline();
}

void cKeyList::NotifyTime() {
    if (IsQuitting())
        return;
    if (batchDepth != 0) {
        ++heldTimes;
        return;
    }
    const int32_t autoKey = gAutoKey;
    gAutoKey = 0;
    if (timeHook != nullptr)
        timeHook(this);
    else if (changeHook != nullptr)
        changeHook(this, 0);
    gAutoKey = autoKey;
    if (KeyListHooks().TimelineKeyList() == this)
        KeyListHooks().RedrawTimeline();
}

uint32_t cKeyList::BeginChange() {
    if (batchDepth == 0)
        CallBeforeChange(0);
    return ++batchDepth;
}

uint32_t cKeyList::EndChange() {
    if (batchDepth == 0)
        return 0;
    if (--batchDepth == 0) {
        if (heldChanges != 0) {
            heldChanges = 0;
            heldTimes = 0;
            NotifyChange(0);
        } else if (heldTimes != 0) {
            heldTimes = 0;
            NotifyTime();
        }
    }
    return batchDepth;
}

// ---------------------------------------------------------------------------------------------------------------
// Tracks of the list

void cKeyList::ForgetCache() {
    cacheTrack = nullptr;
    cacheIndex = 0;
}

void cKeyList::ReevaluateAll() {
    for (cKeyTrack* track = firstTrack; track != nullptr; track = track->next)
        track->SetTime(currentTime, true);
}

void cKeyList::DestroyTrack(cKeyTrack* track) {
    if (track->previous != nullptr)
        track->previous->next = track->next;
    else
        firstTrack = track->next;
    if (track->next != nullptr)
        track->next->previous = track->previous;
    else
        lastTrack = track->previous;
    if (cacheTrack == track)
        ForgetCache();
    track->Destroy();
}

cKeyTrack* cKeyList::AppendTrack(int32_t id, const char* trackName, int32_t keyType) {
    cKeyTrack* track = new (std::nothrow) cKeyTrack;
    if (track == nullptr)
        return nullptr;
    track->name = CopyText(trackName);
    if (trackName != nullptr && track->name == nullptr) {
        delete track;
        return nullptr;
    }
    track->id = id;
    track->keyType = keyType;
    track->currentTime = currentTime;
    track->list = this;
    track->previous = lastTrack;
    if (lastTrack != nullptr)
        lastTrack->next = track;
    else
        firstTrack = track;
    lastTrack = track;
    return track;
}

cKeyTrack* cKeyList::FindTrack(int32_t id) {
    if (id == 0)
        return nullptr;
    if (cacheTrack != nullptr) {
        if (cacheTrack->id == id)
            return cacheTrack;
        if (cacheTrack->next != nullptr && cacheTrack->next->id == id) {
            cacheTrack = cacheTrack->next;
            ++cacheIndex;
            return cacheTrack;
        }
        if (cacheTrack->previous != nullptr && cacheTrack->previous->id == id) {
            cacheTrack = cacheTrack->previous;
            --cacheIndex;
            return cacheTrack;
        }
    }
    int32_t index = 0;
    for (cKeyTrack* track = firstTrack; track != nullptr; track = track->next, ++index) {
        if (track->id == id) {
            cacheTrack = track;
            cacheIndex = index;
            return track;
        }
    }
    return nullptr;
}

int32_t cKeyList::TrackIdAt(int32_t index) {
    if (index < 0)
        return 0;
    cKeyTrack* track = firstTrack;
    int32_t at = 0;
    if (cacheTrack != nullptr && cacheIndex <= index) {
        track = cacheTrack;
        at = cacheIndex;
    }
    for (; track != nullptr && at < index; ++at)
        track = track->next;
    if (track == nullptr)
        return 0;
    cacheTrack = track;
    cacheIndex = at;
    return track->id;
}

const char* cKeyList::TrackName(int32_t id) {
    cKeyTrack* track = FindTrack(id);
    return track != nullptr ? track->name : nullptr;
}

int32_t cKeyList::CreateTrack(int32_t id, const char* trackName, int32_t keyType, const cKeyArgs& initial) {
    // Id 0 stands for every track, so no track may carry it.
    if (id == 0)
        return 0;
    if (cKeyTrack* existing = FindTrack(id)) {
        char* copy = CopyText(trackName);
        if (trackName != nullptr && copy == nullptr)
            return 0;
        std::free(existing->name);
        existing->name = copy;
        return 0;
    }
    cKeyTrack* track = AppendTrack(id, trackName, keyType);
    if (track == nullptr)
        return 0;
    track->SetValueArgs(initial);
    return 1;
}

void cKeyList::RemoveTrack(int32_t id) {
    cKeyTrack* track = FindTrack(id);
    if (track == nullptr)
        return;
    NotifyChange(id);
    ForgetCache();
    DestroyTrack(track);
    CallBeforeChange(0);
}

void cKeyList::RenameTrack(int32_t id, const char* trackName) {
    cKeyTrack* track = FindTrack(id);
    if (track == nullptr)
        return;
    NotifyChange(id);
    char* copy = CopyText(trackName);
    if (trackName == nullptr || copy != nullptr) {
        std::free(track->name);
        track->name = copy;
    }
    CallBeforeChange(0);
}

// ---------------------------------------------------------------------------------------------------------------
// Time and values

bool cKeyList::EvaluateTracksInOrder(double time) {
    if (trackOrder == nullptr) {
        trackOrder = new (std::nothrow) cKeyTrackOrder;
        if (trackOrder == nullptr)
            return false;
    }
    std::vector<cKeyTrack*>& tracks = trackOrder->tracks;
    // A track is read only once it has been found to be the one the links lead to, so an entry left behind by a
    // freed track is compared but never followed.
    // The tracks' own lines are asked for at once (a prefetch reads nothing that the program sees, so a stale entry
    // costs nothing); the walk below then finds them in the cache instead of waiting for each in turn.
    for (const cKeyTrack* track : tracks)
        __builtin_prefetch(track);
    const cKeyTrack* expected = firstTrack;
    size_t matched = 0;
    for (; matched < tracks.size() && tracks[matched] == expected; ++matched)
        expected = tracks[matched]->next;
    if (matched != tracks.size() || expected != nullptr) {
        tracks.clear();
        try {
            for (cKeyTrack* track = firstTrack; track != nullptr; track = track->next)
                tracks.push_back(track);
        } catch (const std::bad_alloc&) {
            tracks.clear();
            return false;
        }
    }
    // Where the step from the search hint will not answer, the index's place is found first and its keys asked
    // for, so that the reads of all the tracks overlap. Each level of the reads (the index's first guess, then the
    // keys at the place found) is asked for for every track before any track waits for it.
    for (cKeyTrack* track : tracks) {
        if (track->keyIndex != nullptr) {
            __builtin_prefetch(track->keyIndex);
            __builtin_prefetch(reinterpret_cast<const char*>(track->keyIndex) + 64);
        }
    }
    for (cKeyTrack* track : tracks) {
        if (IndexFirst(track, time))
            PrefetchIndexGuess(track, time);
    }
    for (cKeyTrack* track : tracks) {
        if (IndexFirst(track, time) || !HintCovers(track, time))
            PrefetchKeysAt(track, time);
    }
    for (cKeyTrack* track : tracks)
        track->SetTime(time, true);
    return true;
}

double cKeyList::SetTime(double time, bool evaluate) {
    currentTime = time;
    if (!evaluate || firstTrack == lastTrack || !EvaluateTracksInOrder(time)) {
        for (cKeyTrack* track = firstTrack; track != nullptr; track = track->next)
            track->SetTime(time, evaluate);
    }
    NotifyTime();
    return time;
}

int32_t cKeyList::SetTrackValue(int32_t id, const cKeyArgs& value) {
    cKeyTrack* track = FindTrack(id);
    if (track == nullptr)
        return 0;
    CallBeforeChange(id);
    track->SetValue(value);
    if (gAutoKey)
        track->AddKey();
    NotifyChange(id);
    return 0;
}

int32_t cKeyList::SetTrackValueArgs(int32_t id, const cKeyArgs& value) {
    cKeyTrack* track = FindTrack(id);
    if (track == nullptr)
        return 0;
    CallBeforeChange(id);
    track->SetValueArgs(value);
    if (gAutoKey)
        track->AddKey();
    NotifyChange(id);
    return 0;
}

// Writes the masked coordinates into the value.
static void WritePoint(cKeyValue& value, uint32_t mask, double x, double y, double z) {
    if (mask & 1)
        value.x = x;
    if (mask & 2)
        value.y = y;
    if (mask & 4)
        value.z = z;
}

// Resets the z handles of a key whose mode is not linear from its neighbours' z.
static void ResetZHandles(cKey* key) {
    if (key->Value().mode == kInterpolationLinear)
        return;
    const double next = (key->next != nullptr ? key->next : key)->Value().z;
    const double previous = (key->previous != nullptr ? key->previous : key)->Value().z;
    cKeyAccess::OutHandle(key)[2] = (next - previous) / 6;
    cKeyAccess::InHandle(key)[2] = -(next - previous) / 6;
}

int32_t cKeyList::SetPointComponents(int32_t id, uint32_t mask, double x, double y, double z) {
    cKeyTrack* track = FindTrack(id);
    if (track == nullptr)
        return 0;
    const double args[4] = {double(mask), x, y, z};
    CallBeforeChange(id, args, 4);
    if (cKey* key = track->currentKey) {
        cKeyValue value = key->Value();
        WritePoint(value, mask, x, y, z);
        track->SetKeyValue(key, value);
        track->currentValue = key->Value();
        ResetZHandles(key);
        InvalidateKeyHandles(key);
    } else {
        WritePoint(track->currentValue, mask, x, y, z);
    }
    if (gAutoKey)
        track->AddKey();
    NotifyChange(id);
    return 0;
}

int32_t cKeyList::SetSelectedPointComponents(int32_t id, uint32_t mask, double x, double y, double z) {
    cKeyTrack* track = FindTrack(id);
    if (track == nullptr || !HasSelectedKeys(id))
        return 0;
    const double args[4] = {double(mask), x, y, z};
    CallBeforeChange(id, args, 4);
    int32_t count = 0;
    for (cKey* key = track->firstKey; key != nullptr; key = key->next) {
        if (!key->selected)
            continue;
        cKeyValue value = key->Value();
        WritePoint(value, mask, x, y, z);
        track->SetKeyValue(key, value);
        ResetZHandles(key);
        ++count;
    }
    if (track->currentKey != nullptr && track->currentKey->selected)
        track->currentValue = track->currentKey->Value();
    NotifyChange(id);
    return count;
}

int32_t cKeyList::GetTrackValue(int32_t id, cKeyArgs* out) {
    cKeyTrack* track = FindTrack(id);
    if (track == nullptr || track->keyType < 0 || track->keyType > 7 || track->keyType == 6)
        return 0;
    track->GetValue(out);
    return 1;
}

int32_t cKeyList::EvaluateTrack(int32_t id, double time, cKeyArgs* out) {
    cKeyTrack* track = FindTrack(id);
    if (track == nullptr)
        return 0;
    track->EvaluateAt(time, out);
    return 1;
}

void cKeyList::Interpolate(const cKeyTrack* track, const cKey* a, const cKey* b, cKeyValue* out, double time) {
    InterpolateFraction(track->keyType, a, b, out, (time - a->Time()) / (b->Time() - a->Time()));
}

// ---------------------------------------------------------------------------------------------------------------
// Keys

int32_t cKeyList::AddKey(int32_t id) {
    CallBeforeChange(id);
    if (id != 0) {
        cKeyTrack* track = FindTrack(id);
        if (track == nullptr)
            return 0;
        const int32_t added = track->AddKey();
        NotifyChange(id);
        return added;
    }
    int32_t count = 0;
    for (cKeyTrack* track = firstTrack; track != nullptr; track = track->next, ++count) {
        track->AddKey();
        if (track->currentKey != nullptr)
            track->currentKey->selected = 1;
    }
    NotifyChange(0);
    return count;
}

void cKeyList::DeleteAllKeys(int32_t id) {
    CallBeforeChange(id);
    BeginChange();
    for (cKeyTrack* track = firstTrack; track != nullptr; track = track->next) {
        if (id == 0 || track->id == id)
            DeleteAllTrackKeys(track);
    }
    NotifyChange(id);
    EndChange();
}

int32_t cKeyList::DeleteSelectedKeys(int32_t id) {
    CallBeforeChange(id);
    int32_t count = 0;
    if (id == 0) {
        for (cKeyTrack* track = firstTrack; track != nullptr; track = track->next)
            count += track->DeleteSelectedKeys();
    } else if (cKeyTrack* track = FindTrack(id)) {
        count = track->DeleteSelectedKeys();
    }
    NotifyChange(id);
    return count;
}

int32_t cKeyList::DeleteKeyAt(int32_t id, int32_t index) {
    cKeyTrack* track = nullptr;
    if (id != 0) {
        track = FindTrack(id);
    } else if (index >= 0) {
        for (cKeyTrack* t = firstTrack; t != nullptr; t = t->next) {
            const int32_t count = t->KeyCount();
            if (index < count) {
                track = t;
                break;
            }
            index -= count;
        }
    }
    if (track == nullptr)
        return 0;
    const double args[1] = {double(index)};
    CallBeforeChange(id, args, 1);
    const int32_t deleted = track->DeleteKeyAt(index);
    NotifyChange(id);
    return deleted;
}

int32_t cKeyList::KeyCount(int32_t id) {
    if (id != 0) {
        cKeyTrack* track = FindTrack(id);
        return track != nullptr ? track->KeyCount() : 0;
    }
    int32_t count = 0;
    for (cKeyTrack* track = firstTrack; track != nullptr; track = track->next)
        count += track->KeyCount();
    return count;
}

static double TrackKeyTime(const cKeyTrack* track, int32_t index) {
    const cKey* key = index <= 0 ? track->firstKey : track->KeyAt(index);
    return key != nullptr ? key->Time() : 0;
}

double cKeyList::KeyTime(int32_t id, int32_t index) {
    if (id != 0) {
        cKeyTrack* track = FindTrack(id);
        return track != nullptr ? TrackKeyTime(track, index) : 0;
    }
    // Every track answers in turn; the last one's answer stands.
    double time = 0;
    for (cKeyTrack* track = firstTrack; track != nullptr; track = track->next)
        time = TrackKeyTime(track, index);
    return time;
}

double cKeyList::FirstKeyTime(int32_t id) {
    if (id != 0) {
        cKeyTrack* track = FindTrack(id);
        return track != nullptr && track->firstKey != nullptr ? track->firstKey->Time() : 0;
    }
    bool found = false;
    double time = 0;
    for (cKeyTrack* track = firstTrack; track != nullptr; track = track->next) {
        if (track->firstKey != nullptr && (!found || track->firstKey->Time() < time)) {
            time = track->firstKey->Time();
            found = true;
        }
    }
    return time;
}

double cKeyList::LastKeyTime(int32_t id) {
    if (id != 0) {
        cKeyTrack* track = FindTrack(id);
        return track != nullptr && track->lastKey != nullptr ? track->lastKey->Time() : 0;
    }
    bool found = false;
    double time = 0;
    for (cKeyTrack* track = firstTrack; track != nullptr; track = track->next) {
        if (track->lastKey != nullptr && (!found || track->lastKey->Time() > time)) {
            time = track->lastKey->Time();
            found = true;
        }
    }
    return time;
}

int32_t cKeyList::IsEmpty(int32_t id) {
    if (id != 0) {
        cKeyTrack* track = FindTrack(id);
        return track == nullptr || track->firstKey == nullptr ? 1 : 0;
    }
    for (cKeyTrack* track = firstTrack; track != nullptr; track = track->next) {
        if (track->firstKey != nullptr)
            return 0;
    }
    return 1;
}

int32_t cKeyList::HasCurrentKey(int32_t id) {
    if (id != 0) {
        cKeyTrack* track = FindTrack(id);
        return track != nullptr && track->currentKey != nullptr ? 1 : 0;
    }
    int32_t count = 0;
    for (cKeyTrack* track = firstTrack; track != nullptr; track = track->next)
        count += track->currentKey != nullptr ? 1 : 0;
    return count;
}

static int32_t VisitTrack(cKeyTrack* track, tKeyVisitor visitor, void* userData, bool reverse) {
    for (cKey* key = reverse ? track->lastKey : track->firstKey; key != nullptr;) {
        cKey* following = reverse ? key->previous : key->next;
        if (visitor(track, key, userData) == 0)
            return 0;
        key = following;
    }
    return 1;
}

int32_t cKeyList::ForEachKey(int32_t id, tKeyVisitor visitor, void* userData, bool reverse) {
    if (visitor == nullptr)
        return 0;
    if (id != 0) {
        cKeyTrack* track = FindTrack(id);
        return track != nullptr ? VisitTrack(track, visitor, userData, reverse) : 0;
    }
    for (cKeyTrack* track = firstTrack; track != nullptr; track = track->next) {
        if (VisitTrack(track, visitor, userData, reverse) == 0)
            return 0;
    }
    return 1;
}

// ---------------------------------------------------------------------------------------------------------------
// Selection

int32_t cKeyList::SelectCurrentKey(int32_t id, int32_t selected) {
    if (id != 0) {
        cKeyTrack* track = FindTrack(id);
        if (track == nullptr || track->currentKey == nullptr)
            return 0;
        CallBeforeChange(id);
        track->currentKey->selected = selected != 0;
        return 1;
    }
    BeginChange();
    int32_t count = 0;
    for (cKeyTrack* track = firstTrack; track != nullptr; track = track->next) {
        if (track->currentKey != nullptr) {
            track->currentKey->selected = selected != 0;
            ++count;
        }
    }
    EndChange();
    return count;
}

static int32_t SelectTrackKey(cKeyTrack* track, int32_t index, int32_t selected) {
    if (index == -1) {
        int32_t before = 0;
        for (cKey* key = track->firstKey; key != nullptr; key = key->next) {
            before += key->selected ? 1 : 0;
            key->selected = selected != 0;
        }
        return before;
    }
    cKey* key = track->KeyAt(index);
    if (key == nullptr)
        return 0;
    key->selected = selected != 0;
    return 1;
}

int32_t cKeyList::SelectKey(int32_t id, int32_t index, int32_t selected) {
    if (id != 0) {
        cKeyTrack* track = FindTrack(id);
        if (track == nullptr)
            return 0;
        const double args[2] = {double(index), double(selected)};
        CallBeforeChange(id, args, 2);
        return SelectTrackKey(track, index, selected);
    }
    BeginChange();
    for (cKeyTrack* track = firstTrack; track != nullptr; track = track->next)
        SelectTrackKey(track, index, selected);
    EndChange();
    return 0;
}

int32_t cKeyList::IsKeySelected(int32_t id, int32_t index) {
    cKeyTrack* track = FindTrack(id);
    const cKey* key = track != nullptr ? track->KeyAt(index) : nullptr;
    return key != nullptr && key->selected ? 1 : 0;
}

static bool TrackHasSelectedKey(const cKeyTrack* track) {
    for (const cKey* key = track->firstKey; key != nullptr; key = key->next) {
        if (key->selected)
            return true;
    }
    return false;
}

int32_t cKeyList::HasSelectedKeys(int32_t id) {
    if (id != 0) {
        cKeyTrack* track = FindTrack(id);
        return track != nullptr && TrackHasSelectedKey(track) ? 1 : 0;
    }
    for (cKeyTrack* track = firstTrack; track != nullptr; track = track->next) {
        if (TrackHasSelectedKey(track))
            return track->id;
    }
    return 0;
}

uint32_t cKeyList::SelectionAround(int32_t id, double time) {
    cKeyTrack* track = FindTrack(id);
    if (track == nullptr)
        return 0;
    const cKey* key = track->firstKey;
    while (key != nullptr && key->Time() < time)
        key = key->next;
    if (key == nullptr)
        return track->lastKey != nullptr && track->lastKey->selected ? 2u : 0u;
    const bool before = key->previous != nullptr && key->previous->selected;
    if (key->Time() == time) {
        const bool after = key->next != nullptr && key->next->selected;
        return (key->selected ? 1u : 0u) | (before ? 2u : 0u) | (after ? 4u : 0u);
    }
    return (key->selected ? 4u : 0u) | (before ? 2u : 0u);
}

// ---------------------------------------------------------------------------------------------------------------
// Times of keys

int32_t cKeyList::MoveKey(int32_t id, int32_t index, double time) {
    const double args[2] = {double(index), time};
    if (id == 0) {
        const double reference = KeyTime(0, index);
        if (reference == time)
            return 0;
        CallBeforeChange(0, args, 2);
        int32_t moved = 0;
        for (cKeyTrack* track = firstTrack; track != nullptr; track = track->next) {
            for (cKey* key = track->firstKey; key != nullptr; key = key->next) {
                if (key->Time() == reference) {
                    track->SetKeyTime(key, ClampKeyTime(key, time));
                    ++moved;
                    break;
                }
            }
        }
        ReevaluateAll();
        NotifyChange(0);
        return moved;
    }
    cKeyTrack* track = FindTrack(id);
    if (track == nullptr)
        return 0;
    CallBeforeChange(id, args, 2);
    cKey* key = track->KeyAt(index);
    if (key == nullptr)
        return 0;
    track->SetKeyTime(key, ClampKeyTime(key, time));
    ReevaluateAll();
    NotifyChange(0);
    return 1;
}

int32_t cKeyList::ShiftKeys(int32_t id, double offset) {
    if (offset == 0)
        return 0;
    const double args[1] = {offset};
    CallBeforeChange(id, args, 1);
    int32_t count = 0;
    for (cKeyTrack* track = firstTrack; track != nullptr; track = track->next) {
        if (id != 0 && track->id != id)
            continue;
        for (cKey* key = track->firstKey; key != nullptr; key = key->next) {
            track->SetKeyTime(key, key->Time() + offset);
            ++count;
        }
    }
    ReevaluateAll();
    NotifyChange(0);
    return count;
}

int32_t cKeyList::ShiftSelectedKeys(int32_t id, double offset) {
    if (id != 0 && FindTrack(id) == nullptr)
        return 0;
    const double args[1] = {offset};
    CallBeforeChange(id, args, 1);
    int32_t count = 0;
    for (cKeyTrack* track = firstTrack; track != nullptr; track = track->next) {
        if (id != 0 && track->id != id)
            continue;
        // Keys are visited from the side they move toward, so that a run of selected keys moves together.
        for (cKey* key = offset > 0 ? track->lastKey : track->firstKey; key != nullptr;
             key = offset > 0 ? key->previous : key->next) {
            if (!key->selected)
                continue;
            track->SetKeyTime(key, ClampKeyTime(key, key->Time() + offset));
            ++count;
        }
    }
    ReevaluateAll();
    NotifyChange(0);
    return count;
}

void cKeyList::ScaleKeyTimes(int32_t id, double origin, double factor) {
    const double args[2] = {origin, factor};
    CallBeforeChange(id, args, 2);
    for (cKeyTrack* track = firstTrack; track != nullptr; track = track->next) {
        if (id != 0 && track->id != id)
            continue;
        for (cKey* key = track->firstKey; key != nullptr; key = key->next)
            track->SetKeyTime(key, (key->Time() - origin) * factor + origin);
    }
    NotifyChange(id);
}

static void ReverseTrackSelection(cKeyTrack* track) {
    if (track->firstKey == nullptr || track->firstKey == track->lastKey)
        return;
    track->searchHint = nullptr;
    cKey* start = track->firstKey;
    while (start != nullptr && !start->selected)
        start = start->next;
    double a, b;
    if (start == nullptr) {
        a = track->firstKey->Time();
        b = track->lastKey->Time();
    } else {
        cKey* end = start;
        while (end->next != nullptr && end->next->selected)
            end = end->next;
        a = start->Time();
        b = end->Time();
    }
    // The keys whose times lie in [a, b] form one run of the time order.
    cKey* first = track->firstKey;
    while (first != nullptr && first->Time() < a)
        first = first->next;
    if (first == nullptr || first->Time() > b)
        return;
    cKey* last = first;
    while (last->next != nullptr && last->next->Time() <= b)
        last = last->next;

    InvalidateKeyIndex(track);
    cKey* before = first->previous;
    cKey* after = last->next;
    cKey* key = first;
    while (key != after) {
        cKey* next = key->next;
        track->SetKeyTime(key, a + b - key->Time());
        for (int32_t c = 0; c < 3; ++c)
            std::swap(cKeyAccess::InHandle(key)[c], cKeyAccess::OutHandle(key)[c]);
        std::swap(key->next, key->previous);
        key = next;
    }
    // last now leads the run and first ends it.
    last->previous = before;
    first->next = after;
    if (before != nullptr)
        before->next = last;
    else
        track->firstKey = last;
    if (after != nullptr)
        after->previous = first;
    else
        track->lastKey = first;
    for (cKey* k = last; k != after; k = k->next)
        InvalidateKeyHandles(k);
}

void cKeyList::ReverseSelectedKeys(int32_t id) {
    CallBeforeChange(id);
    for (cKeyTrack* track = firstTrack; track != nullptr; track = track->next) {
        if (id == 0 || track->id == id)
            ReverseTrackSelection(track);
    }
    NotifyChange(id);
}

// ---------------------------------------------------------------------------------------------------------------
// Interpolation modes and handles

static int32_t SetTrackInterpolation(cKeyTrack* track, uint32_t mode) {
    if (mode == kInterpolationHandles && track->currentValue.mode == kInterpolationHandles)
        return 0;
    track->currentValue.mode = mode;
    if (track->currentKey == nullptr)
        return 0;
    cKeyValue value = track->currentKey->Value();
    value.mode = mode;
    track->SetKeyValue(track->currentKey, value);
    return 1;
}

int32_t cKeyList::SetInterpolation(int32_t id, uint32_t mode) {
    const double args[1] = {double(mode)};
    CallBeforeChange(id, args, 1);
    int32_t count = 0;
    if (id == 0) {
        for (cKeyTrack* track = firstTrack; track != nullptr; track = track->next)
            count += SetTrackInterpolation(track, mode);
    } else if (cKeyTrack* track = FindTrack(id)) {
        count = SetTrackInterpolation(track, mode);
    }
    NotifyChange(id);
    return count;
}

int32_t cKeyList::SetKeyInterpolation(int32_t id, int32_t index, uint32_t mode) {
    if (id == 0)
        return 0;
    cKeyTrack* track = FindTrack(id);
    cKey* key = track != nullptr ? track->KeyAt(index) : nullptr;
    if (key != nullptr) {
        const double args[2] = {double(index), double(mode)};
        CallBeforeChange(id, args, 2);
        cKeyValue value = key->Value();
        value.mode = mode;
        track->SetKeyValue(key, value);
    }
    return -1;
}

uint32_t cKeyList::GetInterpolation(int32_t id) {
    if (id != 0) {
        cKeyTrack* track = FindTrack(id);
        if (track == nullptr)
            return 0;
        return track->currentKey != nullptr ? track->currentKey->Value().mode : track->currentValue.mode;
    }
    for (cKeyTrack* track = firstTrack; track != nullptr; track = track->next) {
        if (track->currentKey != nullptr)
            return track->currentKey->Value().mode;
    }
    return 0;
}

uint32_t cKeyList::KeyInterpolation(int32_t id, int32_t index) {
    cKeyTrack* track = FindTrack(id);
    const cKey* key = track != nullptr ? track->KeyAt(index) : nullptr;
    return key != nullptr ? key->Value().mode : 0;
}

int32_t cKeyList::SetKeyTangent(int32_t id, int32_t index, int32_t side, const double vector[3]) {
    cKeyTrack* track = FindTrack(id);
    if (track == nullptr)
        return 0;
    const double args[5] = {double(index), double(side), vector[0], vector[1], vector[2]};
    CallBeforeChange(id, args, 5);
    return track->SetKeyTangent(index, side, vector);
}

void cKeyList::GetKeyTangent(double out[3], int32_t id, int32_t index, int32_t side) {
    out[0] = out[1] = out[2] = 0;
    cKeyTrack* track = FindTrack(id);
    cKey* key = track != nullptr ? track->KeyAt(index) : nullptr;
    if (key == nullptr)
        return;
    if (key->previous != nullptr)
        ComputeAutomaticHandles(track->keyType, key->previous);
    ComputeAutomaticHandles(track->keyType, key);
    const double* handle = side != 0 ? key->Value().outHandle : key->Value().inHandle;
    for (int32_t c = 0; c < 3; ++c)
        out[c] = handle[c];
}

static int32_t SetTrackCurrentTangent(cKeyTrack* track, int32_t side, const double vector[3]) {
    int32_t count = 0;
    if (cKey* key = track->currentKey) {
        double* handle = side != 0 ? cKeyAccess::OutHandle(key) : cKeyAccess::InHandle(key);
        for (int32_t c = 0; c < 3; ++c)
            handle[c] = vector[c];
        InvalidateKeyHandles(key);
        count = 1;
    }
    double* handle = side != 0 ? track->currentValue.outHandle : track->currentValue.inHandle;
    for (int32_t c = 0; c < 3; ++c)
        handle[c] = vector[c];
    return count;
}

int32_t cKeyList::SetCurrentKeyTangent(int32_t id, int32_t side, const double vector[3]) {
    const double args[4] = {double(side), vector[0], vector[1], vector[2]};
    CallBeforeChange(id, args, 4);
    if (id != 0) {
        cKeyTrack* track = FindTrack(id);
        return track != nullptr ? SetTrackCurrentTangent(track, side, vector) : 0;
    }
    int32_t count = 0;
    for (cKeyTrack* track = firstTrack; track != nullptr; track = track->next)
        count += SetTrackCurrentTangent(track, side, vector);
    return count;
}

int32_t cKeyList::OffsetSelectedKeys(int32_t id, const cKeyArgs& delta) {
    CallBeforeChange(id);
    if (id != 0) {
        cKeyTrack* track = FindTrack(id);
        return track != nullptr ? track->OffsetSelectedKeys(delta) : 0;
    }
    int32_t count = 0;
    for (cKeyTrack* track = firstTrack; track != nullptr; track = track->next)
        count += track->OffsetSelectedKeys(delta);
    return count;
}

// ---------------------------------------------------------------------------------------------------------------
// Free functions

void InvalidateKeyHandles(cKey* key) {
    if (key == nullptr)
        return;
    key->handlesValid = 0;
    cKey* previous = key->previous;
    if (previous != nullptr) {
        previous->handlesValid = 0;
        if (previous->previous != nullptr)
            previous->previous->handlesValid = 0;
    }
    cKey* next = key->next;
    if (next != nullptr) {
        next->handlesValid = 0;
        if (next->next != nullptr)
            next->next->handlesValid = 0;
    }
}

void RetimeByArcLength(cKeyList* list, int32_t id, double yScale) {
    cKeyTrack* track = list->FindTrack(id);
    if (track == nullptr)
        return;
    const double args[1] = {yScale};
    list->CallBeforeChange(id, args, 1);
    list->BeginChange();
    if (track->keyType == kKeyTypePoint && track->firstKey != nullptr) {
        // The length of each segment, summed over 16384 straight pieces of its curve.
        constexpr int32_t kPieces = 16384;
        std::vector<double> lengths;
        double total = 0;
        for (cKey* a = track->firstKey; a->next != nullptr; a = a->next) {
            cKeyValue previous, point;
            InterpolateFraction(kKeyTypePoint, a, a->next, &previous, 0.0);
            double length = 0;
            for (int32_t i = 1; i <= kPieces; ++i) {
                InterpolateFraction(kKeyTypePoint, a, a->next, &point, double(i) / kPieces);
                const double dx = point.x - previous.x;
                const double dy = (point.y - previous.y) * yScale;
                const double dz = point.z - previous.z;
                length += std::sqrt(dx * dx + dy * dy + dz * dz);
                previous = point;
            }
            total += length;
            lengths.push_back(total);
        }
        if (total != 0) {
            const double first = track->firstKey->Time();
            const double last = track->lastKey->Time();
            size_t i = 0;
            for (cKey* key = track->firstKey->next; key != nullptr; key = key->next, ++i) {
                track->SetKeyTime(key, key->next == nullptr ? last : first + (last - first) * lengths[i] / total);
            }
        }
    }
    list->NotifyChange(id);
    list->EndChange();
}

void ScaleTrackValues(cKeyList* list, int32_t id, double factor) {
    if (factor == 1 || id == 0)
        return;
    cKeyTrack* track = list->FindTrack(id);
    if (track == nullptr)
        return;
    const double args[1] = {factor};
    list->CallBeforeChange(id, args, 1);
    for (cKey* key = track->firstKey; key != nullptr; key = key->next) {
        cKeyValue value = key->Value();
        value.real *= factor;
        track->SetKeyValue(key, value);
    }
    list->NotifyChange(id);
}

void SortTracksByName(cKeyList* list) {
    if (list->firstTrack == nullptr || list->firstTrack == list->lastTrack)
        return;
    std::vector<cKeyTrack*> tracks;
    for (cKeyTrack* track = list->firstTrack; track != nullptr; track = track->next)
        tracks.push_back(track);
    std::stable_sort(tracks.begin(), tracks.end(),
                     [](const cKeyTrack* a, const cKeyTrack* b) { return CompareNoCaseAscii(a->name, b->name) < 0; });
    cKeyTrack* previous = nullptr;
    for (cKeyTrack* track : tracks) {
        track->previous = previous;
        track->next = nullptr;
        if (previous != nullptr)
            previous->next = track;
        previous = track;
    }
    list->firstTrack = tracks.front();
    list->lastTrack = tracks.back();
    list->cacheTrack = nullptr;
    list->cacheIndex = 0;
}

cWString InterpolationModeName(uint32_t mode) {
    if (mode > kInterpolationSmooth)
        return cWString();
    return GetLocalizedText(25890 + mode);
}

uint32_t ChooseInterpolationMode(uint32_t mode) {
    const int32_t chosen = KeyListHooks().PopupInterpolationMenu(mode);
    return chosen >= 0 && chosen <= 2 ? uint32_t(chosen) : mode;
}

int32_t PutTrackValue(void*, cKeyList* list, int32_t id, const cKeyArgs& value) {
    return list->SetTrackValue(id, value);
}

int32_t PutTrackColour(void*, cKeyList* list, int32_t id, uint32_t pixel) {
    return list->SetTrackValue(id, cKeyArgs::Colour(double((pixel >> 16) & 0xFF), double((pixel >> 8) & 0xFF),
                                                    double(pixel & 0xFF), double(pixel >> 24)));
}

int32_t PutTrackInt(void*, cKeyList* list, int32_t id, int32_t value) {
    return list->SetTrackValue(id, cKeyArgs::Int(value));
}

int32_t PutTrackReal(void*, cKeyList* list, int32_t id, double value) {
    return list->SetTrackValue(id, cKeyArgs::Real(value));
}
