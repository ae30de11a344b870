#pragma once
// An image written as C source text, so that a picture can be compiled into a program: two defines for its size and
// its pixels as byte arrays. The modes:
//   8    the alpha of every pixel, as the values of an array initialiser (no declaration around them);
//   32   every pixel as "cRGBAPixel(red,green,blue,alpha)" values, or packed: the run-length coded pixels (the image
//        store's 32-bit run-length coding) as the array RLEBlock32 with its size RLESIZE and the channels' byte
//        positions PBRED, PBGREEN, PBBLUE and PBALPHA;
//   256  the colours, un-premultiplied and reduced to at most 255, as palette[256*3] (red, green, blue) and the
//        pixels' palette indices as table (packed: PackBits-coded, its size in RLESIZE);
//   512  the array alpha[width*height], then what 256 writes.
#include <cstdint>
#include <string>

class cRGBABlock;

// The text for the image in the mode, packed when asked (modes 32, 256 and 512); empty for another mode, an image
// without pixels or when memory runs out.
std::string ImageAsCSource(const cRGBABlock& image, int32_t mode, bool packing);

// Asks for the output file with the file chooser ("Export Custom brush data", save mode) and writes the text there
// byte for byte. Nothing happens when the user cancels; a file that cannot be written is left as it was.
void ExportImageAsCSource(const cRGBABlock* image, int32_t mode, bool packing);
