#pragma once

class cPackFrameSource;
struct cMovieSource;

// Frame sources as the packed animation sources take them: a movie frame source, or a picture, sequence or movie
// file opened through the image readers.

// A packed-source view of the movie source, which it owns and releases with itself. Null for a null source (or when
// memory is short, the source then released).
cPackFrameSource* NewPackFrameSource(cMovieSource* source);
// Installs the file opener of the packed sources: LoadImageRecord, the record then seen through NewPackFrameSource.
void InstallPackSourceOpener();
