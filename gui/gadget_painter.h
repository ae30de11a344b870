#pragma once
// The standard gadget painter: every gadget without a draw callback of its own is painted here into its
// requester's back buffer from the gadget record, the requester and the current colour scheme.
#include <cstdint>
#include <functional>

class cAIButton;
class cAIRequester;
class cRGBABlock;
class cWString;
struct cIntRect;

// Paints the gadget into the back buffer (nothing while the requester is closed or the gadget hidden or outside).
void DrawGadget(cAIRequester* requester, cAIButton* gadget);
// Moves the requester's composed picture up by shift rows (down when negative) and composes the uncovered rows from
// its gadgets, when every gadget is a picture well over the requester's whole height (an inverted text without label
// showing a picture of its own size) whose picture was moved by the same shift: the result equals painting every
// gadget again, at the cost of one move. The requester flushes its whole area (held while its updates are held).
// False, with nothing changed, when it holds any other gadget or has no back buffer of its size.
bool ScrollPictureWells(cAIRequester* requester, int32_t shift);
// The same, for wells whose pictures were left where they stood (their owner brings them up to date when they are
// read, cAIButton::mImageSync): draw(gadget, band, top) fills band, of the well picture's width, with the picture's
// rows from top on as they stand after the move, and the uncovered rows are composed from those bands. The pictures
// themselves are not read.
bool ScrollPictureWells(cAIRequester* requester, int32_t shift,
                        const std::function<void(const cAIButton* gadget, cRGBABlock& band, int32_t top)>& draw);
// The raised edge of a button face.
void DrawGadgetBevel(cAIRequester* requester, cAIButton* gadget);
// A sunken well frame of the given thickness around the inclusive rectangle; every band is filled (not blended)
// and cut to the clip rectangle.
void DrawSunkenFrame(cRGBABlock* image, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t thickness,
                     const cIntRect& clip);

// Presets the creation functions apply after placing a gadget. A hidden gadget is left unchanged by all but the
// two separators.
void StyleAsCheckBox(cAIButton* gadget);
void StyleAsMiniSlider(cAIButton* gadget);
void StyleAsHorizontalSeparator(cAIButton* gadget);
void StyleAsVerticalSeparator(cAIButton* gadget);
void SetStandardHeight(cAIButton* gadget);

// A text the painter drew for a gadget (its label, or a field's text with its suffix): the text, the box its line
// covers and the box it was cut to, inclusive. `outside` is set for a label placed beside its gadget, whose cut box is
// then the requester's inside.
struct cGadgetTextDrawn {
    const cAIRequester* requester = nullptr;
    const cAIButton* gadget = nullptr;
    const cWString* text = nullptr;
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int32_t clipX1 = 0, clipY1 = 0, clipX2 = 0, clipY2 = 0;
    bool outside = false;
};
// Told of every gadget text as it is drawn (null: nobody is told).
void SetGadgetTextObserver(void (*observer)(const cGadgetTextDrawn& drawn));
// Tells the observer, if there is one (the string gadget's drawing calls it too).
void ReportGadgetText(const cGadgetTextDrawn& drawn);
