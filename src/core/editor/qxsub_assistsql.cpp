// The catalog side of name completion: the lookup queries, the resolution
// of the dotted name at the caret and the filling of the popup.

#include "core/editor/qxsub_assist.h"

#include "platform/base/qxwords.h"
#include "platform/pg/pgquery.h"
#include "core/editor/qxmemo.h"
#include "core/sql/qxsub_objtype.h"
#include "core/options/qxsub_option.h"
#include "sqltext/sqlparse.h"
#include "core/sql/qxsub_text.h"
#include "platform/base/objectkind.h"

std::function<quint32(QWidget *)> CodeAssistFunctionOid;

namespace {

// Select list, the code's clauses, then the conditions; the first condition
// opens the WHERE clause when the code has none.
QString lookup(const QStringList &select, int code, QStringList conditions)
{
    QString from, where;
    GetObjectSQLClause(code, from, where);
    QStringList pieces = select;
    pieces << from.trimmed();
    if (where.trimmed().isEmpty()) {
        if (!conditions.isEmpty())
            conditions[0].replace(0, 6, QStringLiteral("WHERE "));
    } else {
        pieces << where.trimmed();
    }
    return QLatin1Char(' ') + (pieces + conditions).join(QLatin1Char(' '));
}

struct ObjBranch {
    int no;
    const char *typ;
    const char *name;
    bool distinct;
    int code;
    const char *schemaCond;
};

const ObjBranch kObjBranches[] = {
    {1, "TABLE", "TblInf.relname", false, ObjectKind::Table, "TblNsp.nspname = :OWNER"},
    {2, "VIEW", "TblInf.relname", false, ObjectKind::View, "TblNsp.nspname = :OWNER"},
    {3, "INDEX", "C.relname", false, ObjectKind::Index, "N.nspname = :OWNER"},
    {4, "FUNCTION", "Prc.proname", true, ObjectKind::Function, "Nms.nspname = :OWNER"},
    {5, "TYPE", "T.typname", false, ObjectKind::Type, "N.nspname = :OWNER"},
    // A trigger belongs to the schema of its relation, whatever its kind
    // (foreign and partitioned tables and materialized views included).
    {6, "TRIGGER", "TrgInf.tgname", true, ObjectKind::Trigger, "Nms.nspname = :OWNER"},
    {7, "SEQUENCE", "C.relname", false, ObjectKind::Sequence, "N.nspname = :OWNER"},
    {8, "CONSTRAINT", "ConInf.conname", false, ObjectKind::Constraint, "ConNsp.nspname = :OWNER"},
    {9, "RULE", "r.rulename", true, ObjectKind::Rule, "ns.nspname = :OWNER"},
};

int imageOfType(const QString &typ)
{
    for (const ObjBranch &b : kObjBranches)
        if (typ == QLatin1String(b.typ))
            return b.code;
    return -1;
}

} // namespace

