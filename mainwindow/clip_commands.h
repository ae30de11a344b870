#pragma once
// The script commands that work on the scenes and clips of the current project: identifiers, enumeration,
// creation, duplication, moving and removal, a clip's name, texts, colour label, hidden flag, selection state and
// information, and saving the current clip to a clip file (cv_scene…, cv_clip…, cv_saveclip). Scenes and clips are
// looked up afresh from their identifiers by every command, so an identifier of a removed one finds nothing.

// Fills the command table's rows of the scene and clip commands.
void InstallClipCommands();
