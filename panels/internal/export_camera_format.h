#pragma once
// The camera format the export uses: the document's camera, with the document's own values where the camera leaves
// one unset (a size of 0, a rate of 0 or less, a ratio of 0 or less).
#include <cstdint>

#include "document/document.h"

struct cExportCameraFormat {
    int32_t width = 0;
    int32_t height = 0;
    int32_t fieldOrder = 0;
    double frameRate = 24.0;
    double pixelAspect = 1.0;
};

inline cExportCameraFormat GetExportCameraFormat(cStoryboard& document) {
    const cStoryboardCamera& camera = document.GetCamera();
    cExportCameraFormat format;
    format.width = camera.width > 0 ? camera.width : document.GetWidth();
    format.height = camera.height > 0 ? camera.height : document.GetHeight();
    format.fieldOrder = camera.fieldOrder;
    format.frameRate = camera.frameRate > 0.0 ? camera.frameRate : document.GetFrameRate();
    format.pixelAspect = camera.pixelAspectRatio > 0.0 ? camera.pixelAspectRatio : document.GetPixelAspectRatio();
    return format;
}
