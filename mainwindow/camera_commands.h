#pragma once
// The script commands of the camera: the key points of the current clip's camera path (cv_cameraenumpoints,
// cv_camerainsertpoint, cv_cameraremovepoint, cv_camerasetpoint), the placement along the path at a position
// (cv_camerainterpolation), the path's settings (cv_camerapath, one undo step when it changes them) and the current
// document's camera format (cv_camerainfo).

// Fills the command table's rows of the camera commands.
void InstallCameraCommands();
