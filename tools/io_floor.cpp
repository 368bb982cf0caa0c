// io_floor DATA_FILE: the least a report of the file must do, done with the
// fastest standard means.  Reads the file in blocks, parses every number
// with from_chars, and formats as many values with to_chars as fitreport
// prints for it (the echo of every value read, then four values for each
// observation and two for each parameter), writing them to standard output.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

char out_buf[1 << 16];
std::size_t out_len;

void put_value(double v, char sep)
{
    if (sizeof out_buf - out_len < 400) {
        std::fwrite(out_buf, 1, out_len, stdout);
        out_len = 0;
    }
    char* p = std::to_chars(out_buf + out_len, out_buf + sizeof out_buf, v,
                            std::chars_format::fixed, 6).ptr;
    *p++ = sep;
    out_len = static_cast<std::size_t>(p - out_buf);
}

bool is_space(char ch)
{
    return ch == ' ' || (ch >= '\t' && ch <= '\r');
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    std::FILE* f = std::fopen(argv[1], "r");
    if (!f)
        return 2;
    std::setvbuf(f, nullptr, _IONBF, 0);

    // Every token, whole, in blocks; a token cut by a block's end is carried.
    static char block[1 << 17];
    std::size_t carry = 0;
    long long count = 0;
    int npt = 0, npr = 0;
    std::vector<double> y;
    for (;;) {
        std::size_t n = std::fread(block + carry, 1, sizeof block - carry, f);
        std::size_t len = carry + n;
        std::size_t i = 0;
        for (;;) {
            while (i < len && is_space(block[i]))
                ++i;
            std::size_t start = i;
            while (i < len && !is_space(block[i]))
                ++i;
            if (i == len && n > 0 && len - start < 4096) {  // may go on in the next block
                carry = len - start;
                std::memmove(block, block + start, carry);
                break;
            }
            if (start == i) {
                carry = 0;
                break;
            }
            if (count < 3) {
                int v = 0;
                std::from_chars(block + start, block + i, v);
                if (count == 0)
                    npt = v;
                if (count == 1)
                    npr = v;
            } else {
                double v = 0;
                std::from_chars(block + start, block + i, v);
                long long at = count - 3;
                if (npr >= 0 && at < static_cast<long long>(npt) * (npr + 2) && at % (npr + 2) == 1)
                    y.push_back(v);
                put_value(v, ' ');
            }
            ++count;
        }
        if (n == 0)
            break;
    }
    for (int j = 0; j < 2 * npr + 6; ++j)
        put_value(j * 0.1, ' ');
    for (double v : y) {
        put_value(v, ' ');
        put_value(v * 0.5, ' ');
        put_value(v * v, ' ');
        put_value(std::sqrt(std::fabs(v)), '\n');
    }
    std::fwrite(out_buf, 1, out_len, stdout);
    std::fclose(f);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
