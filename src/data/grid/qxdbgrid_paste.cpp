#include "data/grid/qxdbgrid_paste.h"

#include "platform/base/qxwords.h"
#include "platform/ui/qxbusy.h"
#include "platform/ui/qxdialogs.h"
#include "platform/ui/qxexcept.h"
#include "platform/pg/pgerror.h"

#include <QRegularExpression>

bool IsTabularText(const QString &text)
{
    return text.contains(QLatin1Char('\t')) || text.contains(QLatin1Char('\n'))
        || text.contains(QLatin1Char('\r'));
}

namespace {

// The value from s to e (inclusive): a quoted value is the text up to its
// closing quote with doubled quotes reduced; anything else as it stands.
QString extractField(const QString &text, int s, int e)
{
    if (s <= e && text[s] == QLatin1Char('"')) {
        QString v;
        int i = s + 1;
        while (i <= e) {
            if (text[i] == QLatin1Char('"')) {
                if (i + 1 <= e && text[i + 1] == QLatin1Char('"')) {
                    v += QLatin1Char('"');
                    i += 2;
                    continue;
                }
                break;
            }
            v += text[i++];
        }
        return v;
    }
    return text.mid(s, e - s + 1);
}

} // namespace

TPastedText ParsePastedText(const QString &in)
{
    TPastedText out;
    QString text = in;
    if (!text.endsWith(QLatin1Char('\n')))
        text += QStringLiteral("\r\n");
    QStringList line;
    int s = 0;
    bool quoted = false;
    const int n = text.size();
    for (int p = 0; p < n; ++p) {
        const QChar c = text[p];
        if (c == QLatin1Char('"')) {
            // A quote that opens a field starts a quoted value; inside one a
            // doubled quote stands for itself and a lone one closes it.
            if (p == s)
                quoted = true;
            else if (quoted) {
                if (p + 1 < n && text[p + 1] == QLatin1Char('"'))
                    ++p;
                else
                    quoted = false;
            }
        } else if (!quoted && c == QLatin1Char('\t')) {
            line << extractField(text, s, p - 1);
            s = p + 1;
        } else if (!quoted && c == QLatin1Char('\n')) {
            const int e = (p > s && text[p - 1] == QLatin1Char('\r')) ? p - 2 : p - 1;
            line << extractField(text, s, e);
            out.lines << line;
            line.clear();
            s = p + 1;
        }
    }
    if (quoted) {
        // An unclosed quote: the values before it make an unfinished record.
        out.hasUnfinished = true;
        out.unfinished = line;
    }
    return out;
}

namespace {

void reread(TqxGridModel &model)
{
    try {
        if (model.State() == TDataSetState::dsInsert || model.State() == TDataSetState::dsEdit)
            model.Cancel();
        model.Open();
    } catch (const std::exception &) {
        // The first failure is the one to report.
    }
}

// A pasted value as the field's text: an empty value is the empty text in a
// text column (NULL elsewhere), also on a new record where the cell shows
// NULL as empty.
void setField(TqxGridModel &model, int row, int col, const QString &text)
{
    if (text.isEmpty())
        model.SetValue(row, col, model.Kind(col) == pg::FieldKind::String ? pg::Value(QByteArray(""))
                                                                          : pg::Value());
    else
        model.SetEditText(row, col, text);
}

QString shortValue(const QString &v)
{
    QString s = v;
    s.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return s.size() > 60 ? s.left(57) + QStringLiteral("...") : s;
}

} // namespace

