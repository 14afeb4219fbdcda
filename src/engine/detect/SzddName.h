#pragma once

#include <QString>

// The name an MS-COMPRESS file expands to, guessed from its own name: "SETUP.EX_" -> "SETUP.exe",
// "DATA.BM_" -> "DATA.bmM". The lister shows this name and the extraction writes it, so both use this one guess.
// Throws std::invalid_argument for a name shorter than three characters.
QString GuessSzddExpandedName(const QString& path);
