// The shared library as the update daemon loads it: every operation under its
// plain name, lines through d_syslog, no exception escaping.
#include "hostops.h"
#include "logcapture.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>

using vyx::test::LogCapture;

// Opens the built library at run time and looks up each operation with dlsym, which matches the
// exact symbol string, so a name is found only when it is exported without C++ mangling. An
// internal helper is then looked up by its mangled name and must be absent. Last, one operation is
// called through its looked-up pointer, so its failure value and log line are checked across the
// library boundary.
TEST(HostOpsLibrary, ExportsEveryOperationUnderItsPlainName)
{
    void *library = dlopen(HOSTOPS_LIBRARY, RTLD_NOW);
    ASSERT_NE(library, nullptr) << dlerror();
    for (const char *name :
         {"readFile", "writeFile", "fileOrPathExists", "fileExistsAndNonzero", "isFileExecutable",
          "removeFile", "copyFile", "createDirectory", "createLink", "clearDirectory", "removeDirectory",
          "copyDirectory", "getFreeSize", "executeSystemCommand", "reboot", "nandWrite", "nandDump",
          "eraseFlash", "ubiformat", "resetUbootEnvironmentVariable", "getUbootEnvironmentVariable",
          "getUbootEnvironmentVariableValue", "setUbootEnvironmentVariable", "remountRoot",
          "mountPartition", "unmountPartition", "checkMD5Sum", "extractFile", "downloadFileFromSFTP"})
        EXPECT_NE(dlsym(library, name), nullptr) << name;
    // Helpers stay inside.
    EXPECT_EQ(dlsym(library, "_ZN7hostops10runCommandERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE"), nullptr);

    // The pointer type must match the library's signature by hand, since dlsym returns an untyped
    // address.
    auto copy = reinterpret_cast<int (*)(const std::string &, const std::string &)>(dlsym(library, "copyFile"));
    ASSERT_NE(copy, nullptr);
    LogCapture::clear();
    EXPECT_EQ(copy("/nonexistent-vyx/source", "/nonexistent-vyx/destination"), 0);
    ASSERT_EQ(LogCapture::entries().size(), 1u);
    EXPECT_EQ(LogCapture::entries()[0].priority, 6);
    EXPECT_EQ(LogCapture::lines()[0].rfind("HostOps::copyFile error: ", 0), 0u);
    dlclose(library);
}
