#pragma once
// Dab masks: the 16-bit coverage masks the brushes stamp, whose values fall off from the centre following the
// brush's profile curve. The elliptic dab, the rotated elliptic dab and the grainy dab made of many small cones at
// random places inside the ellipse. Each call makes a new mask that the caller owns (delete it); null when the mask
// cannot be allocated or has no pixels.
//
// Common inputs: power (a factor, 1 = full strength); radius in pixels (raised to 1.2, and at most 1,000,000, the
// largest brush radius); aspect (ratio of the second axis to the first, raised to 0.01); angle in radians; pixel
// aspect of the clip. Sizes are computed in 64 bits and checked before anything is allocated, so a mask too large
// to exist gives null. The profile is sampled with 8 table entries per pixel of distance from the centre.
#include <cstdint>

class cMask16Block;
class cProfile;

inline constexpr double kDabMinimumRadius = 1.2;
inline constexpr double kDabMaximumRadius = 1000000.0;
inline constexpr double kDabMinimumAspect = 0.01;

// The ellipse with the radius across and radius x aspect down, each table entry power times the mean of the eight
// entries from it (16-bit entries saturate).
cMask16Block* MakeEllipticDabMask(const cProfile& profile, double power, double radius, double aspect);
// The ellipse turned by the angle, its rows stretched by the pixel aspect. An aspect of exactly 1 or an angle of
// exactly 0 or 2 pi gives the elliptic dab with the aspect divided by the pixel aspect.
cMask16Block* MakeRotatedDabMask(const cProfile& profile, double power, double radius, double aspect, double angle,
                                 double pixelAspect);
// Shortcuts of the elliptic and rotated dabs, on unless turned off: each thread keeps the smoothed profile tables of
// recent masks for the next masks that need the same table, and the elliptic dab's samples are computed for one
// quarter and mirrored into the others. Off, every mask is computed afresh sample by sample; the masks are the same
// either way (the tests compare the two).
void SetDabMaskShortcuts(bool on);
// MakeRotatedDabMask with the current clip's pixel aspect (1 without a current clip).
cMask16Block* MakeRotatedDabMaskForClip(const cProfile& profile, double power, double radius, double aspect,
                                        double angle);
// Cones of the grain radius at places inside the turned ellipse drawn from the program's random generator seeded
// with the seed, so that a seed always gives the same grains; the generator then runs on as if it had not been
// used. Powers of 1 and above leave the profile as it is; lower powers scale it.
cMask16Block* MakeGrainDabMask(const cProfile& profile, double power, double radius, double aspect, double angle,
                               double grainRadius, uint32_t seed, double pixelAspect);
// MakeGrainDabMask with the current clip's pixel aspect.
cMask16Block* MakeGrainDabMaskForClip(const cProfile& profile, double power, double radius, double aspect, double angle,
                                      double grainRadius, uint32_t seed);
