// Placeholder until the packer lands: writes an empty archive.
#include "tools/pack.h"

#include <cstdio>

int packAssets(const std::string&, const std::string& outFile, std::string& error) {
    FILE* f = std::fopen(outFile.c_str(), "wb");
    if (!f) {
        error = "cannot create " + outFile;
        return 1;
    }
    std::fputc(0, f);
    std::fputc(0, f);
    std::fclose(f);
    return 0;
}

int unpackArchive(const std::string&, const std::string&, std::string& error) {
    error = "not available yet";
    return 1;
}
