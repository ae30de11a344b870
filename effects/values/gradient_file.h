#pragma once
// The gradient file (".grd"): a configuration text file whose section "Gradient" holds one gradient record, the keys
// of cGradient::Save without a prefix. Files come from anywhere, so a read gradient is checked before it is used.
#include <cstdint>

class cFilePath;
class cGradient;

// The most stops of either kind a file may hold, and the largest file read.
inline constexpr int32_t kGradientFileMaxStops = 256;
inline constexpr int64_t kGradientFileMaxBytes = int64_t(1) << 20;

enum eGradientFileResult : int32_t {
    kGradientFileRead = 0,
    kGradientFileMissing = 1, // not there, or not readable
    kGradientFileDamaged = 2, // no section "Gradient", or a gradient that cannot be drawn
    kGradientFileTooLarge = 3,
};

// Whether the gradient can be evaluated and edited: 2 to kGradientFileMaxStops stops of each kind, positions rising
// from 0 to 1 (equal neighbours allowed), midpoints within 0 to 1, colour stop kinds 3 to 5, alphas 0 to 255, noise
// and dither 0 to 100.
bool IsUsableGradient(const cGradient& gradient);
// Reads the file's gradient into gradient, named after the file (without folder and extension) when the file names
// none. The gradient is left as it was unless the result is kGradientFileRead.
int32_t ReadGradientFile(const cFilePath& path, cGradient* gradient);
// Writes the gradient as a ".grd" file at the path as given (replacing any file there, safely): 0 written, else the
// configuration file's failure code.
int32_t WriteGradientFile(const cFilePath& path, const cGradient& gradient);
