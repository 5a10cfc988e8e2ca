/*
 * Small helpers for definition windows: refilling a combo box without losing its text, reading a
 * session setting and a relation's columns, and asking before a delete. The two that take a
 * session answer with an empty result when it is null.
 */
#include "qxdefhelp.h"

#include "fobject.h"
#include "pgquery.h"
#include "qxsub_msg.h"

#include <QComboBox>

namespace qxdef {

void fillCombo(QComboBox *box, const QStringList &items)
{
    // The text is saved before clear() wipes it, and signals stay blocked so that handlers don't
    // take the refill for a user's choice. A list-only box whose old text is not in `items` ends
    // with no selection.
    const QString text = box->currentText();
    const bool blocked = box->blockSignals(true);
    box->clear();
    box->addItems(items);
    if (box->isEditable())
        box->setCurrentText(text);
    else
        box->setCurrentIndex(box->findText(text));
    box->blockSignals(blocked);
}

QString metaSchema(TfrmObject *session)
{
    return session ? session->dbsMain.param(QStringLiteral("MetaDefSchema")) : QString();
}

QStringList relationColumns(TfrmObject *session, const QString &schema, const QString &relation)
{
    QStringList out;
    if (!session || schema.isEmpty() || relation.isEmpty())
        return out;
    pg::Query q(&session->dbsMain);
    // attnum > 0 leaves out the system columns, attisdropped the entries that a DROP COLUMN leaves
    // in the catalog.
    q.setSQL(QStringLiteral("SELECT a.attname FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid "
                            "JOIN pg_namespace n ON n.oid = c.relnamespace "
                            "WHERE n.nspname = :SCHEMA AND c.relname = :NAME AND a.attnum > 0 "
                            "AND NOT a.attisdropped ORDER BY a.attnum"));
    q.paramByName(QStringLiteral("SCHEMA")).setAsString(schema);
    q.paramByName(QStringLiteral("NAME")).setAsString(relation);
    q.open();
    for (; !q.eof(); q.next())
        out << q.fields(0).asString();
    return out;
}

bool confirmDelete(bool *cascade)
{
    const QString text = QStringLiteral("オブジェクトを削除しますか？");
    const int flags = MB_ICONQUESTION | MB_YESNO | MB_DEFBUTTON2;
    if (!cascade)
        return ShowMsg(text, flags) == IDYES;
    *cascade = false;
    TqxCheckItems items;
    items << TqxCheckItem{QStringLiteral("CASCADE オプション"), cascade};
    return ShowMsgCheck(text, flags, items) == IDYES;
}

} // namespace qxdef
