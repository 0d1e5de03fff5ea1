#pragma once
// A small cache of per-id records, each loaded on demand from its own file whose name is built
// from the id: the actor table ("actor" + id + ".dat") and the mission table ("LWLevel" + id +
// ".lwd"). Ids hold up to four characters, the first in the lowest byte.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "QFLibNG/CResDataBase.h"
#include "QFLibNG/QFActorRecord.h"
#include "QFLibNG/QFFile.h"
#include "QFLibNG/QFMissionRecord.h"

template <class Record>
class QFLocalizedTable : public CResDataBase {
public:
    QFLocalizedTable() : m_prefix(Record::kPrefix), m_extension(Record::kExtension) {}

    void MakeFileName(std::string& out, uint32_t id) const
    {
        out = m_prefix;
        for (uint32_t rest = id; rest != 0; rest >>= 8) out += static_cast<char>(rest & 0xFF);
        out += m_extension;
    }

    // The folder, when given, goes in front of the file name.
    bool Load(uint32_t id, const std::string& folder = std::string())
    {
        std::string name;
        MakeFileName(name, id);
        name = folder + name;
        if (!FileExists(name)) return false;
        QFFile file;
        if (file.Open(name, QFFile::ModeRead) != 0) return false;
        Record record;
        record.id = id;
        try {
            record.Read(file);
        } catch (const SSerializeError&) {
            file.Close();
            Remove(id);
            return false;
        }
        file.Close();
        FindOrAdd(id) = std::move(record);
        return true;
    }

    // The record stays valid until the next addition or removal.
    Record* Find(uint32_t id)
    {
        if constexpr (Record::kSorted) {
            if (m_records.empty() || id > m_records.back().id || id < m_records.front().id) return nullptr;
            const size_t guess = std::min<size_t>(id, m_records.size() - 1);
            if (m_records[guess].id == id) return &m_records[guess];
            for (auto& r : m_records) {
                if (r.id > id) return nullptr;
                if (r.id == id) return &r;
            }
            return nullptr;
        } else {
            for (auto& r : m_records)
                if (r.id == id) return &r;
            return nullptr;
        }
    }

    Record& FindOrAdd(uint32_t id)
    {
        if (Record* r = Find(id)) return *r;
        Record fresh;
        fresh.id = id;
        m_records.push_back(std::move(fresh));
        if constexpr (Record::kSorted) {
            std::stable_sort(m_records.begin(), m_records.end(),
                             [](const Record& a, const Record& b) { return a.id < b.id; });
            return *Find(id);
        }
        return m_records.back();
    }

    void Remove(uint32_t id)
    {
        for (auto it = m_records.begin(); it != m_records.end(); ++it) {
            if (Record::kSorted && it->id > id) return;
            if (it->id == id) {
                m_records.erase(it);
                return;
            }
        }
    }

    int32_t Count() const { return static_cast<int32_t>(m_records.size()); }
    // A bad index throws std::out_of_range.
    Record& EntryAt(uint32_t index) { return m_records.at(index); }

private:
    std::vector<Record> m_records;
    std::string m_prefix;
    std::string m_extension;
};

using QFActorTable = QFLocalizedTable<QFActorRecord>;
using QFMissionTable = QFLocalizedTable<QFMissionRecord>;
