#include "qxdbgrid_paste.h"

#include "qxbusy.h"
#include "qxdialogs.h"
#include "qxexcept.h"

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

int PasteRecords(TqxGridModel &model, int atRow, const QString &text)
{
    const TPastedText pasted = ParsePastedText(text);
    const int fields = model.columnCount();
    model.CheckBrowseMode();
    int row = std::clamp(atRow, 0, model.rowCount());
    int lineNo = 0;
    int valueNo = -1;
    model.BeginBatch();
    model.BeginQuietInserts();
    try {
        for (const QStringList &line : pasted.lines) {
            ++lineNo;
            valueNo = -1;
            row = model.Insert(row);
            // Values beyond the fields are ignored; fields beyond the values
            // keep their defaults.
            for (int i = 0; i < line.size() && i < fields; ++i) {
                valueNo = i;
                setField(model, row, i, line[i]);
            }
            valueNo = -1;
            model.Post();
            ++row;
        }
        model.EndQuietInserts();
        model.EndBatch(true);
    } catch (const std::exception &e) {
        model.EndQuietInserts();
        const QString why = QString::fromUtf8(e.what());
        const QString value = (valueNo >= 0 && lineNo > 0) ? pasted.lines[lineNo - 1][valueNo] : QString();
        try {
            model.EndBatch(false);
        } catch (const std::exception &) {
        }
        reread(model);
        QString msg = QStringLiteral("%1 行目を貼り付けられませんでした。貼り付けは全て取り消されました。").arg(lineNo);
        if (valueNo >= 0)
            msg += QStringLiteral("\n列 %1 の値: %2").arg(model.FieldName(valueNo), shortValue(value));
        msg += QStringLiteral("\n\n") + why;
        throw qxui::Error(msg);
    }
    if (pasted.hasUnfinished) {
        row = model.Insert(row);
        for (int i = 0; i < pasted.unfinished.size() && i < fields; ++i)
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
    return qxui::Dialogs::message(QStringLiteral("レコードを削除しますか？"), QMessageBox::Question,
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
