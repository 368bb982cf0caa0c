// read_problem_path PATH (Windows): regfit_read_problem of PATH, given it in
// UTF-8 as a C user would (wmain's UTF-16 argument, made UTF-8), for the
// test that it opens the files fitreport.exe opens.  Prints the counts and
// the echo's ss (its bits) of the problem read, or the message with a new
// line; exits with 0, with 2 for the opening error (the program's status
// for it), or with 1.
#include "regfit_c/regfit_c.h"

#include "datafile/utf16_to_utf8.h"

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <fcntl.h>
#include <io.h>
#include <vector>

int wmain(int argc, wchar_t** argv)
{
    if (argc < 2)
        return 125;
    _setmode(_fileno(stdout), _O_BINARY);
    std::size_t len = std::wcslen(argv[1]);
    std::vector<char> path(utf8_room(len) + 1);
    path[utf16_to_utf8(argv[1], len, path.data())] = '\0';
    regfit_problem p;
    static char message[1 << 17];  // the opening error of the longest path
    int code = regfit_read_problem(path.data(), &p, message, sizeof message);
    if (code != REGFIT_OK) {
        std::printf("%s\n", message);
        return code == REGFIT_CANNOT_OPEN ? 2 : 1;
    }
    std::uint64_t ss;
    std::memcpy(&ss, &p.ss, sizeof ss);
    std::printf("npt %d npr %d nc %d ss %016" PRIx64 "\n", p.npt, p.npr, p.nc, ss);
    regfit_free_problem(&p);
    return 0;
}
