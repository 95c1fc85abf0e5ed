// Ends the event loop when the session ends the program (SIGHUP at log-off,
// SIGTERM at shutdown, SIGINT from a terminal), so that the code after the
// loop runs as after a normal quit. The handler only writes to a pipe; the
// loop reads it and quits.
#pragma once

namespace platform::qt {

// Call once, after the application object exists. False when the pipe or the
// handlers could not be set up (the signals then keep their default action).
bool QuitOnSignal();

}  // namespace platform::qt
