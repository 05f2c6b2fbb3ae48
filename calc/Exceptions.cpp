#include "Exception.h"

namespace calc {

// WebAssembly has no code addresses to record.
#if (defined(__GNUC__) || defined(__clang__)) && !defined(__wasm__)
__attribute__((noinline)) Exception::Exception(std::string message)
    : message_(std::move(message)), address_(__builtin_extract_return_addr(__builtin_return_address(0)))
{
}
#else
Exception::Exception(std::string message) : message_(std::move(message)), address_(nullptr) {}
#endif

} // namespace calc
