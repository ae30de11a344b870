#pragma once
#include <cstdint>

// The quit question: it lists the open documents that have changes not saved and offers to quit without saving them,
// to save them all and then quit, or (with allowCancel) to go on working. 1 when quitting was requested, -1 when the
// program goes on. Without a modified document it requests quitting at once and shows nothing.
// Keys: 'Q' quits without saving, Enter or 'S' saves, Escape goes on. Saving stops at the first document whose save
// fails or is cancelled (a document never saved asks for its name), and then the program goes on. In a run that
// nobody watches the question takes 'Q', so that such a run always ends when it is asked to.
int32_t ConfirmQuit(bool allowCancel);
