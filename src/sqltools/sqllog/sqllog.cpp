#include "sqltools/sqllog/sqllog.h"
#include "platform/base/qxwords.h"
#include "sqltools/sqllog/fsqllog.h"

#include "ddl/passwordliteral.h"
#include "platform/ui/qxbusy.h"
#include "core/editor/qxmemo.h"
#include "core/options/qxsub_globals.h"
#include "core/ui/qxsub_msg.h"
#include "core/options/qxsub_option.h"
#include "platform/text/qxtextfile.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

namespace {

// Line ends of a text as LF, whatever mix it came with.
QString withLf(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// Line ends of a text as CR LF, the entry file's own (whatever mix it came
// with).
QString withCrLf(const QString &text)
{
    return withLf(text).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

// The history is the user's own: readable by no one else.
void writeFile(const QString &path, const QString &text, qxtext::Encoding enc)
{
    qxtext::writeFileBytes(path, qxtext::preamble(enc) + qxtext::encode(text, enc),
                           QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// One save as the writer thread takes it: everything it needs was read on
// the user-interface thread when the save started, so the thread reads no
// option and never touches SQLLogList.
struct WriteJob {
    quint64 ticket = 0;
    QString dir;
    QString name;
    QString text;        // as the editor held it: masked and given CR LF here
    QString index;       // the list as it stood after this save, one name a line
    qxtext::Encoding encoding = qxtext::Encoding::UTF8;
};

// Writes the history's files on a thread of its own, one save after the
// other in the order they started: a file written to disk takes its time
// (each is synced before it replaces the old one), and a run must not wait
// for it before its statement goes out. A save's outcome is kept until the
// one who started it asks.
class Writer
{
public:
    static Writer &instance()
    {
        static Writer w;
        return w;
    }

    ~Writer()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

    quint64 post(WriteJob job)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_thread.joinable())
            m_thread = std::thread([this] { loop(); });
        job.ticket = ++m_posted;
        const quint64 ticket = job.ticket;
        m_queue.push_back(std::move(job));
        m_wake.notify_all();
        return ticket;
    }

    // Waits until the save `ticket` (and every one before it) is written or
    // failed; the failure's text, empty when it was written.
    QString wait(quint64 ticket)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_done.wait(lock, [&] { return m_finished >= ticket; });
        QString error;
        const auto it = m_failures.find(ticket);
        if (it != m_failures.end()) {
            error = it->second;
            m_failures.erase(it);
        }
        return error;
    }

private:
    Writer() = default;

    void loop()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [&] { return m_stopping || !m_queue.empty(); });
            if (m_queue.empty())
                return;   // stopping, and nothing is left to write
            WriteJob job = std::move(m_queue.front());
            m_queue.pop_front();
            lock.unlock();
            const QString error = write(job);
            lock.lock();
            if (!error.isEmpty())
                m_failures[job.ticket] = error;
            m_finished = job.ticket;
            m_done.notify_all();
        }
    }

    static QString write(const WriteJob &job)
    {
        try {
            if (!QDir().mkpath(job.dir))
                throw qxtext::FileError(QString::fromUtf8(qxwords::CannotCreateFolder).arg(job.dir));
            // a password typed in a statement is not kept
            writeFile(job.dir + job.name,
                      withCrLf(ddl::replacePasswordLiterals(job.text, QStringLiteral("'********'"))), job.encoding);
            writeFile(job.dir + QStringLiteral("SQLLOG.IDX"), job.index, job.encoding);
        } catch (const qxtext::FileError &e) {
            return e.message();
        } catch (...) {
            return QStringLiteral("ファイルに書き込めません: %1").arg(job.dir + job.name);
        }
        return QString();
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;   // a save was posted, or the writer is to stop
    std::condition_variable m_done;   // a save was written or failed
    std::deque<WriteJob> m_queue;
    std::map<quint64, QString> m_failures;
    quint64 m_posted = 0;
    quint64 m_finished = 0;
    bool m_stopping = false;
    std::thread m_thread;
};


} // namespace

namespace sqllog {

QString EntryName(int n)
{
    return QStringLiteral("SQLLOG%1.SQL").arg(n);
}

QString Folder()
{
    QString dir = TempDirPath();
    if (!dir.endsWith(QLatin1Char('/')) && !dir.endsWith(QLatin1Char('\\')))
        dir += QLatin1Char('/');
    return dir;
}

QString EntryPath(const QString &name)
{
    if (name.isEmpty() || name == QStringLiteral(".") || name == QStringLiteral("..") ||
        name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QLatin1Char(':')))
        return QString();
    for (const QChar c : name)
        if (c.unicode() < 0x20)
            return QString();
    return Folder() + name;
}

