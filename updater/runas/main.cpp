// vanta_runas: what pkexec runs to start an installer as root.
//
//   vanta_runas [DISPLAY=value] [XAUTHORITY=value] -- PROGRAM [ARGUMENT...]
//
// pkexec keeps neither DISPLAY nor XAUTHORITY; this sets them and starts
// PROGRAM (an absolute path) as the elevator checks it: only the file it
// opened and checked, never through a shell. It ends only when the program
// cannot be started, with the error number as its exit code.
#include "CheckedExec.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include <unistd.h>

namespace {

bool IsSetting(std::string_view entry)
{
    return entry.starts_with("DISPLAY=") || entry.starts_with("XAUTHORITY=");
}

int Fail(const char* pszWhat, int err)
{
    std::fprintf(stderr, "vanta_runas: %s: %s\n", pszWhat, std::strerror(err));
    return err;
}

} // namespace

int main(int argc, char** argv)
{
    int i = 1;
    std::vector<char*> env;
    for (char** ppEntry = environ; *ppEntry; ++ppEntry) {
        if (!IsSetting(*ppEntry))
            env.push_back(*ppEntry);
    }
    for (; i < argc && std::string_view(argv[i]) != "--"; ++i) {
        if (!IsSetting(argv[i]))
            return Fail(argv[i], EINVAL);
        env.push_back(argv[i]);
    }
    env.push_back(nullptr);
    char** program = argv + i + 1;
    if (i + 1 >= argc || program[0][0] != '/')
        return Fail("usage: vanta_runas [DISPLAY=value] [XAUTHORITY=value] -- /path/to/program [argument...]", EINVAL);
    return Fail(program[0], platform::exec::ExecProgram(program[0], program, env.data()));
}
