// Program entry: for now it prints the version line and exits.
#include <cstdio>

#include "app/version_info.h"
#include "foundation/system_info.h"
#include "foundation/wide_string.h"

int main(int argc, char** argv) {
    cNarrowText platform(nOS::GetPlatformName());
    std::printf("Corvana Studio %s %s\n", CORVANA_VERSION_TEXT, platform.Data());
    return 0;
}
