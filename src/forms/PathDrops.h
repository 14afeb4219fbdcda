#pragma once

#include <QStringList>

#include <functional>

class QMimeData;
class QWidget;

// Files and folders dropped from a file manager: a URI list of which only the local paths are read, in their
// order. The handler runs once the drop itself has ended, so that the program it came from is not kept waiting
// on the handler's dialogs.
namespace PathDrops {

using Handler = std::function<void(const QStringList& paths)>;

// Makes target (its viewport for a list) take such drops and hand them to handler.
void Accept(QWidget* target, Handler handler);
// Makes target refuse every drop, so that none falls through to the window behind it.
void Refuse(QWidget* target);

QStringList LocalPaths(const QMimeData* data);

}
