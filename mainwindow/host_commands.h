#pragma once
// The script commands on the program's own window and input: bringing the main window forward or minimising it,
// the gauge switch, the screen, pointer-shape and user locks, waiting for a mouse button, the pointer position and
// modifier keys of the last input event, hiding and showing the interface,
// requests to the clip's project windows, the info bar's text, redrawing every window, the beep, the quit request, and
// the commands kept only so that older scripts still run (cv_nop and the former key and lookup-table commands), which
// answer their argument text unchanged.

// Fills the command table's rows of these commands.
void InstallHostCommands();
