// Windows device names in paths, as the Windows program refuses them before
// opening: each name in any case, folder and extension, with the dots and
// spaces that Windows strips, and the names that only look like one.
#include "datafile/device_name.h"

#include <gtest/gtest.h>

#include <string>

namespace {

bool device(const std::u16string& path)
{
    return is_device_name(path.data(), path.size());
}

TEST(DeviceName, EveryDeviceInAnyCaseFolderAndExtension)
{
    const char16_t* devices[] = {
        u"CON", u"prn", u"Aux", u"nUL", u"COM1", u"com9", u"LPT1", u"lpt9",
        u"COM\u00B9", u"lpt\u00B2", u"com\u00B3",
        u"aux.dat", u"CON.DAT", u"con.tar.gz", u"nul.", u"aux.dat.", u"aux.dat  ", u"nul . .",
        u"aux .dat", u"com1 ", u"C:\\data\\aux.dat", u"C:/data/Con.txt", u"C:aux.dat",
        u"\\\\?\\C:\\aux", u"\\\\.\\COM3", u"sub\\dir/lpt2.csv", u"..\\NUL",
    };
    for (const char16_t* path : devices)
        EXPECT_TRUE(device(path)) << std::string(path, path + std::char_traits<char16_t>::length(path));
}

TEST(DeviceName, NamesThatOnlyLookLikeOneAreFiles)
{
    const char16_t* files[] = {
        u"", u".", u"..", u"auxiliary.dat", u"con-1.dat", u"xcon.dat", u"nul_", u"aux_.dat",
        u"com10.dat", u"COM0", u"lpt0.dat", u"com", u"lpt.dat", u"comx", u"aux\\data.dat",
        u"C:\\con\\d.dat", u"con.d\\x", u"co n", u".aux", u"a.aux", u"line.dat",
        u"\uFF23\uFF2F\uFF2E",  // fullwidth CON: not ASCII
    };
    for (const char16_t* path : files)
        EXPECT_FALSE(device(path)) << std::string(path, path + std::char_traits<char16_t>::length(path));
}

} // namespace
