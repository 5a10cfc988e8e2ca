// libzip, opened on the first workbook read or written: the program starts
// without it and the compression and crypto libraries it brings. Every libzip
// function the program calls is listed here; one missing shows as an
// undefined symbol at link time.

#include "platform/lazy/lazyfiles.h"
#include "platform/lazy/lazylib.h"

#include <zip.h>

#define QX_LIBZIP_FUNCTIONS(X) \
    X(int, zip_close, (zip_t *za), (za)) \
    X(void, zip_discard, (zip_t *za), (za)) \
    X(int, zip_fclose, (zip_file_t *zf), (zf)) \
    X(zip_int64_t, zip_file_add, (zip_t *za, const char *name, zip_source_t *source, zip_flags_t flags), (za, name, source, flags)) \
    X(zip_file_t *, zip_fopen_index, (zip_t *za, zip_uint64_t index, zip_flags_t flags), (za, index, flags)) \
    X(zip_int64_t, zip_fread, (zip_file_t *zf, void *buffer, zip_uint64_t length), (zf, buffer, length)) \
    X(zip_int64_t, zip_get_num_entries, (zip_t *za, zip_flags_t flags), (za, flags)) \
    X(zip_t *, zip_open, (const char *path, int flags, int *errorp), (path, flags, errorp)) \
    X(int, zip_set_file_compression, (zip_t *za, zip_uint64_t index, zip_int32_t method, zip_uint32_t level), (za, index, method, level)) \
    X(zip_source_t *, zip_source_buffer, (zip_t *za, const void *data, zip_uint64_t length, int freep), (za, data, length, freep)) \
    X(zip_source_t *, zip_source_file, (zip_t *za, const char *fname, zip_uint64_t start, zip_int64_t length), (za, fname, start, length)) \
    X(void, zip_source_free, (zip_source_t *source), (source)) \
    X(int, zip_stat_index, (zip_t *za, zip_uint64_t index, zip_flags_t flags, zip_stat_t *st), (za, index, flags, st)) \
    X(const char *, zip_strerror, (zip_t *za), (za))

QX_LAZY_LIBRARY(QX_LAZY_SONAME, QX_LIBZIP_FUNCTIONS, qxLibzipFile)
