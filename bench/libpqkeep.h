#pragma once
// The reference a client's fetch is measured against: libpq in single-row
// mode, every value copied into one buffer that grows geometrically (realloc,
// which for large blocks moves pages instead of copying them), plus one
// 4-byte end offset per value (a result's text stays far below 4 GB; the top
// bit marks NULL). That is the least memory and copying a plain loop needs
// to keep every value addressable, so nothing is charged to the reference
// that a careful client would not pay.

#include <libpq-fe.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

template <typename T>
struct BenchGrow {
    T *p = nullptr;
    size_t size = 0, cap = 0;
    BenchGrow() = default;
    BenchGrow(const BenchGrow &) = delete;
    BenchGrow &operator=(const BenchGrow &) = delete;
    ~BenchGrow() { std::free(p); }
    T *extend(size_t n)
    {
        if (size + n > cap) {
            cap = std::max(cap * 2, size + n + 4096);
            p = static_cast<T *>(std::realloc(p, cap * sizeof(T)));
            if (!p)
                throw std::bad_alloc();
        }
        T *at = p + size;
        size += n;
        return at;
    }
    size_t bytes() const { return cap * sizeof(T); }
};

struct BenchKept {
    BenchGrow<char> text;
    BenchGrow<uint32_t> ends;   // end offset of every value; top bit set for NULL
    long long rows = 0;
    long long textBytes = 0;
};

// Sends `sql` and keeps every value of every row. `onFirst` is called at the
// first row. Exits the process on an error.
template <typename OnFirst>
void benchKeepRows(PGconn *c, const char *sql, BenchKept &k, OnFirst onFirst)
{
    constexpr uint32_t nullBit = 0x80000000u;
    if (!PQsendQuery(c, sql) || !PQsetSingleRowMode(c)) {
        std::fprintf(stderr, "%s", PQerrorMessage(c));
        std::exit(1);
    }
    while (PGresult *r = PQgetResult(c)) {
        if (PQresultStatus(r) == PGRES_SINGLE_TUPLE) {
            if (k.rows == 0)
                onFirst();
            ++k.rows;
            const int n = PQnfields(r);
            uint32_t *e = k.ends.extend(size_t(n));
            for (int i = 0; i < n; ++i) {
                if (PQgetisnull(r, 0, i)) {
                    e[i] = uint32_t(k.text.size) | nullBit;
                    continue;
                }
                const int len = PQgetlength(r, 0, i);
                std::memcpy(k.text.extend(size_t(len)), PQgetvalue(r, 0, i), size_t(len));
                k.textBytes += len;
                e[i] = uint32_t(k.text.size);
            }
        } else if (PQresultStatus(r) != PGRES_TUPLES_OK) {
            std::fprintf(stderr, "%s", PQresultErrorMessage(r));
            std::exit(1);
        }
        PQclear(r);
    }
}

// The sum of the first column's values read as integers: a figure two sides
// print to show they read the same values (NULL and non-digits count 0).
inline long long benchSumFirstColumn(const BenchKept &k)
{
    constexpr uint32_t nullBit = 0x80000000u;
    if (k.rows == 0)
        return 0;
    const size_t fields = k.ends.size / size_t(k.rows);
    long long sum = 0;
    for (long long r = 0; r < k.rows; ++r) {
        const size_t at = size_t(r) * fields;
        const uint32_t end = k.ends.p[at];
        if (end & nullBit)
            continue;
        const uint32_t start = at == 0 ? 0 : (k.ends.p[at - 1] & ~nullBit);
        long long v = 0;
        bool minus = false;
        for (uint32_t i = start; i < end; ++i) {
            const char ch = k.text.p[i];
            if (ch == '-' && i == start)
                minus = true;
            else if (ch >= '0' && ch <= '9')
                v = v * 10 + (ch - '0');
            else
                break;
        }
        sum += minus ? -v : v;
    }
    return sum;
}
