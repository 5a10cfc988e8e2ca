// The catalog side of name completion: the resolution of the dotted name at
// the caret by the definition library's lookups, and the filling of the
// popup.

#include "core/editor/qxsub_assist.h"

#include "ddl/completion.h"
#include "ddl/objecttype.h"
#include "platform/base/qxwords.h"
#include "platform/pg/pgconnection.h"
#include "platform/pg/pgquery.h"
#include "platform/ui/qxexcept.h"
#include "core/editor/qxmemo.h"
#include "core/options/qxsub_option.h"
#include "sqltext/sqlparse.h"
#include "sqltext/sqlquote.h"
#include "core/sql/qxsub_text.h"
#include "sqltext/sqllex.h"
#include "sqltext/sqlbody.h"
#include "platform/base/objectkind.h"

std::function<quint32(QWidget *)> CodeAssistFunctionOid;

namespace {

// The statement of a routine body that the place `at` of its code stands
// in, from its first word that begins a query (the block's own words, as
// BEGIN, DECLARE, FOR ... IN or RETURN QUERY before it, left out); PERFORM
// stands for the SELECT it is. Outside a body the whole text is read.
QString bodyStatement(const QString &code, int at, bool standardConformingStrings)
{
    pg::SqlStatement around;
    for (const pg::SqlStatement &st : pg::splitSqlStatements(code, standardConformingStrings))
        if (st.pos <= at)
            around = st;
    if (around.len == 0)
        return QString();
    QString statement = code.mid(around.pos, qMax(around.len, at - around.pos));
    static const QStringList queryWords = {QStringLiteral("SELECT"), QStringLiteral("WITH"), QStringLiteral("INSERT"),
                                           QStringLiteral("UPDATE"), QStringLiteral("DELETE"), QStringLiteral("MERGE"),
                                           QStringLiteral("PERFORM")};
    for (const pg::SqlTok &t : pg::sqlTokens(statement, standardConformingStrings)) {
        if (t.kind != pg::SqlToken::Word)
            continue;
        const QString word = statement.mid(t.pos, t.len).toUpper();
        if (!queryWords.contains(word))
            continue;
        statement = statement.mid(t.pos);
        if (word == QLatin1String("PERFORM"))
            statement.replace(0, t.len, QStringLiteral("SELECT "));
        return statement;
    }
    return statement;
}

// The table of the statement that `part` (the name as the server reads it)
// is an alias of: its object name as written. An alias is compared as the
// server reads it too, so that `"A"` and `a` are two aliases. An empty part
// stands for the first table written without an alias. The comments are
// found by the lexer, as the server finds them (E'\'', nested block
// comments, the session's reading of a backslash), and each stands as a
// blank between the words around it. Inside the body of a routine written
// in SQL or PL/pgSQL, the body's statement around the caret is read.
bool findAlias(TqxMemo *edit, const QString &part, QString &objectName, bool standardConformingStrings)
{
    const QString all = edit->text();
    const int caret = edit->CharPos(edit->CaretLine(), edit->CaretColumn());
    int at = caret;
    QString text = pg::sqlCodeAround(all, caret, &at, standardConformingStrings);
    if (at != caret || text.size() != all.size())
        text = bodyStatement(text, at, standardConformingStrings);
    QString code;
    code.reserve(text.size());
    for (const pg::SqlTok &t : pg::sqlTokens(text, standardConformingStrings)) {
        if (t.kind == pg::SqlToken::LineComment || t.kind == pg::SqlToken::BlockComment)
            code += QLatin1Char(' ');
        else
            code += QStringView(text).mid(t.pos, t.len);
    }
    TqxParseList columns, tables, orderBy;
    QStringList where, groupBy, having;
    try {
        ParseSQL(code, &columns, &tables, &orderBy, &where, &groupBy,
                 &having, QString());
    } catch (...) {
        // An unfinished statement is the normal case while typing.
    }
    for (int i = 0; i < tables.Count(); ++i) {
        if (sqltext::nameAsRead(tables.GetAlias(i)) == part) {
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
    if (!qxOption.CodeAssist || AEdit->CodeAssist() || !query->connection())
        return;
    pg::Connection &conn = *query->connection();
    // Inside a literal or a comment the text is the user's own, to go to the
    // server as typed: nothing is offered there. (The start of a quoted name
    // is a name being typed, and is completed.)
    const pg::SqlToken at = AEdit->CaretToken(conn.standardConformingStrings());
    if (at != pg::SqlToken::Space && at != pg::SqlToken::QuotedName)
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
        // A complete part stands for the name the server reads.
        for (int i = 0; i < named.size() && i < parts.size(); ++i)
            if (lastComplete || i < named.size() - 1)
                parts[i] = sqltext::nameAsRead(named.at(i).raw);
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
        // A complete part stands for the name the server reads.
        for (int i = 0; i < parts.size(); ++i)
            if (lastComplete || i < parts.size() - 1)
                parts[i] = sqltext::nameAsRead(parts.at(i));
    }
    if (parts.size() > 4)
        return;

    // The arguments of the function the window holds (none elsewhere).
    const quint32 funcOid = CodeAssistFunctionOid ? CodeAssistFunctionOid(AOwner) : 0;
    QVector<ddl::FunctionArgument> arguments;
    bool argumentsRead = false;
    const auto functionArguments = [&]() -> const QVector<ddl::FunctionArgument> & {
        if (!argumentsRead && funcOid != 0)
            arguments = ddl::functionArguments(conn, funcOid);
        argumentsRead = true;
        return arguments;
    };
    // Kind 11: an argument of that function whose type is the row of a
    // table or view: its columns are listed.
    QString argSchema, argTable;

    // What each part names.
    QVector<int> kinds;
    for (int i = 0; i < parts.size(); ++i) {
        QString &part = parts[i];
        if (i == parts.size() - 1 && !lastComplete) {
            kinds << 10;
            break;
        }
        const QString owner = i == 0 ? metaDefSchema : parts.at(0);
        const auto exists = [&](ddl::CompletionName name) {
            return ddl::completionNameExists(conn, name, owner, part);
        };
        int kind = -1;
        if (exists(ddl::CompletionName::Table))
            kind = 1;
        if (kind < 0 && exists(ddl::CompletionName::View))
            kind = 1;
        if (kind < 0 && i == 0) {
            QString objectName;
            if (findAlias(AEdit, part, objectName, conn.standardConformingStrings())) {
                part = objectName;
                kind = 2;
            } else {
                for (const ddl::FunctionArgument &a : functionArguments()) {
                    if (!a.strArgName.isEmpty() && a.strArgName == part
                        && !ddl::completionColumns(conn, a.strSchema, a.strTypeNaOri).isEmpty()) {
                        argSchema = a.strSchema;
                        argTable = a.strTypeNaOri;
                        kind = 11;
                        break;
                    }
                }
                if (kind < 0 && exists(ddl::CompletionName::Schema))
                    kind = 0;
            }
        }
        // 3 to 9: an index, function, type, trigger, sequence, constraint or rule
        for (int k = int(ddl::CompletionName::Index); kind < 0 && k <= int(ddl::CompletionName::Rule); ++k)
            if (exists(ddl::CompletionName(k)))
                kind = k;
        if (kind < 0)
            return;
        kinds << kind;
    }

    // Kind 2: the aliased table gives schema and table, its names read as
    // the server reads them (a quoted name may hold a point).
    const auto aliasTarget = [&](const QString &objectName, QString &schema, QString &table) {
        const QStringList names = TableNamesAsRead(objectName);
        if (names.size() == 2) {
            schema = names.at(0);
            table = names.at(1);
        } else if (names.size() == 1) {
            schema = metaDefSchema;
            table = names.at(0);
        } else {
            schema.clear();
            table.clear();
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
    } else if (parts.size() == 1 && k == QVector<int>{11}) {
        list = Columns, schema = argSchema, table = argTable;
    } else if (parts.size() == 2 && k == QVector<int>{11, 10}) {
        list = Columns, schema = argSchema, table = argTable, filter = parts.at(1);
    } else if (parts.size() == 3 && k == QVector<int>{0, 1, 10}) {
        list = Columns, schema = parts.at(0), table = parts.at(1), filter = parts.at(2);
    } else {
        return;
    }

    TqxCodeAssist *popup = nullptr;
    const auto add = [&](const QString &name, const QString &sub, int image) {
        if (!popup)
            popup = newPopup(AEdit, AOwner, X, Y, QString::fromUtf8(qxwords::ObjectName),
                             QString::fromUtf8(qxwords::TypeLabel));
        popup->AddEntry(name, sub, image);
    };

    if (list == Objects) {
        if (extras) {
            for (const ddl::FunctionArgument &a : functionArguments()) {
                const int image = a.strMode == QLatin1String("i")   ? 80
                                  : a.strMode == QLatin1String("o") ? 81
                                  : a.strMode == QLatin1String("b") ? 82
                                                                    : -1;
                add(a.strArgName, a.strTypeNaCon, image);
            }
        }
        for (const ddl::CompletionObject &o : ddl::completionObjects(conn, schema))
            add(o.name, o.type, int(o.code));
        if (extras)
            for (const QString &w : AEdit->ReserveWords())
                add(w, QStringLiteral("KEYWORD"), TqxCodeAssist::KeywordImage);
        if (!popup)
            return;
    } else {
        const QVector<ddl::CompletionColumn> columns = ddl::completionColumns(conn, schema, table);
        if (columns.isEmpty())
            return;
        const QStringList keys = ddl::completionKeyColumns(conn, schema, table);
        popup = newPopup(AEdit, AOwner, X, Y, QStringLiteral("列名"), QString::fromUtf8(qxwords::DataType));
        popup->AddEntry(QStringLiteral("*"), QString(), -1);
        for (const ddl::CompletionColumn &c : columns) {
            const QString length = GetColumnLengthText(c.typeName, c.length, c.precision, c.scale);
            popup->AddEntry(c.name,
                            length.isEmpty() ? c.typeName
                                             : c.typeName + QLatin1Char('(') + length + QLatin1Char(')'),
                            keys.contains(c.name) ? int(ObjectKind::Index) : -1);
        }
    }

    // The partial name as typed: the list reads it as the server would.
    if (!filter.isEmpty() && !lastComplete)
        popup->SetBuffer(partialRaw);
    popup->ShowItems();
    // Asked for (Ctrl+Space, F6), a single entry that the typed word is or
    // begins goes in at once. After a typed "." the user types on: the
    // list shows even one entry, which the keys typed next then narrow or
    // close, instead of its name being put before them.
    if (popup->topLevelItemCount() == 1 && popup->HasSelectedEntry() && !AEdit->CodeAssistOnTypedPoint()) {
        popup->Commit();
        AEdit->CloseCodeAssist();
        return;
    }
    popup->show();
    popup->raise();
    popup->setFocus();
}

void ConnectCodeAssist(TqxMemo *memo, QWidget *host, std::function<TCodeAssistSession()> session)
{
    static const char *const kConnected = "qxCodeAssistConnected";
    if (memo->property(kConnected).toBool())
        return;
    memo->setProperty(kConnected, true);
    // The query lives as long as the editor and follows the session's
    // connection.
    auto query = std::make_shared<std::unique_ptr<pg::Query>>();
    QObject::connect(memo, &TqxMemo::codeAssistRequested, host, [=](int x, int y) {
        qxui::guarded([&] {
            if (memo->isReadOnly())
                return;
            const TCodeAssistSession s = session();
            if (!s.connection)
                return;
            if (!*query || (*query)->connection() != s.connection)
                *query = std::make_unique<pg::Query>(s.connection);
            ShowCodeAssist(memo, host, query->get(), s.connection->param(QStringLiteral("MetaDefSchema")),
                           s.dbVer, s.dbaMode, x, y);
        });
    });
}
