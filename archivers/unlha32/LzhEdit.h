// In-place delete and rename of LZH members by our own walk over the member headers. liblhasa only reads, so the
// members that stay are copied byte for byte and only a renamed header is written anew (with its checksum or CRC).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace LzhEdit {

struct Member {
    uint64_t offset = 0;      // first byte of the header
    uint64_t headerSize = 0;  // the header with its extended headers
    uint64_t dataSize = 0;    // compressed bytes that follow the header
    int level = 0;
    std::string method;       // "-lh5-", "-lhd-" (a folder), ...
    // Stored path bytes as they stand in the header: the folder of the folder extension (its 0xFF separators made
    // "/", ending in "/") followed by the file name (the name field or the file-name extension). A level 0 or 1 name
    // field may hold "\" between folders; the bytes are not decoded here.
    std::string rawName;
};

struct Archive {
    uint64_t fileSize = 0;
    uint64_t firstHeader = 0;  // bytes before it (a self-extracting stub) are kept as they are
    uint64_t end = 0;          // offset after the last member: the end mark and anything after it are kept
    std::vector<Member> members;
};

// Reads the member headers; 0 or an archiver error number (0x8018, 0x8019, 0x801A, 0x8016, 0x8017).
int ReadMembers(const std::string& path, Archive& out);

struct Edit {
    enum Kind { Keep, Drop, Rename } kind = Keep;
    std::string newRawName;  // for Rename: the stored bytes of the new path, "/" between folders
};

// Writes the archive anew beside itself with one edit per member of `archive` (as ReadMembers gave it) and renames
// the new file over the old one only when it is complete. On any failure the archive is left as it was.
int Rewrite(const std::string& path, const Archive& archive, const std::vector<Edit>& edits);

// Deletes every member for which `isTarget` answers true. A call that matches nothing answers 0x8031 and leaves the
// archive untouched; `deleted` (if given) receives the number of members deleted.
int DeleteMembers(const std::string& path, const std::function<bool(const Member&)>& isTarget, int* deleted = nullptr);

// Renames the one member for which `isOld` answers true to `newName` (UTF-8, "/" between folders). The new name is
// stored in the encoding of the old one where it can be (CP932 names stay CP932). 0x8031 when no member matches,
// 0x8028 when `isTaken` says another member already has the new name, 0x802B for an empty name.
int RenameMember(const std::string& path, const std::function<bool(const Member&)>& isOld,
                 const std::function<bool(const Member&)>& isTaken, const std::string& newName);


}  // namespace LzhEdit
