// Parts of the C++ runtime that the programs would otherwise carry whole.
//
// The default terminate handler prints the type of an uncaught exception
// through the C++ name demangler (some 45 KB of code), and the library's
// throw helpers for logic errors build their messages in strings of the old
// string type, whose code comes with them. Nothing in the programs catches
// those errors: they end the program either way, so here they end it at
// once. Running out of memory ends it the same way: nothing in the programs
// throws or catches, so the runtime's exception machinery stays out of them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>

#include <zlib.h>

#include "shared/base/Adler32.h"

namespace __gnu_cxx {
// The handler std::terminate calls unless the program sets another.
void __verbose_terminate_handler() { std::abort(); }
} // namespace __gnu_cxx

namespace std {

void __throw_bad_alloc() { std::abort(); }
void __throw_bad_array_new_length() { std::abort(); }
void __throw_length_error(const char*) { std::abort(); }
void __throw_logic_error(const char*) { std::abort(); }
void __throw_out_of_range_fmt(const char*, ...) { std::abort(); }
void __throw_bad_function_call() { std::abort(); }

} // namespace std

// Memory comes from the C library; when there is none left the program ends.
void* operator new(std::size_t size) {
    if (void* p = std::malloc(size ? size : 1)) return p;
    std::abort();
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

// Thread-local variables of the runtime (the exception being handled) for a
// single thread: the runtime's own version keeps them per thread and brings
// the whole POSIX threads library with it. The programs run on one thread.
namespace {
struct EmulatedTls {
    std::size_t size;
    std::size_t align;
    void* storage;
    const void* initial;
};
} // namespace

extern "C" void* __emutls_get_address(EmulatedTls* variable) {
    if (!variable->storage) {
        // malloc's blocks are aligned for any fundamental type, which is
        // all the runtime's variables need.
        if (variable->align > alignof(std::max_align_t)) std::abort();
        void* p = ::operator new(variable->size);
        if (variable->initial) std::memcpy(p, variable->initial, variable->size);
        else std::memset(p, 0, variable->size);
        variable->storage = p;
    }
    return variable->storage;
}

// zlib's inflate checks gzip streams with CRC-32 and so brings zlib's CRC
// code and its 8 KB of tables; our streams are zlib streams (Adler-32), so
// a plain bitwise CRC-32 (the same values, slower) stands in for it.
uLong crc32(uLong crc, const Bytef* buf, uInt len) {
    if (!buf) return 0;
    std::uint32_t c = ~static_cast<std::uint32_t>(crc);
    while (len-- > 0) {
        c ^= *buf++;
        for (int bit = 0; bit < 8; ++bit) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

// zlib's Adler-32 comes with functions that combine checksums (some 2 KB);
// inflate needs only the plain sum, and every inflated byte passes through
// it: the vector loop of shared/base.
uLong adler32(uLong adler, const Bytef* buf, uInt len) {
    if (!buf) return 1;
    return shared::adler32(static_cast<std::uint32_t>(adler), buf, len);
}
