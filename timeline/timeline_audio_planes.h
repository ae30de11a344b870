#pragma once
#include <cstdint>
#include <vector>

#include "foundation/wide_string_list.h"
#include "sound/sound_envelope.h"
#include "timeline/timeline_audio.h"

class cPolygon2D;
class cRGBABlock;
struct cAIPointerEvent;

// The planes of the sound strip's rows (the base, cTimelineAudioTrackPlane, is in timeline_audio.h). HitTest answers
// one of these codes when it takes a press.
constexpr int32_t kPlaneHitSoundWave = 1;
constexpr int32_t kPlaneHitEnvelope = 2;
constexpr int32_t kPlaneHitAnnotations = 4;
constexpr int32_t kPlaneHitBackground = 8;

// The fade envelope of a sound row: its trapezoid in blue with a handle at each of the four times; dragging a handle
// moves that time (the first and the last handle move their whole fade), and the release records the change.
class cPlaneEnvelope : public cTimelineAudioTrackPlane {
public:
    explicit cPlaneEnvelope(cTimelineAudioTrack* row);
    void Draw() override;
    int32_t HitTest(const cAIPointerEvent& event) override;
    void Press(const cAIPointerEvent& event) override;
    void Drag(const cAIPointerEvent& event) override;
    void Release(const cAIPointerEvent& event) override;
    // 0 none, 1 fade-in start, 2 fade-in end, 3 fade-out start, 4 fade-out end.
    int32_t GetGrabbed() const { return mGrabbed; }

private:
    int32_t mGrabbed = 0;
    nSound::cEnvelopeSimple mSaved;
    double mFadeInLength = 0.0;
    double mFadeOutLength = 0.0;
};

// The waveform of a sound row with the parts its envelope silences shaded; a left drag moves the sound in time.
class cPlaneSoundWave : public cTimelineAudioTrackPlane {
public:
    explicit cPlaneSoundWave(cTimelineAudioTrack* row);
    void Draw() override;
    int32_t HitTest(const cAIPointerEvent& event) override;
    void Press(const cAIPointerEvent& event) override;
    void Drag(const cAIPointerEvent& event) override;
    void Release(const cAIPointerEvent& event) override;
    bool IsSoundWave() const override { return true; }
    virtual void DrawFades();

private:
    double mPressStart = 0.0;
    nSound::cEnvelopeSimple mSaved;
    double mLastTime = 0.0;
    bool mMoved = false;
};

// The waveform of the mix on the master row: the clip's own mixer, or the part of the whole project's mix that plays
// during the clip when the project's sound plays in clips.
class cPlaneSoundWaveMaster : public cTimelineAudioTrackPlane {
public:
    explicit cPlaneSoundWaveMaster(cTimelineAudioTrack* row) : cTimelineAudioTrackPlane(row) {}
    void Draw() override;
    int32_t HitTest(const cAIPointerEvent&) override { return 0; }
    void Press(const cAIPointerEvent&) override {}
    void Drag(const cAIPointerEvent&) override {}
    void Release(const cAIPointerEvent&) override {}
};

// The texts pinned to times of the track; a double-click on empty space adds one, on a text edits or (emptied)
// deletes it.
class cPlaneAnnotations : public cTimelineAudioTrackPlane {
public:
    explicit cPlaneAnnotations(cTimelineAudioTrack* row) : cTimelineAudioTrackPlane(row) {}
    void Draw() override;
    int32_t HitTest(const cAIPointerEvent& event) override;
    void Press(const cAIPointerEvent& event) override;
    void Drag(const cAIPointerEvent&) override {}
    void Release(const cAIPointerEvent& event) override;
    // Rebuilds the two lists from the track's annotations, in ascending time.
    void RefreshAnnotations();
    int32_t GetSelected() const { return mSelected; }

private:
    std::vector<double> mTimes;
    cWStringList mTexts;
    int32_t mSelected = -1;
};

// The row's ground in the scheme's colour with the envelope's trapezoid in the track's group colour; a right press
// opens the row's menu.
class cPlaneBackground : public cTimelineAudioTrackPlane {
public:
    explicit cPlaneBackground(cTimelineAudioTrack* row) : cTimelineAudioTrackPlane(row) {}
    void Draw() override;
    int32_t HitTest(const cAIPointerEvent& event) override;
    void Press(const cAIPointerEvent& event) override;
    void Drag(const cAIPointerEvent&) override {}
    void Release(const cAIPointerEvent&) override {}
};

// A hidden row: the band in its group's colour.
class cPlaneInvisbleBackground : public cTimelineAudioTrackPlane {
public:
    explicit cPlaneInvisbleBackground(cTimelineAudioTrack* row) : cTimelineAudioTrackPlane(row) {}
    void Draw() override;
    int32_t HitTest(const cAIPointerEvent&) override { return 0; }
    void Press(const cAIPointerEvent&) override {}
    void Drag(const cAIPointerEvent&) override {}
    void Release(const cAIPointerEvent&) override {}
};

// Gives a row its planes, in priority order: the master row its annotations and the mix; a shown sound row its
// envelope, annotations, waveform and background; a hidden row its band. The row owns them.
void AddTrackPlanes(cTimelineAudioTrack* row);

// The waveform of peaks (2048 a second of sound from its time 0, one array a channel) drawn one column a pixel into a
// row image: column i covers the peaks of the sound times secondsAtPixel0 + i * secondsPerPixel up to those of
// column i + 1, both ends included; its line runs from the middle up by the loudest peak of the second channel and
// down by that of the first (the first on both sides when `second` is null), and the tops and bottoms of the
// columns get a white outline one UiScale(1) thick. Columns before the sound are skipped; drawing stops at the end of
// the peaks.
void DrawWaveColumns(cRGBABlock& image, double secondsAtPixel0, double secondsPerPixel, const int8_t* first,
                     const int8_t* second, int32_t count, uint32_t argb);
// The largest magnitude of peaks[first .. last], both included (vector code under the processor-feature switch).
int32_t LoudestPeak(const int8_t* peaks, int64_t first, int64_t last);
// The prompt text with its first number conversion (%f, %.2f, %g ...) given the seconds; any other text stays as it
// is, so a translated text never decides which arguments the formatting reads.
cWString FormatSecondsPrompt(const cWString& text, double seconds);
