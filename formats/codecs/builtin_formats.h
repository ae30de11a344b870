#pragma once

// Registers the readers of the formats this library holds with the detector (RegisterImageFormatReader).
void RegisterBuiltInImageFormats();
