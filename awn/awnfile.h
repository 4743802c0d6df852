#pragma once
// Files of the workshop-network library.

// Creates the next free temporary file for an incoming file and returns its
// path (static buffer, overwritten by the next call): "%08ld.awn", or ".exe"
// for an executable, numbered by a process-wide counter, in the directory
// named by AWNTMP, TMP, TEMP, TMPDIR or TEMPDIR (the first one set; else ".").
// The file is created empty with mode 0600 and never replaces an existing
// one. NULL when the directory text does not fit or the file cannot be made.
const char *TempFileName(bool executable);
