#include "editors/ddlrun/fddlexec.h"

#include "ddl/ddlscript.h"
#include "core/ui/qxscriptrun.h"
#include "ddl/role.h"
#include "platform/base/qxwords.h"
#include "shell/main/fmain.h"
#include "shell/objectlist/fobject.h"
#include "platform/pg/pgerror.h"
#include "platform/ui/qxdialogs.h"
#include "platform/ui/qxexcept.h"
#include "core/editor/qxmemo.h"
#include "core/options/qxsub_globals.h"
#include "core/options/qxsub_option.h"
#include "core/ui/qxsub_msg.h"
#include "core/sql/qxsub_text.h"
#include "shell/forms/qxwinpos.h"

#include <Qsci/qscilexer.h>

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QEventLoop>
#include <QPushButton>

#include <exception>
#include <QScopeGuard>

#include <utility>

namespace {
QPointer<TfrmDDLExec> s_current;
// The record of the current (or last) run.
TRunRecord s_record;
// A run whose caller rolls it back ended before its end: told once undone.
bool s_tellUndone = false;
// The next run ends at its first failure.
bool s_toFirstFailure = false;
// The next run is rolled back whole should a statement fail (its caller's
// word), and what stays of the caller's earlier work then.
bool s_allOrNothing = false;
QString s_kept;

// A statement as the run's record names it: its first line, passwords masked.
QString firstLine(const QString &stmt)
{
    return TRunRecord::firstLine(ddl::maskPasswords(stmt));
}
} // namespace

TfrmDDLExec::TfrmDDLExec() : TfrmDDLExec(new TqxMemo) {}

TfrmDDLExec::TfrmDDLExec(TqxMemo *Log) : TScriptRunWindow(Log), txtLog(Log)
{
    setObjectName(QStringLiteral("frmDDLExec"));
    txtLog->setReadOnly(true);
}

TfrmDDLExec::~TfrmDDLExec() = default;

TfrmDDLExec *TfrmDDLExec::Current()
{
    // a closed window only waits for its deletion
    TfrmDDLExec *w = s_current.data();
    return w && !w->Closed() ? w : nullptr;
}

int TfrmDDLExec::ErrorCount()
{
    return s_record.Errors();
}

const TRunRecord &TfrmDDLExec::Record()
{
    return s_record;
}

void TfrmDDLExec::ShowWindow(TfrmObject *AOwner, QStringList &ASQL)
{
    ShowWindow(AOwner, ASQL, nullptr);
}

void TfrmDDLExec::ShowWindow(TfrmObject *AOwner, QStringList &ASQL, std::function<void(const QString &)> Run)
{
    Start(AOwner, ASQL, std::move(Run), false);
}

void TfrmDDLExec::ShowWindowToFirstFailure(TfrmObject *AOwner, QStringList &ASQL,
                                           std::function<void(const QString &)> Run)
{
    s_toFirstFailure = true;
    const auto reset = qScopeGuard([] { s_toFirstFailure = false; });
    Start(AOwner, ASQL, std::move(Run), false);
}

void TfrmDDLExec::RunInTransaction(TfrmObject *AOwner, QStringList &ASQL, bool AllOrNothing,
                                   const std::function<void()> &BeforeCommit, const QString &Kept, bool Tell)
{
    pg::Connection &conn = AOwner->dbsMain;
    conn.startTransaction();
    s_record = TRunRecord();
    s_tellUndone = false;
    try {
        if (!TrimSpace(ASQL.join(QLatin1Char('\n'))).isEmpty()) {
            s_allOrNothing = AllOrNothing;
            s_kept = Kept;
            const auto reset = qScopeGuard([] {
                s_allOrNothing = false;
                s_kept.clear();
            });
            Start(AOwner, ASQL, nullptr, true);
            if (AllOrNothing && s_record.Errors() > 0)
                qxui::Abort();
        }
        if (BeforeCommit)
            BeforeCommit();
        conn.commit();
    } catch (...) {
        // nothing of the run stays: its record says so wherever it was told
        conn.rollbackAfterFailure();
        if (s_record.Ran()) {
            // the log's end has told it already when the run's own end
            // called for the rollback; a commit that failed has its say now
            const bool told = s_record.Undone;
            s_record.Undone = true;
            s_record.Kept = Kept;
            s_record.tellStatus();
            for (const QString &line : told ? QStringList() : QStringList{QString()} + s_record.lines())
                if (TfrmDDLExec *w = Current())
                    w->AddLog(line);   // (each line lets the window be painted, and closed)
            if (Tell)
                TScriptRunWindow::Tell(s_record, frmMain);
        }
        throw;
    }
}

void TfrmDDLExec::Start(TfrmObject *AOwner, QStringList &ASQL, std::function<void(const QString &)> Run, bool Undone)
{
    // One script window at a time: an old finished one goes first.
    if (Current()) {
        s_current->close();
        if (Current())
            return qxui::Abort();
    }
    auto *w = new TfrmDDLExec;
    s_current = w;
    w->StartRun(frmMain);
    ApplyEditorSetting(w->txtLog);
    // The log is plain text: no colouring, no brace matching.
    if (QsciLexer *lexer = w->txtLog->lexer())
        lexer->setColor(lexer->defaultColor(), -1);
    w->txtLog->setBraceMatching(QsciScintilla::NoBraceMatch);
    w->FOwner = AOwner;
    w->FRun = std::move(Run);
    w->FUndone = Undone;
    w->FToFirstFailure = s_toFirstFailure;
    w->FAllOrNothing = s_allOrNothing;
    w->FKept = s_kept;
    w->FSQL = ASQL;
    s_record = TRunRecord();
    LoadWindowPos(w, QStringLiteral("LOG"));
    w->show();

    QPointer<TfrmDDLExec> guard(w);
    struct RunScope {
        TfrmDDLExec *w;
        QStringList &out;
        ~RunScope()
        {
            out = w->FSQL;
            w->FRunning = false;
            // closed while it ran: now it can go
            if (w->Closed())
                w->deleteLater();
        }
    } scope{w, ASQL};
    w->ExecScript();
}

