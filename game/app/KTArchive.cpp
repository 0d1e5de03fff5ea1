/*
 * Reads and writes the class signatures and counted strings of the saved state, letting the file's
 * mode choose the direction. Two counters shared by the whole program decide how hard a read fault
 * hits: with no guard alive it is reported as fatal, otherwise it is counted and reported as a
 * warning. A guard must therefore be made before the reading starts and asked afterwards.
 */
#include "game/app/KTArchive.h"

#include <cstdint>
#include <vector>

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"

QFMd5 ComputeClassSignature(const std::string& className)
{
    QFMd5 md5;
    md5.Update(className.data(), static_cast<uint32_t>(className.size()));
    md5.Final();
    return md5;
}

namespace {
uint32_t g_signatureGuards = 0;
uint32_t g_readFaults = 0;
}  // namespace

// Remembering the running total, not clearing it, lets guards nest: an inner guard takes nothing
// away from what the outer one sees.
KTSignatureGuard::KTSignatureGuard() : m_failuresBefore(g_readFaults) { ++g_signatureGuards; }
KTSignatureGuard::~KTSignatureGuard() { --g_signatureGuards; }
bool KTSignatureGuard::Failed() const { return g_readFaults != m_failuresBefore; }

bool CountReadFault()
{
    if (g_signatureGuards == 0) return true;
    ++g_readFaults;
    return false;
}

void SerializeClassSignature(QFFile& file, const std::string& className)
{
    QFMd5 signature = ComputeClassSignature(className);
    if (!file.IsReading()) {
        signature.Serialize(file);
        return;
    }
    QFMd5 stored;
    stored.Serialize(file);
    if (stored != signature)
        ReportError(CountReadFault(), "Toolbox", __LINE__, "Digital signature of readed stream is not valid");
}

namespace {

template <class String>
bool SerializeCounted(QFFile& file, String& text)
{
    using Unit = typename String::value_type;
    const auto fail = [&file]() {
        return ReportError(false, "Toolbox", __LINE__, "Serialize failed reason is %s",
                           file.ErrorText().c_str());
    };
    if (!file.IsReading()) {
        // The cast below would turn a length of 65536 into 0, so the check comes before anything
        // is written.
        if (text.size() > 0xFFFFu) {
            return ReportError(false, "Toolbox", __LINE__, "Serialize failed reason is %s",
                               "a string longer than 65535 characters cannot be stored");
        }
        uint16_t count = static_cast<uint16_t>(text.size());
        if (file.ReadWrite(&count, sizeof count) < 0) return fail();
        if (count > 0 && file.ReadWrite(text.data(), count * uint32_t(sizeof(Unit))) < 0) return fail();
        return true;
    }
    uint16_t count = 0;
    if (file.ReadWrite(&count, sizeof count) < 0) return fail();
    // The extra zero unit ends the text even when the stored units hold no zero. Stored units a,
    // b, 0, c give "ab".
    std::vector<Unit> buffer(size_t(count) + 1, Unit(0));
    if (count > 0 && file.ReadWrite(buffer.data(), count * uint32_t(sizeof(Unit))) < 0) return fail();
    text.assign(buffer.data());  // up to the first zero
    return true;
}

}  // namespace

bool SerializeString(QFFile& file, std::string& text) { return SerializeCounted(file, text); }

bool SerializeWideString(QFFile& file, std::u16string& text) { return SerializeCounted(file, text); }
