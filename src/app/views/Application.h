#pragma once
// The application's run: the shared GL context and its renderer, the editor, the projector output
// and the editor window, until the user quits.

namespace velmo {

// Runs the event loop and answers the exit status; when the renderer cannot be prepared, shows
// the fatal alert instead and answers 1. The arguments must outlive the call, as Qt keeps them.
int runApplication(int& argc, char** argv);

} // namespace velmo
