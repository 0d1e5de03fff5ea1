/*
 * Keeps the player's key table and moves it to and from file. Construction loads the first preset
 * through SerializeSetFile, which opens the preset's file and hands it to Serialize; Serialize
 * also works alone on a file the caller has opened. One code path serves both directions, and the
 * file's mode decides whether the table is changed.
 */
#include "game/app/KTKeyConfig.h"

#include <algorithm>
#include <cstring>

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"

// The trailing parentheses zero the array. The load's result is dropped, so if the preset cannot
// be opened every slot stays at 0, unbound, and the set number keeps its initial 2.
KTKeyConfig::KTKeyConfig() : m_keys(new uint16_t[kKeyCount]()) { SerializeSetFile(0, false); }

KTKeyConfig::KTKeyConfig(const KTKeyConfig& other)
    : m_keys(new uint16_t[kKeyCount]), m_setNumber(other.m_setNumber)
{
    std::copy_n(other.m_keys.get(), kKeyCount, m_keys.get());
}

KTKeyConfig& KTKeyConfig::operator=(const KTKeyConfig& other)
{
    if (this != &other) {
        std::copy_n(other.m_keys.get(), kKeyCount, m_keys.get());
        m_setNumber = other.m_setNumber;
    }
    return *this;
}

// Duplicates resolve to the lowest slot. Asking for code 0 finds the first unbound slot, not
// kNotFound, if there is one.
uint16_t KTKeyConfig::IndexOfKey(uint16_t keyCode) const
{
    for (uint16_t i = 0; i < kKeyCount; ++i)
        if (m_keys[i] == keyCode) return i;
    return kNotFound;
}

bool KTKeyConfig::Serialize(QFFile& file)
{
    // Read into copies: a short file must not leave half a table behind.
    uint16_t setNumber = m_setNumber;
    uint16_t keys[kKeyCount];
    std::copy_n(m_keys.get(), kKeyCount, keys);
    bool ok = file.ReadWriteValue(setNumber) >= 0;
    // Testing ok first stops the loop at the first failed field, so no later field is attempted.
    for (uint16_t i = 0; ok && i < kKeyCount; ++i) ok = file.ReadWriteValue(keys[i]) >= 0;
    if (!ok)
        return ReportError(false, "KTKeyConfig", __LINE__, "Serialize failed reason is %s",
                           file.ErrorText().c_str());
    if (file.IsReading()) {
        // The translator indexes its 256-entry key arrays with these codes.
        for (uint16_t i = 0; i < kKeyCount; ++i) {
            if (keys[i] <= kLastKeyCode) continue;
            ReportError(false, "KTKeyConfig", __LINE__,
                        "Key %u of the key set holds the code %u, which no key has: left unbound",
                        unsigned(i), unsigned(keys[i]));
            // Only the bad entry is dropped: a stored 300 becomes 0, while 255 passes and the
            // other bindings load as they are.
            keys[i] = 0;
        }
        m_setNumber = setNumber;
        std::copy_n(keys, kKeyCount, m_keys.get());
    }
    return true;
}

std::string KTKeyConfig::SetFileName(uint16_t preset)
{
    const char* name = preset == 0 ? "keyset1.cfg" : preset == 1 ? "keyset2.cfg" : "";
    return std::string("data\\configuration\\") + name;
}

bool KTKeyConfig::SerializeSetFile(uint16_t preset, bool write)
{
    const std::string path = SetFileName(preset);
    QFFile file;
    if (file.Open(path, write ? QFFile::ModeWrite : QFFile::ModeRead) < 0)
        return ReportError(false, "KTKeyConfig", __LINE__, "Unable to locate file '%s'", path.c_str());
    const bool ok = Serialize(file);
    // Set after Serialize, so a number read from the file is replaced: preset 0 gives 2, preset 1
    // gives 3. When writing, the file gets the number held before this call.
    m_setNumber = uint16_t(preset + 2);
    return ok;
}
