/*
 * Keeps keys with named text or 32-bit values in one text file in the configuration folder.
 * Nothing is cached: an operation checks its names, takes g_storeLock, loads the whole file into a
 * local Store and works on that, and a change writes the whole file back. Setters build a Value
 * and go through SetValue, queries go through QueryValue and then check type and size. A key has
 * to exist, through CreateKey or in the file, before a value can be set in it.
 */
#include "platform/PlatformRegistry.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <system_error>
#include <vector>

namespace platform {

namespace {

// isDword tells which of text and number counts; the other keeps its default.
struct Value {
    std::string name;
    bool isDword = false;
    std::string text;
    uint32_t number = 0;
};

// Keys form a flat list, not a tree: path is the full path with backslashes, and a parent is just
// another entry.
struct Key {
    std::string path;
    std::vector<Value> values;
};

using Store = std::vector<Key>;

// Held from load to save, so two threads cannot overwrite each other's changes. It is not
// recursive: code that holds it must not call a function that takes it.
std::mutex g_storeLock;

// Ignores case for A to Z only, whatever the locale; other bytes must match exactly. The size test
// comes first because std::equal reads as many characters from b as a has.
bool SameName(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) {
                   return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
               };
               return lower(x) == lower(y);
           });
}

// Splits a key path at its backslashes; false for an empty or over-long component.
bool SplitKeyPath(const std::string& path, std::vector<std::string>& parts)
{
    parts.clear();
    size_t start = 0;
    for (;;) {
        size_t end = path.find('\\', start);
        std::string part = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (part.empty() || part.size() > Registry::kMaxKeyNameLength) return false;
        // One key per line in the store: no control characters in key names.
        if (std::any_of(part.begin(), part.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 0x20; }))
            return false;
        parts.push_back(part);
        if (end == std::string::npos) return true;
        start = end + 1;
    }
}

// An empty name passes, and control characters may stay because Escape encodes them.
bool ValidValueName(const std::string& name) { return name.size() <= Registry::kMaxValueNameLength; }

// Quotes a text so that it fits on one line of the store, which is read line by line. Other
// control bytes become hex, so byte 1 is written as \x01; bytes from 0x80 up pass unchanged, which
// keeps UTF-8 intact.
std::string Escape(const std::string& text)
{
    std::string out = "\"";
    // Unsigned, or bytes from 0x80 up could be negative and be taken for control characters below.
    for (unsigned char c : text) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '"':
                out += "\\\"";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20 || c == 0x7f) {
                    char hex[5];
                    std::snprintf(hex, sizeof hex, "\\x%02x", c);
                    out += hex;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out + "\"";
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads a quoted, escaped text starting at pos; pos ends after the closing quote.
bool Unescape(const std::string& line, size_t& pos, std::string& out)
{
    // Accepts just the escapes that Escape writes, with hex digits in either case. On failure out
    // and pos may be left partway.
    out.clear();
    if (pos >= line.size() || line[pos] != '"') return false;
    for (++pos; pos < line.size(); ++pos) {
        char c = line[pos];
        if (c == '"') {
            ++pos;
            return true;
        }
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++pos >= line.size()) return false;
        switch (line[pos]) {
            case '\\':
                out += '\\';
                break;
            case '"':
                out += '"';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'x': {
                // pos is on the x, so both digits must lie within the line: \x1f reads 1 and 15
                // and gives 31.
                if (pos + 2 >= line.size()) return false;
                int high = HexDigit(line[pos + 1]), low = HexDigit(line[pos + 2]);
                if (high < 0 || low < 0) return false;
                out += static_cast<char>(high * 16 + low);
                // Stops on the second digit; the loop's own step moves past it.
                pos += 2;
                break;
            }
            default:
                return false;
        }
    }
    return false;
}

