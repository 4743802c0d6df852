#pragma once
// The daemon's reading end of the progress file, in which the installer
// writes its one-letter records. A fresh file is made each time an update
// begins; the state step that reads it takes the descriptor over.

class ProgressFile
{
public:
    ProgressFile() = delete;

    // Removes an old file, creates an empty one (mode 0666) and opens it for
    // reading. False after the line saying which step failed.
    static bool create();
    // The descriptor made by the last create(), now the caller's; -1 when
    // there is none.
    static int take();
    // Closes `fd` and removes the file.
    static void remove(int fd);
};
