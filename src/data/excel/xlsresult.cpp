#include "xlsresult.h"

#include "excel/fxlssql.h"
#include "frame/rdata.h"
#include "grid/qxdbgrid_model.h"

#include "pgconnection.h"
#include "pgquery.h"
#include "qxbusy.h"
#include "qxdialogs.h"
#include "qxexcept.h"
#include "qxsub_text.h"
#include "xlsx.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <memory>

namespace xlsout {

namespace {

// Text and byte columns keep their texts as typed ("007", "1e5").
bool isTextKind(pg::FieldKind k)
{
    return k == pg::FieldKind::String || k == pg::FieldKind::Blob;
}

// The column width a field asks for, in characters (1 to 255).
int displayWidth(const TqxGridModel &model, int field)
{
    const QString name = model.FieldName(field);
    int w = 10;
    const auto &fields = model.Store().fields();
    const int mod = field < fields.size() ? fields.at(field).typeMod : -1;
    switch (model.Kind(field)) {
    case pg::FieldKind::String: w = mod > 4 ? mod - 4 : 20; break;
    case pg::FieldKind::Integer: w = 11; break;
    case pg::FieldKind::LargeInt: w = 20; break;
    case pg::FieldKind::Float:
    case pg::FieldKind::Numeric: w = mod > 4 ? ((mod - 4) >> 16) + 2 : 15; break;
    case pg::FieldKind::Boolean: w = 5; break;
    case pg::FieldKind::Date: w = 10; break;
    case pg::FieldKind::Time: w = 8; break;
    case pg::FieldKind::DateTime: w = 19; break;
    case pg::FieldKind::Uuid: w = 36; break;
    default: w = 20; break;
    }
    w = std::max<int>(w, name.size());
    return std::clamp(w, 1, 255);
}

// One value as a pasted field: a value that holds a tab, a line break or a
// double quote is enclosed in double quotes (inner quotes doubled) with its
// line breaks made LF, so that it stays in one cell.
void appendField(QString &out, const QString &value)
{
    bool special = false;
    for (QChar c : value)
        if (c == u'\t' || c == u'\n' || c == u'\r' || c == u'"') {
            special = true;
            break;
        }
    if (!special) {
        out += value;
        return;
    }
    QString v = value;
    v.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    v.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    v.replace(QLatin1String("\""), QLatin1String("\"\""));
    out += QLatin1Char('"');
    out += v;
    out += QLatin1Char('"');
}

void checkFits(const ResultTarget &t, int fields, qint64 records)
{
    const int titles = t.title == tmNone ? 0 : 1;
    const qint64 lastRow = t.horizontal ? qint64(t.row) + fields - 1 : qint64(t.row) + titles + records - 1;
    const qint64 lastCol = t.horizontal ? qint64(t.col) + titles + records - 1 : qint64(t.col) + fields - 1;
    if (lastCol > MaxCols)
        throw qxui::Error(QStringLiteral("Excelの最大列数を超えているため、出力できません。"));
    if (lastRow > MaxRows)
        throw qxui::Error(QStringLiteral("Excelの最大行数を超えているため、出力できません。"));
}

// The workbook and sheet to write into, after the template and sheet rules.
std::unique_ptr<xlsx::Workbook> openTarget(const ResultTarget &t, xlsx::Worksheet *&sheet)
{
    std::unique_ptr<xlsx::Workbook> book;
    if (!t.form.isEmpty() && QFileInfo(t.form).isFile()) {
        book = xlsx::Workbook::open(t.form);
        if (!t.sheet.isEmpty()) {
            sheet = book->findSheet(t.sheet);
            if (!sheet)
                sheet = book->addSheet(CleanSheetName(t.sheet, [&](const QString &n) { return book->findSheet(n); }));
        } else {
            sheet = book->activeSheet();
        }
    } else {
        book = std::make_unique<xlsx::Workbook>();
        sheet = book->activeSheet();
        if (!t.sheet.isEmpty())
            sheet->setName(CleanSheetName(t.sheet));
    }
    sheet->activate();
    return book;
}

} // namespace

QString CleanSheetName(const QString &name, const std::function<bool(const QString &)> &taken)
{
    QString s;
    for (QChar c : name)
        if (!QStringLiteral("[]:*?/\\").contains(c))
            s += c;
    // an apostrophe may not stand at either end
    while (s.startsWith(QLatin1Char('\'')))
        s.remove(0, 1);
    while (s.endsWith(QLatin1Char('\'')))
        s.chop(1);
    if (s.trimmed().isEmpty())
        s = QStringLiteral("Sheet");
    if (s.compare(QLatin1String("History"), Qt::CaseInsensitive) == 0)
        s += QLatin1Char('_');
    s = s.left(31);
    if (!taken || !taken(s))
        return s;
    for (int n = 1;; ++n) {
        const QString num = n < 100 ? QString::number(n).rightJustified(2, QLatin1Char('0')) : QString::number(n);
        const QString c = s.left(31 - num.size()) + num;
        if (!taken(c))
            return c;
    }
}

Outcome WriteResult(TqxGridModel &model, const ResultTarget &t, const std::function<QString(int)> &comment,
                    qint64 rowCount)
{
    const int fields = model.columnCount();
    const int records = model.rowCount();
    checkFits(t, fields, std::max<qint64>(rowCount, records));

    xlsx::Worksheet *sheet = nullptr;
    std::unique_ptr<xlsx::Workbook> book = openTarget(t, sheet);
    const int R = t.row, C = t.col;
    const int titles = t.title == tmNone ? 0 : 1;

    // titles and formats
    for (int i = 0; i < fields; ++i) {
        const QString title = t.title == tmComment && comment ? comment(i) : model.FieldName(i);
        if (!t.horizontal) {
            if (titles)
                sheet->setText(R, C + i, title);
            sheet->setColumnWidth(C + i, displayWidth(model, i));
            if (isTextKind(model.Kind(i)))
                sheet->setColumnTextFormat(C + i, C + i);
        } else {
            if (titles)
                sheet->setText(R + i, C, title);
            if (isTextKind(model.Kind(i)))
                sheet->setRowTextFormat(R + i, R + i);
        }
    }
    if (t.horizontal)
        sheet->setColumnWidth(1, 20);

    // data: blocks of under 65,536 characters (vertical) or one record each
    // (horizontal), read the way Excel reads a paste
    constexpr int BufferSize = 65536;
    QString buffer, record;
    buffer.reserve(BufferSize + 1024);
    int blockFirst = 0;   // the record the buffered block starts with
    auto flush = [&](int nextRecord) {
        if (buffer.isEmpty())
            return;
        if (!t.horizontal)
            sheet->pasteText(R + titles + blockFirst, C, buffer);
        else
            sheet->pasteText(R, C + titles + blockFirst, buffer);
        buffer.clear();
        blockFirst = nextRecord;
    };
    for (int r = 0; r < records; ++r) {
        record.clear();
        for (int f = 0; f < fields; ++f) {
            if (!model.IsNull(r, f))
                appendField(record, model.ValueText(r, f));
            if (t.horizontal)
                record += QLatin1String("\r\n");
            else if (f + 1 < fields)
                record += QLatin1Char('\t');
        }
        if (!t.horizontal)
            record += QLatin1String("\r\n");
        if (t.horizontal || buffer.size() + record.size() >= BufferSize)
            flush(r);
        buffer += record;
        if ((r & 4095) == 4095) {
            qxui::setProgress(r + 1, records);
            if (qxui::escapePressed())
                return Outcome::Cancelled;
        }
    }
    flush(records);
    if (qxui::escapePressed())
        return Outcome::Cancelled;
    sheet->selectA1();
    book->saveAs(t.file);
    const QStringList cut = book->cutCells();
    if (!cut.isEmpty())
        qxui::Dialogs::message(QStringLiteral("%1 個のセルは長すぎるため %2 文字で切り詰めました（%3 など）。")
                                   .arg(cut.size())
                                   .arg(xlsx::MaxCellText)
                                   .arg(cut.first()),
                               QMessageBox::Warning);
    return Outcome::Written;
}

void ExportResult(TfraData *frame)
{
    QString dir = qxOption.ExcelDir;
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!dir.isEmpty() && !dir.endsWith(QLatin1Char('/')) && !dir.endsWith(QLatin1Char('\\')))
        dir += QLatin1Char('/');
    QString stem = RemoveFileNameChars(frame->TableName());
    if (stem.isEmpty())
        stem = QStringLiteral("result");
    const QString proposed = GetUniqueFileName(dir + stem + qxOption.ExcelExt);

