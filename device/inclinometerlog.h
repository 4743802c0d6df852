#pragma once
// The inclinometer log's evaluation that the device-status view shows: how
// many recent lines report saturated (flag 0x20) or stuck samples, and
// whether that calls for a check. A leaf of its own, so the fuzz target
// needs nothing else of the program.

#include <QString>

class QIODevice;

// Reads the log (opened for reading, seekable) twice: T counts every line;
// only the non-empty lines numbered from T - 100 on are evaluated. Returns
// "OK" or "Prüfen", then "(N, Ls, Ls10, Lz, Lz60)".
QString inclinometerLogStatus(QIODevice &log);