namespace {

// "Key (a, b)=(1, x)" in a server's detail: the columns and the values as
// the server wrote them (one text for all, joined by ", ").
bool keyOfDetail(const QString &detail, QStringList *columns, QString *values)
{
    static const QRegularExpression re(QStringLiteral("\\(([^()]*)\\)=\\((.*?)\\)(?=[ .]|$)"));
    const QRegularExpressionMatch m = re.match(detail);
    if (!m.hasMatch())
        return false;
    *columns = m.captured(1).split(QStringLiteral(", "));
    for (QString &c : *columns)
        if (c.size() >= 2 && c.startsWith(QLatin1Char('"')) && c.endsWith(QLatin1Char('"')))
            c = c.mid(1, c.size() - 2).replace(QLatin1String("\"\""), QLatin1String("\""));
    *values = m.captured(2);
    return true;
}

int fieldOf(const TqxGridModel &model, const QString &name)
{
    for (int c = 0; c < model.columnCount(); ++c)
        if (model.FieldName(c) == name)
            return c;
    return -1;
}

struct Culprit {
    QList<int> lines;     // 1-based; empty when not known
    QStringList columns;
    QStringList values;
};

// Which column of a refused line the server's error is about: the column it
// names, the columns of the key in its detail, or the one field whose pasted
// value the message quotes.
Culprit culpritInLine(const TqxGridModel &model, const QStringList &line, int lineNo, const pg::Error &e)
{
    Culprit c;
    c.lines << lineNo;
    auto add = [&](int field) {
        if (field >= 0 && field < line.size() && !c.columns.contains(model.FieldName(field))) {
            c.columns << model.FieldName(field);
            c.values << line[field];
        }
    };
    if (!e.columnName().isEmpty()) {
        const int f = fieldOf(model, e.columnName());
        if (f >= 0) {
            c.columns << e.columnName();
            c.values << (f < line.size() ? line[f] : QString());
            return c;
        }
    }
    QStringList keyCols;
    QString keyValues;
    if (keyOfDetail(e.detail(), &keyCols, &keyValues)) {
        for (const QString &k : std::as_const(keyCols))
            add(fieldOf(model, k));
        if (!c.columns.isEmpty())
            return c;
    }
    static const QRegularExpression quoted(QStringLiteral("\"([^\"]*)\""));
    QRegularExpressionMatchIterator it = quoted.globalMatch(e.message());
    while (it.hasNext()) {
        const QString v = it.next().captured(1);
        int found = -1, count = 0;
        for (int f = 0; f < line.size() && f < model.columnCount(); ++f)
            if (!line[f].isEmpty() && line[f] == v) {
                found = f;
                ++count;
            }
        if (count == 1) {
            add(found);
            return c;
        }
    }
    return c;
}

// A constraint checked at the end (deferred) names no line: the line is the
// record whose values, as the server holds them, are the key in the detail.
Culprit culpritAtEnd(const TqxGridModel &model, const QVector<pg::RowId> &records, const pg::Error &e)
{
    Culprit c;
    QStringList keyCols;
    QString keyValues;
    if (!keyOfDetail(e.detail(), &keyCols, &keyValues))
        return c;
    QVector<int> fields;
    for (const QString &k : std::as_const(keyCols)) {
        const int f = fieldOf(model, k);
        if (f < 0)
            return c;
        fields << f;
    }
    // Every pasted record with that key: a unique key two lines share names both.
    for (int i = 0; i < records.size(); ++i) {
        const int row = model.RowOf(records[i]);
        if (row < 0)
            continue;
        QStringList vals;
        for (int f : std::as_const(fields))
            vals << model.ValueText(row, f);
        if (vals.join(QStringLiteral(", ")) == keyValues) {
            c.lines << i + 1;
            c.values = vals;
        }
    }
    c.columns = keyCols;
    if (c.lines.isEmpty())
        c.values = QStringList{keyValues};
    return c;
}

QString describeCulprit(const Culprit &c)
{
    QStringList parts;
    for (int i = 0; i < c.columns.size(); ++i)
        parts << QStringLiteral("列 %1 の値: %2").arg(c.columns[i], shortValue(c.values.value(i)));
    return parts.join(QLatin1Char('\n'));
}

} // namespace

