#pragma once
// The update daemon's program: command line, broker link, state machine and
// the main loop.

// Runs the daemon. Returns only when the broker cannot be reached (65535);
// otherwise it waits on the broker for ever and takes one state step after
// every wait.
int runUpdateDaemon(int argc, char **argv);