void TfrmDDLExec::ExecScript()
{
    FRunning = true;
    btnOK->setEnabled(false);
    while (!FSQL.isEmpty()) {
        if (Abandoned())
            EndStopped();   // the user ended the run between two statements
        const QString stmt = ddl::takeStatement(FSQL);
        if (TrimSpace(stmt).isEmpty())
            continue;
        txtLog->setFocus();
        // masked as a whole: a PASSWORD and its literal may stand on two lines
        QStringList lines = ddl::maskPasswords(stmt).split(QLatin1Char('\n'));
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        // The statement goes to the server before its lines are painted:
        // the wait for the server paints them (it looks at the window every
        // few tens of milliseconds), so the painting, the main window's
        // disabled look included, overlaps the server's work instead of
        // coming before it.
        for (const QString &l : lines)
            AddLog(l, false);
        std::exception_ptr error;
        QString failure;
        try {
            if (FRun)
                FRun(stmt);
            else
                FOwner->ExecuteSQL(stmt);
        } catch (const qxui::EAbort &) {
            throw;
        } catch (const std::exception &e) {
            error = std::current_exception();
            failure = qxui::exceptionText(e);
        }
        if (failure.isNull())
            s_record.Done << firstLine(stmt);   // also one that ended just before a cancel came
        if (Abandoned()) {
            // ended by the user while the statement ran
            if (!error)
                EndStopped();
            try {
                std::rethrow_exception(error);
            } catch (const std::exception &e) {
                EndStopped(stmt, &e);
            }
        }
        if (failure.isNull()) {
            AddLog(QString::fromUtf8(qxwords::EndedNormally));
            AddLog(QString());
            continue;
        }
        AddLog(QString::fromUtf8(qxwords::EndedWithError));
        for (const QString &l : ddl::maskPasswords(failure).split(QLatin1Char('\n')))
            AddLog(l);
        AddLog(QString());
        // the server's whole word: the record may be all the user is told
        s_record.Failed << TRunRecord::failureLine(firstLine(stmt), ddl::maskPasswords(failure));
        if (FToFirstFailure) {
            // the rest is not run: FSQL keeps it for the caller
            for (QStringList rest = FSQL; !rest.isEmpty();) {
                const QString left = ddl::takeStatement(rest);
                if (!TrimSpace(left).isEmpty())
                    s_record.NotRun << firstLine(left);
            }
            break;
        }
        // With the box ticked: wait for the user's choice, the transaction
        // still open. 中止 there ends the run: what ran, failed and is left
        // is told as any stop is.
        if (!GoOn())
            EndStopped();
    }
    NoteUndone();
    Finish(s_record, true);
}

void TfrmDDLExec::NoteUndone()
{
    // The caller rolls back a run stopped before its end, and one with a
    // failure when it is all or nothing: the log's end says so, once, and
    // never calls done what the rollback undoes.
    if (FUndone && (s_record.Stopped || (FAllOrNothing && s_record.Errors() > 0))) {
        s_record.Undone = true;
        s_record.Kept = FKept;
    }
}

void TfrmDDLExec::EndStopped(const QString &Last, const std::exception *Error)
{
    s_record.Stopped = true;
    if (Error) {
        const auto *pgError = dynamic_cast<const pg::Error *>(Error);
        if (pgError && pgError->isCancel())
            s_record.Cancelled = firstLine(Last);
        else   // it failed by itself before the stop came
            s_record.Failed << TRunRecord::failureLine(firstLine(Last), ddl::maskPasswords(qxui::exceptionText(*Error)));
    }
    for (QStringList rest = FSQL; !rest.isEmpty();) {
        const QString stmt = ddl::takeStatement(rest);
        if (!TrimSpace(stmt).isEmpty())
            s_record.NotRun << firstLine(stmt);
    }
    // A run its caller rolls back is told once it is undone.
    NoteUndone();
    Finish(s_record, !FUndone);
    qxui::Abort();
}

void TfrmDDLExec::AddLog(const QString &line, bool show)
{
    txtLog->AppendLine(line);
    if (show)
        QCoreApplication::processEvents();
}

void TfrmDDLExec::AddLine(const QString &Line)
{
    AddLog(Line);
}

void TfrmDDLExec::Closing()
{
    SaveWindowPos(this, QStringLiteral("LOG"));
    if (!FRunning)
        deleteLater();
}

void TfrmDDLExec::WaitProc()
{
    // Waits for the window to be closed, not for its deletion: when the
    // deferred deletion is carried out depends on the event loops around
    // (one that looked at it too early, while a statement ran, leaves it
    // for later), and a wait for it could last for good.
    while (TfrmDDLExec *w = Current())
        w->TScriptRunWindow::WaitProc();
}
