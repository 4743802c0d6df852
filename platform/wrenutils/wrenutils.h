#pragma once
// Logging of the device's utility library, as the update programs use it:
// d_openlog names the program once, d_syslog writes one printf-style line.
// Our stand-in writes to the system log (syslog(3)) like the device does;
// when VYX_LOG_FILE names a file, each line also goes there as
// "<ident>[<pid>]: <text>", so tests and the desktop run can read what a
// separate daemon or installer process logged.

#ifdef __cplusplus
extern "C" {
#endif

// Opens the system log under `ident` (kept by pointer: pass a constant).
void d_openlog(const char *ident);

// Writes one message with the syslog `priority` (the update programs use 6).
// Opens the log under the program's name when d_openlog was not called.
void d_syslog(int priority, const char *format, ...) __attribute__((format(printf, 2, 3)));

#ifdef __cplusplus
}
#endif
