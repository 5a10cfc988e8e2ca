// Copy and paste of objects: copy records the selected rows in one buffer
// for the whole program; paste writes each object's DDL under a new name in
// the schema chosen in the tree and runs it through the DDL preview.
#include "platform/base/qxwords.h"
#include "shell/objectops/objectops.h"
#include "shell/objectops/objectops_p.h"
#include "ddl/objectref.h"

#include "shell/objectlist/fobject.h"
#include "shell/controls/qxcomctrls.h"
#include "platform/ui/qxdialogs.h"
#include "platform/ui/qxexcept.h"
#include "core/qxsub.h"
#include "platform/text/qxtextfile.h"
#include "core/sql/qxsub_text.h"
#include "core/ui/qxnamebox.h"
#include "core/ui/qxrunrecord.h"
#include "core/sql/qxshownname.h"
#include "ddl/catalogpath.h"
#include "ddl/objectlist.h"
#include "ddl/objectops.h"
#include "ddl/objscript.h"
#include "ddl/table.h"
#include "shell/objectlist/fobject_rows.h"
#include "platform/base/objectkind.h"
#include "core/sql/qxsub_sqllines.h"
#include "sqltext/sqlrename.h"

#include <QBuffer>
#include <utility>
#include <QClipboard>
#include <QPointer>
#include <QGuiApplication>
#include <QRegularExpression>

#include <vector>

namespace objops {

namespace {

// One copied object. Paste reads it in the session it was copied in and
// nowhere else: another database may hold an object of the same name, or
// of the same OID, which is not the one the user copied.
struct TCopyObjectList {
    QString Schema;
    QString ObjectName;
    ObjectKind::Code ObjectType = ObjectKind::None;
    // The object's own OID as its session read it when it was copied (a
    // function's or type's from its row); 0 when it was not found then.
    quint32 ObjectOID = 0;
    QString ObjectTable;
    QPointer<TfrmObject> Source;
    QString SourceCaption;   // the session's caption, for the messages
    QString Shown;           // the object as the messages name it
    QString Arguments;       // a function's argument list as its row showed it
};

std::vector<TCopyObjectList> &CopyBuffer()
{
    static std::vector<TCopyObjectList> buffer;
    return buffer;
}

bool isIdentChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// Length of the identifier (quoted or bare) starting at pos; 0 when none.
int identLength(const QString &s, int pos)
{
    if (pos >= s.size())
        return 0;
    if (s[pos] == QLatin1Char('"')) {
        int i = pos + 1;
        while (i < s.size()) {
            if (s[i] == QLatin1Char('"')) {
                if (i + 1 < s.size() && s[i + 1] == QLatin1Char('"')) {
                    i += 2;
                    continue;
                }
                return i + 1 - pos;
            }
            ++i;
        }
        return 0;
    }
    int i = pos;
    while (i < s.size() && isIdentChar(s[i]))
        ++i;
    return i - pos;
}

// Position and length of the object's (possibly qualified) name in the
// first line of a CREATE statement: the name after the kind's keyword.
bool findObjectName(const QString &line, int *pos, int *len)
{
    static const QStringList kinds = {QStringLiteral("TABLE"),    QStringLiteral("VIEW"),
                                      QStringLiteral("SEQUENCE"), QStringLiteral("FUNCTION"),
                                      QStringLiteral("PROCEDURE"), QStringLiteral("AGGREGATE"),
                                      QStringLiteral("TYPE"),     QStringLiteral("TRIGGER"),
                                      QStringLiteral("RULE")};
    int i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i].isSpace())
            ++i;
        const int n = identLength(line, i);
        if (n == 0)
            return false;
        const QString word = line.mid(i, n).toUpper();
        i += n;
        if (!kinds.contains(word))
            continue;
        while (i < line.size() && line[i].isSpace())
            ++i;
        // "TABLE IF NOT EXISTS" is not written by the script writers.
        int end = i;
        int m = identLength(line, end);
        if (m == 0)
            return false;
        end += m;
        if (end < line.size() && line[end] == QLatin1Char('.')) {
            const int m2 = identLength(line, end + 1);
            if (m2 > 0)
                end += 1 + m2;
        }
        *pos = i;
        *len = end - i;
        return true;
    }
    return false;
}

