#include "tools/DemoScript.h"

#include <sstream>

#include "tools/ScriptAssembler.h"

namespace demo {

std::string DemoScriptClass(const std::string& name)
{
    std::istringstream in(kDemoScriptSource);
    std::string line, text;
    bool inside = false;
    while (std::getline(in, line)) {
        // A class starts at its "class NAME" line; its text ends where the next one starts.
        if (line.rfind("class ", 0) == 0) {
            std::istringstream words(line.substr(6));
            std::string className;
            words >> className;
            if (inside) break;
            inside = className == name;
        }
        if (inside) text += line + "\n";
    }
    return text;
}

bool WriteDemoScript(const std::filesystem::path& path, std::string& error)
{
    return scriptasm::AssembleToFile(kDemoScriptSource, path.string(), error);
}

}  // namespace demo
