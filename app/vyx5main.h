#pragma once
// The start of the GUI program, kept out of main() so that tests run the very
// same sequence.

// Registers the resources, prepares the process, loads the settings, builds
// the application object, loads the main window and runs the event loop,
// which SIGTERM and SIGINT end as closing the window does.
// Returns the event loop's exit code once everything is destroyed again.
int runVyx5Gui(int &argc, char **argv);
