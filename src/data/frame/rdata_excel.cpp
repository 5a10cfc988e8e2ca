// The result frame's Excel button (declared in rdata.h).
#include "data/frame/rdata.h"
#include "core/ui/qxfocusreturn.h"
#include "core/ui/qxrunrecord.h"

#include "data/excel/fxlssql.h"
#include "data/excel/xlsresult.h"
#include "data/grid/qxdbgrid_model.h"
#include "ddl/userquery.h"
#include "platform/base/qxwords.h"
#include "platform/pg/pgconnection.h"
#include "platform/pg/pgquery.h"
#include "platform/ui/qxbusy.h"
#include "platform/ui/qxdialogs.h"
#include "core/sql/qxsub_text.h"

#include <QStandardPaths>

namespace xlsout {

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
        dlg.chkRefresh->setEnabled(frame->Active() && frame->RerunSafe());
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
    // The frame's own statement is run again only when it only reads: the
    // output writes what the frame holds, and a statement that changed data
    // (an INSERT, an INSERT ... RETURNING, a command of the SQL window) must
    // never change it a second time. A frame that never ran one has
    // nothing to give.
    if ((!frame->Active() || qxOption.ExcelRefresh) && frame->RerunSafe()) {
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
    if (t.horizontal && frame->RerunSafe() && frame->qryData() && frame->qryData()->connection()) {
        try {
            pg::Query q(frame->qryData()->connection());
            q.setSingleStatement(true);
            q.setSQL(ddl::countOverQuerySQL(frame->PreparedSQL()));
            q.open();
            if (!q.eof())
                count = q.fields(0).asString().toLongLong();
        } catch (const std::exception &) {
            count = -1;   // the frame's own rows decide then
        }
    }

    qxui::BusyScope busy;
    qxui::clearEscape();
    // disabled, the frame lets go of the focus: it comes back after
    const TFocusReturn back;
    frame->setEnabled(false);
    struct Enable {
        TfraData *f;
        const TFocusReturn &back;
        ~Enable()
        {
            f->setEnabled(true);
            back.Restore();
        }
    } enable{frame, back};
    const Outcome o = WriteResult(*frame->Model(), t, [frame](int f) { return frame->FieldComment(f); }, count);
    if (o == Outcome::Written) {
        qxui::Dialogs::message(QString::fromUtf8(qxwords::WroteFile), QMessageBox::Information);
        return;
    }
    // Esc part-way: the workbook is not saved
    TRunRecord::stoppedAt(TRunRecord::RowsWritten, frame->Model()->rowCount(), 0, QStringLiteral("ファイルは保存していません。"))
        .tell();
}

} // namespace xlsout
