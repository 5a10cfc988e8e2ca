#include "sqltools/sqllog/sqllog.h"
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

namespace {

// Line ends of a text as CR LF, whatever mix it came with.
QString withCrLf(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text;
}

// The history is the user's own: readable by no one else.
void writeFile(const QString &path, const QString &text)
{
    const qxtext::Encoding enc = GetFileEncoding();
    qxtext::writeFileBytes(path, qxtext::preamble(enc) + qxtext::encode(text, enc),
                           QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}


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

void WriteIndex()
{
    writeFile(Folder() + QStringLiteral("SQLLOG.IDX"), qxtext::joinLines(SQLLogList));
}

SaveResult AddEntry(const QString &text, QString *error)
{
    const int buf = qxOption.SQLBuf;
    if (buf <= 0)
        return SaveResult::Off;
    const QStringList before = SQLLogList;
    if (SQLLogList.size() >= buf)
        SQLLogList.removeLast();
    int n = 1;
    while (n <= buf && SQLLogList.contains(EntryName(n)))
        ++n;
    if (n > buf) {
        SQLLogList = before;
        return SaveResult::NoFreeSlot;
    }
    const QString dir = Folder();
    try {
        if (!QDir().mkpath(dir))
            throw qxtext::FileError(QStringLiteral("フォルダを作成できません: %1").arg(dir));
        // a password typed in a statement is not kept
        writeFile(dir + EntryName(n), withCrLf(ddl::replacePasswordLiterals(text, QStringLiteral("'********'"))));
        SQLLogList.prepend(EntryName(n));
        WriteIndex();
    } catch (const qxtext::FileError &e) {
        // nothing is listed for a file that was not written
        SQLLogList = before;
        if (error)
            *error = e.message();
        return SaveResult::Failed;
    }
    return SaveResult::Saved;
}

bool ReadEntryFile(const QString &name, QString &text)
{
    text.clear();
    const QString path = EntryPath(name);
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return false;
    try {
        text = withCrLf(qxtext::readTextFile(path, GetFileEncoding()).text);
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

bool SaveSQLLogEntry(TqxMemo *editor, int &position)
{
    bool saved = false;
    if (editor->isModified() && qxOption.SQLBuf > 0) {
        switch (sqllog::AddEntry(editor->text())) {
        case sqllog::SaveResult::Saved:
            position = 0;
            saved = true;
            break;
        case sqllog::SaveResult::Failed:
            ShowMsg(QStringLiteral("ファイルのアクセスに失敗しました。OSの権限を見直してください。"), MB_ICONERROR);
            break;
        default:
            break;
        }
    }
    editor->setModified(false);
    return saved;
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
