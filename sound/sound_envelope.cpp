/*
 * Computes a track's gain from four fade points, edits those points, and moves timed texts between
 * a hash table and a config section. Evaluation reads the points as they stand, while the fade
 * setters store the requested values first and then repair them check by check, so a later check
 * can override an earlier one. Dragging a handle ends in one of those setters. Loading and saving
 * build their numbered keys with the same helper, so the names agree.
 */
#include "sound/sound_envelope.h"

#include <cstdio>

#include "foundation/config_file.h"

namespace nSound {

cEnvelopeSimple::cEnvelopeSimple(double fadeInStart, double fadeInEnd, double fadeOutStart, double fadeOutEnd)
    : mFadeInStart(fadeInStart), mFadeInEnd(fadeInEnd), mFadeOutStart(fadeOutStart), mFadeOutEnd(fadeOutEnd) {}

cEnvelope* cEnvelopeSimple::Clone() const {
    return new cEnvelopeSimple(*this);
}

double cEnvelopeSimple::Evaluate(double x) const {
    // Tested first so that both divisions below have a positive divisor: with points 0, 0, 5, 5 a
    // time of 0 returns here and 1e-9 skips the fade-in.
    if (x <= mFadeInStart || x >= mFadeOutEnd) {
        return 0.0;
    }
    if (x < mFadeInEnd) {
        return (x - mFadeInStart) / (mFadeInEnd - mFadeInStart);
    }
    if (x <= mFadeOutStart) {
        return 1.0;
    }
    if (x > mFadeInEnd) {
        return 1.0 - (x - mFadeOutStart) / (mFadeOutEnd - mFadeOutStart);
    }
    // x equals the fade-in end and lies after the fade-out start: the end of the fade-in.
    return 1.0;
}

void cEnvelopeSimple::Set(double fadeInStart, double fadeInEnd, double fadeOutStart, double fadeOutEnd) {
    mFadeInStart = fadeInStart;
    mFadeInEnd = fadeInEnd;
    mFadeOutStart = fadeOutStart;
    mFadeOutEnd = fadeOutEnd;
}

void cEnvelopeSimple::SetFadeInEnd(double x) {
    mFadeInEnd = x;
    // The negated comparison also catches a NaN, which a plain x <= start would let through.
    if (!(x > mFadeInStart)) {
        mFadeInEnd = mFadeInStart + kGap;
    }
    // Checked last, so the fade-out start wins: with points 1, 2, 3, 4 an end of 3.5 becomes 3 -
    // kGap.
    if (!(mFadeOutStart > mFadeInEnd)) {
        mFadeInEnd = mFadeOutStart - kGap;
    }
}

void cEnvelopeSimple::SetFadeIn(double s, double e) {
    mFadeInStart = s;
    mFadeInEnd = e;
    if (!(e > s)) {
        mFadeInEnd = s + kGap;
    }
    if (!(mFadeOutStart > mFadeInEnd)) {
        mFadeInEnd = mFadeOutStart - kGap;
    }
    // The start yields only when the shortened end has reached it: 3.5 to 3.8 against a fade-out
    // start of 3 becomes 3 - 2 * kGap to 3 - kGap.
    if (s >= mFadeInEnd) {
        mFadeInStart = mFadeInEnd - kGap;
    }
}

void cEnvelopeSimple::SetFadeOutStart(double x) {
    mFadeOutStart = x;
    if (!(x > mFadeInEnd)) {
        mFadeOutStart = mFadeInEnd + kGap;
    }
    if (!(mFadeOutEnd > mFadeOutStart)) {
        mFadeOutStart = mFadeOutEnd - kGap;
    }
}

void cEnvelopeSimple::SetFadeOut(double s, double e) {
    mFadeOutStart = s;
    mFadeOutEnd = e;
    if (s >= e) {
        mFadeOutStart = e - kGap;
    }
    // The fade-in stays put and the fade-out moves later: with a fade-in end of 2, a fade-out of
    // 0.5 to 1.5 becomes 2 + kGap to 2 + 2 * kGap.
    if (mFadeInEnd >= mFadeOutStart) {
        mFadeOutStart = mFadeInEnd + kGap;
    }
    if (!(e > mFadeOutStart)) {
        mFadeOutEnd = mFadeOutStart + kGap;
    }
}

bool cEnvelopeSimple::DragHandle(int32_t handle, double time, double fadeInLength, double fadeOutLength) {
    switch (handle) {
    case 1:
        SetFadeIn(time, time + fadeInLength);
        return true;
    case 2:
        SetFadeInEnd(time);
        return true;
    case 3:
        SetFadeOutStart(time);
        return true;
    case 4:
        SetFadeOut(time + fadeOutLength, time);
        return true;
    default:
        return false;
    }
}

namespace {

constexpr int32_t kAnnotationBuckets = 101;
constexpr double kAnnotationLoadFactor = 0.75;

cWString AnnotationKey(int32_t index, const char* suffix) {
    char text[64];
    std::snprintf(text, sizeof text, "Annotation.%d%s", int(index), suffix);
    return MultiByteToWString(text, 1);
}

} // namespace

cTrackAnnotationsMixin::cTrackAnnotationsMixin() : mAnnotations(kAnnotationBuckets, kAnnotationLoadFactor) {}

cTrackAnnotationsMixin::cTrackAnnotationsMixin(const cTrackAnnotationsMixin& other)
    : mAnnotations(other.mAnnotations) {}

cTrackAnnotationsMixin::~cTrackAnnotationsMixin() = default;

void cTrackAnnotationsMixin::LoadAnnotations(const cConfigFileInterface& config, const cWString& section) {
    mAnnotations.Clear();
    // A section without a count loads as an empty table, since the loop then never runs.
    const int32_t count = config.GetInt(section, cWString(u"Annotation.Count"), 0);
    for (int32_t i = 0; i < count; ++i) {
        const double time = config.GetDouble(section, AnnotationKey(i, ".Time"), 0.0);
        mAnnotations.Set(time, config.GetString(section, AnnotationKey(i, ".String"), u""));
    }
}

void cTrackAnnotationsMixin::SaveAnnotations(cConfigFileInterface& config, const cWString& section) const {
    config.SetInt(section, cWString(u"Annotation.Count"), mAnnotations.Count());
    // Numbers follow the table's order at this save, so an annotation may get another number than
    // it was loaded under.
    int32_t index = 0;
    mAnnotations.ForEach([&](const cTable::cEntry& entry) {
        config.SetDouble(section, AnnotationKey(index, ".Time"), entry.Key());
        config.SetString(section, AnnotationKey(index, ".String"), entry.Value());
        ++index;
    });
}

} // namespace nSound
