/* The C reference for the workbook benchmark: the same cells as
 * bench_xlsx.cpp written with libxlsxwriter in constant-memory mode.
 *   ref_libxlsxwriter ROWS OUT.xlsx
 * Prints wall_ms=<time from the first cell to the closed file> file_bytes=<size>
 * (libxlsxwriter deflates at zlib's default level, 6). */
#include <xlsxwriter.h>

#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>

/* The monotonic clock is not moved by changes to the system time, so the difference of two
   readings is an elapsed time; one reading means nothing alone. 2 s and 500,000,000 ns give
   2500.0. */
static double nowMs(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

int main(int argc, char **argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: ref_libxlsxwriter ROWS OUT.xlsx\n");
        return 2;
    }
    const int rows = atoi(argv[1]);
    const double t0 = nowMs();
    lxw_workbook_options options = {0};
    /* In this mode the library holds one row at a time and writes it out when a later row begins,
       so the cells must come in row order, as the loop below writes them. */
    options.constant_memory = LXW_TRUE;
    lxw_workbook *wb = workbook_new_opt(argv[2], &options);
    if (!wb)
        return 1;
    lxw_worksheet *ws = workbook_add_worksheet(wb, NULL);
    lxw_format *text = workbook_add_format(wb);
    format_set_num_format(text, "@");
    /* Columns count from zero here, so 3 is the fourth column, the zero-padded text. The format is
       set before the first row because finished rows are not revisited. */
    worksheet_set_column(ws, 3, 3, LXW_DEF_COL_WIDTH, text);
    char buf[64];
    for (int i = 1; i <= rows; ++i) {
        const lxw_row_t r = (lxw_row_t)(i - 1);
        worksheet_write_number(ws, r, 0, i, NULL);
        snprintf(buf, sizeof buf, "name_%d", i);
        worksheet_write_string(ws, r, 1, buf, NULL);
        worksheet_write_number(ws, r, 2, i * 0.5, NULL);
        snprintf(buf, sizeof buf, "%06d", i);
        worksheet_write_string(ws, r, 3, buf, NULL);
        worksheet_write_number(ws, r, 4, i % 97, NULL);
        snprintf(buf, sizeof buf, "text %d value", i % 1000);
        worksheet_write_string(ws, r, 5, buf, NULL);
        worksheet_write_number(ws, r, 6, i * 3, NULL);
        snprintf(buf, sizeof buf, "2024-01-%d", i % 28 + 1);
        worksheet_write_string(ws, r, 7, buf, NULL);
        worksheet_write_number(ws, r, 8, -i, NULL);
        worksheet_write_string(ws, r, 9, "last", NULL);
    }
    /* Closing writes the workbook file and frees the workbook with its sheet and format, so none
       of them may be used afterwards. The time is read after it and so includes the packing. */
    const lxw_error err = workbook_close(wb);
    if (err != LXW_NO_ERROR) {
        fprintf(stderr, "%s\n", lxw_strerror(err));
        return 1;
    }
    const double ms = nowMs() - t0;
    struct stat st;
    printf("wall_ms=%.1f file_bytes=%lld\n", ms, stat(argv[2], &st) == 0 ? (long long)st.st_size : -1LL);
    return 0;
}
