#pragma once
// The Auto paint filter: paints a recorded stroke onto the frame through the current drawing tool. The stroke's path
// and its per-time settings (four optional pen channels, pen on/off and an extra value) are animated parameters with
// fixed track ids, the same ids the stroke recording writes, so that a recording can be copied in track by track.
#include <cstdint>

#include "effects/filters/filter.h"
#include "effects/filters/path_copy_key.h"
#include "effects/stack_panel/stroke_recorder.h"

namespace nFilterStack {

class cParameterBool;
class cParameterBoundedDouble;
class cParameterGroup;
class cParameterGroupEnum;
class cParameterPoint2;
class cParameterStroke;

// The fixed key-track ids of the animated parameters.
inline constexpr int32_t kAutoPaintPositionTrack = int32_t(0xFFFEFFEB);
inline constexpr int32_t kAutoPaintPenDownTrack = int32_t(0xFFFEFFF0);
inline constexpr int32_t kAutoPaintAmount1Track = int32_t(0xFFFEFFF5);
inline constexpr int32_t kAutoPaintAmount2Track = int32_t(0xFFFEFFF4);
inline constexpr int32_t kAutoPaintAmount3Track = int32_t(0xFFFEFFF3);
inline constexpr int32_t kAutoPaintAmount4Track = int32_t(0xFFFEFFF2);
inline constexpr int32_t kAutoPaintExtraTrack = int32_t(0xFFFEFFEE);

// The stroke settings at one time, as the renderer asks for them (112 bytes; unused bytes are 0).
struct cAutoPaintSettings {
    struct cChannel {
        uint8_t enabled;
        double amount;
    };
    cChannel channels[4];
    uint8_t penDown;
    double extra;
    double x, y;
    double x2, y2;
};
static_assert(sizeof(cAutoPaintSettings) == 112);

// Renders the stroke into the image for the filter (the tool framework's auto-paint renderer, installed by the
// application). Without one the filter leaves its frame as it is.
using tAutoPaintRenderHook = void (*)(class cFSFAutoPaint& filter, cRGBABlock* image, cFilterRenderContext& context);
void SetAutoPaintRenderHook(tAutoPaintRenderHook hook);

class cFSFAutoPaint : public cFilter, public cStrokeResult, public cPathCopyKey {
public:
    static constexpr double kDefaultTrailLength = 5.0;

    static const cGUID& StaticClassAUID();
    static const cGUID& StaticBinAUID();
    // The filter and bin registrations under the name "AutoPaint".
    static void Register();

    explicit cFSFAutoPaint(cFilterStack* stack);
    // A running recording is stopped first.
    ~cFSFAutoPaint() override;

    cFilter* NewInstance() override;
    // The position goes back to the clip's centre; other parameters are left alone.
    void ResetParameter(cParameter* parameter, int32_t a, int32_t b) override;
    // The base reset, then the settings to their defaults; the paint mode and the stroke switch keep their values.
    void Reset() override;
    bool IsInPlace() override { return true; }
    // Through the installed renderer; nothing without one.
    void RenderInPlace(cRGBABlock* image, cFilterRenderContext& context) override;
    cMetaHudContext* CreateHudContext() override;
    const cGUID& ClassAUID() override { return StaticClassAUID(); }
    const cGUID& BinAUID() override { return StaticBinAUID(); }

    // The stroke parameter's record button: the stroke switch goes on and the next canvas stroke is recorded for
    // this filter (with the switch's preserve-time option); pressed during the recording, it stops it.
    void StartStrokeRecording();
    // The recording ended: the switch goes off and the recorded tracks replace the filter's position, pen and channel
    // tracks; with apply 2 the keys are first stretched over the selected frames. Frees the recording.
    void OnStrokeResult(cKeyFramerPath* recording, int32_t apply) override;
    bool IsRecording() const { return mRecording; }
    // The position's path copied elsewhere takes the filter's pen, channel and extra tracks along (under their own
    // ids; a missing extra track is made in the destination). Any other parameter copies nothing more.
    void CopyPathKeys(cParameter* parameter, cKeyList* destination) override;

    // The settings record at the time: every animated value read from its track at t, the others as they are.
    cAutoPaintSettings StrokeSettingsAt(double time);
    // The paint mode (0 to 3) the renderer works in.
    int32_t PaintMode() const;
    // The seed the renderer seeds the C library's generator with; drawn at construction, not saved.
    int32_t Seed() const { return mSeed; }
    void SetSeed(int32_t seed) { mSeed = seed; }

    cParameterStroke* Stroke() const { return mStroke; }
    cParameterPoint2* Position() const { return mPosition; }
    cParameterBool* PenDown() const { return mPenDown; }
    cParameterBool* ChannelEnabled(int32_t i) const { return mEnabled[i]; }
    cParameterBoundedDouble* ChannelAmount(int32_t i) const { return mAmount[i]; }
    cParameterGroupEnum* Mode() const { return mMode; }
    cParameterBoundedDouble* TrailLength() const { return mTrail; }
    cParameterBoundedDouble* Extra() const { return mExtra; }

private:
    cParameterStroke* mStroke = nullptr;
    cParameterPoint2* mPosition = nullptr;
    cParameterBool* mPenDown = nullptr;
    cParameterGroup* mSettings = nullptr;
    cParameterBool* mEnabled[4] = {};
    cParameterBoundedDouble* mAmount[4] = {};
    cParameterGroupEnum* mMode = nullptr;
    cParameterBoundedDouble* mTrail = nullptr;
    cParameterBoundedDouble* mExtra = nullptr;
    int32_t mSeed = 0;
    bool mRecording = false;
};

} // namespace nFilterStack
