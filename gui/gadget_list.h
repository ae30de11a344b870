#pragma once
#include <cstdint>

class cAIButton;
class cAIRequester;

// Creates a gadget record with this id and appends it to the window's gadget list. Null when the id is 0 or the
// window no longer exists.
cAIButton* NewGadget(cAIRequester* window, int32_t id);
// Returns the gadget creation counter, then increments it.
int32_t NextGadgetSerial();
