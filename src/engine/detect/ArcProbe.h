#pragma once

#include <QString>

// The check every ClsArcCmd member makes before it calls a library: the library file on the archiver search
// path, then its entry point. A failure shows the member's own text (they differ in letter case from member to
// member, and users have seen them so) in a critical box titled with the application title.
namespace ArcProbe {

struct Library {
    const char* dll;            // logical library name
    const char* entry;          // entry point looked up
    const char* missingText;    // library not found
    const char* noEntryText;    // entry point missing
    const char* siblingDll = nullptr;          // a library that must be found first (Zip32j needs Zip32)
    const char* siblingMissingText = nullptr;
};

bool Check(const Library& lib);

extern const Library Unlha, UnZip, CabCommand, Cab, Bga, Tar, UnArj, Yz1, UnGca, Ish, ZipCommand, ZipDelete, Lz, Rar,
    AceCommand, AceTest;

}
