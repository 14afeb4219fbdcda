#pragma once

#include "engine/detect/ArcType.h"

#include <QString>
#include <QStringList>

// Part naming of split sets: the one definition used by the joiners and by the split-set summary row.
// Every list is built from the selected part's path: its base is the path before its last "." (the whole path
// when it has none), numbers are tried in ascending order and a list ends at its first gap. A list holds only
// parts found as normal files, except the Riz list, whose element 0 is always base & ".riz".
namespace SplitParts {

QStringList ListNormalParts(const QString& selectedPart);  // .000/.001/... or, for a name ending ".0"/".1", .0/.1/...
QStringList ListJdivParts(const QString& selectedPart);    // .d01 ... .d99, .d100 ...
QStringList ListRizParts(const QString& selectedPart);     // .riz, then .z00 ... .z99, .z100 ...
QStringList ListBKunParts(const QString& selectedPart);    // .d000 ... .d999

// The list of the kind a split-set code names; empty for any other code.
QStringList ListPartsForType(int32_t arcType, const QString& selectedPart);

// Presence as the lists see it: a file (not a folder) that a directory search finds.
bool IsListablePart(const QString& path);

}
