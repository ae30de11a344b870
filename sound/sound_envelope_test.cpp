/*
 * Checks the envelope's gain curve, its point editing and handle dragging, and the storing of
 * annotations in a config section. The envelope tests run tables of cases, with a fresh envelope
 * for each row, so no row depends on the one before. The annotation test is instead one sequence
 * over a single config object, where each step relies on what the earlier steps left there.
 */
#include "sound/sound_envelope.h"

#include <gtest/gtest.h>

#include <memory>

#include "foundation/config_file.h"

namespace {

using nSound::cEnvelopeSimple;

TEST(SoundEnvelope, EvaluateFollowsTheTrapezoid) {
    struct cCase {
        double a, b, c, d;
        double time;
        double gain;
    };
    // Each row gives the four points, a time and the expected gain. The rows with points 0, 0, 5,
    // 5 have fades of no length, so the gain jumps between 0 and 1 without a division by zero. In
    // the last row the fade-out formula gives 1 - (3 - 1) / (4 - 1) = 1/3.
    const cCase cases[] = {
        {1, 2, 3, 4, 0.5, 0.0},
        {1, 2, 3, 4, 1.0, 0.0},
        {1, 2, 3, 4, 1.5, 0.5},
        {1, 2, 3, 4, 2.0, 1.0},
        {1, 2, 3, 4, 2.5, 1.0},
        {1, 2, 3, 4, 3.0, 1.0},
        {1, 2, 3, 4, 3.5, 0.5},
        {1, 2, 3, 4, 4.0, 0.0},
        {1, 2, 3, 4, 9.0, 0.0},
        {0, 0, 5, 5, -1.0, 0.0},
        {0, 0, 5, 5, 0.0, 0.0},
        {0, 0, 5, 5, 1e-9, 1.0},
        {0, 0, 5, 5, 4.999, 1.0},
        {0, 0, 5, 5, 5.0, 0.0},
        // A fade-in that ends after the fade-out starts: at its end the fade-in formula gives full level.
        {0, 2, 1, 4, 2.0, 1.0},
        {0, 2, 1, 4, 3.0, 1.0 / 3.0},
    };
    for (const cCase& c : cases) {
        const cEnvelopeSimple envelope(c.a, c.b, c.c, c.d);
        EXPECT_DOUBLE_EQ(envelope.Evaluate(c.time), c.gain)
            << "(" << c.a << ", " << c.b << ", " << c.c << ", " << c.d << ") at " << c.time;
    }
    // The temporary envelope is gone after this statement, so the clone must hold its own points.
    // The call through the base class also shows that the clone kept the trapezoid's evaluation.
    const std::unique_ptr<nSound::cEnvelope> clone(cEnvelopeSimple(1, 2, 3, 4).Clone());
    EXPECT_DOUBLE_EQ(clone->Evaluate(3.5), 0.5);
}

TEST(SoundEnvelope, EditingKeepsThePointsApartAndInOrder) {
    enum eEdit { kFadeInEnd, kFadeIn, kFadeOutStart, kFadeOut };
    struct cCase {
        const char* name;
        double before[4];
        eEdit edit;
        // The edits that move a single point use only the first value; their rows carry 0 as the
        // second.
        double first, second;
        double after[4];
    };
    const double g = cEnvelopeSimple::kGap;
    // The reversed rows show which point is the anchor: a fade-in from 2 to 1 keeps its start and
    // ends at 2 + g, while a fade-out from 3.5 to 3 keeps its end and starts at 3 - g.
    const cCase cases[] = {
        {"fade-in end inside", {1, 2, 3, 4}, kFadeInEnd, 1.5, 0, {1, 1.5, 3, 4}},
        {"fade-in end before its start", {1, 2, 3, 4}, kFadeInEnd, 0.5, 0, {1, 1 + g, 3, 4}},
        {"fade-in end past the fade-out", {1, 2, 3, 4}, kFadeInEnd, 3.5, 0, {1, 3 - g, 3, 4}},
        {"fade-in reversed", {0, 1, 3, 4}, kFadeIn, 2, 1, {2, 2 + g, 3, 4}},
        {"fade-in past the fade-out", {0, 1, 3, 4}, kFadeIn, 3.5, 3.8, {3 - 2 * g, 3 - g, 3, 4}},
        {"fade-out start inside", {1, 2, 3, 4}, kFadeOutStart, 2.5, 0, {1, 2, 2.5, 4}},
        {"fade-out start past the end", {1, 1 + g, 3, 4}, kFadeOutStart, 5, 0, {1, 1 + g, 4 - g, 4}},
        {"fade-out start before the fade-in end", {1, 2, 3, 4}, kFadeOutStart, 1.5, 0, {1, 2, 2 + g, 4}},
        {"fade-out reversed", {1, 2, 3, 4}, kFadeOut, 3.5, 3, {1, 2, 3 - g, 3}},
        {"fade-out over the fade-in", {1, 2, 3, 4}, kFadeOut, 0.5, 1.5, {1, 2, 2 + g, 2 + 2 * g}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cEnvelopeSimple envelope(0, 0, 0, 0);
        // Set does no clamping, so each edit starts from exactly the points in the row.
        envelope.Set(c.before[0], c.before[1], c.before[2], c.before[3]);
        switch (c.edit) {
        case kFadeInEnd:
            envelope.SetFadeInEnd(c.first);
            break;
        case kFadeIn:
            envelope.SetFadeIn(c.first, c.second);
            break;
        case kFadeOutStart:
            envelope.SetFadeOutStart(c.first);
            break;
        case kFadeOut:
            envelope.SetFadeOut(c.first, c.second);
            break;
        }
        EXPECT_DOUBLE_EQ(envelope.GetFadeInStart(), c.after[0]);
        EXPECT_DOUBLE_EQ(envelope.GetFadeInEnd(), c.after[1]);
        EXPECT_DOUBLE_EQ(envelope.GetFadeOutStart(), c.after[2]);
        EXPECT_DOUBLE_EQ(envelope.GetFadeOutEnd(), c.after[3]);
    }
}

// The handles a user drags on the envelope's picture: the whole fades keep their lengths, the inner points move
// alone, and an unknown handle changes nothing.
TEST(SoundEnvelope, DraggedHandlesMoveTheirPoints) {
    // The targets of handles 1 to 4 stay clear of the neighbouring points, so no clamping takes
    // part: handle 1 at 0.5 ends the fade-in at 0.5 + 1 = 1.5, and handle 4 at 9 starts the
    // fade-out at 9 - 2 = 7. Handles 0 and 5 lie just outside the valid range.
    const struct {
        int32_t handle;
        double time;
        bool moved;
        double after[4];
    } cases[] = {
        {1, 0.5, true, {0.5, 1.5, 6, 8}},
        {2, 2.5, true, {1, 2.5, 6, 8}},
        {3, 5, true, {1, 2, 5, 8}},
        {4, 9, true, {1, 2, 7, 9}},
        {0, 3, false, {1, 2, 6, 8}},
        {5, 3, false, {1, 2, 6, 8}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.handle);
        cEnvelopeSimple envelope(1, 2, 6, 8);
        // The lengths as the picture takes them at the press: the fade-in's end minus its start, the fade-out's
        // start minus its end.
        EXPECT_EQ(envelope.DragHandle(c.handle, c.time, 1.0, -2.0), c.moved);
        EXPECT_DOUBLE_EQ(envelope.GetFadeInStart(), c.after[0]);
        EXPECT_DOUBLE_EQ(envelope.GetFadeInEnd(), c.after[1]);
        EXPECT_DOUBLE_EQ(envelope.GetFadeOutStart(), c.after[2]);
        EXPECT_DOUBLE_EQ(envelope.GetFadeOutEnd(), c.after[3]);
    }
}

TEST(SoundEnvelope, AnnotationsRoundTripThroughTrackSettings) {
    cConfigFile config;
    const cWString section(u"Sound+1");
    // Three records but only two distinct times: records 0 and 2 share 1.5, so the later text has
    // to replace the first.
    config.SetInt(section, cWString(u"Annotation.Count"), 3);
    config.SetDouble(section, cWString(u"Annotation.0.Time"), 1.5);
    config.SetString(section, cWString(u"Annotation.0.String"), u"first");
    config.SetDouble(section, cWString(u"Annotation.1.Time"), 0.25);
    config.SetString(section, cWString(u"Annotation.1.String"), u"cue");
    config.SetDouble(section, cWString(u"Annotation.2.Time"), 1.5);
    config.SetString(section, cWString(u"Annotation.2.String"), u"later");

    nSound::cTrackAnnotationsMixin annotations;
    // An entry that is not in the section, to show that loading empties the table before filling
    // it.
    annotations.GetAnnotations().Set(99.0, cWString(u"dropped on load"));
    annotations.LoadAnnotations(config, section);
    ASSERT_EQ(annotations.GetAnnotations().Count(), 2);
    // Asserted rather than expected, because the next check dereferences the result and must not
    // run on null.
    ASSERT_NE(annotations.GetAnnotations().Find(1.5), nullptr);
    EXPECT_EQ(annotations.GetAnnotations().Find(1.5)->Value(), cWString(u"later"));
    EXPECT_EQ(annotations.GetAnnotations().Find(0.25)->Value(), cWString(u"cue"));
    EXPECT_EQ(annotations.GetAnnotations().Find(99.0), nullptr);

    // A copy is independent; saving one annotation leaves the keys of the higher numbers in place.
    nSound::cTrackAnnotationsMixin copy(annotations);
    // Leaves the copy with only the annotation at 1.5, while the original still counts two.
    copy.GetAnnotations().Remove(0.25);
    EXPECT_EQ(annotations.GetAnnotations().Count(), 2);
    copy.SaveAnnotations(config, section);
    EXPECT_EQ(config.GetInt(section, cWString(u"Annotation.Count"), 0), 1);
    EXPECT_DOUBLE_EQ(config.GetDouble(section, cWString(u"Annotation.0.Time"), 0.0), 1.5);
    // This key held "first" before the save, so "later" here proves that record 0 was rewritten.
    EXPECT_EQ(config.GetString(section, cWString(u"Annotation.0.String"), u""), cWString(u"later"));
    EXPECT_EQ(config.GetString(section, cWString(u"Annotation.2.String"), u""), cWString(u"later"));

    // Loading again reads just record 0, because the saved count is 1; the leftover records 1 and
    // 2 do not bring the removed text at 0.25 back.
    nSound::cTrackAnnotationsMixin loaded;
    loaded.LoadAnnotations(config, section);
    ASSERT_EQ(loaded.GetAnnotations().Count(), 1);
    EXPECT_EQ(loaded.GetAnnotations().Find(1.5)->Value(), cWString(u"later"));
}

} // namespace
