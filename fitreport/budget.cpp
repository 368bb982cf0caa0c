// The memory budget from the machine's physical memory, or the build's.
#include "fitreport/budget.h"

#include <cstdint>

#if defined(FITREPORT_MEMORY_BUDGET)
std::size_t memory_budget()
{
    return FITREPORT_MEMORY_BUDGET;
}
#elif defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

std::size_t memory_budget()
{
    MEMORYSTATUSEX status;
    // GlobalMemoryStatusEx fails unless dwLength holds the structure's size beforehand.
    status.dwLength = sizeof status;
    if (!GlobalMemoryStatusEx(&status) || status.ullTotalPhys == 0)
        return SIZE_MAX;
    unsigned long long half = status.ullTotalPhys / 2;
    // With a 32-bit size_t, 16 GiB of memory gives a half of 2^33, which the cast alone would turn
    // into 0.
    return half < SIZE_MAX ? static_cast<std::size_t>(half) : SIZE_MAX;
}
#else
#include <unistd.h>

std::size_t memory_budget()
{
    long pages = sysconf(_SC_PHYS_PAGES), page = sysconf(_SC_PAGESIZE);
    // sysconf gives -1 for an unknown value, which the casts below would make huge.
    if (pages <= 0 || page <= 0)
        return SIZE_MAX;
    // Widened before multiplying: 2^21 pages of 4096 bytes overflow a 32-bit long.
    unsigned long long total = static_cast<unsigned long long>(pages) *
                               static_cast<unsigned long long>(page);
    unsigned long long half = total / 2;
    return half < SIZE_MAX ? static_cast<std::size_t>(half) : SIZE_MAX;
}
#endif
