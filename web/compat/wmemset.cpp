// The frame and depth clears fill 810,000 words each with std::wmemset; the C library's
// writes one word at a time. This one, linked ahead of the library's, leaves the bulk to
// the engine's own fill and copy (WebAssembly's memory.fill and memory.copy, built with
// -mbulk-memory): a byte pattern is one fill; any other word is written into a short run,
// doubled into a block, and the block is copied forward over the rest. Copying from the
// block, which stays in the cache, writes the rest once instead of reading it back, and
// each copy is large enough that the engine's call into its own copy costs little.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <cwchar>

namespace {

constexpr std::size_t kSeedWords = 64;
constexpr std::size_t kBlockWords = 16384;

}  // namespace

extern "C" wchar_t* wmemset(wchar_t* target, wchar_t value, std::size_t count) {
    static_assert(sizeof(wchar_t) == 4);
    const auto word = uint32_t(value);
    if ((word & 0xFF) * 0x01010101u == word) {
        __builtin_memset(target, int(word & 0xFF), count * 4);
        return target;
    }
    const std::size_t seed = count < kSeedWords ? count : kSeedWords;
    for (std::size_t i = 0; i < seed; ++i) target[i] = value;
    std::size_t done = seed;
    for (std::size_t step = seed; done < count; done += step) {
        // Doubling up to the block, then the block again and again.
        step = done < kBlockWords ? done : kBlockWords;
        if (step > count - done) step = count - done;
        __builtin_memcpy(target + done, target, step * 4);
    }
    return target;
}
