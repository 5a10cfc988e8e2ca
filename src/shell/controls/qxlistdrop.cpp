#include "shell/controls/qxlistdrop.h"

#include "platform/base/qxerror.h"
#include "platform/pg/pgerror.h"
#include "platform/ui/qxbusy.h"
#include "platform/ui/qxexcept.h"
#include "shell/controls/qxcomctrls.h"

#include <QHash>

TRunRecord DropListRows(TqxListView *list, const TListDrop &drop)
{
    TRunRecord record(TRunRecord::Drops);
    if (drop.refusal) {
        const QList<TqxListItem *> rows = list->SelectedItems();
        for (const TqxListItem *i : rows) {
            const QString why = drop.refusal(i);
            if (!why.isEmpty())
                record.Failed << TRunRecord::failureLine(drop.name(i), why);
        }
        if (!record.Failed.isEmpty()) {
            for (const TqxListItem *i : rows)
                if (drop.refusal(i).isEmpty())
                    record.NotRun << drop.name(i);
            record.tellStatus();
            return record;
        }
    }
    // the last error of each row still standing, in the order first met
    QList<TqxListItem *> failedOrder;
    QHash<TqxListItem *, QString> failed;
    TqxListItem *cancelled = nullptr;
    // `early`: the drop ended before every row was tried
    const auto end = [&](bool early) {
        for (TqxListItem *i : std::as_const(failedOrder))
            record.Failed << failed.value(i);
        if (early)
            for (TqxListItem *i : list->SelectedItems())
                if (!failed.contains(i) && i != cancelled)
                    record.NotRun << drop.name(i);
        if (drop.dropped && !record.Done.isEmpty())
            qxui::guarded(drop.dropped);
        record.tellStatus();
    };
    const bool several = list->SelCount() > 1;
    std::exception_ptr failure;   // a failure that ends the drop
    {
        qxui::BusyScope busy;
        int passTotal = list->SelCount();
        bool over = false;
        while (!over) {
            int removed = 0;
            int count = 0;
            const QList<TqxListItem *> rows = list->SelectedItems();
            for (TqxListItem *item : rows) {
                if (qxui::escapePressed()) {
                    record.Stopped = true;
                    break;
                }
                item->MakeVisible();
                qxui::setProgress(++count, passTotal);
                const QString name = drop.name(item);
                try {
                    const QString stmt = drop.statement(item);
                    if (stmt.isEmpty()) {
                        item->setSelected(false);
                        continue;
                    }
                    drop.exec(stmt);
                } catch (const qxui::EAbort &) {
                    // the session gave the wait up: nothing more is sent
                    record.Stopped = true;
                    end(true);
                    if (record.Ran())
                        record.tell();
                    throw;
                } catch (const std::exception &e) {
                    const auto *server = dynamic_cast<const pg::Error *>(&e);
                    if (server && server->isCancel()) {
                        // Esc while the statement waited: a stop, not a failure
                        record.noteError(name, e);
                        cancelled = item;
                        break;
                    }
                    if (!failed.contains(item))
                        failedOrder << item;
                    failed.insert(item, TRunRecord::failureLine(name, e));
                    // the last row still selected has nothing left to be
                    // passed over for: its failure ends the drop
                    if (!drop.ignoreErrors || list->SelCount() == 1) {
                        failure = std::current_exception();
                        break;
                    }
                    continue;
                }
                failed.remove(item);
                failedOrder.removeOne(item);
                record.Done << name;
                list->DeleteItem(item);
                ++removed;
            }
            if (record.Stopped || failure)
                break;
            const int left = list->SelCount();
            over = left == 0 || removed == 0 || left == passTotal;
            passTotal = left;
        }
    }
    const bool early = record.Stopped || failure;
    end(early);
    if (failure) {
        // One row alone: the server's whole word is the one box. Several:
        // the record tells the failure with what went before (which stays
        // dropped), and nothing more is shown, a second box with the same
        // error would take the keys meant for the list; the caller still
        // ends there, as after any failure.
        if (!several)
            std::rethrow_exception(failure);
        record.tell();
        qxui::Abort();
    }
    return record;
}
