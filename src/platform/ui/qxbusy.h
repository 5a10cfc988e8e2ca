#pragma once
// Long loops on the user-interface thread.
//
// While a BusyScope lives, pump() keeps the windows painted and timers and
// sockets served, but swallows the user's keyboard and mouse input (so no
// command can start inside the loop), noting a pressed Esc. escapePressed()
// tells whether Esc was pressed since the scope began (or since the last
// clearEscape()). Progress and status texts go to the status sink that the
// main window registers.

#include <QString>

#include <functional>

class QWidget;

namespace qxui {

// The SQL-wait cursor for the life of a call (a statement or a catalog
// read that does not pump events).
class WaitCursor
{
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

class BusyScope
{
public:
    BusyScope();   // nests; the wait cursor shows while any scope is alive
    ~BusyScope();
    BusyScope(const BusyScope &) = delete;
    BusyScope &operator=(const BusyScope &) = delete;
};

// Lets input through again for its lifetime, for a modal question asked in
// the middle of a busy loop (the loop resumes swallowing input afterwards).
class BusyPause
{
public:
    BusyPause();
    ~BusyPause();
    BusyPause(const BusyPause &) = delete;
    BusyPause &operator=(const BusyPause &) = delete;

private:
    int m_depth = 0;
    void *m_filter = nullptr;
};

// While one lives, the keys typed during busy loops are kept instead of
// swallowed (Esc still cancels), and once the outermost one ends they go to
// the focused widget in the order they were typed: for short waits the user
// types through, such as filling the completion list.
class KeyQueue
{
public:
    KeyQueue();
    ~KeyQueue();
    KeyQueue(const KeyQueue &) = delete;
    KeyQueue &operator=(const KeyQueue &) = delete;
};

// A window that shows a run itself (a script-run window) keeps answering
// its own box and buttons while a busy loop swallows the input of every
// other window: the user's clicks, keys and closing reach it, except Esc
// (noted as everywhere) and its context menu. What they ask is for the
// run to act on at its next step. Holds from the call until
// stopAnswering(window) or the window's end.
void keepAnswering(QWidget *window);
void stopAnswering(QWidget *window);

// Processes pending events as described above.
void pump();
// Whether Esc was pressed (pumps first). Inside a busy scope: since the
// scope began or the last clearEscape(). Outside one: whether an Esc was
// waiting in the input queue; the input pending meanwhile is swallowed as in
// a scope.
bool escapePressed();
// The same answer from what has been seen so far, without looking at the
// waiting input: cheap enough to ask for every row of a quick loop.
bool escapeSeen();
void clearEscape();
// Notes an Esc as if the user pressed it (used by the cancel of a running query).
void noteEscape();
// Whether a busy loop runs now (a wait on the server, outside the questions
// it lets through).
bool busy();
// Asks the wait running now to cancel its statement on the server, as a
// first Esc does; unlike Esc, it never gives the connection up. Holds until
// the wait takes it (takeStop) or the busy loop ends; nothing without one.
void askStop();
bool takeStop();

// The status bar text (panel 2 of the main window).
using StatusSink = std::function<void(const QString &)>;
void setStatusSink(StatusSink sink);
void setStatusText(const QString &text);
// "count / total [ESC]キーを押すと処理を中断" or, with total < 0,
// "count件処理中... [ESC]キーを押すと処理を中断".
void setProgress(qint64 count, qint64 total = -1);

// How a loop that showed its progress ended.
enum class LoopEnd { Done, Cancelled, Failed };
// A time span as the status bar shows it: "hh:mm:ss.zzz".
QString elapsedText(qint64 ms);
// The status text once such a loop has ended, in place of its progress:
// what happened, how many rows it went through and how long it took.
void setLoopEnd(LoopEnd how, qint64 count, qint64 elapsedMs);

} // namespace qxui
