#pragma once
// The sound engine in the running program: the mixer sampling rate taken from the settings at start-up. Kept apart
// from the files that see the document's neighbour declarations of the sound classes.

// Sets the mixer sampling rate from the setting "SamplingRate" of the section "Audio", and has the info bar say so
// (once, on the user-interface thread) when sound plays silently for want of a sound device.
void InstallSoundEngine();