int PasteRecords(TqxGridModel &model, int atRow, const QString &text)
{
    const TPastedText pasted = ParsePastedText(text);
    const int fields = model.columnCount();
    model.CheckBrowseMode();
    int row = std::clamp(atRow, 0, model.rowCount());
    int lineNo = 0;
    int valueNo = -1;
    bool atEnd = false;
    QVector<pg::RowId> records;   // the record of each line written
    // The lines' INSERTs go out together in one stream; a refused one names
    // its line.
    auto sendKept = [&] {
        int failed = -1;
        try {
            model.PostKept(&failed);
        } catch (...) {
            lineNo = failed + 1;
            valueNo = -1;
            throw;
        }
    };
    model.BeginBatch();
    model.BeginQuietInserts();
    try {
        for (const QStringList &line : pasted.lines) {
            ++lineNo;
            valueNo = -1;
            row = model.Insert(row);
            // Values beyond the fields are ignored; fields beyond the values
            // keep their defaults, and so do the fields the server fills
            // itself (generated, identity ALWAYS), whose values are skipped.
            for (int i = 0; i < line.size() && i < fields; ++i) {
                if (!model.CanModifyColumn(i))
                    continue;
                valueNo = i;
                try {
                    setField(model, row, i, line[i]);
                } catch (...) {
                    // A line before this one that the server refuses is
                    // the first failure of the paste.
                    sendKept();
                    throw;
                }
            }
            valueNo = -1;
            records << model.RowIdAt(row);
            model.PostLater();
            ++row;
        }
        sendKept();
        model.EndQuietInserts();
        atEnd = true;
        model.EndBatch(true);
    } catch (const std::exception &e) {
        model.EndQuietInserts();
        const QString why = QString::fromUtf8(e.what());
        Culprit culprit;
        const auto *server = dynamic_cast<const pg::Error *>(&e);
        if (atEnd) {
            // A constraint checked at COMMIT (deferred): no line was being
            // written; the server's detail may still tell which one it was.
            if (server)
                culprit = culpritAtEnd(model, records, *server);
        } else if (valueNo >= 0) {
            culprit.lines << lineNo;
            culprit.columns << model.FieldName(valueNo);
            culprit.values << pasted.lines[lineNo - 1][valueNo];
        } else if (lineNo <= 0) {
            // The stream failed as a whole (the connection, say): no line to name.
        } else if (server) {
            culprit = culpritInLine(model, pasted.lines[lineNo - 1], lineNo, *server);
        } else {
            culprit.lines << lineNo;
        }
        try {
            model.EndBatch(false);
        } catch (const std::exception &) {
        }
        reread(model);
        QString msg;
        if (atEnd) {
            msg = QStringLiteral("全ての行を書き込んだ後、最後の確定（COMMIT）で制約違反が見つかりました。貼り付けは全て取り消されました。");
            QStringList lines;
            for (int l : std::as_const(culprit.lines))
                lines << QString::number(l);
            msg += !lines.isEmpty() ? QStringLiteral("\n違反した行: %1 行目").arg(lines.join(QStringLiteral(", ")))
                                    : QStringLiteral("\nどの行が違反したかはサーバーのメッセージからは分かりません。");
        } else if (lineNo <= 0) {
            msg = QStringLiteral("貼り付けられませんでした。貼り付けは全て取り消されました。");
        } else {
            msg = QStringLiteral("%1 行目を貼り付けられませんでした。貼り付けは全て取り消されました。").arg(lineNo);
        }
        if (!culprit.columns.isEmpty())
            msg += QLatin1Char('\n') + describeCulprit(culprit);
        msg += QStringLiteral("\n\n") + why;
        throw qxui::Error(msg);
    }
    if (pasted.hasUnfinished) {
        row = model.Insert(row);
        for (int i = 0; i < pasted.unfinished.size() && i < fields; ++i)
            if (model.CanModifyColumn(i))
                setField(model, row, i, pasted.unfinished[i]);
    }
    return pasted.lines.size();
}

void DeleteRecords(TqxGridModel &model, const std::vector<pg::RowId> &ids)
{
    model.CheckBrowseMode();
    model.BeginBatch();
    try {
        for (auto it = ids.rbegin(); it != ids.rend(); ++it) {
            const int row = model.RowOf(*it);
            if (row >= 0)
                model.Delete(row);
        }
        model.EndBatch(true);
    } catch (...) {
        try {
            model.EndBatch(false);
        } catch (const std::exception &) {
        }
        reread(model);
        throw;
    }
}

bool AskDeleteRecords(QWidget *parent)
{
    return qxui::Dialogs::message(QString::fromUtf8(qxwords::DeleteRecord), QMessageBox::Question,
                                  QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok, parent)
        == QMessageBox::Ok;
}

void DeleteSelection(TqxGridModel &model, TBookmarkList &selection)
{
    std::vector<pg::RowId> ids;
    for (int i = 0; i < selection.Count(); ++i)
        ids.push_back(selection.Items(i));
    struct Clear {
        TBookmarkList &s;
        ~Clear() { s.Clear(); }
    } clear{selection};
    qxui::WaitCursor wait;
    DeleteRecords(model, ids);
}
