// The file name a name typed for saving stands for. Every name accepted here
// comes back in the file selector's list: a mission saved under a name the
// list skips would seem lost to the user.
#include <cstring>
#include <string>

#include "dialogs/dialogs.h"

const char* const MessageNoName = "TYPE A NAME FOR THE FILE FIRST!";
const char* const MessageNameTooLong = "NAME TOO LONG: AT MOST 8 CHARACTERS AND .MAP!";
const char* const MessageNotMapName = "A MISSION FILE NAME ENDS IN .MAP!";
const char* const MessageHiddenName = "A NAME MUST NOT START WITH A POINT!";

// A name typed for saving names a file of the current directory and nothing
// else: no directory part, and not the directory itself or its parent.
bool isPlainFileName(const char* name) {
    if (std::strchr(name, '/') || std::strchr(name, '\\')) return false;
    return std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0;
}

static bool endsWithMap(const std::string& name) {
    if (name.size() < 4) return false;
    std::string ext = name.substr(name.size() - 4);
    for (char& c : ext)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return ext == ".MAP";
}

const char* missionFileNameFor(const char* typed, char* fileName, size_t size) {
    std::string name = typed;
    // Spaces at either end are slips of the keyboard, not part of a name.
    const size_t first = name.find_first_not_of(' ');
    if (first == std::string::npos) return MessageNoName;
    name = name.substr(first, name.find_last_not_of(' ') - first + 1);
    if (!isPlainFileName(name.c_str())) return MessageNotPlainName;
    if (name[0] == '.') return MessageHiddenName;  // the list leaves hidden files out
    if (name.find('.') == std::string::npos) name += ".MAP";
    if (!endsWithMap(name)) return MessageNotMapName;  // the list shows mission files only
    if (name.size() > MaxListedNameLength || name.size() >= size) return MessageNameTooLong;
    std::memcpy(fileName, name.c_str(), name.size() + 1);
    return nullptr;
}

bool saveAcceptsName(const char* name) {
    char fileName[MaxListedNameLength + 1];
    return missionFileNameFor(name, fileName, sizeof fileName) == nullptr && std::strcmp(fileName, name) == 0;
}
