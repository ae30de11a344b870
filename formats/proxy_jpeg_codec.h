#pragma once

// Installs the JPEG coder of the proxy strips: libjpeg-turbo through the JPEG file functions.
void InstallProxyJpegCodec();