QString qualifiedNew(const QString &schema, const QString &name)
{
    return sqltext::quoteCatalogIdent(schema, qxNameCase()) + QLatin1Char('.')
        + sqltext::quoteCatalogIdent(name, qxNameCase());
}

// Line for line, where the script's code is: each line of the rename mask
// of the whole script (the lines joined as they run, with LF), so a line
// inside a literal or a comment that runs over several lines is known as
// such. A rename searches the mask and changes the line and the mask alike.
QStringList codeLines(const QStringList &lines)
{
    return sqltext::renameMask(lines.join(QLatin1Char('\n')), true).split(QLatin1Char('\n'));
}

// Replaces `from` by `to` where it stands whole in the code of one line.
void renameInLine(QStringList &lines, QStringList &code, int i, const QString &from, const QString &to)
{
    sqltext::replaceInCode(lines[i], code[i], from, to);
}

} // namespace

QString RewriteFirstLine(ObjectKind::Code code, const QString &line, const QString &oldSchema, const QString &oldName,
                         const QString &newSchema, const QString &newName)
{
    Q_UNUSED(oldSchema);
    Q_UNUSED(oldName);
    // A paste makes a new object and never replaces one: "OR REPLACE" would
    // let the server overwrite an object of that name without a word.
    static const QRegularExpression orReplace(QStringLiteral("^(\\s*CREATE)\\s+OR\\s+REPLACE\\b"),
                                              QRegularExpression::CaseInsensitiveOption);
    const QString plain = QString(line).replace(orReplace, QStringLiteral("\\1"));
    int pos = 0, len = 0;
    if (!findObjectName(plain, &pos, &len)) {
        return ddl::pasteHeadSQL(code, GetObjectTypeName(code), {newSchema, newName}, qxNameCase());
    }
    // A trigger or rule takes the name alone: it lives on its table.
    const QString name = (code == ObjectKind::Trigger || code == ObjectKind::Rule)
        ? sqltext::quoteCatalogIdent(newName, qxNameCase())
        : qualifiedNew(newSchema, newName);
    QString out = plain;
    out.replace(pos, len, name);
    return out;
}

// ---- copy ---------------------------------------------------------------------------------

namespace {

// The object as a message names it: its kind, its schema-qualified name, a
// function's argument types as the list shows them, a trigger's or rule's
// table. For the eye only.
QString shownObject(ObjectKind::Code code, const QString &schema, const QString &name, const QString &table,
                    const QString &arguments)
{
    const QString qualified = CaptionName(schema) + QLatin1Char('.') + CaptionName(name);
    const QString kind = GetObjectTypeName(code) + QLatin1Char(' ');
    if (code == ObjectKind::Function)
        return kind + qualified + QLatin1Char('(') + arguments + QLatin1Char(')');
    if (code == ObjectKind::Trigger || code == ObjectKind::Rule)
        return kind + CaptionName(name) + QStringLiteral(" (") + CaptionName(schema) + QLatin1Char('.')
            + CaptionName(table) + QLatin1Char(')');
    return kind + qualified;
}

} // namespace

