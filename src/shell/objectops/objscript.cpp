// DDL script output of the selected rows: one file per object (or one file
// per run), optionally in folders by schema and kind, with the objects'
// privileges as GRANT statements.
#include "platform/base/qxwords.h"
#include "shell/objectops/objectops.h"
#include "core/ui/qxrunrecord.h"
#include "shell/objectops/objscriptpath.h"
#include "shell/objectops/objectops_p.h"
#include "shell/objectops/fsoption.h"

#include "ddl/acl.h"
#include "ddl/catalogpath.h"
#include "ddl/constraint.h"
#include "ddl/data.h"
#include "ddl/lookup.h"
#include "ddl/ddlscript.h"
#include "core/sql/qxsub_text.h"
#include "ddl/objscript.h"
#include "ddl/scriptcache.h"
#include "ddl/scriptorder.h"
#include "ddl/sequence.h"
#include "ddl/type.h"
#include "shell/objectlist/fobject.h"
#include "platform/ui/qxbusy.h"
#include "shell/controls/qxcomctrls.h"
#include "platform/ui/qxexcept.h"
#include "shell/forms/qxforms.h"
#include "core/qxsub.h"
#include "core/sql/qxsub_script.h"
#include "platform/text/qxtextfile.h"
#include "platform/base/objectkind.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QToolButton>

#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace objops {

QString SafeFileName(const QString &name)
{
    QString s = RemoveFileNameChars(name);
    // Control characters have no place in a file name either.
    static const QRegularExpression control(QStringLiteral("[\\x00-\\x1f]"));
    s.remove(control);
    if (s.isEmpty() || s == QLatin1String(".") || s == QLatin1String(".."))
        s = QStringLiteral("_");
    return s;
}

QString UnusedPath(QSet<QString> &used, const QString &path)
{
    const int slash = int(path.lastIndexOf(QLatin1Char('/')));
    const int dot = int(path.lastIndexOf(QLatin1Char('.')));
    const int cut = dot > slash + 1 ? dot : int(path.size());
    QString candidate = path;
    for (int n = 2; used.contains(candidate.toCaseFolded()); ++n)
        candidate = path.left(cut) + QLatin1Char('_') + QString::number(n) + path.mid(cut);
    used.insert(candidate.toCaseFolded());
    return candidate;
}

// ---- GRANT text ----------------------------------------------------------------------------

namespace {

QString objectName(const QString &schema, const QString &name, const QString &sessionSchema)
{
    switch (ScriptOption.Owner) {
    case 0:
        return sqltext::quoteCatalogIdent(schema, qxNameCase()) + QLatin1Char('.')
            + sqltext::quoteCatalogIdent(name, qxNameCase());
    case 1:
        if (schema != sessionSchema)
            return sqltext::quoteCatalogIdent(schema, qxNameCase()) + QLatin1Char('.')
                + sqltext::quoteCatalogIdent(name, qxNameCase());
        return sqltext::quoteCatalogIdent(name, qxNameCase());
    default: return sqltext::quoteCatalogIdent(name, qxNameCase());
    }
}

ObjectKind::Code kindCode(const QString &cls)
{
    const ObjectKind::Code code = GetObjectTypeCode(cls);
    return code == ObjectKind::View ? ObjectKind::Table : code;
}

} // namespace

QStringList GrantLines(TfrmObject *session, const QString &Schema, const QString &ObjectName, int intMode,
                       const QString &strObjCls, const QString &strOid)
{
    QStringList out;
    session->qryExec.close();
    const QString sessionSchema = session->SessionSchema();
    if (intMode == 1) {
        const ObjectKind::Code code = kindCode(strObjCls);
        if (code != ObjectKind::Table && code != ObjectKind::Function && code != ObjectKind::Type && code != ObjectKind::Sequence)
            return out;
        if (code == ObjectKind::Type && session->DBVer < 90200)
            return out;
        QString text;
        if (code == ObjectKind::Function) {
            const ddl::RoutineGrantName routine = ddl::loadRoutineGrantName(session->dbsMain, strOid.toUInt());
            if (!routine.found)
                return out;
            text = (routine.procedure ? QStringLiteral("PROCEDURE ") : QStringLiteral("FUNCTION "))
                + objectName(routine.schema, routine.name, sessionSchema) + QLatin1Char('(') + routine.arguments
                + QLatin1Char(')');
        } else {
            // A shell type takes no privileges (the server refuses GRANT
            // and REVOKE on it): it has none to write.
            if (code == ObjectKind::Type && ddl::isShellType(session->dbsMain, Schema, ObjectName))
                return out;
            text = (code == ObjectKind::Table ? QStringLiteral("TABLE ") : code == ObjectKind::Sequence ? QStringLiteral("SEQUENCE ")
                                                                      : QStringLiteral("TYPE "))
                + objectName(Schema, ObjectName, sessionSchema);
        }
        const ddl::ObjectAcl *ahead = session->ScriptCache ? session->ScriptCache->acl(code, Schema, ObjectName) : nullptr;
        const ddl::ObjectAcl acl =
            ahead ? *ahead : ddl::loadObjectAcl(session->dbsMain, code, Schema, ObjectName, strOid.toUInt());
        if (!acl.found)
            return out;
        out << ddl::aclScript(code, text, acl, qxNameCase());
        // privileges on single columns of a table or view
        if (code == ObjectKind::Table) {
            const auto columnGrants = [&](const QString &column, const QStringList &items) {
                out << ddl::aclGrantScript(text, acl.owner, ddl::columnAclEntries(column, items, qxNameCase()),
                                           qxNameCase());
            };
            const ddl::ViewDef *view = session->ScriptCache ? session->ScriptCache->view(Schema, ObjectName) : nullptr;
            const ddl::TableDef *held = session->ScriptCache ? session->ScriptCache->table(Schema, ObjectName) : nullptr;
            if (view) {
                for (const ddl::ViewColumn &c : view->columns)
                    columnGrants(c.name, c.acl);
            } else {
                const ddl::TableDef def = held
                    ? *held
                    : ddl::loadTableDefs(session->dbsMain, {ddl::ObjectRef{Schema, ObjectName}}, qxNameCase()).value(0);
                if (def.found || held) {
                    for (const ddl::TableColumn &c : def.columns)
                        columnGrants(c.name, c.acl);
                    // the table's script makes its identities' sequences
                    // and its serials' (but those written ahead of it on
                    // their own, with their own privileges): their
                    // privileges are the table's to write, each sequence
                    // named as that script names it
                    const ddl::ScriptPlan *plan = session->ScriptCache ? session->ScriptCache->plan() : nullptr;
                    const QStringList madeAhead =
                        plan ? plan->sequencesMadeAhead.value(Schema + QLatin1Char('\x01') + ObjectName) : QStringList();
                    const QString prefix = TqxForm::SchemaPrefix(Schema, sessionSchema, smText);
                    for (const ddl::TableColumn &c : def.columns) {
                        const ddl::ObjectAcl sequence = ddl::madeSequenceAcl(def, c, madeAhead);
                        if (sequence.found)
                            out << ddl::aclScript(ObjectKind::Sequence, ddl::madeSequenceText(c, prefix, qxNameCase()),
                                                  sequence, qxNameCase());
                    }
                } else {
                    for (const ddl::ViewColumn &c : ddl::loadViewDef(session->dbsMain, Schema, ObjectName).columns)
                        columnGrants(c.name, c.acl);
                }
            }
        }
        return out;
    }

    // Every privilege the role holds on objects outside the system schemas,
    // read in one statement.
    for (const ddl::RoleAclObject &o : ddl::loadRoleAclObjects(session->dbsMain, Schema)) {
        QString text = (o.procedure ? QStringLiteral("PROCEDURE") : o.kind) + QLatin1Char(' ')
            + objectName(o.schema, o.name, sessionSchema);
        if (o.kind == QLatin1String("FUNCTION"))
            text += QLatin1Char('(') + o.arguments + QLatin1Char(')');
        out << ddl::aclGrantScript(text, o.owner, o.entries, qxNameCase());
    }
    return out;
}

