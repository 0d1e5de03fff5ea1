// The program's entry: everything it does is started from the application shell.
#include <string>

#include "game/app/KTApplication.h"
#include "game/app/KTEngineServices.h"

int main(int argc, char** argv)
{
    // The shell reads one command line of blank-separated arguments after the program's name.
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) commandLine += ' ';
        commandLine += argv[i];
    }
    KTEngineServices engine;
    engine.Install();
    return KTApplication::Run(commandLine);
}
