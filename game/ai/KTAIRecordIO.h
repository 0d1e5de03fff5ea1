#pragma once
// The steps the AI's records share when they are read or written: a failure is reported under the
// source file of the record that failed, and a count read from a file is checked against the
// bytes left before anything is made of it.

#include <cstdint>

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"

class KTAIRecordIO {
public:
    constexpr explicit KTAIRecordIO(const char* source) : m_source(source) {}

    bool Failed(QFFile& file) const
    {
        return ReportError(false, m_source, __LINE__, "Serialize failed reason is %s",
                           file.ErrorText().c_str());
    }
    bool Refused(const char* reason) const
    {
        return ReportError(false, m_source, __LINE__, "Serialize failed reason is %s", reason);
    }
    // Each value in turn; the first that fails is reported and ends the record.
    template <class... T>
    bool Fields(QFFile& file, T&... values) const
    {
        return ((file.ReadWriteValue(values) >= 0) && ...) || Failed(file);
    }
    // A count of entries of that size that the bytes left can hold.
    static bool Fits(const QFFile& file, uint32_t count, uint32_t size)
    {
        const uint64_t left = file.Size() > file.Position() ? file.Size() - file.Position() : 0;
        return uint64_t(count) * size <= left;
    }

private:
    const char* m_source;
};
