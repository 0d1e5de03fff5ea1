#pragma once
// The compiled script program (".scb" files): every class loaded since the last Clear, and the
// reader and writer of the file format. One program exists per process (the running mission's).
//
// A compiled script is outside input: the reader checks every length and count against what is
// left of the file and the format's limits, and every jump target against the class's quads,
// and refuses a bad file whole with a fatal report naming the file and the fault. Bytes after
// the last class the header counts are left unread, with a warning.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "QFLibNG/SCClass.h"

class SCSerialize {
public:
    static constexpr uint32_t kMaxName = 259;
    // Member blocks and frames are sized in 16 bits elsewhere in the format; nothing can
    // address more, so a larger size is a corrupted file, not a big script.
    static constexpr uint32_t kMaxBlockBytes = 0xFFFF;

    SCSerialize() = default;
    SCSerialize(const SCSerialize&) = delete;
    SCSerialize& operator=(const SCSerialize&) = delete;

    // Loads name + ".scb" and appends its classes; the count of items read, 0 when the file
    // cannot be opened.
    uint32_t Load(const std::string& name);
    // Reads one program image held in memory; sourceName names it in reports.
    uint32_t Read(const uint8_t* data, size_t size, const std::string& sourceName);

    // The writer's direction (the compiler's): the whole program in the stored form, quads
    // taken from each class's compiler quads. False with a message when a field cannot be
    // stored; compiler messages (unresolved calls) are appended to messages.
    bool Write(std::vector<uint8_t>& out, std::string& messages) const;
    bool Save(const std::string& name, std::string& messages) const;

    bool Clear();
    void AddClass(std::unique_ptr<SCClass> cls) { m_classes.push_back(std::move(cls)); }
    size_t ClassCount() const { return m_classes.size(); }
    const SCClass* ClassAt(size_t i) const { return m_classes[i].get(); }

    const SCClass* FindClass(const std::string& name) const;
    static const SCFunction* FindFunction(const SCClass& cls, const std::string& name);

private:
    std::vector<std::unique_ptr<SCClass>> m_classes;
};
