// lone_surrogate PROGRAM (Windows): runs PROGRAM, the report program, with a
// path that holds a high surrogate without its low one, which no UTF-8
// command line can carry, and exits with its status; what it prints goes to
// this program's standard output.
#include <cstdint>
#include <process.h>

int wmain(int argc, wchar_t** argv)
{
    if (argc < 2)
        return 125;
    const wchar_t path[] = {L'n', L'o', L'-', wchar_t(0xD800), L'.', L'd', L'a', L't', L'\0'};
    const wchar_t* args[] = {argv[1], path, nullptr};
    std::intptr_t status = _wspawnv(_P_WAIT, argv[1], args);
    return status < 0 ? 126 : static_cast<int>(status);
}
