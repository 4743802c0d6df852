#pragma once
// A private device root for one test: creates a fresh temporary folder, points
// VYX_ROOT at it for the object's lifetime, then restores VYX_ROOT and removes
// the folder. Use `file("/mnt/sdcard/...")` for the real location of a device
// path (the same as vyx::devicePath while the object lives).

#include <string>

namespace vyx::test {

class TempRoot
{
public:
    TempRoot();
    ~TempRoot();
    TempRoot(const TempRoot &) = delete;
    TempRoot &operator=(const TempRoot &) = delete;

    const std::string &path() const { return m_path; }
    std::string file(const std::string &devicePath) const { return m_path + devicePath; }

    // Creates the device folder `devicePath` (and its parents) below the root.
    std::string mkdir(const std::string &devicePath) const;
    // Writes `content` to the device file `devicePath`, creating its folder.
    std::string write(const std::string &devicePath, const std::string &content) const;
    // Creates the device folder `devicePath` and lists it in the root's mount
    // table, as the stand-in mount tool does: the code then finds a mount
    // point there ("/mnt/sdcard": the SD card is in).
    std::string markMounted(const std::string &devicePath) const;

private:
    std::string m_path;
    std::string m_previous;
    bool m_hadPrevious = false;
};

// The whole content of a real file, or "" when it cannot be read.
std::string readFile(const std::string &path);

} // namespace vyx::test
