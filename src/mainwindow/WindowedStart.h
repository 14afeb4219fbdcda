#pragma once

// Hands the start-up what the windows library provides: the logo window that brings up the main window for
// the windowed mode, the version and settings windows (loaded once at the start, opened from the menus), Qt's Japanese texts for the standard buttons, and a Japanese user-interface font.
// The entry calls it once, right after the application object is made.
namespace WindowedStart {

void Register();

}
