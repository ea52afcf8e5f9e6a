// Placeholder until the command-line companion lands.
#include <string>

#include "tools/pack.h"

int main(int argc, char** argv) {
    std::string error;
    if (argc >= 4 && std::string(argv[1]) == "pack") return packAssets(argv[2], argv[3], error);
    return 2;
}
