// The state of an open data file from the system: fstat, or _fstat64 on Windows.
#include "fitreport/file_state.h"

#include <sys/stat.h>
#include <sys/types.h>

#ifdef _WIN32
#include <io.h>

bool file_state_of(std::FILE* f, file_state& state)
{
    struct _stat64 st;
    // The mask strips the permission bits before the comparison; st is read only after the call
    // has filled it.
    if (_fstat64(_fileno(f), &st) != 0 || (st.st_mode & _S_IFMT) != _S_IFREG)
        return false;
    state = file_state{static_cast<long long>(st.st_size), static_cast<long long>(st.st_mtime), 0};
    return true;
}
#else
#include <unistd.h>

bool file_state_of(std::FILE* f, file_state& state)
{
    struct stat st;
    // On failure state is left as it was.
    if (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    // A rewrite within the same second that keeps the size shows only in the nanoseconds.
    state = file_state{static_cast<long long>(st.st_size), static_cast<long long>(st.st_mtim.tv_sec),
                       static_cast<long>(st.st_mtim.tv_nsec)};
    return true;
}
#endif
