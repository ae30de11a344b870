#pragma once
#include <cstdint>

#include "foundation/hash_table.h"
#include "foundation/wide_string.h"

class cConfigFileInterface;

namespace nSound {

// The gain of a track over its own time.
class cEnvelope {
public:
    virtual ~cEnvelope() = default;
    // A new envelope of the same kind and values; the caller owns it.
    virtual cEnvelope* Clone() const = 0;
    // The gain at a time, 0 to 1.
    virtual double Evaluate(double time) const = 0;
};

// The trapezoid envelope: silence before the fade-in start, a linear fade-in, full level from the fade-in end to the
// fade-out start, a linear fade-out, silence from the fade-out end on. Times are seconds on the track's own
// timeline. The editing operations keep the four points at least kGap apart and in order; Set stores them as given.
class cEnvelopeSimple : public cEnvelope {
public:
    static constexpr double kGap = 0.0001;

    cEnvelopeSimple(double fadeInStart, double fadeInEnd, double fadeOutStart, double fadeOutEnd);
    cEnvelopeSimple(const cEnvelopeSimple& other) = default;
    cEnvelopeSimple& operator=(const cEnvelopeSimple& other) = default;

    cEnvelope* Clone() const override;
    double Evaluate(double time) const override;

    void Set(double fadeInStart, double fadeInEnd, double fadeOutStart, double fadeOutEnd);
    double GetFadeInStart() const { return mFadeInStart; }
    double GetFadeInEnd() const { return mFadeInEnd; }
    double GetFadeOutStart() const { return mFadeOutStart; }
    double GetFadeOutEnd() const { return mFadeOutEnd; }

    // Moves one point or one fade, pushing it back inside its neighbours.
    void SetFadeInEnd(double time);
    void SetFadeIn(double start, double end);
    void SetFadeOutStart(double time);
    void SetFadeOut(double start, double end);
    // A handle of the envelope's picture dragged to time: 1 the whole fade-in by its start and 4 the whole fade-out
    // by its end, each keeping the length given (the fade-out's as its start minus its end), 2 the fade-in's end, 3
    // the fade-out's start. False, and nothing changed, for another handle.
    bool DragHandle(int32_t handle, double time, double fadeInLength, double fadeOutLength);

private:
    double mFadeInStart;
    double mFadeInEnd;
    double mFadeOutStart;
    double mFadeOutEnd;
};

// Texts pinned to times on a track, one text per time (times compare exactly), kept with the track's settings under
// the keys "Annotation.Count", "Annotation.<i>.Time" and "Annotation.<i>.String".
class cTrackAnnotationsMixin {
public:
    using cTable = cHashTable<double, cWString>;

    cTrackAnnotationsMixin();
    // Copies every entry.
    cTrackAnnotationsMixin(const cTrackAnnotationsMixin& other);
    cTrackAnnotationsMixin& operator=(const cTrackAnnotationsMixin&) = delete;
    virtual ~cTrackAnnotationsMixin();

    // Replaces every annotation by those of the section; of two with one time the later text stays.
    virtual void LoadAnnotations(const cConfigFileInterface& config, const cWString& section);
    // Writes the count and every annotation in table order. Keys of higher numbers left by an earlier save stay.
    virtual void SaveAnnotations(cConfigFileInterface& config, const cWString& section) const;
    virtual const cTable& GetAnnotations() const { return mAnnotations; }
    virtual cTable& GetAnnotations() { return mAnnotations; }

private:
    cTable mAnnotations;
};

} // namespace nSound