QString BuildCompletionSQL(int kind)
{
    const auto L = [](const char *s) { return QString::fromUtf8(s); };
    switch (kind) {
    case 0:
        return lookup({L("SELECT TblInf.relname")}, ObjectKind::Table,
                      {L("AND    TblNsp.nspname    =   :OWNER"), L("AND    TblInf.relname    =   :TBLNM")});
    case 1:
        return lookup({L("SELECT TblInf.relname")}, ObjectKind::View,
                      {L("AND    TblNsp.nspname    =   :OWNER"), L("AND    TblInf.relname    =   :VIWNM")});
    case 2:
        // "pg\_%": the system schemas, not every name that starts with "pg".
        return L(" SELECT nspname FROM   pg_namespace WHERE  (              NOT(nspname LIKE 'pg!_%' ESCAPE '!')"
                 "          OR  nspname = 'pg_catalog'        ) AND    nspname           =   :SCHNM");
    case 3:
        return lookup({L("SELECT C.relname")}, ObjectKind::Index,
                      {L("AND    N.nspname   =   :OWNER"), L("AND    C.relname   =   :IDXNM")});
    case 4:
        return lookup({L("SELECT DISTINCT"), L("       Prc.proname")}, ObjectKind::Function,
                      {L("AND    Nms.nspname   =   :OWNER"), L("AND    Prc.proname   =   :FNCNM")});
    case 5:
        return lookup({L("SELECT T.typname")}, ObjectKind::Type,
                      {L("AND    N.nspname   =   :OWNER"), L("AND    T.typname   =   :TYPNM")});
    case 6:
        return lookup({L("SELECT DISTINCT"), L("       TrgInf.tgname")}, ObjectKind::Trigger,
                      {L("AND    Nms.nspname   =   :OWNER"), L("AND    TrgInf.tgname   =   :TRGNM")});
    case 7:
        return lookup({L("SELECT C.relname")}, ObjectKind::Sequence,
                      {L("AND    N.nspname   =   :OWNER"), L("AND    C.relname   =   :SEQNM")});
    case 8:
        return lookup({L("SELECT ConInf.conname")}, ObjectKind::Constraint,
                      {L("AND    ConNsp.nspname    =   :OWNER"), L("AND    ConInf.conname    =   :CONNM")});
    case 9:
        return lookup({L("SELECT DISTINCT"), L("       r.rulename")}, ObjectKind::Rule,
                      {L("AND    ns.nspname    =   :OWNER"), L("AND    r.rulename    =   :RULENM")});
    case 10: {
        QStringList branches;
        for (const ObjBranch &b : kObjBranches) {
            QStringList select;
            select << (b.distinct ? L("SELECT DISTINCT") : L("SELECT"));
            select << QStringLiteral("       %1 AS ObjNm,'%2' AS ObjTyp,%3 AS ObjNo")
                          .arg(L(b.name), L(b.typ)).arg(b.no);
            branches << lookup(select, b.code, {L("AND    ") + L(b.schemaCond)}).mid(1);
        }
        return QLatin1Char(' ') + branches.join(QStringLiteral(" UNION ALL "))
               + L(" ORDER  BY     ObjNo,       ObjNm");
    }
    case 11:
        return L(" SELECT Col.column_name,Typ.typname,Col.character_maximum_length,"
                 "Col.numeric_precision,Col.numeric_scale,Col.column_default,Dsc.description"
                 " FROM   information_schema.columns  AS Col"
                 " LEFT JOIN pg_namespace AS Nms ON Nms.nspname = Col.table_schema"
                 " LEFT JOIN pg_class AS Cls ON Cls.relname = Col.table_name AND Cls.relnamespace = Nms.oid"
                 " LEFT JOIN pg_description AS Dsc ON Dsc.objoid = Cls.oid AND Dsc.objsubid = Col.ordinal_position"
                 " LEFT JOIN pg_attribute AS Att ON Att.attrelid = Cls.oid AND Att.attname = Col.column_name"
                 " LEFT JOIN pg_type AS Typ ON Typ.oid = Att.atttypid"
                 " WHERE  (Cls.relkind =   'r' OR Cls.relkind =   'v' OR Cls.relkind =   'p')"
                 " AND    Col.table_schema  =   :OWNER"
                 " AND    Col.table_name    =   :TBLNM"
                 " AND    Att.attnum        >   0"
                 " AND    Att.attisdropped  =   False"
                 " ORDER  BY     Att.attnum");
    case 12:
        return L(" SELECT Att.attname FROM   pg_constraint     AS Con"
                 " LEFT JOIN pg_namespace AS Nms ON Nms.oid = Con.connamespace"
                 " LEFT JOIN pg_class AS Cls ON Cls.oid = Con.conindid"
                 " LEFT JOIN pg_attribute AS Att ON Att.attrelid = Cls.oid"
                 " LEFT JOIN pg_class AS Cls2 ON Cls2.oid = Con.conrelid"
                 " WHERE  Con.contype = 'p'"
                 " AND    Att.attnum        > 0"
                 " AND    Nms.nspname       =   :OWNER"
                 " AND    Cls2.relname      =   :TBLNM"
                 " ORDER  BY     Cls2.relname,       Att.attnum");
    }
    return QString();
}

