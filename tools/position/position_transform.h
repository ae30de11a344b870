#pragma once
// The placement record through which the "position" shape and the position tool hand a placement to each other. The
// tool fills it from its settings (FillPositionTransform); the shape changes one part, marks that part in the
// changed-parts mask and hands the record back (ApplyPositionTransform). A plain record kept in its users' own storage;
// nothing here allocates one.
#include <cstdint>

#include "foundation/geometry.h"

// Bits of the changed-parts mask. Any other value, 0 included, hands back the whole placement.
inline constexpr uint32_t kPositionChangedOffset = 2;      // the offsets alone; the pivot moves with them
inline constexpr uint32_t kPositionChangedAngle = 4;       // the rotation (taken with the whole placement)
inline constexpr uint32_t kPositionChangedScale = 8;       // the scale (taken with the whole placement)
inline constexpr uint32_t kPositionChangedPivot = 16;      // the pivot alone
inline constexpr uint32_t kPositionChangedPivotAngle = 32; // the pivot angle alone: the placement turns about the pivot

// Flip bits, of the record and of the tool.
inline constexpr int32_t kPositionFlipHorizontal = 1; // left and right exchanged
inline constexpr int32_t kPositionFlipVertical = 2;   // top and bottom exchanged

struct cPositionTransform {
    // The rectangle of clip pixels that the placement moves, as the position tool last measured it.
    int32_t SourceLeft;
    int32_t SourceTop;
    int32_t SourceWidth;
    int32_t SourceHeight;
    int32_t Flip;
    // How far the source rectangle's centre moves, in clip pixels.
    double OffsetX;
    double OffsetY;
    // Degrees about the source rectangle's centre.
    double Rotation;
    // Percent of the source size.
    double Scale;
    // The pivot in clip pixels from the source rectangle's centre, and the direction from it to the moved centre.
    double PivotX;
    double PivotY;
    double PivotAngle;
    uint32_t ChangedParts;
    // The placed rectangle's top-left, top-right, bottom-right and bottom-left corners in clip pixels, after the flip.
    cPoint2D Corners[4];
    cPoint2D PivotPoint;
    uint8_t TransformImage;
    uint8_t TransformStencil;
    uint8_t ToColourGroup;
    uint8_t ToAllLayers;
    uint8_t ToSelectedLayers;
    int32_t AAType;
};

// Gives the record the identity placement: everything 0 but the scale (100) and AAType (3, the automatic choice).
cPositionTransform* InitPositionTransform(cPositionTransform* transform);
