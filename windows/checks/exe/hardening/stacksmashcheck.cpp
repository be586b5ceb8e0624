// SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
// SPDX-License-Identifier: MIT
// Writes COUNT bytes into a local array of 16, then says that it returned:
//     stack-smash-check COUNT
// With stack protection, a COUNT over 16 ends the program with the
// stack-smashing report when the function returns, before the last line.

#include <cstdio>
#include <cstdlib>

// Not inlined, so that the check runs when fill returns, before main goes on.
[[gnu::noinline]] static void fill(int count)
{
    char buffer[16];
    // Byte by byte through a volatile pointer, so the compiler can neither
    // see the overflow nor turn the loop into a checked memset.
    volatile char *p = buffer;
    for (int i = 0; i < count; ++i)
        p[i] = 'A';
    std::printf("wrote %d bytes\n", count);
    std::fflush(stdout);
}

int main(int argc, char *argv[])
{
    fill(argc > 1 ? std::atoi(argv[1]) : 16);
    std::puts("returned");
    return 0;
}
