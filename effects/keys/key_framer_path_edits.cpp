// The path manager's edits of key-framer paths: average, smooth, scale, reverse and even speed.
#include <vector>

#include "effects/keys/key_framer_path.h"
#include "effects/keys/key_list.h"

namespace {

cKeyArgs PositionAt(cKeyFramerPath* path, double time) {
    cKeyArgs point;
    path->keys->EvaluateTrack(kPathPositionTrack, time, &point);
    return point;
}

std::vector<double> PositionKeyTimes(cKeyFramerPath* path) {
    std::vector<double> times;
    const int32_t count = path->keys->KeyCount(kPathPositionTrack);
    for (int32_t i = 0; i < count; ++i)
        times.push_back(path->keys->KeyTime(kPathPositionTrack, i));
    return times;
}

// A key at the time holding the value, on the track of the list.
void PutKey(cKeyList* keys, int32_t track, double time, const cKeyArgs& value) {
    // SetTime must come first: it makes a key at exactly this time the current key, or leaves
    // none. AddKey then inserts a key only where there is none, and SetTrackValue writes into
    // whichever key is current.
    keys->SetTime(time, false);
    keys->AddKey(track);
    keys->SetTrackValue(track, value);
}

// Selecting matters beyond display, because CopyKeyTimesToCurrent writes to the current path.
cKeyFramerPath* NewSelectedPath(const std::string& name) {
    cKeyFramerPath* path = AddKeyFramerPath(name);
    if (path != nullptr)
        SelectKeyFramerPath(path);
    return path;
}

} // namespace

cKeyFramerPath* AverageKeyFramerPaths(cKeyFramerPath* const sources[4], const std::string& name) {
    if (sources[0] == nullptr || sources[1] == nullptr)
        return nullptr;
    const int32_t count = sources[2] == nullptr ? 2 : (sources[3] == nullptr ? 3 : 4);
    cKeyFramerPath* path = NewSelectedPath(name);
    if (path == nullptr)
        return nullptr;
    // Without the batch, each PutKey would send three notifications; EndChange sends a single one.
    path->keys->BeginChange();
    for (int32_t s = 0; s < count; ++s)
        sources[s]->CopyKeyTimesToCurrent();
    static constexpr double kFactor[5] = {0, 0, 0.5, 0.3333333333333333, 0.25};
    // The times are copied out first, and PutKey finds a key already at each, so the loop adds
    // none.
    for (double time : PositionKeyTimes(path)) {
        double sum[3] = {0, 0, 0};
        for (int32_t s = 0; s < count; ++s) {
            // A source with no key at this time still counts, with its interpolated point or its
            // held end value. With x at 0, 0 and 30 the mean is 30 / 3 = 10.
            const cKeyArgs point = PositionAt(sources[s], time);
            for (int c = 0; c < 3; ++c)
                sum[c] += point.d[c];
        }
        PutKey(path->keys, kPathPositionTrack, time,
               cKeyArgs::Point(sum[0] * kFactor[count], sum[1] * kFactor[count], sum[2] * kFactor[count]));
    }
    path->keys->EndChange();
    return path;
}

cKeyFramerPath* SmoothKeyFramerPath(cKeyFramerPath* source, int32_t width, const std::string& name) {
    if (source == nullptr || width < 1)
        return nullptr;
    const std::vector<double> times = PositionKeyTimes(source);
    cKeyFramerPath* path = NewSelectedPath(name);
    if (path == nullptr)
        return nullptr;
    path->keys->BeginChange();
    const double weight = 1.0 / (2.0 * width);
    for (double time : times) {
        cKeyArgs pen;
        source->keys->EvaluateTrack(kPathPenTrack, time, &pen);
        double sum[3] = {0, 0, 0};
        for (int32_t j = 1; j <= width; ++j) {
            // Reading the source, not the new path, keeps smoothed points out of later means.
            // Before the first key the track holds its value, so a straight run from x 0 at time 0
            // to 50 at time 5 starts at (0 + 10) / 2 = 5 for width 1.
            const cKeyArgs after = PositionAt(source, time + j);
            const cKeyArgs before = PositionAt(source, time - j);
            for (int c = 0; c < 3; ++c)
                sum[c] += after.d[c] + before.d[c];
        }
        PutKey(path->keys, kPathPositionTrack, time, cKeyArgs::Point(sum[0] * weight, sum[1] * weight, sum[2] * weight));
        PutKey(path->keys, kPathPenTrack, time, cKeyArgs::Int(pen.integer));
    }
    path->keys->EndChange();
    return path;
}

void ScaleKeyFramerPath(cKeyFramerPath* path, double scaleX, double scaleY, double scaleZ) {
    cKeyTrack* track = path != nullptr ? path->keys->FindTrack(kPathPositionTrack) : nullptr;
    if (track == nullptr)
        return;
    const double factor[3] = {scaleX, scaleY, scaleZ};
    // This precedes BeginChange because the hook stays silent inside a batch.
    path->keys->CallBeforeChange(kPathPositionTrack);
    path->keys->BeginChange();
    for (cKey* key = track->firstKey; key != nullptr; key = key->next) {
        cKeyValue value = key->Value();
        value.x *= scaleX;
        value.y *= scaleY;
        value.z *= scaleZ;
        for (int c = 0; c < 3; ++c) {
            value.inHandle[c] *= factor[c];
            value.outHandle[c] *= factor[c];
        }
        // SetKeyValue also drops the neighbouring automatic handles and updates the key index,
        // which a direct write would miss.
        track->SetKeyValue(key, value);
    }
    // The track's current value still holds the unscaled point until it is evaluated again.
    path->keys->SetTime(path->keys->currentTime, true);
    path->keys->NotifyChange(kPathPositionTrack);
    path->keys->EndChange();
}

void ReverseKeyFramerPath(cKeyFramerPath* path) {
    if (path == nullptr || path->keys == nullptr)
        return;
    path->keys->BeginChange();
    path->keys->ReverseSelectedKeys(0);
    // Pen keys at 0, 4 and 10 with states 1, 0, 0 mirror to 0, 6 and 10 with 0, 0, 1. Taking the
    // successor's state gives 0, 1, 1, so the pen is down from 6 to 10, matching the original 0 to
    // 4.
    path->ReversePenStates();
    path->keys->EndChange();
}

void EvenSpeedKeyFramerPath(cKeyFramerPath* path, double pixelAspect) {
    if (path == nullptr || path->keys == nullptr)
        return;
    path->keys->BeginChange();
    // Keys at 0, 8 and 10 with x at 0, 25 and 100 put the middle one at 10 * 25 / 100 = 2.5. A
    // path of zero length keeps its times.
    RetimeByArcLength(path->keys, kPathPositionTrack, pixelAspect);
    path->keys->EndChange();
}
