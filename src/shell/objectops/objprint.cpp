// Printing the DDL of the selected rows.
#include "objectops.h"
#include "objectops_p.h"

#include "fobject.h"
#include "qxbusy.h"
#include "qxcomctrls.h"
#include "qxsub.h"

namespace objops {

namespace {

TPrintHooks &printHooks()
{
    static TPrintHooks hooks;
    return hooks;
}

// Whether an index is the one of a primary key, unique or exclusion constraint.
bool backsKey(TfrmObject *w, const QString &schema, const QString &name)
{
    pg::Query *q = w->OpenSQL(QStringLiteral("SELECT 1 FROM pg_constraint c JOIN pg_namespace n "
                                             "ON n.oid = c.connamespace WHERE c.contype IN ('p', 'u', 'x') "
                                             "AND n.nspname = :OWNER AND c.conname = :NAME"),
                              {schema, name});
    const bool found = !q->eof();
    q->close();
    return found;
}

} // namespace

void SetPrintHooks(TPrintHooks Hooks)
{
    printHooks() = std::move(Hooks);
}

bool HasPrintHooks()
{
    const TPrintHooks &h = printHooks();
    return h.ShowWindow && h.BeginPrint && h.EndPrint && h.PrintSource;
}

void PrintSelectedObjects(TObjectListPart *part)
{
    TfrmObject *w = dynamic_cast<TfrmObject *>(part);
    if (!w || !HasPrintHooks() || part->lstObject->SelCount() == 0)
        return;
    const TPrintHooks &h = printHooks();
    h.BeginPrint();
    struct End {
        const TPrintHooks &h;
        ~End() { h.EndPrint(); }
    } end{h};
    const ScriptsAhead ahead(w, ScriptObjectsOf(part->lstObject->SelectedItems()));
    part->ForEachSelectedRow(
        [&](TqxListItem *item) {
            if (item->ImageIndex() == 46 && backsKey(w, item->SubItem(0), item->Caption()))
                return;
            const QString text = RowScript(w, item);
            h.PrintSource(item->SubItem(0) + QLatin1Char('.') + item->Caption(),
                          text.split(QStringLiteral("\r\n")), true);
        },
        true, true);
}

void actPrintExecute(TObjectListPart *part)
{
    if (!HasPrintHooks())
        return;
    printHooks().ShowWindow(QStringLiteral("選択したオブジェクト"), [part] { PrintSelectedObjects(part); });
}

} // namespace objops
