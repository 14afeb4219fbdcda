#pragma once

// A session that ends, or a plain `kill`, sends SIGTERM (SIGHUP and SIGINT alike): the windows close the normal
// way, so that the window state is saved and the work folder emptied, instead of the program vanishing mid-run.
namespace platform::SessionEnd {

// Before the application object is made: from here on the signals only leave a request.
void Catch();
// For a run that keeps no windows: the signals end the program at once again; a request that came meanwhile
// does so now.
void Release();
// Right before the event loop runs: every request closes all windows. One that came during the start-up was held
// and is carried out in the loop's first pass, when the main window is up.
void CloseWindowsOnRequest();

}
