#pragma once

#include <QString>

// One-call routines over ClsPath. withSlash adds "/" without looking at the text (an empty answer becomes "/").
namespace ClassMdl {

QString GetMyDocumentsFolder(bool withSlash);
QString GetDesktopFolder(bool withSlash);
QString GetWindowsFolder(bool withSlash);
QString GetSystemFolder(bool withSlash);
QString GetProgramFilesFolder(bool withSlash);

// The private temporary folder, or with workSub its work folder "brsktmp":
//   withSlash + !workSub  ".../"            withSlash + workSub  ".../brsktmp/"
//   !withSlash + !workSub ".../ without /"  !withSlash + workSub ".../brsktmp"
QString GetTempFolder(bool withSlash, bool workSub);

}
