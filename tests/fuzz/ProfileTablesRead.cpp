// The profile tables from any bytes: the first byte picks one of the five CSV files (the other
// four are the demo campaign's) or the table archive, the rest is that file. Bad rows end in
// profile errors, an unreadable file in a refused load, a bad archive in a failed read; never a
// crash. Whatever loads also goes through the archive and back.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "FuzzFile.h"
#include "QFLibNG/QFFile.h"
#include "game/data/KTProfileManager.h"
#include "tools/ProfileTables.h"

namespace {

const char* const kFiles[] = {"Missions.csv", "soldiers.csv", "civilians.csv", "Objects.csv", "Map.csv"};

// One folder per CSV file, holding the valid other four; made once, removed at exit.
struct Folders {
    std::string root = "/tmp/marrowgate-fuzz-tables-" + std::to_string(getpid());
    std::string folders[5];
    Folders()
    {
        std::string error;
        for (size_t i = 0; i < 5; ++i) {
            folders[i] = root + "/" + std::to_string(i);
            fixtures::DemoProfileTables().Write(folders[i], error);
        }
    }
    ~Folders()
    {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
};

const std::string& Folder(size_t file)
{
    static Folders folders;
    return folders.folders[file];
}

void Write(const std::string& path, const uint8_t* data, size_t size)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    const std::string& scratch = fuzzfile::WriteInput(data, 0);  // installs the report hooks
    const size_t pick = data[0] % 6;
    KTProfileManager manager;
    try {
        if (pick < 5) {
            const std::string& folder = Folder(pick);
            Write(folder + "/" + kFiles[pick], data + 1, size - 1);
            if (!manager.LoadTables(folder)) return 0;
            QFFile out;
            if (out.Open(scratch, QFFile::ModeWrite) != 0) return 0;
            manager.SerializeTables(out);
            out.Close();
        } else {
            Write(scratch, data + 1, size - 1);
        }
        KTProfileManager read;
        QFFile in;
        if (in.Open(scratch, QFFile::ModeRead) != 0) return 0;
        read.SerializeTables(in);
        read.FinishObjectTable();
    } catch (const fuzzfile::Fatal&) {
        // Fatal reports are refused inputs too; the tables report none.
    }
    return 0;
}