    ResultTarget t;
    if (qxOption.ExcelDialog) {
        qxui::DialogRequest req;
        req.kind = qxui::DialogKind::SaveFile;
        req.fileName = proposed;
        req.filter = ExcelDialogFilter();
        req.parent = frame;
        const qxui::DialogAnswer a = qxui::Dialogs::ask(req);
        if (a.paths.isEmpty())
            return;
        t.file = a.paths.first();
        t.horizontal = qxOption.ExcelMode == 1;
        t.title = qxOption.ExcelTitle;
    } else {
        TfrmXlsSQL dlg(frame);
        dlg.chkRefresh->setEnabled(frame->Active());
        dlg.txtSaveFile->setText(proposed);
        if (qxui::Dialogs::exec(&dlg) != QDialog::Accepted)
            return;
        t.file = dlg.txtSaveFile->text();
        t.sheet = dlg.txtSheet->text();
        t.form = dlg.txtFormFile->text();
        t.row = dlg.StartRow();
        t.col = dlg.StartCol();
        t.horizontal = qxOption.ExcelMode == 1;
        t.title = qxOption.ExcelTitle;
    }
    if (t.file.trimmed().isEmpty())
        return;

    struct Restore {
        ~Restore() { qxui::setStatusText(QString()); }
    } restore;
    // the frame's own statement is run again (a frame that never ran one
    // has nothing to give)
    if ((!frame->Active() || qxOption.ExcelRefresh) && !frame->SQL().trimmed().isEmpty()) {
        frame->Prepare();
        frame->Open();
    }
    if (!frame->Active()) {
        qxui::Dialogs::message(QStringLiteral("SQL が結果を返しませんでした。"), QMessageBox::Warning);
        return;
    }

    // The records written are those of the text the frame sent (its row
    // limit included); counted on the server for a horizontal output.
    qint64 count = -1;
    if (t.horizontal && frame->qryData() && frame->qryData()->connection()) {
        try {
            pg::Query q(frame->qryData()->connection());
            q.setSQL(QStringLiteral("SELECT count(*) FROM (") + frame->PreparedSQL().trimmed() + QStringLiteral(") AS t"));
            q.open();
            if (!q.eof())
                count = q.fields(0).asString().toLongLong();
        } catch (const std::exception &) {
            count = -1;   // the frame's own rows decide then
        }
    }

    qxui::BusyScope busy;
    qxui::clearEscape();
    frame->setEnabled(false);
    struct Enable {
        TfraData *f;
        ~Enable() { f->setEnabled(true); }
    } enable{frame};
    const Outcome o = WriteResult(*frame->Model(), t, [frame](int f) { return frame->FieldComment(f); }, count);
    if (o == Outcome::Written)
        qxui::Dialogs::message(QStringLiteral("ファイルに出力しました。"), QMessageBox::Information);
}

} // namespace xlsout
