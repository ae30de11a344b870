#pragma once
// The script commands that read, change and reload the sound tracks of a clip and of the current document. Tracks
// are numbered from 0: a clip's track n is its mixer's track n, a document's track n its mixer's track n + 1 (the
// document mixer's first track, the clips' own sound, is never addressed). Every answer is a result text:
//   cv_soundclipinfo <clip> <n>        the track's description (below); "-1" no such clip or no mixer, "-2" no such
//                                      track, "-3" not a sound file's track;
//   cv_soundprojectinfo <doc> <n>      the same for a document ("0" the current one, else its identifier); "-1" also
//                                      for fewer than two words. Its last two envelope times come the other way round;
//   cv_soundclipadjust <n> [mute [volume [position [fade-in start, fade-in end, fade-out start, fade-out end
//                                      [colour group]]]]]
//                                      changes the current clip's track n: "0", "-1", "-2", "-3" as above. A position
//                                      alone moves the sound, with the four times it also takes that envelope;
//   cv_soundclipnew <file>             adds the file as a track of the current clip: "0", "-1" no argument, "-2" no
//                                      current clip or mixer, "-3" empty or missing file, "-4" the file is no sound;
//   cv_soundclipremove <n>             removes the current clip's track n: "0", "-1", "-2";
//   cv_soundclipreload <clip> <n>      reads the track's sound file again ("0"; clip 0 reads every sound again);
//   cv_soundprojectreload <doc> [<n>]  reads the document's sound files again (no answer), or track n's ("0").
// The description: " position volume mute  four envelope times \"file\" start end colour-group".
// Adding, removing and moving are undo records; mute, volume and colour group are set as they are.

// Puts the handlers into the script command table.
void InstallSoundTrackCommands();
