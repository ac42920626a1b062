// The helper's allocator: the C library's, except that an allocation that fails
// ends the helper at once. In the helper an allocation fails only at its memory
// limit, and the image then cannot be decoded within it; a decoder that carried
// on without (an SVG drawing nothing for an embedded image too large to hold)
// would give an image that is not the one sent. Defined in the executable, these
// take the place of the C library's functions for every library it loads.

#include <cstddef>
#include <cstdlib>

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* memory, std::size_t size);
void __libc_free(void* memory);
}

namespace {

void* or_end(void* memory, bool asked) {
  if (!memory && asked) std::abort();
  return memory;
}

}  // namespace

extern "C" {

void* malloc(std::size_t size) noexcept { return or_end(__libc_malloc(size), size > 0); }

void* calloc(std::size_t count, std::size_t size) noexcept {
  return or_end(__libc_calloc(count, size), count > 0 && size > 0);
}

void* realloc(void* memory, std::size_t size) noexcept { return or_end(__libc_realloc(memory, size), size > 0); }

void free(void* memory) noexcept { __libc_free(memory); }

}  // extern "C"