void actCopyExecute(TObjectListPart *part)
{
    TqxListView *list = part->lstObject;
    CopyBuffer().clear();
    // (filled whole or not at all: a copy whose reading failed holds nothing)
    std::vector<TCopyObjectList> entries;
    auto *source = dynamic_cast<TfrmObject *>(part);
    const int arguments = objlist::FunctionArgumentsSubItem(part->g_TreeDispState, qxOption.TreeData);
    QStringList names;
    bool leftOut = false;
    for (TqxListItem *item : list->SelectedItems()) {
        names << item->Caption();
        const QString schema = item->SubItem(0);
        const std::optional<ObjectKind::Code> kind = ObjectKind::fromNumber(item->ImageIndex());
        const ObjectKind::Code code = kind.value_or(ObjectKind::Unknown);
        if (!kind || code == ObjectKind::Index || code == ObjectKind::Constraint || schema.startsWith(QLatin1String("pg_temp"))
            || schema.startsWith(QLatin1String("pg_toast"))) {
            leftOut = true;
            continue;
        }
        TCopyObjectList e;
        e.Schema = schema;
        e.ObjectName = item->Caption();
        e.ObjectType = code;
        if (code == ObjectKind::Trigger || code == ObjectKind::Rule)
            e.ObjectTable = item->SubItem(11);
        // A function or type is its row's OID; any other object is the one
        // its names lead to in this session now.
        if (code == ObjectKind::Function || code == ObjectKind::Type)
            e.ObjectOID = item->SubItem(8).toUInt();
        else if (source)
            e.ObjectOID = ddl::copiedObjectOid(source->dbsMain, code, {e.Schema, e.ObjectTable, e.ObjectName});
        e.Source = source;
        e.SourceCaption = part->ListSessionCaption();
        if (code == ObjectKind::Function)
            e.Arguments = item->SubItem(arguments);
        e.Shown = shownObject(code, e.Schema, e.ObjectName, e.ObjectTable, e.Arguments);
        entries.push_back(e);
    }
    CopyBuffer() = std::move(entries);
    if (leftOut)
        ShowMsg(QStringLiteral("コピーできないオブジェクトが選択されていました。\r\n"
                               "pg_temp / pg_toast / pg_toast_tempスキーマに\r\n"
                               "属するオブジェクト、INDEX / CONSTRAINT オブジェクトは\r\n"
                               "コピーできないため、コピー対象から除外しました。"),
                MB_ICONWARNING);
    QGuiApplication::clipboard()->setText(names.join(QStringLiteral("\r\n")));
}

bool HasCopyBuffer()
{
    return !CopyBuffer().empty();
}

void ClearCopyBuffer()
{
    CopyBuffer().clear();
}

// ---- paste --------------------------------------------------------------------------------

