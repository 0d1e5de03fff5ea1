#pragma once
// Conventions of the saved state that every persistent game class follows: the class signature
// at the head of its Serialize, and length-prefixed strings. Each call reads or writes by the
// file's open mode.

#include <string>

#include "QFLibNG/QFMd5.h"

class QFFile;

// The finalized MD5 digest of the class name's characters, without a terminator.
QFMd5 ComputeClassSignature(const std::string& className);
// Writing stores the 16 digest bytes; reading compares them with the name's digest, and a
// mismatch is fatal.
void SerializeClassSignature(QFFile& file, const std::string& className);

// A 16-bit length, then the 8-bit characters (or UTF-16 units); no terminator. Reading keeps
// the characters before the first zero. A failure is a warning, returns false and leaves the
// string as it was; a string longer than 65535 is refused rather than stored with a wrong length.
bool SerializeString(QFFile& file, std::string& text);
bool SerializeWideString(QFFile& file, std::u16string& text);
