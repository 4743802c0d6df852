#pragma once
// Puts the stand-in tools of tests/tools first on PATH for the life of the
// object and gives each test its own call log, fault table and file-backed
// U-Boot environment in `workDir` (see tests/tools/README). Restores PATH and
// the tools' variables afterwards.

#include <string>
#include <vector>

namespace vyx::test {

class StandInTools
{
public:
    explicit StandInTools(const std::string &workDir);
    ~StandInTools();
    StandInTools(const StandInTools &) = delete;
    StandInTools &operator=(const StandInTools &) = delete;

    // The recorded calls in order, as "<tool> <args...>" (sequence numbers left out).
    std::vector<std::string> calls() const;
    // The raw call log lines, "<seq> <tool> <args...>".
    std::vector<std::string> log() const;
    void clearCalls() const;

    // Makes the n-th call of `tool` (counted from 1 in the call log; 0 for
    // every call) do nothing and exit with `status`.
    void failCall(const std::string &tool, int nth, int status) const;

    // Writes a valid environment image holding `variables` ("name=value" each).
    void makeEnvironment(const std::vector<std::string> &variables) const;
    // Leaves the environment erased (all 0xff), as a wiped partition.
    void eraseEnvironment() const;
    const std::string &environmentFile() const { return m_env; }

    // The folder of the tool scripts.
    static std::string toolsDir();

private:
    std::string m_log;
    std::string m_faults;
    std::string m_env;
    std::vector<std::pair<std::string, std::string>> m_saved; // variable, old value ("\x01" unset)
};

} // namespace vyx::test