namespace {

// The schema a paste goes to: the selected schema node, the schema above a
// kind node, or the session's schema (asked first when the database node
// is selected). Empty when the user declined.
QString targetSchema(TfrmObject *w)
{
    TqxTreeNode *node = w->lstTree->Selected();
    const int image = objlist::NodeImage(node);
    const QString session = w->SessionSchema();
    if (!node)
        return session;
    if (image == objlist::ImageSchema || image == objlist::ImageSessionSchema)
        return node->Text();
    if (image == objlist::ImageDatabase) {
        if (ShowMsg(QStringLiteral("スキーマ ") + ShownName(session) + QStringLiteral(" に貼り付けますか？"),
                    MB_YESNO | MB_ICONQUESTION)
            != IDYES)
            return QString();
        return session;
    }
    if (qxOption.TreeSort != 0) {
        // Kind-first order: a schema node lies below the kind node.
        return session;
    }
    return node->Parent() ? node->Parent()->Text() : session;
}

// Whether the copy's name is taken where the copy would go: a relation of
// that name in the target schema (tables, views, sequences and indexes share
// one name space there), a trigger of that name on its table in the target
// schema, a rule of that name on its table (a rule stays on the table it
// was copied from).
bool nameTaken(TfrmObject *w, const TCopyObjectList &e, const QString &target, const QString &name)
{
    // a rule stays on the table it was copied from
    const QString schema = e.ObjectType == ObjectKind::Rule ? e.Schema : target;
    return ddl::objectNameTaken(w->dbsMain, e.ObjectType, {schema, e.ObjectTable, name});
}

// Notes in the paste's record that the copied object cannot be pasted, and
// why: the paste's end tells it with the rest, in one message.
void refusePaste(TRunRecord &record, const TCopyObjectList &e, const QString &why)
{
    record.Failed << TRunRecord::failureLine(e.Shown, QStringLiteral("貼り付けできません。\n") + why);
}

// The copy as it was made: the new name in the schema it went to (a rule
// stays on the table it was copied from).
QString madeObject(const TCopyObjectList &e, const QString &target, const QString &newName)
{
    const QString schema = e.ObjectType == ObjectKind::Rule ? e.Schema : target;
    return shownObject(e.ObjectType, schema, newName, e.ObjectTable, e.Arguments);
}

// The session the copied object is read in: the one it was copied in,
// while it is open and the object is still there under the names it was
// copied by. Otherwise notes why not and gives none.
TfrmObject *copySource(TRunRecord &record, const TCopyObjectList &e)
{
    TfrmObject *src = e.Source.data();
    if (!src) {
        refusePaste(record, e, QStringLiteral("コピー元のセッション（") + e.SourceCaption + QStringLiteral("）がありません。"));
        return nullptr;
    }
    quint32 found = 0;
    try {
        found = ddl::copiedObjectOid(src->dbsMain, e.ObjectType, {e.Schema, e.ObjectTable, e.ObjectName}, e.ObjectOID);
    } catch (const std::exception &x) {
        refusePaste(record, e,
                    QStringLiteral("コピー元のセッション（") + e.SourceCaption + QStringLiteral("）から読めません。\n")
                        + qxui::exceptionText(x));
        return nullptr;
    }
    if (found == 0 || found != e.ObjectOID) {
        refusePaste(record, e, QStringLiteral("コピー元のデータベース（") + e.SourceCaption
                                   + QStringLiteral("）にありません。削除されたか、名前が変わっています。"));
        return nullptr;
    }
    return src;
}

// Whether two sessions work on one database: the copy's rows can then be
// read by the pasting session itself.
bool sameDatabase(TfrmObject *a, TfrmObject *b)
{
    if (a == b)
        return true;
    for (const char *p : {"Server", "Port", "Database"})
        if (a->dbsMain.param(QLatin1String(p)) != b->dbsMain.param(QLatin1String(p)))
            return false;
    return true;
}

// The script another kind's writer wrote for the copied object, moved to
// the target schema under the new name.
QStringList objectCopyLines(const TCopyObjectList &e, const QString &text, const QString &target,
                            const QString &newName)
{
    // The script's own line ends become the lines; a line break inside
    // a literal, a comment or a body stays what it was (a CR LF there is
    // a CR at the end of one line, the LF the lines are run with).
    QStringList lines = SqlTextLines(text);
    lines[0] = RewriteFirstLine(e.ObjectType, lines[0], e.Schema, e.ObjectName, target, newName);
    const QString oldSchemaQ = sqltext::quoteCatalogIdent(e.Schema, qxNameCase());
    const QString oldTableQ = oldSchemaQ + QLatin1Char('.') + sqltext::quoteCatalogIdent(e.ObjectName, qxNameCase());
    // The names follow the copy in code only: a literal or a comment
    // that holds them (a comment's text, a string in a routine's body)
    // goes to the server as it was read.
    QStringList code = codeLines(lines);
    for (int i = 1; i < lines.size(); ++i) {
        if (e.ObjectType == ObjectKind::Function || e.ObjectType == ObjectKind::Type || e.ObjectType == ObjectKind::Trigger) {
            renameInLine(lines, code, i, oldSchemaQ + QLatin1Char('.'),
                         sqltext::quoteCatalogIdent(target, qxNameCase()) + QLatin1Char('.'));
        } else if (e.ObjectType != ObjectKind::Rule) {
            // Comments and other statements on the object follow it.
            renameInLine(lines, code, i, oldTableQ, qualifiedNew(target, newName));
        }
    }
    return lines;
}

// A table's copy as one script in the order its rows need: first the table
// and what its rows cannot break (columns, keys, checked checks), its
// indexes under the names confirmed for them, its serials' sequences of its
// own; then its rows; then what the rows could break or what must follow
// them: every foreign key (one that references the table references the
// copy), the constraints never checked against the rows (NOT VALID), and
// the identity and serial sequences set to where the original's stand.
QStringList tableCopyScript(TfrmObject *w, const ddl::TableDef &loaded, const QString &target, const QString &newName,
                            bool withIndex, bool withData, const QVector<QPair<QString, QString>> &indexNames)
{
    const sqltext::NameCase nameCase = qxNameCase();
    const ddl::TableDef copy =
        ddl::tableCopyDef(ddl::uneditedTableDef(loaded, nameCase), target, newName, withIndex, nameCase, indexNames,
                          ddl::copySequenceNames(w->dbsMain, loaded, {target, newName}));
    ddl::TableScriptOptions o;
    o.schemaPrefix = true;
    o.storage = ScriptOption.Storage;
    o.indexes = withIndex;
    o.triggers = false;
    o.privileges = false;
    o.afterRows = false;
    // The table's three steps: what its rows cannot break, the rows, then
    // every foreign key (a row may refer to one written after it), the
    // constraints never validated and the sequences' positions.
    QStringList lines = ddl::createSQL(copy, nameCase, o);
    QStringList positions;
    if (withData)
        // (read by the session that runs the script: its row security is
        // what the copy's transaction turns off)
        lines << ddl::copyRowsSQL(w->dbsMain, {loaded.schema, loaded.name}, {target, newName}, nameCase, &positions);
    lines << ddl::afterRowsSQL(copy, nameCase, o) << positions;
    return lines;
}

} // namespace

