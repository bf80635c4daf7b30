/*
 * memset, memcpy and memmove of the page's program: the engine's own memory.fill and memory.copy.
 * The C library's go a word at a time, and every surface of the window system is cleared and
 * copied through them. Only this file is compiled for WebAssembly's bulk memory instructions
 * (web/CMakeLists.txt): the rest of the program keeps its thread-local variables, which with bulk
 * memory would want atomics as well. With bulk memory the compiler makes these builtins the
 * instructions themselves, never calls.
 */
#include <stddef.h>

#ifndef __wasm_bulk_memory__
#error "bulk_memory.c is compiled with -mbulk-memory: without it each function would call itself"
#endif

void* memset(void* dst, int c, size_t n) {
    return __builtin_memset(dst, c, n);
}

void* memcpy(void* restrict dst, const void* restrict src, size_t n) {
    return __builtin_memcpy(dst, src, n);
}

void* memmove(void* dst, const void* src, size_t n) {
    return __builtin_memmove(dst, src, n);
}
