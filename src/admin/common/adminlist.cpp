#include "admin/common/adminlist.h"

#include "ddl/admin.h"
#include "editors/define/qxdefine.h"
#include "platform/base/qxwords.h"
#include "shell/edit/qxmainentry.h"
#include "shell/main/fmain.h"
#include "shell/objectlist/fobject.h"
#include "shell/objectlist/fobject_list.h"
#include "shell/objectlist/fobject_session.h"
#include "shell/objectops/fsoption.h"
#include "shell/objectops/objectops.h"
#include "shell/objectops/objscriptpath.h"
#include "platform/pg/pgconnection.h"
#include "platform/pg/pgquery.h"
#include "platform/ui/qxbusy.h"
#include "shell/controls/qxcomctrls.h"
#include "shell/controls/qxlistdrop.h"
#include "shell/controls/qxlistrun.h"
#include "platform/ui/qxexcept.h"
#include "platform/ui/qximages.h"
#include "core/editor/qxmemo.h"
#include "core/ui/qxsub_msg.h"
#include "core/sql/qxsub_objtype.h"
#include "core/sql/qxsub_script.h"
#include "core/options/qxsub_globals.h"
#include "core/options/qxsub_option.h"
#include "core/options/qxsub_optrec.h"
#include "core/ui/qxstdctl.h"
#include "ddl/role.h"
#include "core/sql/qxshownname.h"
#include "core/sql/qxsub_text.h"
#include "platform/text/qxtextfile.h"

#include <QBuffer>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QKeyEvent>
#include <QLabel>

namespace adminlist {

void RegisterEntries(const QString &mainAction, const QString &listAction, std::function<void(TfrmObject *)> open)
{
    RegisterMainEntry(mainAction, [open](const TMainEntryArgs &args) {
        if (args.Owner)
            open(args.Owner);
    });
    TObjectListPart::RegisterCommand(listAction, [open](TObjectListPart *part) {
        if (auto *s = dynamic_cast<TfrmObject *>(part))
            open(s);
    });
}

void NameOnly(TqxDefineForm *window)
{
    // the schema box's label is the row's first
    window->cmbSchema->hide();
    if (auto *l = window->pnlName->findChild<QLabel *>())
        l->hide();
}

void CheckNameLength(TqxDefineForm *window, TfrmObject *session)
{
    if (!window->IsNew() || !session)
        return;
    const int bytes = ddl::nameOctets(session->dbsMain, window->ObjectName());
    if (bytes <= 63)
        return;
    ShowMsg(QStringLiteral("名前が長すぎます（%1バイト）。63バイト以内で入力して下さい。").arg(bytes), MB_ICONWARNING);
    window->txtName->setFocus();
    qxui::Abort();
}

bool AskRevokeCascade(bool *cascade)
{
    *cascade = false;
    return ShowMsgCheck(QStringLiteral("グラントオプションを取り消しますか？"), MB_YESNO | MB_ICONQUESTION,
                        {TqxCheckItem{QString::fromUtf8(qxwords::CascadeOption), cascade}})
        == IDYES;
}

void SetUpList(TqxListView *list, bool renames)
{
    list->setMultiSelect(true);
    list->setImageProvider([](int i) { return qxui::imageIcon(i); });
    list->setEditTriggers(renames ? QAbstractItemView::EditKeyPressed : QAbstractItemView::NoEditTriggers);
    list->setCaptionsAreNames(renames);
    list->setContextMenuPolicy(Qt::CustomContextMenu);
}

namespace {

class ListKeys : public QObject
{
public:
    ListKeys(TqxListView *list, std::function<void()> open, std::function<void()> drop)
        : QObject(list), m_list(list), m_open(std::move(open)), m_drop(std::move(drop))
    {
        list->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_list || event->type() != QEvent::KeyPress || m_list->IsEditing())
            return false;
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            qxui::guarded(m_open);
            return true;
        }
        if (key == Qt::Key_Delete) {
            qxui::guarded(m_drop);
            return true;
        }
        return false;
    }

private:
    TqxListView *m_list;
    std::function<void()> m_open, m_drop;
};

} // namespace