PendingSave StartEntry(const QString &text)
{
    PendingSave save;
    const int buf = qxOption.SQLBuf;
    // With an index that could not be read, nothing is saved in this run:
    // a new entry would write over the index and over a listed entry file.
    if (buf <= 0 || !SQLLogUnreadable.isEmpty()) {
        save.result = SaveResult::Off;
        return save;
    }
    save.before = SQLLogList;
    if (SQLLogList.size() >= buf)
        SQLLogList.removeLast();
    int n = 1;
    while (n <= buf && SQLLogList.contains(EntryName(n)))
        ++n;
    if (n > buf) {
        SQLLogList = save.before;
        save.result = SaveResult::NoFreeSlot;
        return save;
    }
    save.name = EntryName(n);
    SQLLogList.prepend(save.name);
    save.after = SQLLogList;
    WriteJob job;
    job.dir = Folder();
    job.name = save.name;
    job.text = text;
    job.index = qxtext::joinLines(SQLLogList);
    job.encoding = GetFileEncoding();
    save.ticket = Writer::instance().post(std::move(job));
    save.result = SaveResult::Saved;
    return save;
}

SaveResult FinishEntry(PendingSave &save, QString *error)
{
    if (!save.ticket)
        return save.result;
    const QString failure = Writer::instance().wait(save.ticket);
    save.ticket = 0;
    if (failure.isEmpty())
        return save.result;
    // Nothing is listed for a file that was not written. The list goes back
    // as it was when nothing changed it since; otherwise the name leaves it.
    if (SQLLogList == save.after)
        SQLLogList = save.before;
    else
        SQLLogList.removeAll(save.name);
    if (error)
        *error = failure;
    save.result = SaveResult::Failed;
    return save.result;
}

SaveResult AddEntry(const QString &text, QString *error)
{
    PendingSave save = StartEntry(text);
    return FinishEntry(save, error);
}

bool ReadEntryFile(const QString &name, QString &text)
{
    text.clear();
    const QString path = EntryPath(name);
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return false;
    try {
        // the file's lines with the editor's line end: what the user runs
        // from it goes to the server as typed text does
        text = withLf(qxtext::readTextFile(path, GetFileEncoding()).text);
    } catch (const qxtext::FileError &) {
        return false;
    }
    return true;
}

bool ReadEntry(int index, QString &text)
{
    text.clear();
    if (index < 0 || index >= SQLLogList.size())
        return false;
    return ReadEntryFile(SQLLogList.at(index), text);
}

} // namespace sqllog

void BeginSQLLogEntry(TqxMemo *editor, int &position, SQLLogSaving &saving)
{
    saving = SQLLogSaving();
    if (editor->isModified() && qxOption.SQLBuf > 0) {
        saving.save = sqllog::StartEntry(editor->text());
        if (saving.save.result == sqllog::SaveResult::Saved) {
            saving.oldPosition = position;
            position = 0;
        }
    }
    editor->setModified(false);
}

bool EndSQLLogEntry(SQLLogSaving &saving, int &position)
{
    const bool pending = saving.save.ticket != 0;
    switch (sqllog::FinishEntry(saving.save)) {
    case sqllog::SaveResult::Saved:
        return true;
    case sqllog::SaveResult::Failed:
        if (pending) {
            // the position pointed at the entry that is not there
            if (position == 0)
                position = saving.oldPosition;
            ShowMsg(QStringLiteral("ファイルのアクセスに失敗しました。OSの権限を見直してください。"), MB_ICONERROR);
        }
        return false;
    default:
        return false;
    }
}

bool SaveSQLLogEntry(TqxMemo *editor, int &position)
{
    SQLLogSaving saving;
    BeginSQLLogEntry(editor, position, saving);
    return EndSQLLogEntry(saving, position);
}

void LoadSQLLogEntry(TqxMemo *editor, int position)
{
    qxui::WaitCursor wait;
    QString text;
    if (position >= 0)
        sqllog::ReadEntry(position, text);
    editor->BeginUpdate();
    editor->setText(text);
    editor->EndUpdate();
    editor->setModified(false);
    editor->SendScintilla(QsciScintilla::SCI_EMPTYUNDOBUFFER);
    editor->setCursorPosition(0, 0);
}

bool SQLLogPrev(TqxMemo *editor, int &position)
{
    if (position >= SQLLogList.size() - 1)
        return false;
    ++position;
    LoadSQLLogEntry(editor, position);
    return true;
}

bool SQLLogNext(TqxMemo *editor, int &position)
{
    if (position < 0)
        return false;
    --position;
    LoadSQLLogEntry(editor, position);
    return true;
}

bool SQLLogChoose(QWidget *owner, TqxMemo *editor, int &position)
{
    const int chosen = TfrmSQLLog::ShowWindow(owner);
    if (chosen < 0)
        return false;
    position = chosen;
    LoadSQLLogEntry(editor, position);
    return true;
}
