#pragma once
// Connects the plug-in host to the program: the records carry the program's full version text, plug-ins keep their
// areas inside the current clip and hear when it is made current, and they hear when a keyboard set (a room's) is
// loaded; the profile-curve and key-list editors plug-ins open are the panels' windows.
void InstallPluginHostLinks();
