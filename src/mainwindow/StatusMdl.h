#pragma once

#include <QString>

#include <cstdint>

// The status window along the bottom of a window. It is no control of its window's layout: it is made on the
// window, known by its handle only, and moved by the window's resize handler.
namespace StatusMdl {

intptr_t CreateStatusBar(intptr_t parent);               // 0 when parent is no window
void MoveStatusBar(intptr_t parent, intptr_t bar);       // to the bottom of the parent, the parent's width
bool SetStatusText(intptr_t bar, const QString& text);   // false for a handle that finds no status window
QString GetStatusText(intptr_t bar);
bool DestroyStatusBar(intptr_t bar);

}