// Takes one line into the store: a key line opens a new key, and a value line belongs to the key
// opened last. what is set only on failure.
bool ParseLine(const std::string& line, Store& store, std::string& what)
{
    if (line.empty() || line[0] == '#') return true;
    if (line[0] == '[') {
        std::vector<std::string> parts;
        // A lone [ fails the test of the last character, so size() - 2 is not reached with a
        // length of 1.
        if (line.back() != ']' || !SplitKeyPath(line.substr(1, line.size() - 2), parts)) {
            what = "bad key line";
            return false;
        }
        store.push_back(Key{line.substr(1, line.size() - 2), {}});
        return true;
    }
    if (store.empty()) {
        what = "value outside a key";
        return false;
    }
    Value value;
    size_t pos = 0;
    if (!Unescape(line, pos, value.name) || pos >= line.size() || line[pos] != '=') {
        what = "bad value name";
        return false;
    }
    ++pos;
    // With nothing after the equals sign this compares unequal, and Unescape then rejects the
    // line.
    if (line.compare(pos, 6, "dword:") == 0) {
        std::string digits = line.substr(pos + 6);
        // strtoul alone would also take signs, blanks or a 0x prefix. Exactly eight hex digits
        // always fit 32 bits: 0000000a gives 10.
        if (digits.size() != 8 ||
            !std::all_of(digits.begin(), digits.end(), [](char c) { return HexDigit(c) >= 0; })) {
            what = "bad dword value";
            return false;
        }
        value.isDword = true;
        value.number = static_cast<uint32_t>(std::strtoul(digits.c_str(), nullptr, 16));
    } else if (!Unescape(line, pos, value.text) || pos != line.size()) {
        // Text after the closing quote ends up here too.
        what = "bad string value";
        return false;
    }
    store.back().values.push_back(std::move(value));
    return true;
}

// A file that cannot be parsed is never rewritten: what it holds would be lost.
bool Load(Store& store)
{
    store.clear();
    std::filesystem::path file = Registry::StoreFile();
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::error_code ec;
        // No file yet counts as an empty store, as on a first run. A file that exists but cannot
        // be opened is a failure, which keeps callers from saving over it.
        return !std::filesystem::exists(file, ec);
    }
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        // Binary mode leaves the carriage return of a CRLF line in place.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string what;
        if (!ParseLine(line, store, what)) {
            std::fprintf(stderr, "%s:%d: %s; the settings are left as they are\n", file.string().c_str(),
                         number, what.c_str());
            // Drops the lines read so far, so a failed load does not hand out half a store.
            store.clear();
            return false;
        }
    }
    return true;
}

// Writes the whole store in its order. Comment lines added to the file by hand do not survive,
// since ParseLine skips them.
bool Save(const Store& store)
{
    std::filesystem::path file = Registry::StoreFile();
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    std::ostringstream text;
    text << "# Marrowgate settings: [key] lines, then \"name\"=\"text\" or \"name\"=dword:hex\n";
    for (const Key& key : store) {
        // The path needs no escaping: SplitKeyPath has refused control characters, and reading
        // removes only the outer brackets.
        text << '[' << key.path << "]\n";
        for (const Value& value : key.values) {
            text << Escape(value.name) << '=';
            if (value.isDword) {
                char digits[9];
                // Padded to the eight digits ParseLine insists on: 10 becomes 0000000a.
                std::snprintf(digits, sizeof digits, "%08x", value.number);
                text << "dword:" << digits << '\n';
            } else {
                text << Escape(value.text) << '\n';
            }
        }
    }
    // Written beside and renamed over, so a failed write never leaves half a file.
    std::filesystem::path temporary = file;
    // In the same folder, hence normally on the same file system, which rename needs to replace
    // the file in one step.
    temporary += ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        std::string bytes = text.str();
        // Flushed here so that a late write error is seen before the rename; the block then closes
        // the file.
        if (!out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())) || !out.flush())
            return false;
    }
    std::filesystem::rename(temporary, file, ec);
    return !ec;
}

// The first match wins. The pointer leads into the store's vector and is invalid once a key is
// added.
Key* FindKey(Store& store, const std::string& path)
{
    for (Key& key : store)
        if (SameName(key.path, path)) return &key;
    return nullptr;
}

Value* FindValue(Key& key, const std::string& name)
{
    for (Value& value : key.values)
        if (SameName(value.name, name)) return &value;
    return nullptr;
}

// Overwrites or adds a value in an existing key; a missing key gives NotFound and is not created.
RegistryStatus SetValue(const std::string& keyPath, const Value& value)
{
    std::vector<std::string> parts;
    // The size limit counts a terminating zero, hence the + 1 for texts.
    if (!SplitKeyPath(keyPath, parts) || !ValidValueName(value.name) ||
        (!value.isDword && value.text.size() + 1 > Registry::kMaxValueBytes))
        return RegistryStatus::BadName;
    std::lock_guard<std::mutex> guard(g_storeLock);
    Store store;
    if (!Load(store)) return RegistryStatus::Failed;
    Key* key = FindKey(store, keyPath);
    if (!key) return RegistryStatus::NotFound;
    if (Value* existing = FindValue(*key, value.name)) {
        // Keeps the spelling the name was first stored with: setting volume over Volume changes
        // the value and its type, not the name.
        std::string name = existing->name;
        *existing = value;
        existing->name = name;
    } else {
        key->values.push_back(value);
    }
    return Save(store) ? RegistryStatus::Ok : RegistryStatus::Failed;
}

