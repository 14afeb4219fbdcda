#pragma once

#include "engine/detect/ArcType.h"

#include <QString>

#include <cstdint>

// One-call routines over ClsFile and ClsCmbFile for the rest of the program.
namespace ClassMdl {

// The archive type of path; hWnd owns the one library command the TAR probe may run.
ArcType GetArcType(const QString& path, intptr_t hWnd, int32_t lngBufferSize);
// The split-set code 50 to 58 of path, else 0.
ArcType GetSplitType(const QString& path);
// The product name in an executable's version data, "" when it has none.
QString GetExeComment(const QString& path);
// Writes text to path; asks before replacing an existing file unless blnOverWrite.
void WriteTextFile(const QString& text, const QString& path, bool blnOverWrite);

}
