// The frame clear fills 810,000 words with std::wmemset; the C library's writes one word at
// a time. This one, linked ahead of the library's, stores 16 bytes at a time.
#include <wasm_simd128.h>

#include <cstddef>
#include <cstdint>
#include <cwchar>

extern "C" wchar_t* wmemset(wchar_t* target, wchar_t value, std::size_t count) {
    static_assert(sizeof(wchar_t) == 4);
    wchar_t* out = target;
    // Head: single words up to a 16-byte boundary.
    while (count > 0 && reinterpret_cast<uintptr_t>(out) % 16 != 0) {
        *out++ = value;
        --count;
    }
    // Body: four words per store.
    const v128_t four = wasm_i32x4_splat(int32_t(value));
    for (; count >= 4; count -= 4, out += 4) wasm_v128_store(out, four);
    // Tail: what is left.
    while (count-- > 0) *out++ = value;
    return target;
}
