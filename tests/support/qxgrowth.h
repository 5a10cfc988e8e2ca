#pragma once
// Whether work grows linearly with the size of its input, without a timed
// bound: the same work is timed at two sizes and the ratio of the two times
// is returned. Work that is linear takes about `big / small` times as long
// at the big size, quadratic work the square of that; a bound between the
// two tells them apart on any machine. The two sizes are timed in turns,
// each trial repeated until the small size takes a measurable time, and
// the fastest trial of each counts, so a busy machine slows both alike.

#include <QElapsedTimer>

#include <algorithm>
#include <functional>
#include <limits>

namespace qxtest {

inline double growthRatio(const std::function<void(int size)> &work, int small, int big, int trials = 7)
{
    int reps = 1;
    for (;;) {
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < reps; ++i)
            work(small);
        if (t.nsecsElapsed() > 30 * 1000 * 1000 || reps >= (1 << 16))
            break;
        reps *= 2;
    }
    auto timed = [&](int size) {
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < reps; ++i)
            work(size);
        return t.nsecsElapsed();
    };
    qint64 bestSmall = std::numeric_limits<qint64>::max(), bestBig = bestSmall;
    for (int k = 0; k < trials; ++k) {
        bestSmall = std::min(bestSmall, timed(small));
        bestBig = std::min(bestBig, timed(big));
    }
    return double(bestBig) / double(std::max<qint64>(bestSmall, 1));
}

} // namespace qxtest
