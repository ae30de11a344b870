#pragma once
// The script commands of the text tool's vectorial fonts. cv_vfgetfont, cv_vfgetscript and cv_vfgetstyle answer the
// name of a font family of the font list, or of one of its scripts or styles, by position (an empty answer outside
// the list). Every other command first makes the text tool current (answering "ERROR" when it cannot be): cv_vfsetfont
// chooses the family by name, cv_vftext and cv_textbrush make the text the custom brush, cv_vfstringsize answers the
// length of a text, and cv_vfsize, cv_vfrotate (degrees), cv_vfspace, cv_vfitalic, cv_vftracking, cv_vfscale,
// cv_vfoutline (also cv_vfouline), cv_vfborder, cv_vfsmooth, cv_vfglow, cv_vfbordercolor and cv_vfglowcolor (red,
// green, blue) each set one setting and answer its previous value.

// Fills the command table's rows of these commands.
void InstallVectorFontCommands();
