#pragma once
// The running program's way to the web: the libcurl transport that the update check's requests go through, with the
// update server's root certificate when the installation holds one ("data/update_root.pem"; without it the server's
// chain must lead to one of the system's roots).

void InstallWebAccess();
