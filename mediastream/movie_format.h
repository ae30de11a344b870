#pragma once

// Registers movies read through the media stream library with the image-format detector (format code 1011, a movie
// reader): its probe answers for the library's movie extensions when the library is bound, its picture is a
// movie's first frame. It also registers the movie reader that opens such movies as frame sources
// (OpenMovieFileSource), installs the library's writer as the movie saver's writer (cSaverVBX), and registers the
// program's own AVI reader after the library (mediastream/avi_movie.h). Called once at start-up, after the built-in
// formats.
void RegisterMediaStreamMovieFormat();
