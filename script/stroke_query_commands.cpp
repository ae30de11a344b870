/*
 * Both queries fetch the current path's keys anew on each call and append one text answer. Stroke
 * time starts at the first position key, wherever that lies on the path's own time line.
 */
#include "script/stroke_query_commands.h"

#include <cmath>

#include "effects/keys/key_list.h"
#include "effects/keys/key_framer_path.h"

namespace {

cKeyList* CurrentPathKeys() {
    const cKeyFramerPath* path = GetCurrentKeyFramerPath();
    return path != nullptr ? path->keys : nullptr;
}

// The time of the position track's first key; 0 when it has none.
double FirstPositionTime(cKeyList* keys) {
    return keys->KeyCount(kPathPositionTrack) > 0 ? keys->FirstKeyTime(kPathPositionTrack) : 0.0;
}

} // namespace

void CvStrokeSize(cCommandContext& context, const cWString& /*arguments*/) {
    cKeyList* keys = CurrentPathKeys();
    if (keys == nullptr || keys->KeyCount(kPathPositionTrack) == 0) {
        AppendCommandResult(context, u"0");
        return;
    }
    // Truncating first matters: keys at 3.9 and 5.1 give 3 and 5, so 3 frames, where truncating
    // the difference would give 2.
    const int32_t first = int32_t(keys->FirstKeyTime(kPathPositionTrack));
    const int32_t last = int32_t(keys->LastKeyTime(kPathPositionTrack));
    AppendCommandResult(context, cWString::Format(u"%d", last - first + 1));
}

void CvStrokePoint(cCommandContext& context, const cWString& arguments) {
    cKeyList* keys = CurrentPathKeys();
    if (keys == nullptr) {
        AppendCommandResult(context, u"0 0 0 0");
        return;
    }
    // Fills CommandRealArgs, so it must come before the read; a missing word counts as 0.
    ParseCommandNumbers(arguments, 1);
    const double offset = std::isfinite(CommandRealArgs[0]) ? CommandRealArgs[0] : 0.0;
    // With the first key at 3, t = 7 samples time 10.
    const double time = FirstPositionTime(keys) + offset;
    cKeyArgs position;
    cKeyArgs pressure;
    cKeyArgs pen;
    keys->EvaluateTrack(kPathPositionTrack, time, &position);
    keys->EvaluateTrack(kPathPressureTrack, time, &pressure);
    keys->EvaluateTrack(kPathPenTrack, time, &pen);
    AppendCommandResult(
        context, cWString::Format(u"%f %f %f %d", position.d[0], position.d[1], pressure.d[0] * 255.0, pen.integer));
}
