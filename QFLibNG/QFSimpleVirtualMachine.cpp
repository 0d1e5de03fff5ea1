/*
 * Runs script machines over one program and one set of globals shared by the whole process.
 * Initialize loads the program, Bind then attaches a machine to a class by name, and Shutdown
 * empties program and globals for all machines at once.
 */
#include "QFLibNG/QFSimpleVirtualMachine.h"

#include <cstdio>

#include "QFLibNG/QFErrorReporter.h"

bool QFSimpleVirtualMachine::s_loaded = false;

SCSerialize& QFSimpleVirtualMachine::Program()
{
    // A function-local static is built on first use, so machines constructed during static
    // initialisation still find it.
    static SCSerialize program;
    return program;
}

VMArray& QFSimpleVirtualMachine::Globals()
{
    static VMArray globals;
    return globals;
}

QFSimpleVirtualMachine::QFSimpleVirtualMachine() : VMCore(Program(), Globals()) {}

QFSimpleVirtualMachine::~QFSimpleVirtualMachine()
{
    if (m_bound) Unbind();
}

bool QFSimpleVirtualMachine::Initialize(const std::string& fileName)
{
    // Load reports success with a non-zero value.
    if (Program().Load(fileName) != 0) {
        s_loaded = true;
        return true;
    }
    std::fprintf(stderr, "QFSimpleVirtualMachine::Initialize: Unable to load the bytecode file %s\n",
                 fileName.c_str());
    s_loaded = false;
    return false;
}

bool QFSimpleVirtualMachine::Shutdown()
{
    s_loaded = false;
    Program().Clear();
    Globals().Resize(0, false);
    return true;
}

bool QFSimpleVirtualMachine::Bind(const std::string& className)
{
    if (VMCore::Bind(className)) {
        m_bound = true;
        return true;
    }
    ReportError(false, "QFSimpleVirtualMachine", __LINE__, "Bind failed, unable to find the class %s\n",
                className.c_str());
    m_bound = false;
    return false;
}
