#pragma once
// Test support for input modes: the toolkit as the program has it, where beginning a mode ends the previous one
// through the selection's end handler of that kind.
#include <cstdint>

#include "document/internal/project_test_support.h"
#include "document/selection.h"

class cSelectionModeNeighbours : public cProjectNeighbours {
public:
    void BeginInputMode(int32_t mode) override {
        const int32_t previous = inputMode;
        inputMode = 0;
        if (previous != 0) {
            SelectionEnd(previous);
        }
        inputMode = mode;
    }
};
