/*
 * Builds a package by filling a staging folder beside the archive and packing it with tar through
 * the shell. The order matters: the checksum list is made once the other files are in place, and
 * the optional corruption comes after it, so the listed sum no longer fits. A failing tool throws
 * and leaves the stage behind.
 */
#include "package.h"

#include "boardimage.h"

#include "updateconstants.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace board {

namespace {

void write(const fs::path &file, const std::string &content, bool executable = false)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
    if (executable)
        fs::permissions(file, fs::perms(0755));
}

void run(const std::string &command)
{
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("failed: " + command);
}

// Single quotes keep spaces and dollar signs literal; the path itself must not contain a single
// quote.
std::string shellWord(const fs::path &p)
{
    return "'" + p.string() + "'";
}

} // namespace

void buildPackage(const std::string &archive, const PackageRecipe &recipe)
{
    using namespace UpdateConstants;
    const fs::path stage = archive + ".stage";
    // Clears what an aborted build left, so that stale files are not listed and packed.
    fs::remove_all(stage);
    write(stage / "update/versions/updateSwVersion.txt", recipe.version + "\n");
    if (!recipe.installer.empty())
        write(stage / "update/installer/Installer", recipe.installer, true);
    if (!recipe.script.empty())
        write(stage / "update/scripts/performUpdate.sh", recipe.script, true);
    write(stage / PKG_KERNEL, makeImage("kernel", recipe.version));
    write(stage / PKG_DEVICETREE, makeImage("dtb", recipe.version));
    write(stage / PKG_ROOTFS_UBI, makeImage("rootfs", recipe.version));
    write(stage / PKG_UBOOT, makeImage("uboot", recipe.ubootText));
    const fs::path rootfs = stage / "rootfs";
    write(rootfs / "etc/vyx-version.txt", recipe.version + "\n");
    // The new root's busybox hands over to the one on PATH (the stand-in's).
    write(rootfs / ("." + BUSYBOX_SUBPATH), "#!/bin/sh\nexec busybox \"$@\"\n", true);
    // "-C" makes the member names start at "etc" and "bin". The folder sits beside "update", so it
    // enters neither the list nor the package.
    run("tar -cjf " + shellWord(stage / PKG_ROOTFS_ARCHIVE) + " -C " + shellWord(rootfs) + " etc bin");
    fs::remove_all(rootfs);

    const fs::path tree = stage / "update";
    if (recipe.list == PackageRecipe::List::Full)
        run("cd " + shellWord(tree) + " && find . -type f ! -name md5ChkSum.txt | sed 's|^\\./||' | sort | xargs md5sum > md5ChkSum.txt");
    else if (recipe.list == PackageRecipe::List::Empty)
        write(tree / "md5ChkSum.txt", "");
    if (!recipe.corrupt.empty()) {
        // Opening for both reading and writing keeps the content; writing alone would truncate it.
        std::fstream file(tree / recipe.corrupt, std::ios::in | std::ios::out | std::ios::binary);
        const char first = char(file.get());
        // Reading moved the position to 1, and a file stream needs a seek between a read and a
        // write.
        file.seekp(0);
        // Flipping the lowest bit guarantees a different byte: 0x56 becomes 0x57.
        file.put(char(first ^ 0x01));
    }
    fs::create_directories(fs::path(archive).parent_path());
    run("tar -cjf " + shellWord(archive) + " -C " + shellWord(stage) + " update");
    fs::remove_all(stage);
}

} // namespace board
