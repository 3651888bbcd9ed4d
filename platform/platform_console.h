#pragma once
// The console the game was started from, and the system's requests to end that do not come through
// the window: on Linux SIGHUP (the terminal closed; SIGTERM and SIGINT reach SDL as a quit event), on
// Windows Ctrl+C, Ctrl+Break and closing the console (logging off and shutting down reach a program
// with windows through its window instead: platform_session.h). Each ends the game as orderly as
// closing its window.
namespace platform {

// Windows builds the game as a program without a console of its own, so that none opens from
// Explorer; started from a console it attaches to it here, so that --help and --version print
// there. Output already redirected (a file, a pipe) stays as it is. Nothing to do on Linux.
void AttachParentConsole();

// Starts listening for the requests above (once, by the windowing layer).
void CatchEndRequests();
// True once after such a request; the message loop then asks the window to close.
bool TakeEndRequest();
// The game has shut down in order (the table saved). Windows ends a process as soon as its handler
// of a console close returns, so that handler waits for this.
void EndedInOrder();

}  // namespace platform
