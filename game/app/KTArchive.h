#pragma once
// Conventions of the saved state that every persistent game class follows: the class signature
// at the head of its Serialize, and length-prefixed strings. Each call reads or writes by the
// file's open mode.

#include <cstdint>
#include <string>

#include "QFLibNG/QFMd5.h"

class QFFile;

// The finalized MD5 digest of the class name's characters, without a terminator.
QFMd5 ComputeClassSignature(const std::string& className);
// Writing stores the 16 digest bytes; reading compares them with the name's digest, and a
// mismatch is fatal.
void SerializeClassSignature(QFFile& file, const std::string& className);

// While one lives (a savegame being read into a world), a wrong signature, and every other fault
// of the file read that CountReadFault counts, is the same text as a warning instead of the
// program's end, and Failed() tells the reader to give the load up.
class KTSignatureGuard {
public:
    KTSignatureGuard();
    ~KTSignatureGuard();
    KTSignatureGuard(const KTSignatureGuard&) = delete;
    KTSignatureGuard& operator=(const KTSignatureGuard&) = delete;
    // A wrong signature or another fault of the file was read since this guard was made.
    bool Failed() const;

private:
    uint32_t m_failuresBefore;
};

// A fault of the file being read, which ends the program unless a KTSignatureGuard lives: then
// the guard tells that the read failed, and the fault is reported as a warning. True when the
// report is to be fatal: ReportError(CountReadFault(), ...).
bool CountReadFault();

// A 16-bit length, then the 8-bit characters (or UTF-16 units); no terminator. Reading keeps
// the characters before the first zero. A failure is a warning, returns false and leaves the
// string as it was; a string longer than 65535 is refused rather than stored with a wrong length.
bool SerializeString(QFFile& file, std::string& text);
bool SerializeWideString(QFFile& file, std::u16string& text);
