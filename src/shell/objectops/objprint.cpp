// Printing the DDL of the selected rows.
#include "shell/objectops/objectops.h"
#include "shell/objectops/objectops_p.h"
#include "shell/controls/qxlistrun.h"

#include "shell/objectlist/fobject.h"
#include "platform/ui/qxbusy.h"
#include "shell/controls/qxcomctrls.h"
#include "core/qxsub.h"
#include "platform/base/objectkind.h"

#include <QSet>

namespace objops {

namespace {

TPrintHooks &printHooks()
{
    static TPrintHooks hooks;
    return hooks;
}


} // namespace

void SetPrintHooks(TPrintHooks Hooks)
{
    printHooks() = std::move(Hooks);
}

// The four hooks count only as a set: PrintSelectedObjects calls three of them without testing
// each, and an empty std::function throws.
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
    // Esc between two rows ends the document there: told once it is
    // printed, what was in it and what was not (those rows stay selected)
    static const TRunRecord::Words words{"印刷が完了しました。", "印刷が終了しました。", "印刷したオブジェクト",
                                         "取り消したオブジェクト", "印刷できなかったオブジェクト", "中断したオブジェクト",
                                         "印刷しなかったオブジェクト", false};
    const QList<TqxListItem *> rows = part->lstObject->SelectedItems();
    // Declared before End, so destroyed after it: the message comes once EndPrint has run. An
    // exception leaves handled at -1 and nothing is told here.
    struct Tell {
        const QList<TqxListItem *> &rows;
        qsizetype handled = -1;   // once the rows have been gone over
        ~Tell()
        {
            if (handled >= 0)
                TellRowsStopped(words, rows, handled);
        }
    } tell{rows};
    h.BeginPrint();
    // EndPrint must follow BeginPrint even when reading a definition throws.
    struct End {
        const TPrintHooks &h;
        ~End() { h.EndPrint(); }
    } end{h};
    // Needs a name: a temporary would take the cache off the session before RowScript runs in the
    // loop.
    const ScriptsAhead ahead(w, ScriptObjectsOf(rows));
    const QSet<QString> keyIndexes = KeyConstraintIndexes(w, rows);
    tell.handled = part->ForEachSelectedRow(
        [&](TqxListItem *item) {
            // The \x01 separator keeps keys distinct where a dot would not: schema a.b with index
            // c and schema a with index b.c would both give a.b.c.
            if (item->ImageIndex() == ObjectKind::Index && keyIndexes.contains(item->SubItem(0) + QLatin1Char('\x01') + item->Caption()))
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
    // The selection is read when the dialog calls the procedure, not before; part is a bare
    // pointer and must outlive that call.
    printHooks().ShowWindow(QStringLiteral("選択したオブジェクト"), [part] { PrintSelectedObjects(part); });
}

} // namespace objops
