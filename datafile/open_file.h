// Opening a data file on Windows as the program and the C interface both
// open it: a path in UTF-16 (the program's, from wmain) or in UTF-8 (the C
// interface's, on every system), opened with _wfopen, and nothing that is
// not a file on disk.  Elsewhere both open the path's bytes with fopen.
#ifndef DATAFILE_OPEN_FILE_H
#define DATAFILE_OPEN_FILE_H

#ifdef _WIN32
#include <cstddef>
#include <cstdio>

// The most UTF-16 units a Windows path has, its final null included: the
// limit of the system's wide functions (and of a command line).
constexpr std::size_t path_units_max = 32768;

// units <- the UTF-16 of the null-terminated UTF-8 path, null-terminated,
// in at most room units; false where the path is not UTF-8 (a byte
// sequence that is not one, an encoded surrogate, an overlong form) or
// does not fit.
bool utf16_of_utf8_path(const char* path, wchar_t* units, std::size_t room);

// The data file at path, opened for reading in binary mode; null where it
// cannot be opened, and where it is no file on disk: a name of a device
// (aux.dat, CON; device_name.h) is refused before it is opened, and
// whatever else opens as no disk file (a console, a pipe, a character
// device) after, since reading a device waits on it for ever.
std::FILE* open_data_file(const wchar_t* path);
#endif

#endif