// Copies the value out because the store is local to the call; out changes only on Ok.
RegistryStatus QueryValue(const std::string& keyPath, const std::string& name, Value& out)
{
    std::vector<std::string> parts;
    if (!SplitKeyPath(keyPath, parts) || !ValidValueName(name)) return RegistryStatus::BadName;
    std::lock_guard<std::mutex> guard(g_storeLock);
    Store store;
    if (!Load(store)) return RegistryStatus::Failed;
    Key* key = FindKey(store, keyPath);
    if (!key) return RegistryStatus::NotFound;
    Value* value = FindValue(*key, name);
    if (!value) return RegistryStatus::NotFound;
    out = *value;
    return RegistryStatus::Ok;
}

}  // namespace

// The first variable that is set and not empty wins. MARROWGATE_CONFIG_DIR is used as it stands,
// while the other two get subfolders added; without HOME the path starts at the current directory.
std::filesystem::path ConfigFolder()
{
    if (const char* dir = std::getenv("MARROWGATE_CONFIG_DIR"); dir && *dir) return dir;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "marrowgate";
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home && *home ? home : ".") / ".config" / "marrowgate";
}

std::filesystem::path Registry::StoreFile() { return ConfigFolder() / "registry.txt"; }

// Also creates the missing parents: A\B\C adds A, then A\B, then A\B\C. Keys already there keep
// their spelling and values, and finding them all is still Ok.
RegistryStatus Registry::CreateKey(const std::string& keyPath)
{
    std::vector<std::string> parts;
    if (!SplitKeyPath(keyPath, parts)) return RegistryStatus::BadName;
    std::lock_guard<std::mutex> guard(g_storeLock);
    Store store;
    if (!Load(store)) return RegistryStatus::Failed;
    bool changed = false;
    std::string path;
    for (const std::string& part : parts) {
        path += (path.empty() ? "" : "\\") + part;
        if (!FindKey(store, path)) {
            store.push_back(Key{path, {}});
            changed = true;
        }
    }
    // The file is left untouched when every key existed.
    if (changed && !Save(store)) return RegistryStatus::Failed;
    return RegistryStatus::Ok;
}

// Only tests that the key exists; there is no handle to keep or close.
RegistryStatus Registry::OpenKey(const std::string& keyPath)
{
    std::vector<std::string> parts;
    if (!SplitKeyPath(keyPath, parts)) return RegistryStatus::BadName;
    std::lock_guard<std::mutex> guard(g_storeLock);
    Store store;
    if (!Load(store)) return RegistryStatus::Failed;
    return FindKey(store, keyPath) ? RegistryStatus::Ok : RegistryStatus::NotFound;
}

// isDword stays false, so this also turns a number of the same name into a text.
RegistryStatus Registry::SetString(const std::string& key, const std::string& name, const std::string& text)
{
    Value value;
    value.name = name;
    value.text = text;
    return SetValue(key, value);
}

RegistryStatus Registry::SetDword(const std::string& key, const std::string& name, uint32_t number)
{
    Value value;
    value.name = name;
    value.isDword = true;
    value.number = number;
    return SetValue(key, value);
}

RegistryStatus Registry::QueryString(const std::string& key, const std::string& name, std::string& text,
                                     size_t bufferBytes)
{
    Value value;
    RegistryStatus status = QueryValue(key, name, value);
    if (status != RegistryStatus::Ok) return status;
    if (value.isDword) return RegistryStatus::WrongType;
    // Room for the terminating zero is required: abc needs bufferBytes of at least 4, and 3 gives
    // MoreData with text unchanged.
    if (value.text.size() + 1 > bufferBytes) return RegistryStatus::MoreData;
    text = value.text;
    return RegistryStatus::Ok;
}

RegistryStatus Registry::QueryDword(const std::string& key, const std::string& name, uint32_t& number)
{
    Value value;
    RegistryStatus status = QueryValue(key, name, value);
    if (status != RegistryStatus::Ok) return status;
    // A text is not converted, even if it consists of digits.
    if (!value.isDword) return RegistryStatus::WrongType;
    number = value.number;
    return RegistryStatus::Ok;
}

}  // namespace platform