void OutputGrant(TfrmObject *session, const QString &Schema, const QString &ObjectName, QIODevice *Stream,
                 int intMode, const QString &strObjCls, const QString &strOid)
{
    const QStringList lines = GrantLines(session, Schema, ObjectName, intMode, strObjCls, strOid);
    if (lines.isEmpty())
        return;
    // The same encoding as the DDL the statements follow.
    const bool memory = qobject_cast<QBuffer *>(Stream) != nullptr;
    WriteScriptFileText(lines, Stream, memory ? qxtext::Encoding::UTF16LE : GetFileEncoding());
}

// ---- script output ------------------------------------------------------------------------

ddl::ScriptObject ScriptObjectOf(const QString &caption, const QStringList &subItems)
{
    const ObjectKind::Code code = GetObjectTypeCode(subItems.value(1));
    // constraints, triggers and rules are named within their table
    const bool keyed = ObjectKind::isTableKeyed(code);
    return {code, {subItems.value(0), caption}, keyed ? subItems.value(11) : QString()};
}

QVector<ddl::ScriptObject> ScriptObjectsOf(const QList<TqxListItem *> &rows)
{
    QVector<ddl::ScriptObject> out;
    out.reserve(rows.size());
    for (const TqxListItem *item : rows)
        out << ScriptObjectOf(item->Caption(), item->SubItems());
    return out;
}

QSet<QString> KeyConstraintIndexes(TfrmObject *session, const QList<TqxListItem *> &rows)
{
    QSet<QString> out;
    QSet<QString> schemas;
    for (const TqxListItem *item : rows)
        if (item->ImageIndex() == ObjectKind::Index)
            schemas.insert(item->SubItem(0));
    if (schemas.isEmpty())
        return out;
    // the index has the constraint's name
    for (const ddl::ObjectRef &k : ddl::loadKeyConstraintNames(session->dbsMain, QStringList(schemas.cbegin(), schemas.cend())))
        out.insert(k.schema + QLatin1Char('\x01') + k.name);
    return out;
}

ScriptsAhead::ScriptsAhead(TfrmObject *session, const QVector<ddl::ScriptObject> &objects, const ddl::ScriptPlan *plan)
    : m_session(session)
{
    m_cache.setPlan(plan);
    qxui::WaitCursor wait;
    // Read with only the system schema on the search path, so a script does
    // not depend on the search path of the session that runs it.
    const ddl::SystemSearchPath path(session->dbsMain);
    m_cache.load(session->dbsMain, objects, qxNameCase());
    session->ScriptCache = &m_cache;
}

ScriptsAhead::~ScriptsAhead()
{
    m_session->ScriptCache = nullptr;
}

QString RowScript(TfrmObject *session, const TqxListItem *item)
{
    const QString kind = item->SubItem(1);
    const ObjectKind::Code code = item->ImageIndex() > 0 ? ObjectKind::fromNumber(item->ImageIndex(), ObjectKind::Unknown)
                                                         : GetObjectTypeCode(kind);
    QBuffer stream;
    stream.open(QIODevice::ReadWrite);
    session->OutputScript(code, item->SubItem(0), item->Caption(), &stream, QString(), QString(),
                          code == ObjectKind::Function ? item->SubItem(8).toUInt() : 0,
                          (code == ObjectKind::Trigger || code == ObjectKind::Constraint || code == ObjectKind::Rule) ? item->SubItem(11) : QString());
    QString text = qxtext::decode(stream.data(), qxtext::Encoding::UTF16LE);
    const int nul = text.indexOf(QChar(0));
    if (nul >= 0)
        text.truncate(nul);
    return text;
}

