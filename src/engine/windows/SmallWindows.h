#pragma once

// The engine's small windows (progress, input, result) put behind the interfaces the engine calls
// (ProgressWindow, MainMdl::SetSmallWindows). The program registers them once at start; until then the engine
// shows nothing of its own.
namespace SmallWindows {

void Register();

}
