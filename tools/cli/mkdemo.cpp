// Writes the demo Data tree into the folder named on the command line.
#include <cstdio>
#include <filesystem>

#include "tools/DemoTree.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: mkdemo FOLDER\n");
        return 2;
    }
    std::string error;
    if (!demo::WriteDemoTree(argv[1], error)) {
        std::fprintf(stderr, "mkdemo: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
