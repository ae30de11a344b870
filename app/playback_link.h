#pragma once
// The transport and the sound engine joined to the rest of the running program: the timeline's scrub drag drives the
// current document's transport, scrubbing reads the timeline's scrub-sound setting and the layer panel's scrub
// length, a change of the current clip refreshes the transport and moves the transport panel to that clip's
// document, the sounds named by older clip files become tracks, and a sound file that has moved is asked about with
// the program's own question and file chooser. The display of playback moves the timeline's cursor, lights the drop
// indicator and draws the time code with the digit pictures shipped in the installation's "data" folder.
namespace nSound {
class cSoundSource;
} // namespace nSound
class cFilePath;
struct cTimeCodePicture;

void InstallPlaybackLinks();
// Takes every link back (tests).
void UninstallPlaybackLinks();

// The time code glyph loader: the named picture of the installation's "data" folder; false when it cannot be read.
bool LoadTimeCodeGlyph(const char* fileName, cTimeCodePicture& glyph);

// The clip files' sound loader: a source for a sound file that exists, kept by the link; null otherwise.
nSound::cSoundSource* LoadClipSoundFile(const cFilePath& path);
