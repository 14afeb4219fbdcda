#pragma once

#include <Qt>

// Key and mouse codes as the controls' KeyUp and MouseUp events hand them to their handlers.
namespace VirtualKeys {

// The virtual-key code of a Qt key (Backspace 8, Space 32, Delete 46, menu key 93, F1 112 ...); 0 for others.
int FromQtKey(int key);
// Shift state: 1 Shift, 2 Ctrl, 4 Alt.
int ShiftState(Qt::KeyboardModifiers modifiers);
// Mouse button: 1 left, 2 right, 4 middle; 0 for others.
int Button(Qt::MouseButton button);

inline constexpr int vbKeyBack = 8;
inline constexpr int vbKeySpace = 32;
inline constexpr int vbKeyDelete = 46;
inline constexpr int vbKeyApps = 93;
inline constexpr int vbKeyF2 = 113;
inline constexpr int vbKeyF3 = 114;
inline constexpr int vbKeyF4 = 115;
inline constexpr int vbKeyF5 = 116;

inline constexpr int vbLeftButton = 1;
inline constexpr int vbRightButton = 2;

}
