#pragma once
// The start of the GUI program, kept out of main() so that tests run the very
// same sequence.

// Points the settings store at its INI file: "Varnel Ostrig Solutions GmbH/
// VYX-V.ini" below VYX_SETTINGS_PATH when that is set and not empty, else
// below the working directory. Must run before any QSettings object exists.
void configureSettingsStore();

// Registers the resources, prepares the process, loads the settings, builds
// the application object, loads the main window and runs the event loop.
// Returns the event loop's exit code once everything is destroyed again.
int runVyx5Gui(int &argc, char **argv);
