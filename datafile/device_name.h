// Windows device names in a path: CON, PRN, AUX, NUL, COM1 to COM9 and
// LPT1 to LPT9, which Windows opens as the device, not as a file, in any
// folder, in any case and with any extension ("aux.dat", "Con.tar.gz"),
// whatever dots and spaces end the name (Windows strips them).  Reading one
// would wait on the device for ever (the console, a serial port), so on
// Windows the program and the C interface give such a path the opening
// error before opening it (open_file.h).
#ifndef DATAFILE_DEVICE_NAME_H
#define DATAFILE_DEVICE_NAME_H

#include <cstddef>
#include <cstdint>

// Whether the units a[0..n-1] spell name, an upper-case ASCII word, in any
// case.
template <typename Unit>
bool same_ascii_letters(const Unit* a, std::size_t n, const char* name)
{
    for (std::size_t i = 0; i < n; ++i) {
        std::uint32_t c = static_cast<std::uint16_t>(a[i]);
        if (c >= 'a' && c <= 'z')
            c -= 'a' - 'A';
        if (c != static_cast<unsigned char>(name[i]))
            return false;
    }
    return true;
}

// Whether the last part of the path of len UTF-16 units (after its last
// '\', '/' or ':') names a device: that part without the dots and spaces
// that end it, up to its first dot, and without the spaces before that dot,
// is CON, PRN, AUX or NUL, or COM or LPT and a digit 1 to 9 (or the
// superscript 1, 2 or 3, which Windows takes for digits there), in any
// case.  Unit is any 16-bit type: char16_t, or wchar_t on Windows.
template <typename Unit>
bool is_device_name(const Unit* path, std::size_t len)
{
    static_assert(sizeof(Unit) == 2, "UTF-16 comes in 16-bit units");
    std::size_t start = len;
    while (start > 0 && path[start - 1] != '\\' && path[start - 1] != '/' && path[start - 1] != ':')
        --start;
    std::size_t end = len;
    while (end > start && (path[end - 1] == '.' || path[end - 1] == ' '))
        --end;
    std::size_t stop = start;
    while (stop < end && path[stop] != '.')
        ++stop;
    while (stop > start && path[stop - 1] == ' ')
        --stop;
    const Unit* name = path + start;
    std::size_t n = stop - start;
    if (n == 3)
        return same_ascii_letters(name, 3, "CON") || same_ascii_letters(name, 3, "PRN") ||
               same_ascii_letters(name, 3, "AUX") || same_ascii_letters(name, 3, "NUL");
    if (n == 4 && (same_ascii_letters(name, 3, "COM") || same_ascii_letters(name, 3, "LPT"))) {
        std::uint32_t digit = static_cast<std::uint16_t>(name[3]);
        return (digit >= '1' && digit <= '9') || digit == 0xB9 || digit == 0xB2 || digit == 0xB3;
    }
    return false;
}

#endif
