// The program's entry: everything it does is started from the application shell.
#include <string>
#include <vector>

#include "KTProgram.h"
#include "game/world/KTWorldServices.h"

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    KTWorldServices world;
    return KTRunProgram(arguments, world);
}