void WireListKeys(TqxListView *list, std::function<void()> open, std::function<void()> drop)
{
    new ListKeys(list, std::move(open), std::move(drop));
}

void OpenSelected(TqxListView *list, const std::function<bool(TqxListItem *)> &open)
{
    struct Restore {
        bool on = true;
        ~Restore()
        {
            if (on)
                ShowProgress(0, 0);
        }
    } restore;
    const QList<TqxListItem *> rows = list->SelectedItems();
    int count = 0;
    for (TqxListItem *item : rows) {
        if (IsEscapePressed()) {
            // what was opened and what was not; the rows not opened stay
            // selected
            ShowProgress(0, 0);
            restore.on = false;
            TellRowsStopped(TRunRecord::Opens, rows, count);
            return;
        }
        ShowProgress(++count, int(rows.size()));
        if (!open(item))
            return;
        item->setSelected(false);
    }
}

bool AskDelete(bool *cascade)
{
    bool delErr = qxOption.DelErr;
    TqxCheckItems items{TqxCheckItem{QString::fromUtf8(qxwords::IgnoreDropErrors), &delErr}};
    if (cascade) {
        *cascade = false;
        items << TqxCheckItem{QString::fromUtf8(qxwords::CascadeOption), cascade};
    }
    const int answer =
        ShowMsgCheck(QString::fromUtf8(qxwords::DeleteObject), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, items);
    qxOption.DelErr = delErr;
    return answer == IDYES;
}

void ShowProgress(int count, int total)
{
    if (!frmMain)
        return;
    if (total <= 0)
        frmMain->SetDefMessage();
    else
        frmMain->SetLoopMessage(count, total);
}

TRunRecord DropSelected(TfrmObject *session, TqxListView *list, bool ignoreErrors,
                        const std::function<QString(TqxListItem *)> &drop, const std::function<void(const QString &)> &exec,
                        const std::function<QString(const TqxListItem *)> &refusal)
{
    TListDrop how;
    how.statement = drop;
    how.exec = exec ? exec : [session](const QString &stmt) { session->ExecuteSQL(stmt); };
    how.name = [](const TqxListItem *i) { return ShownName(i->Caption()); };
    how.ignoreErrors = ignoreErrors;
    how.refusal = refusal;
    return DropListRows(list, how);
}

OutsideBlock::OutsideBlock(TfrmObject *session) : m_session(session)
{
    if (!session->dbsMain.inTransaction())
        return;
    ShowMsg(QStringLiteral("トランザクションが開いています。この処理はトランザクションの中では実行できないため、"
                           "別の接続で実行します（開いているトランザクションはそのまま残ります）。"),
            MB_ICONINFORMATION);
    m_own = std::make_unique<pg::Connection>();
    m_own->setParams(session->dbsMain.params());
    m_own->connect();
}

OutsideBlock::~OutsideBlock()
{
    if (m_own)
        m_own->disconnect();
}

void OutsideBlock::exec(const QString &sql)
{
    if (m_own)
        m_own->execute(sql);
    else
        m_session->ExecuteSQL(sql);
}