namespace {

// Runs one catalog query with its parameters bound by position.
void runLookup(pg::Query *q, int kind, const QStringList &values)
{
    q->setParamCreation(true);
    q->setSQL(BuildCompletionSQL(kind));
    for (int i = 0; i < q->paramCount() && i < values.size(); ++i)
        q->param(i).setAsString(values.at(i));
    q->open();
}

// The table of the statement that `part` is an alias of: its object name,
// or an empty text when there is none. An empty part stands for the first
// table written without an alias.
bool findAlias(TqxMemo *edit, const QString &part, QString &objectName)
{
    QStringList lines = edit->text().split(QLatin1Char('\n'));
    for (QString &l : lines)
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    StripSQLComment(lines, false);
    TqxParseList columns, tables, orderBy;
    QStringList where, groupBy, having;
    try {
        ParseSQL(lines.join(QLatin1Char('\n')), &columns, &tables, &orderBy, &where, &groupBy,
                 &having, QString());
    } catch (...) {
        // An unfinished statement is the normal case while typing.
    }
    for (int i = 0; i < tables.Count(); ++i) {
        if (tables.GetAlias(i).compare(part, Qt::CaseInsensitive) == 0) {
            objectName = tables.GetObjectName(i);
            return true;
        }
    }
    return false;
}

// One part of a dotted name: the name it stands for (a quoted part
// unquoted) and the part as written.
struct NamePart {
    QString name;
    QString raw;
};

// The dotted name that ends at `caret` in `line`, split into its parts, with
// double-quoted parts kept whole (points and blanks inside them included).
// `lastComplete`: the name ends with a point.
QVector<NamePart> quotedToken(const QString &line, int caret, bool &lastComplete, QString &token)
{
    const QString t = line.left(caret);
    int start = -1;
    for (int i = 0; i < t.size();) {
        const QChar c = t.at(i);
        if (c == QLatin1Char('"')) {
            if (start < 0)
                start = i;
            int j = i + 1;
            while (j < t.size()) {
                if (t.at(j) == QLatin1Char('"')) {
                    if (j + 1 < t.size() && t.at(j + 1) == QLatin1Char('"')) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            i = j < t.size() ? j + 1 : int(t.size());
            continue;
        }
        if (c == QLatin1Char('.')) {
            if (start < 0)
                start = i;
        } else if (TqxMemo::IsDelimiterNoPoint(c)) {
            start = -1;
        } else if (start < 0) {
            start = i;
        }
        ++i;
    }
    QVector<NamePart> parts;
    lastComplete = false;
    token.clear();
    if (start < 0)
        return parts;
    token = t.mid(start);
    NamePart part;
    bool quoted = false;
    for (int i = 0; i < token.size(); ++i) {
        const QChar c = token.at(i);
        if (quoted) {
            part.raw += c;
            if (c == QLatin1Char('"')) {
                if (i + 1 < token.size() && token.at(i + 1) == QLatin1Char('"')) {
                    part.raw += c;
                    part.name += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                part.name += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
            part.raw += c;
        } else if (c == QLatin1Char('.')) {
            parts << part;
            part = NamePart();
        } else {
            part.raw += c;
            part.name += c;
        }
    }
    if (token.endsWith(QLatin1Char('.')) && !quoted) {
        lastComplete = true;
        return parts;
    }
    parts << part;
    return parts;
}

TqxCodeAssist *newPopup(TqxMemo *edit, QWidget *host, int X, int Y, const QString &col0,
                        const QString &col1)
{
    auto *popup = new TqxCodeAssist(edit, host, X, Y);
    popup->setHeaderLabels({col0, col1});
    edit->SetCodeAssist(popup);
    return popup;
}

} // namespace

void ShowCodeAssist(TqxMemo *AEdit, QWidget *AOwner, pg::Query *query,
                    const QString &metaDefSchema, int dbVer, bool dbaMode, int X, int Y)
{
    Q_UNUSED(dbVer);
    Q_UNUSED(dbaMode);
    if (!qxOption.CodeAssist || AEdit->CodeAssist())
        return;

    QString token;
    AEdit->GetCodeAssistToken(token);
    bool lastComplete = false;
    QStringList parts;
    QString partialRaw; // the last, partial part as written
    QString quotedText;
    const QVector<NamePart> named = quotedToken(AEdit->LineText(AEdit->CaretLine()), AEdit->CaretColumn(),
                                                lastComplete, quotedText);
    if (quotedText.contains(QLatin1Char('"'))) {
        // Quoted names may hold points, blanks and quotes: the parts come
        // from the line itself, unquoted.
        if (named.isEmpty() && !lastComplete)
            parts << QString();
        for (const NamePart &p : named)
            parts << p.name;
        if (lastComplete && parts.isEmpty())
            parts << QString();
        if (!lastComplete && !named.isEmpty())
            partialRaw = named.last().raw;
    } else {
        lastComplete = false;
        if (token.endsWith(QLatin1Char('.'))) {
            token.chop(1);
            lastComplete = true;
        }
        if (!token.isEmpty() && token.count(QLatin1Char('.')) == token.size())
            return;
        parts = token.split(QLatin1Char('.'));
        if (!lastComplete)
            partialRaw = parts.last();
    }
    if (parts.size() > 4)
        return;

    // What each part names.
    QVector<int> kinds;
    for (int i = 0; i < parts.size(); ++i) {
        QString &part = parts[i];
        if (i == parts.size() - 1 && !lastComplete) {
            kinds << 10;
            break;
        }
        const QString owner = i == 0 ? metaDefSchema : parts.at(0);
        int kind = -1;
        runLookup(query, 0, {owner, part});
        if (!query->eof())
            kind = 1;
        if (kind < 0) {
            runLookup(query, 1, {owner, part});
            if (!query->eof())
                kind = 1;
        }
        if (kind < 0 && i == 0) {
            QString objectName;
            if (findAlias(AEdit, part, objectName)) {
                part = objectName;
                kind = 2;
            } else {
                runLookup(query, 2, {part});
                if (!query->eof())
                    kind = 0;
            }
        }
        for (int k = 3; kind < 0 && k <= 9; ++k) {
            runLookup(query, k, {owner, part});
            if (!query->eof())
                kind = k;
        }
        if (kind < 0)
            return;
        kinds << kind;
    }

    // Kind 2: the aliased table gives schema and table.
    const auto aliasTarget = [&](const QString &objectName, QString &schema, QString &table) {
        const int dot = objectName.indexOf(QLatin1Char('.'));
        if (dot >= 0) {
            schema = NormalizeCompletionName(objectName.left(dot));
            table = NormalizeCompletionName(objectName.mid(dot + 1));
        } else {
            schema = metaDefSchema;
            table = NormalizeCompletionName(objectName);
        }
    };

    enum { None, Objects, Columns } list = None;
    bool extras = false;
    QString schema, table, filter;
    const QVector<int> &k = kinds;
    if (parts.size() == 1 && k == QVector<int>{10}) {
        list = Objects, extras = true, schema = metaDefSchema, filter = parts.at(0);
    } else if (parts.size() == 1 && k == QVector<int>{0}) {
        list = Objects, schema = parts.at(0);
    } else if (parts.size() == 1 && k == QVector<int>{1}) {
        list = Columns, schema = metaDefSchema, table = parts.at(0);
    } else if (parts.size() == 1 && k == QVector<int>{2}) {
        list = Columns;
        aliasTarget(parts.at(0), schema, table);
    } else if (parts.size() == 2 && k == QVector<int>{0, 10}) {
        list = Objects, schema = parts.at(0), filter = parts.at(1);
    } else if (parts.size() == 2 && k == QVector<int>{0, 1}) {
        list = Columns, schema = parts.at(0), table = parts.at(1);
    } else if (parts.size() == 2 && k == QVector<int>{1, 10}) {
        list = Columns, schema = metaDefSchema, table = parts.at(0), filter = parts.at(1);
    } else if (parts.size() == 2 && k == QVector<int>{2, 10}) {
        list = Columns, filter = parts.at(1);
        aliasTarget(parts.at(0), schema, table);
    } else if (parts.size() == 3 && k == QVector<int>{0, 1, 10}) {
        list = Columns, schema = parts.at(0), table = parts.at(1), filter = parts.at(2);
    } else {
        return;
    }
    filter = filter.toUpper();

    TqxCodeAssist *popup = nullptr;
    const auto add = [&](const QString &name, const QString &sub, int image) {
        if (!popup)
            popup = newPopup(AEdit, AOwner, X, Y, QString::fromUtf8(qxwords::ObjectName),
                             QString::fromUtf8(qxwords::TypeLabel));
        popup->AddEntry(name, sub, image);
    };

    if (list == Objects) {
        const quint32 funcOid = extras && CodeAssistFunctionOid ? CodeAssistFunctionOid(AOwner) : 0;
        FncArgArray args;
        if (funcOid != 0 && GetFuncArguments(funcOid, query, args)) {
            for (const TFuncArgument &a : args) {
                const int image = a.strMode == QLatin1String("i")   ? 80
                                  : a.strMode == QLatin1String("o") ? 81
                                  : a.strMode == QLatin1String("b") ? 82
                                                                    : -1;
                add(a.strArgName, a.strTypeNaCon, image);
            }
        }
        runLookup(query, 10, {schema});
        for (query->first(); !query->eof(); query->next()) {
            const QString typ = query->fieldByName(QStringLiteral("objtyp")).asString();
            add(query->fieldByName(QStringLiteral("objnm")).asString(), typ, imageOfType(typ));
        }
        if (extras)
            for (const QString &w : AEdit->ReserveWords())
                add(w, QStringLiteral("KEYWORD"), 10);
        if (!popup)
            return;
    } else {
        runLookup(query, 11, {schema, table});
        if (query->eof())
            return;
        QStringList keys;
        {
            pg::Query pk(query->connection());
            runLookup(&pk, 12, {schema, table});
            for (pk.first(); !pk.eof(); pk.next())
                keys << pk.fields(0).asString();
        }
        popup = newPopup(AEdit, AOwner, X, Y, QStringLiteral("列名"), QString::fromUtf8(qxwords::DataType));
        popup->AddEntry(QStringLiteral("*"), QString(), -1);
        for (query->first(); !query->eof(); query->next()) {
            const QString name = query->fields(0).asString();
            const QString typeName = query->fields(1).asString();
            const QString length = GetColumnLengthText(typeName, query->fields(2).value(),
                                                       query->fields(3).value(),
                                                       query->fields(4).value());
            popup->AddEntry(name,
                            length.isEmpty() ? typeName
                                             : typeName + QLatin1Char('(') + length + QLatin1Char(')'),
                            keys.contains(name) ? int(ObjectKind::Index) : -1);
        }
    }

    if (!filter.isEmpty() && !lastComplete)
        popup->SetBuffer(partialRaw.startsWith(QLatin1Char('"')) ? partialRaw : filter);
    popup->ShowItems();
    if (popup->topLevelItemCount() == 1) {
        popup->Commit();
        AEdit->CloseCodeAssist();
        return;
    }
    popup->show();
    popup->raise();
    popup->setFocus();
    if (popup->topLevelItemCount() > 0) {
        popup->setCurrentItem(popup->topLevelItem(0));
        popup->topLevelItem(0)->setSelected(true);
    }
}
