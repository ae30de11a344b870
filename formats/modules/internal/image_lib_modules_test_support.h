#pragma once
struct cImageLibModule;
// Frees the instances and puts the given records (either may be null) into the TIFF and SGI slots, uninitialised, so
// that a test may drive the host with modules of its own.
void SetImageLibModulesForTesting(const cImageLibModule* first, const cImageLibModule* second);
