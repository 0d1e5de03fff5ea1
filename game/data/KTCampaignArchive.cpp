/*
 * Fills the campaign's archive block strictly in stream order, so each read relies on the earlier
 * ones having consumed exactly their bytes. Counts pass one bounds check before they size a vector
 * or drive a loop, while mission and character records read themselves. Sections that came with
 * later archive versions are gated on the file's version, and the same test sets their has flags.
 * The first failure returns at once and leaves the members filled up to that point.
 */
#include "game/data/KTCampaignArchive.h"

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "game/app/KTArchive.h"
#include "game/app/KTArchiveVersions.h"

namespace {

constexpr const char* kSource = "KTcampaign";

bool Failed(QFFile& file)
{
    return ReportError(false, kSource, __LINE__, "Serialize failed reason is %s", file.ErrorText().c_str());
}

// The limit itself is accepted: for missions a count of 4096 passes, while 4097 or -1 is reported
// before anything is allocated from it.
bool ReadCount(QFFile& file, int32_t& count, int32_t limit, const char* what)
{
    if (file.ReadWriteValue(count) < 0) return Failed(file);
    if (count < 0 || count > limit)
        return ReportError(false, kSource, __LINE__, "The campaign's %s count %d is outside 0..%d", what,
                           count, limit);
    return true;
}

bool ReadCharacters(QFFile& file, std::vector<std::unique_ptr<KTStateHuman>>& list, const char* what)
{
    int32_t count = 0;
    if (!ReadCount(file, count, KTCampaignArchive::kMaxCharacters, what)) return false;
    for (int32_t i = 0; i < count; ++i) {
        // The record joins the list only once it has been read, so a failing one is freed here and
        // never sits half-filled in the list.
        auto member = std::make_unique<KTStateHuman>();
        if (!member->Serialize(file)) return false;
        list.push_back(std::move(member));
    }
    return true;
}

}  // namespace

// Expects a freshly made object: roster, fallen and equipment are appended to, so a second call
// would add to the first one's records.
bool KTCampaignArchive::Read(QFFile& file)
{
    SerializeClassSignature(file, "KTCampaign");
    if (file.ReadWriteValue(currentIndex) < 0 || file.ReadWriteValue(side) < 0 ||
        file.ReadWriteValue(totalScore) < 0 || file.ReadWriteValue(missionScore) < 0 ||
        file.ReadWriteValue(saveBonus) < 0)
        return Failed(file);
    int32_t count = 0;
    if (!ReadCount(file, count, kMaxMissions, "mission")) return false;
    missions.resize(size_t(count));
    for (KTMission& mission : missions)
        if (!mission.Serialize(file)) return false;
    // With 3 missions, -1 to 2 pass; with none, only -1 does. The check has to stand before the
    // group read, which reuses count for its own number.
    if (currentIndex < -1 || currentIndex >= count)
        return ReportError(false, kSource, __LINE__,
                           "The campaign's current mission %d is not one of its %d missions", currentIndex,
                           count);

    if (!ReadCharacters(file, roster, "roster")) return false;
    if (!ReadCount(file, count, kMaxCharacters, "group")) return false;
    group.resize(size_t(count));
    for (int32_t& index : group)
        if (file.ReadWriteValue(index) < 0) return Failed(file);
    hasFallen = file.Version() >= KTArchiveVersion::CampaignFallen;
    if (hasFallen && !ReadCharacters(file, fallen, "fallen")) return false;
    hasEquipment = file.Version() >= KTArchiveVersion::CampaignEquipment;
    if (hasEquipment) {
        if (!ReadCount(file, count, kMaxEquipment, "equipment")) return false;
        for (int32_t i = 0; i < count; ++i) {
            uint32_t profileId = 0;
            char id[4] = {};
            if (file.ReadWriteValue(profileId) < 0 || file.ReadWrite(id, 4) < 0) return Failed(file);
            std::string text;
            // The id takes four bytes in the file, zero-filled when shorter: 'a', 'b', 0, 0 gives
            // "ab". Four nonzero bytes give four characters, which is why the text is not built as
            // a terminated string.
            for (char c : id) {
                if (c == 0) break;
                text += c;
            }
            equipment.emplace_back(profileId, text);
        }
    }
    for (int32_t& points : upgradePoints)
        if (file.ReadWriteValue(points) < 0) return Failed(file);
    if (file.ReadWriteValue(reputation) < 0) return Failed(file);
    hasAccomplished = file.Version() >= KTArchiveVersion::MissionsAccomplished;
    if (hasAccomplished && file.ReadWriteValue(missionsAccomplished) < 0) return Failed(file);
    hasStamp = file.Version() >= KTArchiveVersion::CampaignStamp;
    if (hasStamp && file.ReadWriteValue(stamp) < 0) return Failed(file);
    hasCustomValues = file.Version() >= KTArchiveVersion::CampaignCustomValues;
    if (hasCustomValues)
        for (int32_t& value : customValues)
            if (file.ReadWriteValue(value) < 0) return Failed(file);
    return true;
}
