// Drop, rename and index rebuild of the object list's rows.
#include "platform/base/qxwords.h"
#include "shell/objectops/objectops.h"
#include "shell/objectops/objectops_p.h"

#include "shell/objectlist/fobject.h"
#include "shell/controls/qxcomctrls.h"
#include "platform/ui/qxexcept.h"
#include "core/qxsub.h"
#include "platform/base/objectkind.h"

#include <QHash>
#include <QLineEdit>

namespace objops {

namespace {

QString qn(const QString &schema, const QString &name)
{
    return QuoteCatalogIdent(schema) + QLatin1Char('.') + QuoteCatalogIdent(name);
}

QString relationWord(QChar relkind, const QString &fallback)
{
    switch (relkind.unicode()) {
    case 'f': return QStringLiteral("FOREIGN TABLE");
    case 'm': return QStringLiteral("MATERIALIZED VIEW");
    case 'v': return QStringLiteral("VIEW");
    case 'r':
    case 'p':
    case 't': return QStringLiteral("TABLE");
    default: return fallback;
    }
}

QString routineWord(QChar prokind)
{
    switch (prokind.unicode()) {
    case 'a': return QStringLiteral("AGGREGATE");
    case 'p': return QStringLiteral("PROCEDURE");
    default: return QStringLiteral("FUNCTION");
    }
}

} // namespace

QString DropStatement(int code, const QString &schema, const QString &name, const QString &table,
                      const QString &args, const RowKind &kind, bool cascade)
{
    const QString cas = cascade ? QStringLiteral(" CASCADE") : QString();
    switch (code) {
    case ObjectKind::Table:
        return QStringLiteral("DROP ") + relationWord(kind.relkind, QStringLiteral("TABLE")) + QLatin1Char(' ')
            + qn(schema, name) + cas;
    case ObjectKind::Index:
        return QStringLiteral("DROP INDEX ") + qn(schema, name);
    case ObjectKind::View:
        return QStringLiteral("DROP ") + relationWord(kind.relkind, QStringLiteral("VIEW")) + QLatin1Char(' ')
            + qn(schema, name);
    case ObjectKind::Function:
        return QStringLiteral("DROP ") + routineWord(kind.prokind) + QLatin1Char(' ') + qn(schema, name)
            + QLatin1Char('(') + args + QLatin1Char(')') + cas;
    case ObjectKind::Type:
        return QStringLiteral("DROP TYPE ") + qn(schema, name) + cas;
    case ObjectKind::Trigger:
        return QStringLiteral("DROP TRIGGER ") + QuoteCatalogIdent(name) + QStringLiteral(" ON ") + qn(schema, table);
    case ObjectKind::Sequence:
        return QStringLiteral("DROP SEQUENCE ") + qn(schema, name);
    case ObjectKind::Constraint:
        // A domain's constraint has no table: the domain drops it.
        if (table.isEmpty() && !kind.domain.isEmpty())
            return QStringLiteral("ALTER DOMAIN ") + qn(kind.domainSchema, kind.domain)
                + QStringLiteral(" DROP CONSTRAINT ") + QuoteCatalogIdent(name);
        return QStringLiteral("ALTER TABLE ") + qn(schema, table) + QStringLiteral(" DROP CONSTRAINT ")
            + QuoteCatalogIdent(name);
    case ObjectKind::Rule:
        return QStringLiteral("DROP RULE ") + QuoteCatalogIdent(name) + QStringLiteral(" ON ") + qn(schema, table);
    default:
        return QString();
    }
}

QString RenameStatement(int code, const QString &schema, const QString &name, const QString &table,
                        const QString &args, const RowKind &kind, const QString &newName)
{
    // The new name is the name itself (the list's editor has taken off any
    // quotes the user typed).
    const QString to = QStringLiteral(" RENAME TO ") + QuoteCatalogIdent(newName);
    switch (code) {
    case ObjectKind::Table:
        return QStringLiteral("ALTER ") + relationWord(kind.relkind, QStringLiteral("TABLE")) + QLatin1Char(' ')
            + qn(schema, name) + to;
    case ObjectKind::Index:
        return QStringLiteral("ALTER INDEX ") + qn(schema, name) + to;
    case ObjectKind::View:
        return QStringLiteral("ALTER ") + relationWord(kind.relkind, QStringLiteral("VIEW")) + QLatin1Char(' ')
            + qn(schema, name) + to;
    case ObjectKind::Function:
        return QStringLiteral("ALTER ") + routineWord(kind.prokind) + QLatin1Char(' ') + qn(schema, name)
            + QLatin1Char('(') + args + QLatin1Char(')') + to;
    case ObjectKind::Type:
        return QStringLiteral("ALTER TYPE ") + qn(schema, name) + to;
    case ObjectKind::Trigger:
        // The trigger's table is named with its schema: the search path need
        // not hold it.
        return QStringLiteral("ALTER TRIGGER ") + QuoteCatalogIdent(name) + QStringLiteral(" ON ")
            + qn(schema, table) + to;
    case ObjectKind::Sequence:
        return QStringLiteral("ALTER SEQUENCE ") + qn(schema, name) + to;
    case ObjectKind::Constraint:
        if (table.isEmpty() && !kind.domain.isEmpty())
            return QStringLiteral("ALTER DOMAIN ") + qn(kind.domainSchema, kind.domain)
                + QStringLiteral(" RENAME CONSTRAINT ") + QuoteCatalogIdent(name) + QStringLiteral(" TO ")
                + QuoteCatalogIdent(newName);
        return QStringLiteral("ALTER TABLE ") + qn(schema, table) + QStringLiteral(" RENAME CONSTRAINT ")
            + QuoteCatalogIdent(name) + QStringLiteral(" TO ") + QuoteCatalogIdent(newName);
    default:
        return QString();
    }
}

RowKind ReadRowKind(TfrmObject *session, int code, const QString &schema, const QString &name, quint32 oid,
                    const QString &table)
{
    RowKind k;
    if (code == ObjectKind::Constraint && table.isEmpty()) {
        pg::Query *q = session->OpenSQL(
            QStringLiteral("SELECT tn.nspname, t.typname FROM pg_constraint c "
                           "JOIN pg_namespace cn ON cn.oid = c.connamespace JOIN pg_type t ON t.oid = c.contypid "
                           "JOIN pg_namespace tn ON tn.oid = t.typnamespace "
                           "WHERE c.contypid <> 0 AND cn.nspname = :SCHEMA AND c.conname = :NAME"),
            {schema, name});
        int found = 0;
        for (; !q->eof(); q->next(), ++found) {
            k.domainSchema = q->fields(0).asString();
            k.domain = q->fields(1).asString();
        }
        q->close();
        if (found > 1)
            throw qxui::Error(QStringLiteral("制約 ") + name
                              + QStringLiteral(" を持つドメインが複数あるため、どのドメインの制約か特定できません。"));
        return k;
    }
    if (code == ObjectKind::Table || code == ObjectKind::View) {
        pg::Query *q = session->OpenSQL(QStringLiteral("SELECT c.relkind FROM pg_class c JOIN pg_namespace n "
                                                       "ON n.oid = c.relnamespace WHERE n.nspname = :SCHEMA "
                                                       "AND c.relname = :NAME"),
                                        {schema, name});
        if (!q->eof())
            { const QString v = q->fields(0).asString(); if (!v.isEmpty()) k.relkind = v[0]; }
        q->close();
    } else if (code == ObjectKind::Function && oid != 0) {
        const QString col = session->DBVer >= 110000 ? QStringLiteral("prokind")
                                                     : QStringLiteral("CASE WHEN proisagg THEN 'a' ELSE 'f' END");
        pg::Query *q = session->OpenSQL(QStringLiteral("SELECT ") + col
                                            + QStringLiteral(" FROM pg_proc WHERE oid = CAST(:OID AS oid)"),
                                        {QString::number(oid)});
        if (!q->eof())
            { const QString v = q->fields(0).asString(); if (!v.isEmpty()) k.prokind = v[0]; }
        q->close();
    }
    return k;
}

namespace {

TfrmObject *sessionOf(TObjectListPart *part)
{
    return dynamic_cast<TfrmObject *>(part);
}

QString errorText(std::exception_ptr e)
{
    try {
        std::rethrow_exception(e);
    } catch (const pg::Error &x) {
        return CleanMessageText(x.message());
    } catch (const qxui::Error &x) {
        return x.message();
    } catch (const std::exception &x) {
        return QString::fromUtf8(x.what());
    }
    return QString();
}

} // namespace

void actDeleteExecute(TObjectListPart *part)
{
    TfrmObject *w = sessionOf(part);
    TqxListView *list = part->lstObject;
    if (!w || list->SelCount() == 0)
        return;
    const bool multi = list->SelCount() > 1;
    bool delErr = qxOption.DelErr;
    bool cascade = false;
    bool tableOrType = false;
    for (TqxListItem *i = list->Selected(); i; i = list->NextSelected(i))
        tableOrType = tableOrType || i->ImageIndex() == ObjectKind::Table || i->ImageIndex() == ObjectKind::Type;
    TqxCheckItems items;
    if (multi)
        items << TqxCheckItem{QString::fromUtf8(qxwords::IgnoreDropErrors), &delErr};
    if (tableOrType)
        items << TqxCheckItem{QString::fromUtf8(qxwords::CascadeOption), &cascade};
    const int answer = ShowMsgCheck(QString::fromUtf8(qxwords::DeleteObject), 292, items);
    if (multi)
        qxOption.DelErr = delErr;
    if (answer != IDYES)
        return;

    int dropped = 0;
    // The last error of each row still standing, in the order first met.
    QList<TqxListItem *> failedOrder;
    QHash<TqxListItem *, QString> failed;
    bool escaped = false;
    int passTotal = list->SelCount();
    while (!escaped) {
        int removed = 0;
        const int handled = part->ForEachSelectedRow(
            [&](TqxListItem *item) {
                const int code = item->ImageIndex();
                const QString stmt = DropStatement(
                    code, item->SubItem(0), item->Caption(), item->SubItem(11), item->SubItem(12),
                    ReadRowKind(w, code, item->SubItem(0), item->Caption(), item->SubItem(8).toUInt(),
                                item->SubItem(11)),
                    cascade);
                if (stmt.isEmpty()) {
                    // Nothing to send for this kind: the row is left as it is.
                    item->setSelected(false);
                    return;
                }
                try {
                    w->ExecuteSQL(stmt);
                } catch (const qxui::EAbort &) {
                    throw;
                } catch (...) {
                    if (!multi || !delErr)
                        throw;
                    if (!failed.contains(item))
                        failedOrder << item;
                    failed.insert(item, errorText(std::current_exception()));
                    return;
                }
                failed.remove(item);
                failedOrder.removeOne(item);
                list->DeleteItem(item);
                ++removed;
                ++dropped;
            },
            false, true);
        escaped = handled < passTotal;
        const int left = list->SelCount();
        // Rows that failed because others depended on them get another pass
        // while passes still remove something.
        if (left == 0 || removed == 0)
            break;
        passTotal = left;
    }

    QStringList lines;
    for (TqxListItem *i : failedOrder)
        lines << i->SubItem(0) + QLatin1Char('.') + i->Caption() + QStringLiteral(": ") + failed.value(i);
    if (dropped > 0) {
        QString text = QString::fromUtf8(qxwords::ObjectDeleted);
        if (!lines.isEmpty())
            text += QStringLiteral("\n\n削除できなかったオブジェクト:\n") + lines.join(QLatin1Char('\n'));
        ShowMsg(text, lines.isEmpty() ? MB_ICONINFORMATION : MB_ICONWARNING);
    } else if (!lines.isEmpty()) {
        ShowMsg(QStringLiteral("オブジェクトを削除できませんでした。\n") + lines.join(QLatin1Char('\n')),
                MB_ICONWARNING);
    }
}

// ---- rename ---------------------------------------------------------------------------------

namespace {

bool renameAllowed(TObjectListPart *part, const TqxListItem *item)
{
    static const QList<int> codes = {ObjectKind::Table, ObjectKind::Index, ObjectKind::View, ObjectKind::Function,
                                     ObjectKind::Type, ObjectKind::Trigger, ObjectKind::Sequence,
                                     ObjectKind::Constraint};
    const int code = item->ImageIndex();
    if (!codes.contains(code) || item->SubItem(0) != part->SessionSchema())
        return false;
    return code != ObjectKind::Constraint || part->ListDBVer() >= 90200;
}

void installRenameHandlers(TObjectListPart *part)
{
    TqxListView *list = part->lstObject;
    if (list->property("qxRenameHandlers").toBool())
        return;
    list->setProperty("qxRenameHandlers", true);
    list->OnEditing = [part](TqxListView *, TqxListItem *item, bool &allow) {
        allow = renameAllowed(part, item);
    };
    list->OnEdited = [part](TqxListView *, TqxListItem *item, QString &text) {
        // A name typed in double quotes is that name exactly; any other is
        // folded to lower case unless names keep their case.
        const QString typed = text.trimmed();
        const bool quoted = typed.size() >= 2 && typed.startsWith(QLatin1Char('"')) && typed.endsWith(QLatin1Char('"'))
            && QuoteCatalogIdent(UnquoteIdent(typed), true) == typed;
        const QString newName = quoted ? UnquoteIdent(typed) : (qxOption.UseLowerName ? text : text.toLower());
        text = newName;   // the row shows the name, without quotes
        if (newName == item->Caption())
            return;
        TfrmObject *w = sessionOf(part);
        try {
            const int code = item->ImageIndex();
            const QString stmt = RenameStatement(
                code, item->SubItem(0), item->Caption(), item->SubItem(11), item->SubItem(12),
                ReadRowKind(w, code, item->SubItem(0), item->Caption(), item->SubItem(8).toUInt(),
                            item->SubItem(11)),
                newName);
            if (stmt.isEmpty()) {
                text = item->Caption();
                return;
            }
            w->ExecuteSQL(stmt);
        } catch (...) {
            text = item->Caption();
            qxui::showException(std::current_exception());
        }
    };
}

} // namespace

void actRenameExecute(TObjectListPart *part)
{
    installRenameHandlers(part);
    if (TqxListItem *item = part->lstObject->Selected())
        item->EditCaption();
}

// ---- index rebuild ------------------------------------------------------------------------

void actIndexFragmentExecute(TObjectListPart *part)
{
    TfrmObject *w = sessionOf(part);
    TqxListView *list = part->lstObject;
    if (!w || list->SelCount() == 0)
        return;
    bool ignore = false;
    TqxCheckItems items;
    if (list->SelCount() > 1 && !qxOption.ShowDDL)
        items << TqxCheckItem{QString::fromUtf8(qxwords::IgnoreErrors), &ignore};
    if (ShowMsgCheck(QStringLiteral("インデックス再構築を行いますか？"), 36, items) != IDYES)
        return;

    QStringList script;
    try {
        part->ForEachSelectedRow(
            [&](TqxListItem *item) {
                script << QStringLiteral("REINDEX INDEX ") + qn(item->SubItem(0), item->Caption())
                       << QStringLiteral(";");
            },
            true, true);
    } catch (const qxui::EAbort &) {
        throw;
    } catch (...) {
        ShowMsg(QStringLiteral("再構築に失敗しました。"), MB_ICONWARNING);
        throw;
    }
    if (script.isEmpty())
        return;

    if (qxOption.ShowDDL) {
        // The script window shows each statement's error and counts them.
        if (!RunScript(w, script, QString(), QString::fromUtf8(qxwords::RebuildIndex)))
            return;
        part->ShowObject(false);
        ShowMsg(QStringLiteral("再構築が完了しました。"), MB_ICONINFORMATION);
        return;
    }
    try {
        w->ExecuteSQL(script, false);
    } catch (const qxui::EAbort &) {
        throw;
    } catch (...) {
        if (ignore)
            return;
        ShowMsg(QStringLiteral("再構築に失敗しました。"), MB_ICONWARNING);
        throw;
    }
    part->ShowObject(false);
    ShowMsg(QStringLiteral("再構築が完了しました。"), MB_ICONINFORMATION);
}

} // namespace objops
