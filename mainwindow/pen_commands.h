#pragma once
// The script commands of the two pen colours: cv_getapen and cv_getbpen answer a pen as "R G B A", as "rgb R G B" or
// as "hsl H S L"; cv_setapen and cv_setbpen take "r g b", "rgb r g b" or "hsl h s l" (each value clamped), set the pen
// and answer what it was; cv_setcolor stores a pen's colour in a palette entry. The HSL form works on the colour
// panel's HSL copy of the edited pen (panels/colour/current_color.h).

// Fills the command table's rows of the pen commands.
void InstallPenCommands();
