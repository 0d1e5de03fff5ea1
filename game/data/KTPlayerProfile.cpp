/*
 * Holds one player's settings and campaign figures, reads and writes them as one record, and looks
 * after the folder that carries the player's savegames. The folder path is built from the savegame
 * folder and the profile number, so the number must be set before a folder is made, which is why
 * reading makes it only after the fields are in. Serialize handles both directions with one field
 * order, and that order is the archive format. Key sets can also be written to files of their own.
 */
#include "game/data/KTPlayerProfile.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "game/app/KTArchive.h"
#include "game/app/KTToolbox.h"
#include "platform/PlatformFiles.h"

namespace {

constexpr const char* kSource = "KTplayerprofile";

bool Failed(QFFile& file)
{
    return ReportError(false, kSource, __LINE__, "Serialize failed reason is %s", file.ErrorText().c_str());
}

}  // namespace

// Writes to a temporary name first and swaps it in afterwards, so a failure at any step leaves the
// previous key set file in place.
bool KTPlayerProfile::WriteKeySetFile(int32_t n) const
{
    if (n != 1 && n != 2) return ReportError(false, kSource, __LINE__, "There is no key set file %d", n);
    // Key sets count from 1 here and from 0 in SetFileName: set 2 asks for name 1.
    const std::string name = KTKeyConfig::SetFileName(uint16_t(n - 1));
    const std::string temporary = name + ".new";
    bool written = false;
    {
        // The inner scope ends the file object's life before the temporary file is renamed or
        // removed below.
        QFFile file;
        if (file.Open(temporary, QFFile::ModeWrite) == 0) {
            // The record is written from a copy: Serialize takes a table it may change.
            KTKeyConfig keys = n == 1 ? keys1 : keys2;
            written = keys.Serialize(file);
            file.Close();
        }
    }
    if (written && platform::ReplaceFile(temporary, name)) return true;
    platform::RemoveFile(temporary);
    return ReportError(false, kSource, __LINE__, "Unable to write the key set file '%s'", name.c_str());
}

void KTPlayerProfile::KeepDisplayableScreenSize()
{
    // Start-up sets the display mode from these as integers: a value no display has would be
    // out of their range.
    const QFGeoPoint2D size = graphics.screenSize;
    // Both bounds are included: 1 and 16384 pass, 0.5 and 16385 do not. One bad side replaces
    // both, so a size is never mixed from two sources.
    const auto displayable = [](float side) {
        return std::isfinite(side) && side >= 1.0f && side <= float(kMaxScreenSide);
    };
    if (displayable(size.x) && displayable(size.y)) return;
    ReportError(false, kSource, __LINE__,
                "Warning : the screen size %g x %g of player profile %d is no display's; 800 x 600 is taken",
                double(size.x), double(size.y), m_number);
    graphics.screenSize = KTGraphicConfig().screenSize;
}

KTPlayerProfile::KTPlayerProfile(std::string savegameFolder) : m_savegameFolder(std::move(savegameFolder)) {}

KTPlayerProfile::KTPlayerProfile(std::string savegameFolder, int32_t number, const std::u16string& name,
                                 int32_t difficulty)
    : m_savegameFolder(std::move(savegameFolder)),
      m_number(number),
      m_difficulty(difficulty),
      m_reserved(100),
      m_name(name)
{
    // Runs in the body because GetFolder needs m_savegameFolder and m_number, which the
    // initialiser list has set by now.
    EnsureFolder();
}

std::string KTPlayerProfile::GetFolder() const
{
    // Named by the number only: no part of the player's name reaches a path.
    char name[32];
    // Pads to three digits but does not cut: 7 gives Profile_007 and 1234 gives Profile_1234. The
    // longest 32-bit number needs 21 characters with the terminator, so the buffer suffices.
    std::snprintf(name, sizeof name, "\\Profile_%03i", m_number);
    return m_savegameFolder + name;
}

void KTPlayerProfile::EnsureFolder() const { platform::MakeDirectories(GetFolder()); }

void KTPlayerProfile::DeleteFolder() const
{
    const std::string folder = GetFolder();
    if (!platform::IsDirectory(folder)) return;
    const std::filesystem::path path = platform::NativePath(folder);
    std::error_code error;
    // Errors go into codes of their own for each entry, so a file that cannot be removed does not
    // keep the following ones from being tried.
    for (const auto& entry : std::filesystem::directory_iterator(path, error)) {
        std::error_code entryError;
        if (!entry.is_directory(entryError)) std::filesystem::remove(entry.path(), entryError);
    }
    std::filesystem::remove(path, error);  // fails while a sub-folder is left, which is kept
}

std::u16string KTPlayerProfile::GetDifficultyText(int32_t level)
{
    return GetMenuText(level == 0 ? 38 : level == 2 ? 40 : 39);
}

// Seven accomplished missions give a progress of 35. The reserved counter, 100 in a new profile,
// drops to 0 here.
void KTPlayerProfile::TakeCampaignTotals(int32_t totalScore, int32_t missionsAccomplished)
{
    m_score = totalScore;
    m_reserved = 0;
    m_progress = missionsAccomplished * 5;
}

// Adding, dropping or moving a field changes the record for existing archives. False while reading
// can leave this object partly filled, so the caller should discard it.
bool KTPlayerProfile::Serialize(QFFile& file)
{
    SerializeClassSignature(file, "KTPlayerProfile");
    if (file.ReadWriteValue(m_number) < 0 || file.ReadWriteValue(m_score) < 0 ||
        file.ReadWriteValue(m_reserved) < 0 || file.ReadWriteValue(m_spare) < 0 ||
        file.ReadWriteValue(m_progress) < 0 || file.ReadWriteValue(m_difficulty) < 0)
        return Failed(file);
    if (!keys1.Serialize(file) || !keys2.Serialize(file) || !sound.Serialize(file) ||
        !graphics.Serialize(file))
        return false;
    if (file.IsReading()) KeepDisplayableScreenSize();
    // The name: a 32-bit count of UTF-16 units, then the units.
    uint32_t units = static_cast<uint32_t>(m_name.size());
    if (file.ReadWriteValue(units) < 0) return Failed(file);
    if (file.IsReading()) {
        // The count is checked against the limit and the bytes left before memory is taken for it:
        // with 10 bytes left, at most 5 units are accepted.
        if (units > kMaxNameUnits || uint64_t(units) * 2 > uint64_t(file.Size() - file.Position()))
            return ReportError(false, kSource, __LINE__,
                               "A player name of %u characters in the profile archive", units);
        std::u16string name(units, u'\0');
        for (char16_t& unit : name)
            if (file.ReadWriteValue(unit) < 0) return Failed(file);
        // Assigned only once the units are complete, so a read that breaks off keeps the former
        // name.
        m_name = name;
        EnsureFolder();
    } else {
        for (char16_t unit : m_name)
            if (file.ReadWriteValue(unit) < 0) return Failed(file);
    }
    return KTSaveGameManager::Serialize(file);
}
