// The body of every exported entry point runs inside Guarded: the callers are C (and the program's C-style
// loader), so no exception may leave a library. Lack of memory answers the interface's number for it, any other
// exception the number for a damaged archive; the walk or command in hand ends there, nothing else is touched.
#pragma once

#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>

namespace arc {

// The tests' seam: BRSK_ARCHIVER_TEST_THROW=bad_alloc or =other makes every guarded entry point throw inside.
inline void TestThrowSeam()
{
    const char* kind = std::getenv("BRSK_ARCHIVER_TEST_THROW");
    if (!kind)
        return;
    if (std::strcmp(kind, "bad_alloc") == 0)
        throw std::bad_alloc();
    if (std::strcmp(kind, "other") == 0)
        throw std::runtime_error("test seam");
}

template <class R, class Body>
R Guarded(R noMemory, R damaged, Body&& body) noexcept
{
    try {
        TestThrowSeam();
        return body();
    } catch (const std::bad_alloc&) {
        return noMemory;
    } catch (...) {
        return damaged;
    }
}

// An entry point without an answer: an exception only ends it.
template <class Body>
void Guarded(Body&& body) noexcept
{
    try {
        TestThrowSeam();
        body();
    } catch (...) {
    }
}

}
