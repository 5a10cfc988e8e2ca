#pragma once
// The program's own argument memory. The arguments a process was started
// with stay readable by every local user (ps, /proc/<pid>/cmdline) for as
// long as it runs; a secret given as a switch is blanked there once the
// switches have been read, as database clients do with a password.

#include <cctype>
#include <cstring>

namespace qxbase {

// Overwrites with NUL bytes, in place, the value of every argument that
// begins with `prefix` (compared without regard to case, ASCII): the
// argument keeps its prefix and its length, its value is gone from the
// process list. The application object reads its arguments from the same
// memory, so they must have been read before. Returns how many values were
// blanked.
inline int blankSwitchValues(int argc, char **argv, const char *prefix)
{
    const size_t n = std::strlen(prefix);
    int blanked = 0;
    for (int i = 1; i < argc; ++i) {
        char *arg = argv[i];
        if (!arg || std::strlen(arg) < n)
            continue;
        bool match = true;
        for (size_t k = 0; k < n && match; ++k)
            match = std::toupper(static_cast<unsigned char>(arg[k])) == std::toupper(static_cast<unsigned char>(prefix[k]));
        if (!match)
            continue;
        // volatile, so the stores are not left out as dead
        volatile char *value = arg + n;
        while (*value)
            *value++ = '\0';
        ++blanked;
    }
    return blanked;
}

} // namespace qxbase
