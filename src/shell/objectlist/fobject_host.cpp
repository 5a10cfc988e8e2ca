/*
 * Keeps one process-wide host pointer and one set of callbacks; setters replace them, and callers
 * get null, false or no action while unset.
 */
#include "shell/objectlist/fobject_host.h"

namespace {

// Not owned: it must be reset before the host is destroyed.
TSessionHost *gHost = nullptr;

struct Hooks {
    std::function<bool()> hasEntry;
    std::function<void()> clear;
    std::function<void(TfrmObject *)> installMenus;
};

// Built on first call, so setters work even during static initialization.
Hooks &hooks()
{
    static Hooks h;
    return h;
}

} // namespace

TSessionHost *SessionHost()
{
    return gHost;
}

void SetSessionHost(TSessionHost *host)
{
    gHost = host;
}

QWidget *SessionHostWindow()
{
    return gHost ? gHost->HostWindow() : nullptr;
}

void SetCopyBufferHooks(std::function<bool()> hasEntry, std::function<void()> clear)
{
    hooks().hasEntry = std::move(hasEntry);
    hooks().clear = std::move(clear);
}

bool SessionCopyBufferHasEntry()
{
    // Calling an empty std::function would throw, hence the test first.
    return hooks().hasEntry && hooks().hasEntry();
}

void ClearSessionCopyBuffer()
{
    if (hooks().clear)
        hooks().clear();
}

void SetSessionMenuInstaller(std::function<void(TfrmObject *)> install)
{
    hooks().installMenus = std::move(install);
}

void InstallSessionFeatureMenus(TfrmObject *form)
{
    if (hooks().installMenus)
        hooks().installMenus(form);
}
