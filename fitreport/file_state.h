// What tells a data file that is read more than once from itself changed:
// whether it is a file on disk, its size and its time of last change.
#ifndef FITREPORT_FILE_STATE_H
#define FITREPORT_FILE_STATE_H

#include <cstdio>

struct file_state {
    long long size;
    long long changed_seconds;
    long changed_nanoseconds;  // 0 where the system keeps seconds only
};

// The state of the open file f, and true, where it is a regular file on
// disk, which can be read again from its start; false for a pipe, a
// terminal, a device or a file whose state cannot be had.
bool file_state_of(std::FILE* f, file_state& state);

inline bool same_file_state(const file_state& a, const file_state& b)
{
    return a.size == b.size && a.changed_seconds == b.changed_seconds &&
           a.changed_nanoseconds == b.changed_nanoseconds;
}

#endif
