#pragma once
// The camera tool's link to the panels: its format button opens the camera format dialog, its timing preview the
// profile editor on the clip's timing profile.

void InstallCameraToolLink();
void RemoveCameraToolLink();
