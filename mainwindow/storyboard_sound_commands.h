#pragma once
// The script commands that add and remove the storyboard's own sound tracks (the tracks of the current document's
// storyboard mixer after its first, which plays the clips' sound):
//   cv_soundprojectnew <file>    adds the file as a track: "0", "-1" no argument, "-3" empty or missing file, "-4"
//                                the file does not open as sound;
//   cv_soundprojectremove <n>    removes track n (0 is the first after the clips' sound): "0", "-2" no such track;
//   cv_soundprojectadjust <n> [mute [volume [position [fade-in start, fade-in end, fade-out start, fade-out end
//                                [colour group]]]]]
//                                changes track n: "0", "-2" no such track, "-3" not a sound file's track. A position
//                                alone moves the sound, with the four times it also takes that envelope.
// Adding, removing and moving are undo records of the document.

// Puts the handlers into the script command table.
void InstallStoryboardSoundCommands();
