#pragma once
// How the data-access layer keeps the program alive while it waits for the
// server, without knowing the user interface: the interface installs its
// hooks at start-up (the busy scope that swallows input and shows the wait
// cursor, painting, Esc, the status bar). Without hooks the waits still
// have their bounds, but nothing is painted and no Esc is seen.

#include <QString>

namespace pg {

// How a wait that counted rows or items in the status bar ended.
enum class LoopEnd { Done, Cancelled, Failed };

class WaitHooks
{
public:
    virtual ~WaitHooks() = default;
    // A wait begins / ends (they nest): input other than Esc is swallowed
    // and the wait cursor shows meanwhile.
    virtual void enterBusy() = 0;
    virtual void leaveBusy() = 0;
    // Keeps the windows painted and timers served.
    virtual void pump() = 0;
    // Whether Esc was pressed since the wait began or the last clearEscape
    // (pumps first).
    virtual bool escapePressed() = 0;
    virtual void clearEscape() = 0;
    // Notes an Esc again for the wait around this one (see CancelWatch::outrun).
    virtual void noteEscape() = 0;
    // Whether a window asked the wait to stop (once: the ask is taken). The
    // wait then cancels its statement as a first Esc does, but never gives
    // the connection up for it.
    virtual bool takeStop() { return false; }
    virtual void setStatusText(const QString &text) = 0;
    // count of total; total < 0 when not known.
    virtual void setProgress(qint64 count, qint64 total) = 0;
    // Replaces the progress of such a wait by what happened, how many it went
    // through and how long it took.
    virtual void setLoopEnd(LoopEnd how, qint64 count, qint64 elapsedMs) = 0;
};

// Installs the hooks (not owned; nullptr removes them).
void setWaitHooks(WaitHooks *hooks);

namespace wait {

// A wait in progress for its lifetime.
class Busy
{
public:
    Busy();
    ~Busy();
    Busy(const Busy &) = delete;
    Busy &operator=(const Busy &) = delete;
};

void pump();
bool escapePressed();
void clearEscape();
void noteEscape();
bool takeStop();
void setStatusText(const QString &text);
void setProgress(qint64 count, qint64 total = -1);
void setLoopEnd(LoopEnd how, qint64 count, qint64 elapsedMs);

} // namespace wait
} // namespace pg
