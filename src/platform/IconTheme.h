#pragma once

// The icon theme of the windows: the desktop's own, and Breeze where the desktop names none or lacks a picture.
namespace platform {

// Safe to call more than once; the first call after the QGuiApplication decides.
void UseDesktopIconTheme();

}