void actPasteExecute(TObjectListPart *part)
{
    TfrmObject *w = dynamic_cast<TfrmObject *>(part);
    if (!w)
        return;
    // The script options are the paste's own for its duration.
    struct Restore {
        TScriptOption kept = ScriptOption;
        ~Restore() { ScriptOption = kept; }
    } restore;
    ScriptOption.Insert = false;
    ScriptOption.Owner = 0;

    // The list shows what the schema holds afterwards, also when an entry
    // failed half way: the objects made before it are there.
    struct Refresh {
        TfrmObject *w;
        bool done = false;
        void now()
        {
            if (!std::exchange(done, true))
                qxui::guarded([this] { w->ShowObject(false); });
        }
        ~Refresh() { now(); }
    } refresh{w};

    // What the paste made of each copied object, told at its end.
    static const TRunRecord::Words words{"貼り付けが完了しました。", "貼り付けに失敗しました。", "貼り付けたオブジェクト",
                                         "取り消したオブジェクト", "貼り付けできなかったオブジェクト", "中断したオブジェクト",
                                         "貼り付けなかったオブジェクト", true};
    TRunRecord record(words);
    const std::vector<TCopyObjectList> entries = CopyBuffer();
    const QString target = entries.empty() ? QString() : targetSchema(w);
    // Nothing is made in a schema the server keeps for itself: the paste
    // is refused whole, before any object is read or written.
    if (ddl::isSystemSchema(target)) {
        for (const TCopyObjectList &e : entries)
            record.NotRun << e.Shown;
        record.Failed << TRunRecord::failureLine(QStringLiteral("スキーマ ") + ShownName(target),
                                                 QStringLiteral("システムのスキーマには貼り付けできません。"));
        record.tell();
        return;
    }
    size_t failedAt = entries.size();
    // An object refused is noted with the failures and the paste goes on:
    // a paste that refused one is never told as complete, and its end
    // tells every refusal and failure in one message.
    for (size_t at = 0; at < entries.size(); ++at) {
        const TCopyObjectList &e = entries[at];
        if (target.isEmpty())
            break;
        TfrmObject *src = copySource(record, e);
        if (!src)
            continue;
        bool withIndex = false, withData = false;
        TqxCheckItems items;
        QString prompt = QStringLiteral("新規オブジェクト名");
        // A table's copy is written from its definition as read now. The
        // copy runs in another session, whose search path may find other
        // objects by the same names: the source is read with only the
        // system schema on its path, so every name the definition
        // references outside itself carries its schema.
        ddl::TableDef table;
        if (e.ObjectType == ObjectKind::Table) {
            try {
                const ddl::SystemSearchPath reading(src->dbsMain);
                table = ddl::loadTableDefs(src->dbsMain, {ddl::ObjectRef{e.Schema, e.ObjectName}}, qxNameCase()).value(0);
            } catch (const std::exception &x) {
                refusePaste(record, e,
                            QStringLiteral("コピー元のデータベース（") + e.SourceCaption
                                + QStringLiteral("）から定義を読めませんでした。\n") + qxui::exceptionText(x));
                continue;
            }
            withIndex = true;
            items << TqxCheckItem{QStringLiteral("インデックスも含める"), &withIndex};
            // The rows are copied by one statement of the pasting session,
            // which reaches only tables of its own database. A partitioned
            // table holds no rows itself: they stand in its partitions,
            // which the copy does not get, so there are none to copy.
            if (table.relkind == QLatin1Char('p')) {
                prompt += QStringLiteral("\r\n（パーティションテーブルのため、パーティションとデータは貼り付けません）");
            } else if (sameDatabase(src, w)) {
                withData = true;
                items << TqxCheckItem{QStringLiteral("テーブルデータも含める"), &withData};
            }
        }
        // A name already taken is refused and asked for again: the paste
        // makes new objects and never replaces one.
        QString newName = e.ObjectName;
        bool named = false;
        while (AskName(qxui::Dialogs::title(), prompt, newName, items)) {
            if (!nameTaken(w, e, target, newName)) {
                named = true;
                break;
            }
            ShowMsg(QString::fromUtf8(qxwords::ObjectPrefix) + ShownName(newName)
                        + QStringLiteral(" は既に存在します。\r\n別の名前を入力して下さい。"),
                    MB_ICONWARNING);
        }
        if (!named)
            break;
        ScriptOption.Index = withIndex;

        QList<QPair<QString, QString>> indexNames;
        if (e.ObjectType == ObjectKind::Table && withIndex) {
            QStringList old;
            for (const auto &index : ddl::tableIndexDefinitions(src->dbsMain, {e.Schema, e.ObjectName}))
                old << index.first;
            bool cancelled = false;
            for (const QString &o : old) {
                QString n = o;
                if (!AskName(qxui::Dialogs::title(), QStringLiteral("新規インデックス名"), n)) {
                    cancelled = true;
                    break;
                }
                indexNames << qMakePair(o, n);
            }
            if (cancelled)
                break;
        }

        QStringList lines;
        if (e.ObjectType == ObjectKind::Table) {
            if (table.found)
                lines = tableCopyScript(w, table, target, newName, withIndex, withData, indexNames);
        } else {
            QBuffer stream;
            stream.open(QIODevice::ReadWrite);
            // (read as a table is, above)
            const ddl::SystemSearchPath reading(src->dbsMain);
            src->OutputScript(e.ObjectType, e.Schema, e.ObjectName, &stream, target, newName,
                              e.ObjectType == ObjectKind::Function ? e.ObjectOID : 0,
                              (e.ObjectType == ObjectKind::Trigger || e.ObjectType == ObjectKind::Rule) ? e.ObjectTable
                                                                                                          : QString());
            QString text = qxtext::decode(stream.data(), qxtext::Encoding::UTF16LE);
            const int nul = text.indexOf(QChar(0));
            if (nul >= 0)
                text.truncate(nul);
            if (!text.trimmed().isEmpty())
                lines = objectCopyLines(e, text, target, newName);
        }
        if (lines.isEmpty()) {
            // gone while the names were asked
            refusePaste(record, e, QStringLiteral("コピー元のデータベース（") + e.SourceCaption
                                       + QStringLiteral("）から定義を読めませんでした。"));
            continue;
        }
        // Each object's script is all or nothing: an object whose script
        // fails is not left half made. The paste ends there; the objects
        // pasted before it stay, and the script's log says so.
        const QString made = madeObject(e, target, newName);
        const QString kept = record.Done.isEmpty()
            ? QString()
            : QStringLiteral("先に貼り付けたオブジェクトはそのまま残っています: ") + record.Done.join(QStringLiteral(", "));
        TRunRecord run;
        TRunEnd end = TRunEnd::Failed;
        try {
            end = RunScript(w, lines, target, newName, true, kept, &run);
        } catch (const std::exception &x) {
            run.Failed << TRunRecord::failureLine(QString(), x);
        } catch (...) {
            // (no word to tell: the object is told not pasted)
        }
        if (end == TRunEnd::NotStarted)
            continue;   // its preview was cancelled: the next object goes on
        if (end == TRunEnd::Failed) {
            // named as it would have been made, with the server's whole
            // word on each statement that failed; nothing of it was kept
            if (!run.Failed.isEmpty()) {
                record.Failed << TRunRecord::failureLine(made, run.Failed.join(QLatin1Char('\n')));
            } else {   // stopped by the user before any statement failed
                record.Cancelled = made;
                record.Stopped = true;
            }
            failedAt = at;
            break;
        }
        record.Done << made;
    }
    if (!record.Ran())
        return;
    // (the list first: its refill writes the status bar too)
    refresh.now();
    for (size_t at = failedAt + 1; at < entries.size(); ++at)
        record.NotRun << entries[at].Shown;
    record.tellStatus();
    // Each script window's log has told its own run, no message of its own;
    // a paste that refused or lost an object is told in one message, from
    // its record: what was made, and each refusal and failure with its
    // reason.
    if (record.Bad())
        ShowMsg(record.text(), MB_ICONWARNING);
}

} // namespace objops
