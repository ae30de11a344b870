#pragma once
// What the clip exports of the savers need from above them: the camera path's easing profile as text for the
// AfterEffects description, and the link opener of the Flix send step.

#include "foundation/wide_string.h"

// Installs both; called once at start-up.
void InstallClipExportLinks();
// The Flix link opener: false in an unattended run (nobody to see a browser), else the link opened with the browser
// when it is a checked web address.
bool OpenFlixLink(const cWString& link);
