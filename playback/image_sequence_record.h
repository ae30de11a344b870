#pragma once

struct cLoadedImageRecord;

// Opens a picture file as a record of frames for the formats read by formats/: a GIF animation of several frames
// frame by frame, and any other picture a still reader reads together with its numbered siblings
// (shot_0001.png, shot_0002.png ...), one file per frame from the lowest existing number. Null for files that are
// not pictures, for pictures without a reader and for movies. It is the record loader that app/ installs
// (SetImageRecordLoader).
cLoadedImageRecord* LoadImageSequenceRecord(const char* path);
