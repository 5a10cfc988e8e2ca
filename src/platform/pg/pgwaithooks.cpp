/*
 * Forwards the wait calls of the data-access layer to the one installed hooks object; with none
 * installed, the actions do nothing and both questions answer false.
 */
#include "platform/pg/pgwaithooks.h"

namespace pg {

namespace {

WaitHooks *g_hooks = nullptr;

} // namespace

void setWaitHooks(WaitHooks *hooks)
{
    g_hooks = hooks;
}

namespace wait {

Busy::Busy()
{
    if (g_hooks)
        g_hooks->enterBusy();
}

// The pointer is looked up again here, so hooks must not be exchanged while a Busy lives:
// enterBusy and leaveBusy would reach different objects.
Busy::~Busy()
{
    if (g_hooks)
        g_hooks->leaveBusy();
}

void pump()
{
    if (g_hooks)
        g_hooks->pump();
}

bool escapePressed()
{
    return g_hooks && g_hooks->escapePressed();
}

bool takeStop()
{
    return g_hooks && g_hooks->takeStop();
}

void clearEscape()
{
    if (g_hooks)
        g_hooks->clearEscape();
}

void noteEscape()
{
    if (g_hooks)
        g_hooks->noteEscape();
}

void setStatusText(const QString &text)
{
    if (g_hooks)
        g_hooks->setStatusText(text);
}

void setProgress(qint64 count, qint64 total)
{
    if (g_hooks)
        g_hooks->setProgress(count, total);
}

void setLoopEnd(LoopEnd how, qint64 count, qint64 elapsedMs)
{
    if (g_hooks)
        g_hooks->setLoopEnd(how, count, elapsedMs);
}

} // namespace wait
} // namespace pg
