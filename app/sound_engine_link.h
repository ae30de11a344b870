#pragma once
// The sound engine in the running program: the mixer sampling rate taken from the settings at start-up, and the
// reloading of sound files that the Project and Clip menus ask for. Kept apart from the files that see the
// document's neighbour declarations of the sound classes.
class cFilePathList;

// Sets the mixer sampling rate from the setting "SamplingRate" of the section "Audio", and has the info bar say so
// (once, on the user-interface thread) when sound plays silently for want of a sound device.
void InstallSoundEngine();
// Reloads the sound files of the list, looking for moved ones in the search list and asking the user for the rest;
// the search list's no-prompt flag is cleared first, as the menu commands do.
void ReloadSoundFilesOfList(const cFilePathList& files, cFilePathList& searchList);
