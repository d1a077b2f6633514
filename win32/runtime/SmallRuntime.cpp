// Parts of the C++ runtime that the programs would otherwise carry whole.
//
// The default terminate handler prints the type of an uncaught exception
// through the C++ name demangler (some 45 KB of code), and the library's
// throw helpers for logic errors build their messages in strings of the old
// string type, whose code comes with them. Nothing in the programs catches
// those errors: they end the program either way, so here they end it at
// once. Running out of memory still throws std::bad_alloc, which the install
// log reader catches.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>

#include <zlib.h>

namespace __gnu_cxx {
// The handler std::terminate calls unless the program sets another.
void __verbose_terminate_handler() { std::abort(); }
} // namespace __gnu_cxx

namespace std {

void __throw_bad_alloc() { throw bad_alloc(); }
void __throw_bad_array_new_length() { throw bad_array_new_length(); }
void __throw_length_error(const char*) { terminate(); }
void __throw_logic_error(const char*) { terminate(); }
void __throw_out_of_range_fmt(const char*, ...) { terminate(); }
void __throw_bad_function_call() { terminate(); }

} // namespace std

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
        const std::size_t align = variable->align > sizeof(void*) ? variable->align : sizeof(void*);
        void* p = ::operator new(variable->size, std::align_val_t(align));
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