namespace {

// The statements that add a table's foreign key after the table it
// references, with the key's comment.
QStringList foreignKeyLater(const ddl::TableDef &def, const QString &key, const QString &sessionSchema)
{
    const QString table =
        TqxForm::SchemaPrefix(def.schema, sessionSchema, smText) + sqltext::quoteCatalogIdent(def.name, qxNameCase());
    return ddl::foreignKeyLaterSQL(def, key, table, qxNameCase());
}

QString withSlash(QString path)
{
    path = QDir::fromNativeSeparators(path);
    if (!path.isEmpty() && !path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

// The line every message of a stopped output ends with.
QString outputStopped()
{
    return QStringLiteral("\n\nスクリプトの出力を中止しました。");
}

// A script file being written: a failure stops the output, and the file is
// put back as it was found. A file written anew is written beside the old
// one, which it replaces only once complete and flushed.
using ScriptFile = qxtext::CheckedFile;

std::unique_ptr<ScriptFile> openScript(const QString &path, bool createMode)
{
    auto file = std::make_unique<ScriptFile>(path, createMode, outputStopped());
    BeginScriptFile(file->device(), GetFileEncoding());
    return file;
}

bool fileCreateMode(const QString &path)
{
    return ScriptOption.SameName || !QFileInfo::exists(path);
}

// The file the privileges of a folder's objects go to, with one file for
// all of them.
QString grantFilePath(const QString &base, bool kindFirst, const QString &safeType, const QString &safeSchema)
{
    QString path = base;
    if (ScriptOption.Dir)
        path += (kindFirst ? safeType : safeSchema) + QLatin1Char('/');
    return path + QStringLiteral("_GRANT.SQL");
}

[[noreturn]] void refuseLoss(const QString &schema, const QString &name, const QString &lost)
{
    throw qxui::Error(QString::fromUtf8(qxwords::ObjectPrefix) + schema + QLatin1Char('.') + name
                      + QStringLiteral(" のスクリプトには、出力ファイルの文字コードで表せない文字があります: ") + lost
                      + outputStopped());
}

} // namespace

void actScriptExecute(TObjectListPart *part)
{
    TfrmObject *w = dynamic_cast<TfrmObject *>(part);
    if (!w || part->lstObject->SelCount() == 0)
        return;
    QString outPath, nameTable;
    if (!TfrmScriptOption::ShowWindow(w, outPath, nameTable))
        return;
    const bool kindFirst = part->btnTree2 && part->btnTree2->isChecked();
    const QString base = ScriptOption.OneScript ? QDir::fromNativeSeparators(outPath) : withSlash(outPath);
    const QString tableText =
        nameTable.trimmed().isEmpty() ? QString() : QuoteQualifiedName(nameTable, qxNameCase());

    // What the scripts need is read ahead, a few statements per kind: the
    // names of the key constraints (an index behind one is written with its
    // table) and the name table's file names for the whole selection; the
    // definitions and access lists a slice of rows at a time (below).
    const QList<TqxListItem *> rows = part->lstObject->SelectedItems();
    // Rows written as INSERT statements get new OIDs where they run: the
    // user hears of it before anything is written.
    if (ScriptOption.Insert) {
        QVector<ddl::ObjectRef> tables;
        for (const TqxListItem *item : rows)
            if (GetObjectTypeCode(item->SubItem(1)) == ObjectKind::Table)
                tables.push_back({item->SubItem(0), item->Caption()});
        const QVector<bool> withOids = tables.isEmpty() ? QVector<bool>() : ddl::tablesWithOids(w->dbsMain, tables);
        QStringList named;
        for (int i = 0; i < withOids.size(); ++i)
            if (withOids.at(i))
                named << sqltext::quoteCatalogIdent(tables.at(i).schema, qxNameCase()) + QLatin1Char('.')
                             + sqltext::quoteCatalogIdent(tables.at(i).name, qxNameCase());
        if (!named.isEmpty()
            && ShowMsg(QStringLiteral("次のテーブルの行はOIDを持っています。") + QStringLiteral("\r\n") + named.join(QStringLiteral("\r\n"))
                           + QStringLiteral("\r\n") + QString::fromUtf8(qxwords::RowOidsChange) + QStringLiteral("\r\n")
                           + QString::fromUtf8(qxwords::ContinueQuestion),
                   MB_ICONWARNING | MB_YESNO | MB_DEFBUTTON2)
                != IDYES)
            return;
    }
    QSet<QString> schemas;
    QSet<QString> sequenceRows;   // schema \x01 name
    for (const TqxListItem *item : rows) {
        schemas.insert(item->SubItem(0));
        if (item->ImageIndex() == ObjectKind::Sequence)
            sequenceRows.insert(item->SubItem(0) + QLatin1Char('\x01') + item->Caption());
    }
    const bool anySequence = !sequenceRows.isEmpty();
    const QStringList schemaList(schemas.cbegin(), schemas.cend());

    // The sequences behind identity columns belong to their tables' CREATE
    // TABLE: a script of their own would make them twice. A sequence a
    // column owns (a serial's) is written on its own, ahead of its table,
    // when the table is in this output too.
    QSet<QString> identitySequences;   // schema \x01 name
    QHash<QString, QString> ownerOfSequence;   // schema \x01 sequence -> schema \x01 table
    QHash<QString, QString> quotedSequence;    // schema \x01 sequence -> its name as the table's script writes it
    if (anySequence)
        for (const ddl::ColumnSequence &c : ddl::loadColumnSequences(w->dbsMain, schemaList)) {
            const QString key = c.schema + QLatin1Char('\x01') + c.name;
            if (c.identity) {
                identitySequences.insert(key);
            } else {
                ownerOfSequence.insert(key, c.schema + QLatin1Char('\x01') + c.table);
                quotedSequence.insert(key, c.quotedName);
            }
        }
    const QSet<QString> keyConstraints = KeyConstraintIndexes(w, rows);
    // What a parent makes on its partitions and children (an index of a
    // partitioned index, a trigger cloned from the parent's, an inherited
    // constraint) is written with the parent: on its own it would be made
    // twice. Keyed kind \x01 schema \x01 table \x01 name (indexes without
    // their table).
    QSet<QString> madeByParent;
    for (const ddl::ChildPart &p : ddl::partsMadeByParents(w->dbsMain, schemaList))
        madeByParent.insert(QString::number(p.code) + QLatin1Char('\x01') + p.schema + QLatin1Char('\x01') + p.table
                            + QLatin1Char('\x01') + p.name);
    QHash<QString, QString> scriptNames;   // schema \x01 name \x01 kind -> file name
    if (!tableText.isEmpty() && !ScriptOption.OneScript) {
        pg::Query *q = w->OpenSQL(ddl::nameTableOfSchemasSQL(tableText), {ddl::textArrayLiteral(schemaList)});
        for (; !q->eof(); q->next()) {
            const QString key = q->fields(0).asString() + QLatin1Char('\x01') + q->fields(1).asString()
                + QLatin1Char('\x01') + q->fields(2).asString();
            // The first row of an object counts, as a lookup of one row would take it.
            if (!scriptNames.contains(key))
                scriptNames.insert(key, q->fields(3).asString());
        }
        q->close();
    }
    // The tables in this output: their scripts carry their constraints (and,
    // with indexes asked for, their indexes), so rows of those selected
    // beside them would make them twice.
    QSet<QString> tablesWritten;   // schema \x01 table
    for (const TqxListItem *item : rows)
        if (GetObjectTypeCode(item->SubItem(1)) == ObjectKind::Table)
            tablesWritten.insert(item->SubItem(0) + QLatin1Char('\x01') + item->Caption());
    // Written in dependency order, so the file runs from top to bottom
    // whatever the names: what an object refers to is made before it. With
    // the rows, in three sections: what the rows cannot break, every row of
    // every table, then everything that checks or acts on rows as they go
    // in (every foreign key, the constraints never validated, triggers,
    // rules, the materialized views' data), whether a table's or a view's
    // writer hands it over or it is an object of its own.
    QVector<ddl::OrderObject> order;
    order.reserve(rows.size());
    for (const TqxListItem *item : rows) {
        const ddl::ScriptObject o = ScriptObjectOf(item->Caption(), item->SubItems());
        order.push_back({o.code, o.ref.schema, o.ref.name, o.table,
                         o.code == ObjectKind::Function ? item->SubItem(8).toUInt() : 0u});
    }
    QVector<ddl::DependencyEdge> edges;
    QVector<ddl::ExtensionMember> extensionMembers;
    QVector<bool> lastSection;   // rows: checks or acts on rows
    const QVector<int> positions =
        ddl::scriptOrder(w->dbsMain, order, &edges, &extensionMembers, ScriptOption.Insert ? &lastSection : nullptr);
    QVector<int> rank(rows.size());
    for (int i = 0; i < positions.size(); ++i)
        rank[positions.at(i)] = i;
    const auto tableKey = [&](int row) { return rows.at(row)->SubItem(0) + QLatin1Char('\x01') + rows.at(row)->Caption(); };

    // What the whole selection decides for single objects (the definitions
    // are read a slice at a time, below).
    ddl::ScriptPlan plan;
    for (auto it = ownerOfSequence.cbegin(); it != ownerOfSequence.cend(); ++it)
        if (tablesWritten.contains(it.value()) && sequenceRows.contains(it.key())) {
            plan.sequencesAhead.insert(it.key());
            plan.sequencesMadeAhead[it.value()] << quotedSequence.value(it.key());
        }
    // The rows in files of their own (a file per table, or one for all)
    // rather than in the tables' scripts.
    const bool rowsApart = ScriptOption.Insert && !ScriptOption.OneScript && ScriptOption.InsertMode != 0;
    const auto isTable = [&](int row) { return GetObjectTypeCode(rows.at(row)->SubItem(1)) == ObjectKind::Table; };
    // Without the rows a table's script makes its foreign keys: one that
    // closes a cycle (its table is written before the table it references)
    // is added after the referenced table's script. With the rows every key
    // comes after them.
    QHash<int, QVector<QPair<int, QString>>> keysAfterRow;   // referenced row -> (table row, key)
    for (const ddl::DependencyEdge &e : edges)
        if (!ScriptOption.Insert && !e.foreignKey.isEmpty() && rank.at(e.before) > rank.at(e.after) && isTable(e.before)) {
            QSet<QString> &names = plan.keysAfter[tableKey(e.after)];
            if (!names.contains(e.foreignKey)) {
                names.insert(e.foreignKey);
                keysAfterRow[e.before].push_back({e.after, e.foreignKey});
            }
        }
    QHash<int, QStringList> keyTexts;   // referenced row -> the statements adding keys after it
    // Members of extensions are made by their extension: the first of them
    // in the order writes CREATE EXTENSION, the others nothing.
    QHash<int, QStringList> aheadOfRow;   // row -> statements written before its script
    QSet<int> members;
    {
        QHash<QString, int> firstMember;   // extension -> row
        QHash<QString, ddl::ExtensionMember> extensions;
        for (const ddl::ExtensionMember &m : std::as_const(extensionMembers)) {
            members.insert(m.position);
            const auto at = firstMember.constFind(m.extension);
            if (at == firstMember.constEnd() || rank.at(m.position) < rank.at(at.value()))
                firstMember.insert(m.extension, m.position);
            extensions.insert(m.extension, m);
        }
        for (auto it = firstMember.cbegin(); it != firstMember.cend(); ++it)
            aheadOfRow[it.value()] << ddl::extensionCreateSQL(extensions.value(it.key()), qxNameCase());
        // A base type goes after its input and output functions, which
        // need its shell made ahead of the first of them.
        QHash<int, int> shellAt;   // type row -> the function row first in the order
        for (const ddl::DependencyEdge &e : edges)
            if (e.shell && !members.contains(e.before) && !members.contains(e.after)
                && (!shellAt.contains(e.before) || rank.at(e.after) < rank.at(shellAt.value(e.before))))
                shellAt.insert(e.before, e.after);
        for (auto it = shellAt.cbegin(); it != shellAt.cend(); ++it) {
            const TqxListItem *type = rows.at(it.key());
            aheadOfRow[it.value()] << ddl::shellTypeSQL(
                TqxForm::SchemaPrefix(type->SubItem(0), w->SessionSchema(), smText)
                + sqltext::quoteCatalogIdent(type->Caption(), qxNameCase()));
        }
    }
    QList<TqxListItem *> ordered;
    QVector<int> orderedRows;
    ordered.reserve(rows.size());
    for (int i : positions) {
        ordered << rows.at(i);
        orderedRows << i;
    }
    // the rows whose definitions are read: not those their extension makes
    const auto toRead = [&](int from, int to) {
        QList<TqxListItem *> read;
        for (int i = from; i < to; ++i)
            if (!members.contains(orderedRows.at(i)) || aheadOfRow.contains(orderedRows.at(i)))
                read << ordered.at(i);
        return ScriptObjectsOf(read);
    };

    // One file for the whole run stays open.
    std::unique_ptr<ScriptFile> oneFile;
    if (ScriptOption.OneScript)
        oneFile = openScript(base, fileCreateMode(base));

    // The privileges' common files, each begun once and kept open to the
    // end of the output: one written anew replaces the old one only then.
    std::map<QString, std::unique_ptr<ScriptFile>> grantFiles;
    QSet<QString> usedPaths;   // the files this output has written, case folded
    // With the rows written, the files in the order they are to be run,
    // section by section: the scripts of what the rows cannot break in the
    // order written (each with its privileges where they have a file of
    // their own) and the privileges' common files; the rows' files; then
    // what follows the rows: the file of what the tables and views hand
    // over, and the scripts of the objects that check or act on rows. The
    // list goes to a file of its own beside them.
    QStringList runOrder, grantOrder, dataOrder, lateOrder;
    const QString orderPath = base + QStringLiteral("_RUN_ORDER.TXT");
    const QString afterPath = base + QStringLiteral("_DATA_AFTER.SQL");
    // A run order is written with the rows: it must name this output's
    // files only, each holding what this output wrote.
    const bool withRunOrder = ScriptOption.Insert && !ScriptOption.OneScript;
    // A file that held text before this output and is added to (same-name
    // files appended to, as asked): the folder then holds more than this
    // output wrote, and no run order may run it as this output's.
    bool appendedTo = false;
    const auto openOwn = [&](const QString &path, bool replace) {
        appendedTo = appendedTo || (!replace && QFileInfo::exists(path));
        return openScript(path, replace);
    };
    // What the tables and views hand over to follow the rows of every
    // table, in the order they are written: into a file of its own, run
    // after the rows' files, or in the one file where its last section
    // begins.
    std::unique_ptr<ScriptFile> afterFile;
    bool afterBegun = false;
    QStringList afterAtEnd;
    // What the file of what follows the rows holds, and the kinds of the
    // objects written after the rows, for the message.
    bool afterKeys = false, afterViewData = false;
    QSet<int> lateKinds;   // type codes
    if (withRunOrder) {
        usedPaths.insert(orderPath.toCaseFolded());
        usedPaths.insert(afterPath.toCaseFolded());
    }
    // (the rows' common files are no object's script either)
    if (rowsApart && ScriptOption.InsertMode == 2)
        for (const QString &schema : schemaList)
            usedPaths.insert(
                ddl::dataScriptPath(base, 2, ScriptOption.Dir, !kindFirst, SafeFileName(schema), QString()).toCaseFolded());
    // The row being written: its script, the file its rows go to (opened
    // with the first of them, so a table without rows leaves none) and what
    // follows its rows. That is kept back until the row is written whole,
    // then goes where it runs: a failure or a stop on the row leaves nothing
    // of it there.
    ScriptFile *rowScript = nullptr;
    QString rowDataPath;
    std::unique_ptr<ScriptFile> rowData;
    QStringList rowAfter;
    QSet<QString> dataBegun;   // the rows' common files this output has begun
    QSet<QString> dataOwned;   // the rows' files of the tables written, with rows or not
    // Replacing same-name files, the output leaves under a name it owns
    // only its own text: a rows' file or the file of what follows the rows
    // it has nothing for is not left from an earlier output, whose rows or
    // constraints would come back with it. Files of objects it does not
    // write stay as they are.
    QStringList staleRemoved, staleKept;
    const auto removeStale = [&](const QString &path) {
        if (!ScriptOption.SameName || !QFileInfo::exists(path))
            return;
        (QFile::remove(path) ? staleRemoved : staleKept) << QDir::toNativeSeparators(path.mid(base.size()));
    };
    if (ScriptOption.Insert) {
        plan.rows = [&](const QStringList &lines) {
            if (rowDataPath.isEmpty()) {
                WriteScriptFileText(lines, rowScript->device(), GetFileEncoding());
                rowScript->check();
                return;
            }
            if (!rowData) {
                // a common file is begun by the first table of the output
                // whose rows go to it (anew when same-name files are
                // replaced), the others add to it
                const bool begun = dataBegun.contains(rowDataPath);
                rowData = begun ? openScript(rowDataPath, false) : openOwn(rowDataPath, fileCreateMode(rowDataPath));
            }
            WriteScriptFileText(lines, rowData->device(), GetFileEncoding());
            rowData->check();
        };
        plan.afterRows = [&](const QStringList &lines) { rowAfter << lines; };
        // what reads the tables' rows as it is made is filled after them
        plan.viewsFilledAfterRows = !tablesWritten.isEmpty();
    }
    // The row written whole: its rows' file in place (a table's own one of
    // an earlier output gone when it has no rows now), what follows its rows
    // where it runs.
    const auto rowWritten = [&](ObjectKind::Code code) {
        if (rowData) {
            rowData->finish();
            rowData.reset();
            dataBegun.insert(rowDataPath);
            if (!dataOrder.contains(rowDataPath))
                dataOrder << rowDataPath;
        }
        if (!rowDataPath.isEmpty()) {
            dataOwned.insert(rowDataPath);
            if (ScriptOption.InsertMode == 1 && !dataBegun.contains(rowDataPath))
                removeStale(rowDataPath);
        }
        if (rowAfter.isEmpty())
            return;
        (code == ObjectKind::Table ? afterKeys : afterViewData) = true;
        if (ScriptOption.OneScript) {
            afterAtEnd << rowAfter;
        } else {
            if (!afterFile) {
                afterFile = openOwn(afterPath, fileCreateMode(afterPath));
                afterBegun = true;
            }
            WriteScriptFileText(rowAfter, afterFile->device(), GetFileEncoding());
            afterFile->check();
        }
        rowAfter.clear();
    };
    // The definitions are read ahead one slice of rows at a time, in the
    // order they are written, and each slice is let go before the next is
    // read: every object's text goes to its file as it is made, so the
    // output holds one slice's definitions and one object's text however
    // large the whole script grows.
    constexpr int aheadSlice = 100;
    std::unique_ptr<ScriptsAhead> ahead;
    int position = 0, aheadEnd = 0;

    QStringList unwritable;   // rows of a kind no script is written for
    // One record of the output: the message and the status bar are written
    // from it. Esc ends the output before the next row; the rows not
    // written stay selected.
    TRunRecord record(TRunRecord::Scripts);
    // (the common files once the output ends, complete or stopped: by then
    // it is known which of them it wrote)
    const auto removeStaleCommon = [&] {
        for (const QString &path : std::as_const(dataOwned))
            if (!dataBegun.contains(path))
                removeStale(path);
        if (withRunOrder && !afterBegun && !record.Done.isEmpty())
            removeStale(afterPath);
        if (!staleRemoved.isEmpty())
            record.Note += QStringLiteral("\n以前の出力の次のファイルは、この出力に中身がないため削除しました。\n")
                + staleRemoved.join(QLatin1Char('\n'));
        if (!staleKept.isEmpty())
            record.Note += QStringLiteral("\n以前の出力の次のファイルを削除できませんでした。\n")
                + staleKept.join(QLatin1Char('\n'));
    };
    const auto nameOf = [](const TqxListItem *item) { return item->SubItem(0) + QLatin1Char('.') + item->Caption(); };
    QList<TqxListItem *> missing;   // rows whose objects are gone: left selected
    // Sequences of the tables written whose positions the role logged on
    // may not read: the rows went out without them, and the record says so.
    QStringList unreadSequences;
    const auto noteUnreadSequences = [&] {
        if (unreadSequences.isEmpty())
            return;
        record.Note += QStringLiteral("\n次のシーケンスは値を読む権限がないため、位置を出力していません。\n")
            + unreadSequences.join(QLatin1Char('\n'));
    };
    // A run order that this output does not write is not left beside its
    // files as if it were its own: the files it names hold this output's
    // text now.
    const auto noRunOrder = [&](const QString &why) {
        if (!withRunOrder || record.Done.isEmpty())
            return;
        record.Note += QStringLiteral("\n") + why + QStringLiteral("ファイルを実行する順序 (_RUN_ORDER.TXT) は出力していません。");
        if (QFileInfo::exists(orderPath))
            record.Note += QFile::remove(orderPath) ? QStringLiteral("\n以前の出力の _RUN_ORDER.TXT は削除しました。")
                                                    : QStringLiteral("\n以前の出力の _RUN_ORDER.TXT を削除できませんでした。");
    };
    const QString stoppedWhy = QStringLiteral("出力が途中で止まったため、");
    int handled = 0;
    try {
        handled = part->ForEachRow(
            ordered,
            [&](TqxListItem *item) {
                const int at = position++;
                const int row = orderedRows.at(at);
                const bool member = members.contains(row);
                if (at >= aheadEnd) {
                    ahead.reset();
                    aheadEnd = std::min(at + aheadSlice, int(ordered.size()));
                    ahead = std::make_unique<ScriptsAhead>(w, toRead(at, aheadEnd), &plan);
                }
                if (member && !aheadOfRow.contains(row))
                    return;
                const ObjectKind::Code image = ObjectKind::fromNumber(item->ImageIndex(), ObjectKind::Unknown);
                if ((image == ObjectKind::TablePartition || image == ObjectKind::IndexPartition) && !member)
                    return;
                const QString schema = item->SubItem(0);
                const QString name = item->Caption();
                const QString kind = item->SubItem(1);
                if (image == ObjectKind::Index && keyConstraints.contains(schema + QLatin1Char('\x01') + name))
                    return;
                if (image == ObjectKind::Sequence && identitySequences.contains(schema + QLatin1Char('\x01') + name))
                    return;
                const ObjectKind::Code code = GetObjectTypeCode(kind);
                if (madeByParent.contains(QString::number(code) + QLatin1Char('\x01') + schema + QLatin1Char('\x01')
                                          + (code == ObjectKind::Index ? QString() : item->SubItem(11)) + QLatin1Char('\x01') + name))
                    return;
                if (code == ObjectKind::Constraint && tablesWritten.contains(schema + QLatin1Char('\x01') + item->SubItem(11)))
                    return;
                if (code == ObjectKind::Index && ScriptOption.Index) {
                    const ddl::IndexDef *ix = w->ScriptCache ? w->ScriptCache->index(schema, name) : nullptr;
                    if (ix && tablesWritten.contains(schema + QLatin1Char('\x01') + ix->table))
                        return;
                }
                // a domain's constraint (no table) has no script of its own
                if (!HasOutputScript(code) || (code == ObjectKind::Constraint && item->SubItem(11).isEmpty())) {
                    // No file at all rather than an empty one that looks written.
                    unwritable << schema + QLatin1Char('.') + name;
                    return;
                }

                const QString typeName = GetObjectTypeName(image);
                const QString safeSchema = SafeFileName(schema);
                const QString safeType = SafeFileName(kind.isEmpty() ? typeName : kind);
                QString fileName = SafeFileName(name + QStringLiteral(".SQL"));
                QString ownPath;
                std::unique_ptr<ScriptFile> own;
                ScriptFile *file = oneFile.get();
                if (!ScriptOption.OneScript) {
                    const QString named = scriptNames.value(schema + QLatin1Char('\x01') + name + QLatin1Char('\x01') + typeName);
                    if (!named.isEmpty())
                        fileName = SafeFileName(named);
                    QString folder = base;
                    if (ScriptOption.Dir)
                        folder += kindFirst ? safeType + QLatin1Char('/') + safeSchema + QLatin1Char('/')
                                            : safeSchema + QLatin1Char('/') + safeType + QLatin1Char('/');
                    // the privileges' common file is no object's script
                    if (ScriptOption.Grant && ScriptOption.GrantMode == 2)
                        usedPaths.insert(grantFilePath(base, kindFirst, safeType, safeSchema).toCaseFolded());
                    ownPath = UnusedPath(usedPaths, folder + fileName);
                    fileName = ownPath.mid(folder.size());
                    own = openOwn(ownPath, fileCreateMode(ownPath));
                    file = own.get();
                }
                // The rows of a table in files of their own: a file per
                // table named as the table's script is (so two tables whose
                // names differ only in what a file name cannot hold, or in
                // case, get files of their own), or the common file.
                rowScript = file;
                rowDataPath.clear();
                rowData.reset();
                rowAfter.clear();
                if (rowsApart && code == ObjectKind::Table && !member) {
                    rowDataPath = ddl::dataScriptPath(base, ScriptOption.InsertMode, ScriptOption.Dir, !kindFirst,
                                                      safeSchema, fileName);
                    if (ScriptOption.InsertMode == 1)
                        rowDataPath = UnusedPath(usedPaths, rowDataPath);
                }
                QIODevice *script = file->device();

                // Text the file's encoding cannot hold is refused rather than
                // written as "?": the script would no longer make the object.
                qxtext::EncodingLoss loss;
                const bool memory = qobject_cast<QBuffer *>(script) != nullptr;
                const qxtext::Encoding encoding = memory ? qxtext::Encoding::UTF16LE : GetFileEncoding();
                // The last section begins: in the one file, what the tables
                // and views handed over goes ahead of the objects that
                // check or act on rows.
                const bool late = lastSection.value(row);
                if (late && file == oneFile.get() && !afterAtEnd.isEmpty()) {
                    WriteScriptFileText(afterAtEnd, script, encoding);
                    afterAtEnd.clear();
                }
                if (aheadOfRow.contains(row))
                    WriteScriptFileText(aheadOfRow.value(row), script, encoding);
                if (!member
                    && !w->OutputScript(GetObjectTypeCode(kind), schema, name, script, QString(), QString(),
                                        kind == QLatin1String("FUNCTION") ? item->SubItem(8).toUInt() : 0,
                                        (kind == QLatin1String("TRIGGER") || kind == QLatin1String("RULE")
                                         || kind == QLatin1String("CONSTRAINT"))
                                            ? item->SubItem(11)
                                            : QString())) {
                    // Gone since the list was read: its writer wrote nothing
                    // and its own file is put back as it was found. It is
                    // told as not written and its row stays selected.
                    record.Failed << TRunRecord::failureLine(nameOf(item), QStringLiteral("オブジェクトが存在しません。"));
                    missing << item;
                    return;
                }
                if (w->ScriptCache && !w->ScriptCache->unreadSequences.isEmpty()) {
                    unreadSequences << w->ScriptCache->unreadSequences;
                    w->ScriptCache->unreadSequences.clear();
                }
                if (!ownPath.isEmpty())
                    (late ? lateOrder : runOrder) << ownPath;
                if (late)
                    lateKinds.insert(code);
                // the foreign keys of tables written before this one that
                // reference it; those of this table that wait for another
                if (keyTexts.contains(row))
                    WriteScriptFileText(keyTexts.take(row), script, encoding);
                if (code == ObjectKind::Table && w->ScriptCache)
                    if (const ddl::TableDef *def = w->ScriptCache->table(schema, name))
                        for (auto it = keysAfterRow.cbegin(); it != keysAfterRow.cend(); ++it)
                            for (const auto &k : it.value())
                                if (k.first == row)
                                    keyTexts[it.key()] << foreignKeyLater(*def, k.second, w->SessionSchema());

                if (ScriptOption.Grant && !member) {
                    QIODevice *grant = script;
                    std::unique_ptr<ScriptFile> own;
                    ScriptFile *common = nullptr;
                    if (!ScriptOption.OneScript && ScriptOption.GrantMode == 1) {
                        const QString path = UnusedPath(
                            usedPaths, kindFirst ? base + QStringLiteral("GRANT/") + safeSchema + QLatin1Char('/') + fileName
                                                 : base + safeSchema + QStringLiteral("/GRANT/") + fileName);
                        own = openOwn(path, fileCreateMode(path));
                        (late ? lateOrder : runOrder) << path;
                    } else if (!ScriptOption.OneScript && ScriptOption.GrantMode == 2) {
                        const QString path = grantFilePath(base, kindFirst, safeType, safeSchema);
                        std::unique_ptr<ScriptFile> &file = grantFiles[path];
                        if (!file)
                            file = openOwn(path, fileCreateMode(path));
                        common = file.get();
                        if (!grantOrder.contains(path))
                            grantOrder << path;
                    }
                    if (own)
                        grant = own->device();
                    else if (common)
                        grant = common->device();
                    OutputGrant(w, schema, name, grant, 1, kind,
                                kind == QLatin1String("FUNCTION") ? item->SubItem(8) : QString());
                    if (!loss.lost().isEmpty())
                        refuseLoss(schema, name, loss.lost());
                    if (own)
                        own->finish();
                    else if (common)
                        common->check();
                }
                // (what follows its rows goes out with the row: its text
                // must fit the file's encoding as well)
                if (!rowAfter.isEmpty())
                    qxtext::encode(rowAfter.join(QLatin1Char('\n')), encoding);
                if (!loss.lost().isEmpty())
                    refuseLoss(schema, name, loss.lost());
                if (file == oneFile.get())
                    file->check();
                else
                    file->finish();
                rowWritten(code);
                record.Done << nameOf(item);
            },
            true, true);
    } catch (const std::exception &e) {
        // A failure, or a read stopped by Esc, ends the output at its row:
        // that row's files are put back as they were found, and so is the
        // one file of a run into one file, with what went before in it.
        record.noteError(nameOf(ordered.at(std::max(position, 1) - 1)), e);
        for (qsizetype i = position; i < ordered.size(); ++i)
            record.NotRun << nameOf(ordered.at(i));
        part->lstObject->SelectItems(missing);
        const bool putBack = oneFile != nullptr;
        if (!putBack)
            noteUnreadSequences();
        if (putBack) {
            // nothing of the run is in the file: every row it went over
            // is not written, and back in the selection
            record.NotRun = record.Done + record.NotRun;
            record.Done.clear();
            record.Note = QStringLiteral("出力ファイルは元のままです。");
            part->lstObject->SelectItems(ordered.mid(0, position));
        }
        ahead.reset();
        grantFiles.clear();
        // the row stopped leaves nothing of its rows; what follows the rows
        // of those written stays with them
        rowData.reset();
        if (afterFile) {
            try {
                afterFile->finish();
            } catch (const std::exception &x) {
                record.Note += QStringLiteral("\n") + QString::fromUtf8(x.what());
            }
            afterFile.reset();
        }
        oneFile.reset();
        if (!putBack)
            removeStaleCommon();
        noRunOrder(stoppedWhy);
        // A record told tells the failure as well: nothing more is shown.
        // A lone row's failure is the server's whole word, in one box.
        if (record.Stopped || ordered.size() > 1) {
            record.tell();
            return;
        }
        record.tellStatus();
        throw;
    }
    part->lstObject->SelectItems(missing);
    for (qsizetype i = handled; i < ordered.size(); ++i)
        record.NotRun << nameOf(ordered.at(i));
    record.Stopped = !record.NotRun.isEmpty();
    ahead.reset();
    for (auto &common : grantFiles)
        common.second->finish();
    // (an output that wrote no object leaves its one file as it was found)
    if (oneFile && !record.Done.isEmpty()) {
        if (!afterAtEnd.isEmpty()) {
            WriteScriptFileText(afterAtEnd, oneFile->device(), GetFileEncoding());
            oneFile->check();
        }
        oneFile->finish();
    }
    oneFile.reset();
    const bool after = afterFile != nullptr;
    if (afterFile) {
        afterFile->finish();
        afterFile.reset();
    }
    // (a run stopped part-way has no order to keep: it is run again; one
    // that wrote no object leaves the folder as it found it; one that added
    // to files of an earlier output would run that one's text again)
    const bool orderWritten = withRunOrder && !record.Stopped && !record.Done.isEmpty() && !appendedTo;
    if (orderWritten) {
        runOrder << grantOrder << dataOrder;
        if (after)
            runOrder << afterPath;
        runOrder << lateOrder;
        QString list;
        for (const QString &path : std::as_const(runOrder))
            list += QDir::toNativeSeparators(path.mid(base.size())) + QStringLiteral("\r\n");
        ScriptFile order(orderPath, true, outputStopped());
        qxtext::writeAll(order.device(), qxtext::encode(list, GetFileEncoding()), QDir::toNativeSeparators(orderPath));
        order.finish();
    }
#if defined(__GLIBC__)
    // What the output let go lies in the heap's free lists: the free pages
    // go back to the system, so a large output does not leave the program
    // that much bigger.
    malloc_trim(0);
#endif
    if (!unwritable.isEmpty()) {
        // after a blank line
        const int shown = std::min(int(unwritable.size()), 20);
        record.Note = QStringLiteral("\n次のオブジェクトはスクリプトを出力できないため、出力されていません。\n")
            + unwritable.mid(0, shown).join(QLatin1Char('\n'));
        if (unwritable.size() > shown)
            record.Note += QStringLiteral("\n他 %1 件").arg(unwritable.size() - shown);
    }
    removeStaleCommon();
    if (orderWritten && (after || !lateOrder.isEmpty())) {
        // what runs after every row, named as it is
        QStringList held;
        if (afterKeys)
            held << QStringLiteral("外部キーと検証されていない制約");
        if (afterViewData)
            held << QStringLiteral("マテリアライズドビューのデータ");
        if (after)
            record.Note += QStringLiteral("\n") + held.join(QStringLiteral("、"))
                + QStringLiteral("は、すべての行の後に実行する _DATA_AFTER.SQL に出力しました。");
        QStringList late;
        if (lateKinds.contains(ObjectKind::Constraint))
            late << QStringLiteral("外部キーと検証されていない制約");
        if (lateKinds.contains(ObjectKind::Trigger))
            late << QStringLiteral("トリガー");
        if (lateKinds.contains(ObjectKind::Rule))
            late << QStringLiteral("ルール");
        if (!late.isEmpty())
            record.Note += QStringLiteral("\n") + late.join(QStringLiteral("、"))
                + QStringLiteral("のスクリプトは、すべての行の後に実行します。");
        record.Note += QStringLiteral("\nファイルを実行する順序は _RUN_ORDER.TXT にあります。");
    }
    if (!orderWritten)
        noRunOrder(record.Stopped ? stoppedWhy : QStringLiteral("既存のファイルに追加したため、"));
    noteUnreadSequences();
    record.tell();
}

} // namespace objops
