#pragma once
// A small assembler for compiled scripts: turns the readable text form (classes, members,
// functions, quads with labels and operand kinds; see README "Script assembler") into the
// program model, which the program's writer then stores as a ".scb" file.

#include <cstdint>
#include <string>
#include <vector>

class SCSerialize;

namespace scriptasm {

// Appends the classes of text to program; false with "line N: what" in error.
bool Assemble(const std::string& text, SCSerialize& program, std::string& error);
// Assembles text into the bytes of a ".scb" file.
bool AssembleToBytes(const std::string& text, std::vector<uint8_t>& out, std::string& error);
// Assembles text and writes it to path, whose name ends in ".scb".
bool AssembleToFile(const std::string& text, const std::string& path, std::string& error);

}  // namespace scriptasm
