#pragma once

#include <QStringList>

namespace ClassMdl {

// The stored destination folders (ExtractPath), in slot order, each ending in "/". With ExistPath on, a folder
// that no longer exists is left out. No duplicate check: the windows offer the list as stored.
QStringList ReadDestinationHistory();

}
