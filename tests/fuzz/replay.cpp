// The main of a fuzz target in a build without libFuzzer: runs
// LLVMFuzzerTestOneInput once on the bytes of each file named on the
// command line (seeds and regression inputs), as libFuzzer's own main does
// with files, so that every build, emulated and cross-built ones included,
// replays them as tests.  A target aborts on a fault; the replay then ends
// with the target's failure, after naming the file.  Each input is handed
// over in storage of exactly its size, so that a sanitizer sees any read
// past it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

// The bytes of the file at path in storage of their own, the size in size;
// null where the file cannot be read whole.
std::uint8_t* read_file(const char* path, std::size_t& size)
{
    std::FILE* f = std::fopen(path, "rb");
    if (!f)
        return nullptr;
    std::uint8_t* data = nullptr;
    size = 0;
    for (;;) {
        std::uint8_t chunk[1 << 12];
        std::size_t n = std::fread(chunk, 1, sizeof chunk, f);
        if (n == 0)
            break;
        auto* grown = static_cast<std::uint8_t*>(std::realloc(data, size + n));
        if (!grown) {
            std::free(data);
            std::fclose(f);
            return nullptr;
        }
        data = grown;
        std::memcpy(data + size, chunk, n);
        size += n;
    }
    bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) {
        std::free(data);
        return nullptr;
    }
    // An empty file is one byte of storage of no size, as libFuzzer gives it.
    return data ? data : static_cast<std::uint8_t*>(std::malloc(1));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::printf("usage: %s FILE...: runs the fuzz target on each file\n", argv[0]);
        return 2;
    }
    for (int i = 1; i < argc; ++i) {
        std::size_t size;
        std::uint8_t* data = read_file(argv[i], size);
        if (!data) {
            std::printf("FAIL: cannot read %s\n", argv[i]);
            return 2;
        }
        std::printf("%s\n", argv[i]);
        std::fflush(stdout);
        LLVMFuzzerTestOneInput(data, size);
        std::free(data);
    }
    std::printf("replayed %d inputs\n", argc - 1);
    return 0;
}
