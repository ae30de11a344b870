#pragma once
#include <cstdint>

class cRGBABlock;
class cVideoLoader;

// AVI movies read by the program itself: the fallback for ".avi" files when the media stream library is not there or
// refuses the file. The file is read through FFmpeg with the same reader the library uses (file protocol only), held
// to FFmpeg's AVI demuxer and to the first video stream that has a decoder. The detector asks the media stream
// library first and this reader second; files it accepts have the movie format code 1005.

// An open AVI movie, owned by the caller between OpenAviMovie and CloseAviMovie.
class cAviMovie {
public:
    // Takes the reader.
    explicit cAviMovie(cVideoLoader* loader);
    ~cAviMovie();
    cAviMovie(const cAviMovie&) = delete;
    cAviMovie& operator=(const cAviMovie&) = delete;

    // Frame index (from 0) into the image: 1 when the frame was decoded (its top-left part, rows and columns beyond
    // either size dropped), then converted by the current alpha load mode; else 0.
    int32_t GetFrame(int32_t index, cRGBABlock* image);

private:
    cVideoLoader* mLoader;
};

// 1 for an AVI movie whose name ends in ".avi" (any case) and that has a decodable video stream of a size and a frame
// count above 0, with its width, height, frame count, field order (0) and frame rate; else 0. Any output may be null.
int32_t ProbeAviMovie(const char* path, int32_t* width, int32_t* height, int32_t* frameCount, int32_t* fieldOrder,
                      double* frameRate);
// The movie, or null when it has no decodable video stream (an AVI of sound only, a damaged file).
cAviMovie* OpenAviMovie(const char* path);
// Releases the movie (null allowed); 0.
int32_t CloseAviMovie(cAviMovie* movie);

// Registers the reader with the detector (format 1005, after the media stream library's) and as the movie reader
// of frame sources.
void RegisterAviMovieFormat();
