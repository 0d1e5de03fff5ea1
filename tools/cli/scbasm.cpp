// Assembles a script in the readable text form into a compiled ".scb" file.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "tools/ScriptAssembler.h"

// Reads the whole source into memory and leaves assembling and writing the output to one call,
// giving exit code 2 for wrong usage and 1 when the input cannot be opened or the assembly fails.
int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: scbasm INPUT.sasm OUTPUT.scb\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "scbasm: cannot read %s\n", argv[1]);
        return 1;
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    if (!scriptasm::AssembleToFile(text, argv[2], error)) {
        std::fprintf(stderr, "scbasm: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    return 0;
}
