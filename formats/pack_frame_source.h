#pragma once
#include <cstdint>

#include "foundation/wide_string.h"

class cFilePathList;

class cPackAnimParent;
class cPackFrameSource;
struct cMovieSource;
namespace nSound {
class cTrackMixer;
}

// Frame sources as the packed animation sources take them: a movie frame source, or a picture, sequence or movie
// file opened through the image readers.

// A packed-source view of the movie source, which it owns and releases with itself. Null for a null source (or when
// memory is short, the source then released).
cPackFrameSource* NewPackFrameSource(cMovieSource* source);
// The question about a source file that cannot be found (nPackSources::cPackSourceHooks::AskAlternativePath). The
// program installs its missing file dialog; without one nobody is asked.
using tPackSourceQuestion = int32_t (*)(const cWString& missing, const cFilePathList& folders, cWString& chosen);
void SetPackSourceQuestion(tPackSourceQuestion question);
// Installs the file opener of the packed sources: LoadImageRecord, the record then seen through NewPackFrameSource.
void InstallPackSourceOpener();
// The slots of a packed animation as a frame source of the packed animation's target size, with the frame rate, pixel
// aspect ratio and sound given (the mixer is not owned, may be null). The source owns the packed animation, which no
// image list may refer to, and deletes it with itself. Null for a null animation (or when memory is short, the
// animation then deleted).
cMovieSource* CreateMovieParent(cPackAnimParent* parent, double frameRate, double pixelAspect,
                                nSound::cTrackMixer* mixer);
