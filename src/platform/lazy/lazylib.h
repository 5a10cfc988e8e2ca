#pragma once
// Opening a shared library when the program first needs it rather than when
// it starts. The client library and the archive library bring some twenty
// libraries of their own (TLS, Kerberos, LDAP, compression) whose loading and
// start-up code took a large share of the program's launch time, although
// no window needs them before the first log-on or workbook.
//
// A library opened this way is given C functions of the same names as its
// own (see the files that include this one); each resolves all of the
// library's entry points on the first call and forwards. The library stays
// loaded until the process ends.

#include <dlfcn.h>
#include <link.h>

#include <cstdio>
#include <cstdlib>

namespace qxlazy {

// A library that cannot be opened is as fatal as one the loader could not
// find at launch, only later: the program cannot go on without it.
[[noreturn]] inline void fail(const char *library, const char *why)
{
    std::fprintf(stderr, "Quillon: %s cannot be loaded: %s\n", library, why ? why : "unknown error");
    std::fflush(stderr);
    std::abort();
}

inline void *open(const char *library)
{
    void *handle = dlopen(library, RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        fail(library, dlerror());
    return handle;
}

template <class F>
void resolve(void *handle, const char *library, const char *name, F &slot)
{
    slot = reinterpret_cast<F>(dlsym(handle, name));
    if (!slot)
        fail(library, name);
}

} // namespace qxlazy

// QX_LAZY_LIBRARY("libname.so.N", LIST, FileFn), once in a source file,
// defines for every entry X(ret, name, (params), (args)) of LIST the C
// function `name`, forwarding to the library's own, and `const char
// *FileFn()`, the file the library was loaded from (see lazyfiles.h).
#define QX_LAZY_MEMBER(ret, name, params, args) ret(*name) params = nullptr;
#define QX_LAZY_RESOLVE(ret, name, params, args) qxlazy::resolve(handle, library, #name, t.name);
#define QX_LAZY_FORWARD(ret, name, params, args) \
    ret name params { return lazyEntries().name args; }

#define QX_LAZY_LIBRARY(soname, LIST, FileFn)                   \
    namespace {                                                 \
    struct LazyEntries {                                        \
        void *handle = nullptr;                                 \
        LIST(QX_LAZY_MEMBER)                                    \
    };                                                          \
    LazyEntries lazyLoad()                                      \
    {                                                           \
        const char *const library = soname;                     \
        void *const handle = qxlazy::open(library);             \
        LazyEntries t;                                          \
        t.handle = handle;                                      \
        LIST(QX_LAZY_RESOLVE)                                   \
        return t;                                               \
    }                                                           \
    const LazyEntries &lazyEntries()                            \
    {                                                           \
        static const LazyEntries t = lazyLoad();                \
        return t;                                               \
    }                                                           \
    }                                                           \
    const char *FileFn()                                        \
    {                                                           \
        link_map *map = nullptr;                                \
        if (dlinfo(lazyEntries().handle, RTLD_DI_LINKMAP, &map) != 0 || !map) \
            return nullptr;                                     \
        return map->l_name;                                     \
    }                                                           \
    extern "C" {                                                \
    LIST(QX_LAZY_FORWARD)                                       \
    }
