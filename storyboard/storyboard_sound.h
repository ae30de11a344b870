#pragma once
#include <cstdint>

class cFilePath;

// The storyboard's own sound: tracks of the current document's storyboard mixer, which play along the whole
// storyboard whatever its clips hold. Every change is an undo record of the document.

// Adds the sound file as a new track of the current document's storyboard mixer, with the wait cursor: the whole
// sound from the storyboard's start, no fades. The file joins the recent sound files and the information bar names
// it. 0, or '!snd' after a warning when the file holds no sound that can be read (or there is no document).
int32_t AddStoryboardSoundFile(const cFilePath& path);
// The file browser for opening a sound, started at the most recent sound file; the chosen file goes to
// `AddStoryboardSoundFile`.
void LoadStoryboardSound();
