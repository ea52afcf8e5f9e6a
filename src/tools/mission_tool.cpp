// Placeholder until the packer lands.
#include <cstdio>
#include <cstring>
int main(int argc, char** argv) {
    if (argc >= 4 && std::strcmp(argv[1], "pack") == 0) {
        FILE* f = std::fopen(argv[3], "wb");
        if (!f) return 1;
        std::fputc(0, f);
        std::fputc(0, f);
        std::fclose(f);
        return 0;
    }
    return 2;
}
