#pragma once
#include <cstdint>

class cWString;

// The frame question: one field that takes a frame either as a frame number or as a time code, with a small button
// that switches between the two (the switch starts as the program's frame display mode). Return or OK takes the
// field, Escape or Cancel leaves the frame as it was. Enter typed while the field is not being edited also makes the
// value the current clip's start frame and the switch the program's display mode. Time codes count at the frame rate
// of the current clip's document, 24 without one. True when the frame was accepted; frame then holds the answer.
// A run that nobody watches does not wait: the question is cancelled.
bool AskFrameNumber(const cWString& title, int32_t& frame);

// The frame as the question's field shows it in its current mode: a time code or a plain number.
void FormatFrameField(cWString& text, int32_t frame);
