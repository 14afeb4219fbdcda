#pragma once

#include <QString>
#include <cstdint>

// Settings file access and the shared message box. Every reader and writer of Brosskandelar.ini goes through
// these three routines; nothing is cached, so a saved change takes effect at its next use.
namespace FuncMdl {

QString ReadIniString(const QString& section, const QString& key);   // "" when absent or on any failure
int32_t ReadIniLong(const QString& section, const QString& key);     // 0 when absent, junk, or out of range
bool WriteIniString(const QString& section, const QString& key, const QString& value);

// Gathers the writes made while it is open so that they reach the file as one change: the file is replaced
// once, in the order of the writes, and a failure shows one box instead of one per key. A write that the file
// cannot hold (a line break in a value) still shows its own box at once and is left out. Reads are not affected:
// they see the file as it was until Commit. Batches do not nest; one left without Commit writes nothing.
//
//     FuncMdl::IniWriteBatch batch;
//     SettingsSchema::WriteFlag(...); ...
//     batch.Commit();
class IniWriteBatch {
public:
    IniWriteBatch();
    ~IniWriteBatch();
    IniWriteBatch(const IniWriteBatch&) = delete;
    IniWriteBatch& operator=(const IniWriteBatch&) = delete;

    bool Commit();   // false, after the error box, when the file could not be written
};

// Modal message box; style picks buttons, icon and default button; answers 1 OK, 2 Cancel, 6 Yes, 7 No.
int32_t ShowMessage(const QString& text, int32_t style, const QString& title);

// Progress notes of the start-up and the main window; kept nowhere.
void TraceLog(const QString& text);

}
