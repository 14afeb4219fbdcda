#pragma once

#include <QString>
#include <cstdint>

// Settings file access and the shared message box. Every reader and writer of Brosskandelar.ini goes through
// these three routines; nothing is cached, so a saved change takes effect at its next use.
namespace FuncMdl {

QString ReadIniString(const QString& section, const QString& key);   // "" when absent or on any failure
int32_t ReadIniLong(const QString& section, const QString& key);     // 0 when absent, junk, or out of range
bool WriteIniString(const QString& section, const QString& key, const QString& value);

// Modal message box; style picks buttons, icon and default button; answers 1 OK, 2 Cancel, 6 Yes, 7 No.
int32_t ShowMessage(const QString& text, int32_t style, const QString& title);

// Progress notes of the start-up and the main window; kept nowhere.
void TraceLog(const QString& text);

}
