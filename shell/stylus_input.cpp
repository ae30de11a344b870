/*
 * Refuses every start and keeps no state, so a stop needs no earlier start.
 */
#include "shell/stylus_input.h"

bool StartStylusInput(nPlatform::cDisplayBackend* window) {
    (void)window;
    return false;
}

void StopStylusInput() {}