namespace {

QString withSlash(QString path)
{
    path = QDir::fromNativeSeparators(path);
    if (!path.isEmpty() && !path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

} // namespace

bool WriteScripts(TfrmObject *session, TqxListView *list, const std::function<ObjectKind::Code(TqxListItem *)> &code, bool grants)
{
    QString outPath, nameTable;
    if (!TfrmScriptOption::ShowWindow(session, outPath, nameTable))
        return false;
    qxui::WaitCursor wait;
    // the status bar's own text comes back, unless the run's end is told there
    struct Restore {
        bool on = true;
        ~Restore()
        {
            if (on)
                ShowProgress(0, 0);
        }
    } restore;
    const bool one = ScriptOption.OneScript;
    const QString base = one ? QDir::fromNativeSeparators(outPath) : withSlash(outPath);
    const QList<TqxListItem *> rows = list->SelectedItems();
    int count = 0;
    // the files this run writes: two names that make the same file name
    // ("a/b" and "ab", "A" and "a") each get a file of their own
    QSet<QString> used;
    // One record of the output: the message and the status bar are
    // written from it. Esc ends it before the next row; the rows not
    // written stay selected.
    TRunRecord record(TRunRecord::Scripts);
    const auto notWritten = [&](qsizetype from) {
        for (qsizetype i = from; i < rows.size(); ++i)
            record.NotRun << ShownName(rows.at(i)->Caption());
    };
    for (qsizetype at = 0; at < rows.size(); ++at) {
        TqxListItem *item = rows.at(at);
        if (IsEscapePressed()) {
            record.Stopped = true;
            notWritten(at);
            break;
        }
        item->MakeVisible();
        ShowProgress(++count, int(rows.size()));
        try {
            const ObjectKind::Code type = code(item);
            // a name made into a file name never leaves the chosen folder
            QString file = objops::SafeFileName(item->Caption()) + QStringLiteral(".SQL");
            // schemas lie in the folder itself
            const QString typeName = type == ObjectKind::Schema ? QString() : objops::SafeFileName(GetObjectTypeName(type));
            const QString folder = base + (ScriptOption.Dir && !typeName.isEmpty() ? typeName + QLatin1Char('/') : QString());
            QString path;
            if (one) {
                path = base;
            } else {
                if (grants && ScriptOption.Grant && ScriptOption.GrantMode == 2)
                    used.insert((folder + QStringLiteral("_GRANT.SQL")).toCaseFolded());
                path = objops::UnusedPath(used, folder + file);
                file = path.mid(folder.size());
            }
            qxtext::CheckedFile out(path, !one);
            BeginScriptFile(out.device(), GetFileEncoding());
            if (!session->OutputScript(type, QString(), item->Caption(), out.device(), QString(), QString(), 0, QString())) {
                // gone since the list was read: its file is put back as it
                // was found, the row stays selected and is told not written
                record.Failed << TRunRecord::failureLine(ShownName(item->Caption()),
                                                         QStringLiteral("オブジェクトが存在しません。"));
                continue;
            }
            if (grants && ScriptOption.Grant) {
                if (ScriptOption.GrantMode == 0 || one) {
                    objops::OutputGrant(session, item->Caption(), QStringLiteral("%"), out.device(), 2, QString(), QString());
                } else {
                    const QString grantPath = ScriptOption.GrantMode == 1
                        ? withSlash(base) + QStringLiteral("GRANT/") + file
                        : folder + QStringLiteral("_GRANT.SQL");
                    qxtext::CheckedFile g(grantPath, ScriptOption.GrantMode != 2);
                    BeginScriptFile(g.device(), GetFileEncoding());
                    objops::OutputGrant(session, item->Caption(), QStringLiteral("%"), g.device(), 2, QString(), QString());
                    g.finish();
                }
            }
            out.finish();
        } catch (const std::exception &e) {
            // what was written before stays; the rest is not written
            record.noteError(ShownName(item->Caption()), e);
            notWritten(at + 1);
            ShowProgress(0, 0);
            restore.on = false;
            // a record told tells the failure as well, once; a lone row's
            // failure is the server's whole word, in one box
            if (record.Stopped || rows.size() > 1) {
                record.tell();
                return true;
            }
            record.tellStatus();
            throw;
        }
        record.Done << ShownName(item->Caption());
        item->setSelected(false);
    }
    ShowProgress(0, 0);
    restore.on = false;
    record.tell();
    return true;
}

void RenameRow(TfrmObject *session, TqxListItem *item, QString &text, ObjectKind::Code kind)
{
    const QString old = item->Caption();
    // what the user typed names what the server would read for it (the one
    // rule of ReadTypedName); a text that names nothing is refused before
    // any statement. The editor starts with the name as it is typed, so an
    // edit left as it was reads back as the name and renames nothing.
    const TTypedName typed = ReadTypedName(text);
    if (!typed.ok()) {
        text = old;
        ShowMsg(typed.problem, MB_ICONWARNING);
        return;
    }
    const QString name = typed.name;
    if (name == old) {
        text = old;
        return;
    }
    text = name;   // the row shows the name itself
    try {
        session->ExecuteSQL(ddl::renameSQL(kind, old, text, qxNameCase()));
    } catch (const qxui::EAbort &) {
        text = old;
    } catch (const std::exception &e) {
        text = old;
        qxui::showException(e);
    }
}

} // namespace adminlist
