#include "effects/motion/multi_plane_camera_filter.h"

namespace nFilterStack {

void cFSFMultiPlaneCamera::RunImportDialog() {}

} // namespace nFilterStack
