// Opening a data file on Windows (open_file.h); nothing elsewhere.
#include "datafile/open_file.h"

#ifdef _WIN32
#include "datafile/device_name.h"

#include <climits>
#include <cwchar>
#include <io.h>
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

// Turns a UTF-8 path into UTF-16 and opens a UTF-16 path as a binary stream, checked by name
// before the opening and by handle after it.
bool utf16_of_utf8_path(const char* path, wchar_t* units, std::size_t room)
{
    int n = room > INT_MAX ? INT_MAX : static_cast<int>(room);
    // The length -1 converts the final null too, so it counts against the room; a result of 0 is
    // failure.
    return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, units, n) > 0;
}

std::FILE* open_data_file(const wchar_t* path)
{
    if (is_device_name(path, std::wcslen(path)))
        return nullptr;
    std::FILE* f = _wfopen(path, L"rb");
    // The stream still owns this handle, so fclose alone releases it.
    if (f && GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(f)))) != FILE_TYPE_DISK) {
        std::fclose(f);
        return nullptr;
    }
    return f;
}
#endif
