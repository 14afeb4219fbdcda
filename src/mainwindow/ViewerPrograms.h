#pragma once

#include <QList>
#include <QString>

// The user's external viewer programs (settings list ApplicationPath), as the windows' viewer menus show and
// start them.
namespace ViewerPrograms {

struct Viewer {
    int slot = 0;       // the list slot 0..19; menu items are numbered slot + 2
    QString program;
    QString caption;    // "product name (file name)", or the file name alone
};

// The program of `slot` as the settings hold it now; "" for an empty slot.
QString Program(int slot);

// The non-empty slots in slot order.
QList<Viewer> Load();

// The menu caption of a program: its product name from the version data, then the file name in parentheses.
QString Caption(const QString& program);

// Starts the viewer of `slot` on `file`, as an argument list (never through a shell). A slot that is empty, or
// whose program no longer exists, starts nothing and answers false.
bool Start(int slot, const QString& file);

// The "メモ帳" item: the program the desktop associates with plain text.
void OpenInTextEditor(const QString& file);

}
