// Host tool of the build: makes the stored device configuration file from its plain text.
//   make_qconfig <plain text> <stored file>
// The plain text is filled up with zero bytes to whole 32-byte blocks and scrambled, so that the
// program reads it back exactly.
#include "app/DeviceConfig.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: make_qconfig <plain text> <stored file>\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in)
    {
        std::fprintf(stderr, "make_qconfig: cannot read %s\n", argv[1]);
        return 1;
    }
    std::vector<char> plain((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    plain.resize((plain.size() + 31) / 32 * 32, '\0');

    std::vector<char> stored(plain.size());
    DescrambleConfig(plain.data(), stored.data(), static_cast<unsigned>(plain.size()));

    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(stored.data(), static_cast<std::streamsize>(stored.size()));
    out.close();
    if (!out)
    {
        std::fprintf(stderr, "make_qconfig: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
