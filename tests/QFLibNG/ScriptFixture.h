/*
 * Shuts the process-wide script machine down before and after each test and gathers its warnings
 * in a vector that the tests search, so no class or warning passes from one test to the next.
 * Within a test nothing is reset: a loop over cases has to call Shutdown and clear warnings
 * itself.
 */
#pragma once
// Shared set-up of the script machine tests: an empty program before and after each test,
// warnings collected, and programs assembled from text.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFSimpleVirtualMachine.h"
#include "tools/ScriptAssembler.h"
#include "tools/ScriptTestNatives.h"

class ScriptFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        QFSimpleVirtualMachine::Shutdown();
        VMCore::ResetTypeSerializers();
        SetWarningCallback([this](const std::string& text) { warnings.push_back(text); });
    }
    void TearDown() override
    {
        // The callback holds this fixture's address, so it has to be gone before the fixture is
        // destroyed.
        SetWarningCallback(nullptr);
        QFSimpleVirtualMachine::Shutdown();
        VMCore::ResetTypeSerializers();
    }

    static std::vector<uint8_t> Assemble(const std::string& text)
    {
        std::vector<uint8_t> bytes;
        std::string error;
        // The ASSERT macros return without a value, so a function that returns bytes has to use
        // EXPECT.
        EXPECT_TRUE(scriptasm::AssembleToBytes(text, bytes, error)) << error;
        return bytes;
    }
    // Assembles text into the shared program.
    static void Load(const std::string& text)
    {
        std::string error;
        // A failure here leaves Load alone, not the calling test, which goes on to its next line.
        ASSERT_TRUE(scripttest::LoadScript(text, QFSimpleVirtualMachine::Program(), error)) << error;
    }
    bool Warned(const std::string& part) const
    {
        for (const auto& w : warnings)
            if (w.find(part) != std::string::npos) return true;
        return false;
    }
    std::string AllWarnings() const
    {
        std::string all;
        for (const auto& w : warnings) all += w;
        return all;
    }

    std::vector<std::string> warnings;
};
