// A scratch file for the unit tests, opened for update in binary mode and
// removed when closed: tmpfile(), except on Windows, where the C runtime's
// tmpfile takes names that two test programs started at once can both take
// (under wine the second is then given none), so the name there holds the
// process id and a count.
#ifndef TESTS_SCRATCH_FILE_H
#define TESTS_SCRATCH_FILE_H

#include <cstdio>

#ifdef _WIN32
#include <cstdlib>
#include <process.h>

inline std::FILE* scratch_file()
{
    static unsigned count = 0;
    const char* dir = std::getenv("TEMP");
    char name[1024];
    std::snprintf(name, sizeof name, "%s\\regfit-test-%d-%u.tmp", dir ? dir : ".", _getpid(),
                  count++);
    return std::fopen(name, "w+bD");  // D: deleted when closed
}
#else
inline std::FILE* scratch_file()
{
    return std::tmpfile();
}
#endif

#endif
