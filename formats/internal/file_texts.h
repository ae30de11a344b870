#pragma once
#include <cstdint>

// Localised texts that several file readers and writers show.
constexpr uint32_t kTextDamaged = 2350;          // the file is damaged or cannot be read
constexpr uint32_t kTextCannotCreateFile = 2363; // the file cannot be created (PNG images, palettes)
constexpr uint32_t kTextCannotCreate = 2364;     // the file cannot be created (BMP and DEEP images)
constexpr uint32_t kTextWriteFailed = 2365;      // the file cannot be written completely
constexpr uint32_t kTextCannotRead = 2366;       // the file cannot be read
constexpr uint32_t kTextSavingSequence = 2930;   // the title of the progress of a save of several frames
