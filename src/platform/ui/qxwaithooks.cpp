/*
 * Passes the data-access layer's wait callbacks on to the qxui busy functions, holding state only
 * for the nesting of busy scopes.
 */
#include "platform/ui/qxwaithooks.h"

#include "platform/pg/pgwaithooks.h"
#include "platform/ui/qxbusy.h"

#include <memory>
#include <vector>

namespace qxui {

namespace {

class BusyWaitHooks : public pg::WaitHooks
{
public:
    // Nested waits stack: after two enters and one leave, one BusyScope is still alive.
    void enterBusy() override { m_scopes.push_back(std::make_unique<BusyScope>()); }
    void leaveBusy() override
    {
        // An unmatched leave is ignored; pop_back on an empty vector is undefined.
        if (!m_scopes.empty())
            m_scopes.pop_back();
    }
    // Without the qxui:: qualifier the name would find this member and recurse endlessly.
    void pump() override { qxui::pump(); }
    bool escapePressed() override { return qxui::escapePressed(); }
    void clearEscape() override { qxui::clearEscape(); }
    void noteEscape() override { qxui::noteEscape(); }
    bool takeStop() override { return qxui::takeStop(); }
    void setStatusText(const QString &text) override { qxui::setStatusText(text); }
    void setProgress(qint64 count, qint64 total) override { qxui::setProgress(count, total); }
    void setLoopEnd(pg::LoopEnd how, qint64 count, qint64 elapsedMs) override
    {
        // The two LoopEnd enums are distinct types; any value but Done or Cancelled becomes
        // Failed.
        qxui::setLoopEnd(how == pg::LoopEnd::Done        ? LoopEnd::Done
                         : how == pg::LoopEnd::Cancelled ? LoopEnd::Cancelled
                                                         : LoopEnd::Failed,
                         count, elapsedMs);
    }

private:
    std::vector<std::unique_ptr<BusyScope>> m_scopes;
};

} // namespace

void installWaitHooks()
{
    // Static, so the pointer handed over stays valid after the return.
    static BusyWaitHooks hooks;
    pg::setWaitHooks(&hooks);
}

} // namespace qxui
