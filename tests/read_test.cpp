// The reader's end-of-file message counts the values the header's counts call
// for in 64 bits, for counts no storage could hold.
#include "datafile/read.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

// The message of a file that ends before the first record, for counts given
// to read_records with room for the first observation's w and y alone: the
// first value fails before any other storage would be reached.
std::string end_of_file_message(int npt, int npr, int nc)
{
    static char buf[1 << 12];
    output out;
    output_discard(out, buf, sizeof buf);
    input in;
    input_from_buffer(in, "", 0);
    double w = 0, y = 0;
    storage s = {};
    s.npt = npt;
    s.npr = npr;
    s.nc = nc;
    s.w = &w;
    s.y = &y;
    double ss;
    EXPECT_FALSE(read_records(in, out, s, ss));
    return std::string(out.buf, out.pos);
}

TEST(Read, EndOfFileCountsEveryValueTheCountsCallFor)
{
    const struct {
        int npt, npr, nc;
        const char* message;
    } cases[] = {
        // A(2 + A) + A(1 + A) = 2A^2 + 3A for A = 2^31 - 1, above 2^62.
        {INT_MAX, INT_MAX, INT_MAX,
         "Error in reading w of observation 0: end of file after 0 of the "
         "9223372034707292159 values the header's counts call for\n"},
        // No observations, and a constraint that is its value alone.
        {0, -1, 1,
         "ss = 0.000000\n"
         "Error in reading d of constraint 0: end of file after 0 of the 1 value the "
         "header's counts call for\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(end_of_file_message(c.npt, c.npr, c.nc), c.message)
            << c.npt << " " << c.npr << " " << c.nc;
}

} // namespace
