#pragma once
// The default stroke walks turn the geometry the shapes and the script commands produce (segments, quadratic curves,
// rectangles, ellipses) into dabs one unit of distance apart, so that a tool only has to know how to place one dab.
// InitToolBase puts the slot walks (DefaultSegment, DefaultCurve, DefaultRectangleOutline, DefaultEllipseOutline,
// DefaultPreviewSegment and DefaultPreviewCurve, declared with the tool record) into every tool; a tool with its own
// spacing replaces Segment and the other walks then run through it. The ellipse's live preview is
// cPaintContext::PreviewEllipseOutline.
//
// The main walk and the preview walk each carry the distance still to go before their next dab from one segment to
// the next, so dabs stay evenly spaced across the corners of a polyline; a segment that starts a stroke resets its
// walk's carry. The carries are process-wide: one stroke is drawn at a time, on the user-interface thread. The dab walk
// of a segment and the ellipse walks end early on the user break (Escape held, or the run asked to end); what was
// drawn before stays, and the stroke ends as usual.

struct cPenEvent;
struct cShapePointList;

// The event halfway between a and b: every channel interpolated at one half.
cPenEvent MidpointEvent(const cPenEvent& a, const cPenEvent& b);

// Appends the outline points of the ellipse with radii rx and ry about (cx, cy), its x axis rotated by angle
// (radians), as plain points, starting on the rotated x axis and going once round, about max(rx, ry, 20) of them. No
// closing point is added: the list's user closes it. Nothing for rx = ry = 0.
void AddEllipseToPointList(cShapePointList* list, double centreX, double centreY, double radiusX, double radiusY,
                           double angle);
