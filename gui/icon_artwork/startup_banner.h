#pragma once
#include <string>

// Draws the start-up dialog's banner, a short animation of a ball bouncing across the picture with its last
// positions shown as onion skins, and writes it as the DEEP animation "english.tamsel.dip" into the data folder.
// False after a message on stderr.
bool WriteStartupBanner(const std::string& dataFolder);
