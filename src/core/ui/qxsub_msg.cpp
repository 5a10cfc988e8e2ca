/*
 * Turns classic flag words into Qt message boxes, formats their texts, and runs outside programs
 * while passing their output on line by line. The box routines share the helpers that decode the
 * flags and map the pressed button back to its classic number. The tool runner polls the process,
 * feeds one line splitter per stream, and ends by draining what is left before it judges the
 * result. The tool now running and the stop request are held in two file-level variables, through
 * which StopExternalTool reaches a run that is still waiting.
 */
#include "core/ui/qxsub_msg.h"

#include "platform/ui/qxbusy.h"
#include "platform/ui/qxdialogs.h"
#include "core/ui/qxstdctl.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFontMetrics>
#include <QProcess>
#include <QProcessEnvironment>

namespace {

using SB = QMessageBox::StandardButton;

// The buttons of a flag word, in the order they are created (the order the
// default-button bits count in).
QList<SB> buttonsOf(int flags)
{
    // The low four bits hold a number, not separate flags, so they are compared as a whole; a
    // value outside the table gives a lone OK.
    switch (flags & 0x0F) {
    case MB_OKCANCEL: return {QMessageBox::Ok, QMessageBox::Cancel};
    case MB_ABORTRETRYIGNORE: return {QMessageBox::Abort, QMessageBox::Retry, QMessageBox::Ignore};
    case MB_YESNOCANCEL: return {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel};
    case MB_YESNO: return {QMessageBox::Yes, QMessageBox::No};
    case MB_RETRYCANCEL: return {QMessageBox::Retry, QMessageBox::Cancel};
    default: return {QMessageBox::Ok};
    }
}

// A flag set has no order, which is why callers keep the list as well: defaultOf counts along it.
QMessageBox::StandardButtons buttonSet(const QList<SB> &list)
{
    QMessageBox::StandardButtons set;
    for (SB b : list)
        set |= b;
    return set;
}

// The button named by the default-button bits; NoButton when the bits name
// none or a button beyond the set.
SB defaultOf(int flags, const QList<SB> &list)
{
    // Bits 8 and 9 are the position in the list: MB_YESNO with MB_DEFBUTTON2 gives 1, which is No.
    // Position 0 is the same as no bits at all, so it is answered as NoButton.
    const int index = (flags >> 8) & 0x3;
    if (index == 0 || index >= list.size())
        return QMessageBox::NoButton;
    return list.at(index);
}

// Gives 0 for a button outside the classic set, NoButton included; each caller chooses its own
// meaning for that.
int idOf(SB button)
{
    switch (button) {
    case QMessageBox::Ok: return IDOK;
    case QMessageBox::Cancel: return IDCANCEL;
    case QMessageBox::Abort: return IDABORT;
    case QMessageBox::Retry: return IDRETRY;
    case QMessageBox::Ignore: return IDIGNORE;
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    default: return 0;
    }
}

} // namespace

QString CleanMessageText(const QString &text)
{
    QString r = text;
    r.remove(QStringLiteral("[AnyDAC][Phys][PG][libpq] "));
    // Tested after the prefix is gone, since only then can a bare ": " be recognised.
    if (r == QLatin1String(": "))
        r = QStringLiteral("ERROR: SQL構文エラー");
    return r;
}

int ShowMsg(const QString &text, int flags)
{
    const QString cleaned = CleanMessageText(text);
    qxui::pump();
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (flags & 0xF0) {
    case MB_ICONSTOP: icon = QMessageBox::Critical; break;
    case MB_ICONQUESTION: icon = QMessageBox::Question; break;
    case MB_ICONWARNING: icon = QMessageBox::Warning; break;
    case MB_ICONINFORMATION: icon = QMessageBox::Information; break;
    default: break;
    }
    const QList<SB> buttons = buttonsOf(flags);
    // A plain message box makes its first button the default unless told
    // otherwise.
    SB def = defaultOf(flags, buttons);
    if (def == QMessageBox::NoButton)
        def = buttons.first();
    const int id = idOf(qxui::Dialogs::message(cleaned, icon, buttonSet(buttons), def));
    // Closing a box counts as its Cancel (or its only button).
    if (id == 0)
        return buttons.contains(QMessageBox::Cancel) ? IDCANCEL : idOf(buttons.last());
    return id;
}

int ShowMsgFmt(const QString &fmt, const QVariantList &args, int flags)
{
    return ShowMsg(qxFormat(fmt, args), flags);
}

int ShowMsgCheck(const QString &text, int flags, const TqxCheckItems &items)
{
    qxui::pump();
    qxui::DialogRequest r;
    r.kind = qxui::DialogKind::CheckMessage;
    r.text = CleanMessageText(text);
    // Unlike ShowMsg, flags without a known icon show the information icon here.
    switch (flags & 0xF0) {
    case MB_ICONQUESTION: r.icon = QMessageBox::Question; break;
    case MB_ICONWARNING: r.icon = QMessageBox::Warning; break;
    case MB_ICONSTOP: r.icon = QMessageBox::Critical; break;
    default: r.icon = QMessageBox::Information; break;
    }
    const QList<SB> buttons = buttonsOf(flags);
    r.buttons = buttonSet(buttons);
    // Passed on as it is, so NoButton reaches the dialog when the flags name no default; ShowMsg
    // puts the first button there instead.
    r.defaultButton = defaultOf(flags, buttons);
    for (const TqxCheckItem &item : items) {
        r.checkItems << item.caption;
        r.checkStates << (item.value && *item.value);
    }
    const qxui::DialogAnswer a = qxui::Dialogs::ask(r);
    // Every box's state goes back, whichever button was pressed.
    for (int i = 0; i < items.size(); ++i)
        if (items.at(i).value && i < a.checkStates.size())
            *items.at(i).value = a.checkStates.at(i);
    const int id = idOf(a.button);
    return id == 0 ? 8 : id;
}

bool InputDialog(const QString &caption, const QString &prompt, QString &value,
                 const TqxCheckItems &items, bool numeric)
{
    qxui::DialogRequest r;
    r.kind = qxui::DialogKind::Input;
    r.caption = caption;
    r.text = prompt;
    r.value = value;
    r.numeric = numeric;
    // Nine digits at most keep the number within a 32-bit int: 999999999 is below 2147483647.
    r.maxLength = numeric ? 9 : 255;
    if (numeric)
        r.makeEditor = [](QWidget *parent) -> QLineEdit * { return new TqxNumEdit(parent); };
    r.buttons = QMessageBox::Ok | QMessageBox::Cancel;
    for (const TqxCheckItem &item : items) {
        r.checkItems << item.caption;
        r.checkStates << (item.value && *item.value);
    }
    const qxui::DialogAnswer a = qxui::Dialogs::ask(r);
    // Leaves before the first write, so the caller's variables keep their values unless OK was
    // pressed.
    if (a.button != QMessageBox::Ok)
        return false;
    // Cut again here, so the limit holds whatever text the dialog layer hands back.
    value = a.value.left(r.maxLength);
    for (int i = 0; i < items.size(); ++i)
        if (items.at(i).value && i < a.checkStates.size())
            *items.at(i).value = a.checkStates.at(i);
    return true;
}

// Walks the format once, copying plain characters and taking arguments from left to right. Too few
// arguments raise no error: a missing one reads as 0 or as an empty text.
QString qxFormat(const QString &fmt, const QVariantList &args)
{
    QString out;
    int argIndex = 0;
    const int n = fmt.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = fmt.at(i);
        if (c != QLatin1Char('%')) {
            out += c;
            continue;
        }
        if (i + 1 < n && fmt.at(i + 1) == QLatin1Char('%')) {
            out += QLatin1Char('%');
            ++i;
            continue;
        }
        int j = i + 1;
        bool left = false;
        if (j < n && fmt.at(j) == QLatin1Char('-')) {
            left = true;
            ++j;
        }
        int width = -1, prec = -1;
        // Reads digits, or for * takes the next argument, which therefore stands before the value:
        // "%*d" with 5 and 42 gives 42 behind three blanks. Without either, target keeps its
        // value, so -1 still means "not given".
        auto readNumber = [&](int &target) {
            if (j < n && fmt.at(j) == QLatin1Char('*')) {
                target = argIndex < args.size() ? args.at(argIndex++).toInt() : 0;
                ++j;
                return;
            }
            const int start = j;
            while (j < n && fmt.at(j).isDigit())
                ++j;
            if (j > start)
                target = fmt.mid(start, j - start).toInt();
        };
        readNumber(width);
        if (j < n && fmt.at(j) == QLatin1Char('.')) {
            ++j;
            // A dot without digits means precision 0, not the default.
            prec = 0;
            readNumber(prec);
        }
        // The text ended inside a specifier, so the rest is copied unchanged: "50%" stays "50%".
        if (j >= n) {
            out += fmt.mid(i);
            break;
        }
        const QChar conv = fmt.at(j).toLower();
        const QVariant arg = argIndex < args.size() ? args.at(argIndex++) : QVariant();
        QString piece;
        switch (conv.unicode()) {
        case 'd':
        case 'u': {
            const qlonglong v = arg.toLongLong();
            // The zeros are added to the bare digits and the sign goes on afterwards, so it
            // doesn't count towards the precision: -5 with "%.3d" gives -005.
            piece = QString::number(qAbs(v));
            if (prec > piece.size())
                piece = QString(prec - piece.size(), QLatin1Char('0')) + piece;
            if (v < 0)
                piece.prepend(QLatin1Char('-'));
            break;
        }
        case 'x':
            piece = QString::number(arg.toULongLong(), 16).toUpper();
            if (prec > piece.size())
                piece = QString(prec - piece.size(), QLatin1Char('0')) + piece;
            break;
        case 'f': piece = QString::number(arg.toDouble(), 'f', prec < 0 ? 2 : prec); break;
        // Precision counts significant digits here, one of them before the point, hence the minus
        // one: 1234.5 with "%.3e" gives 1.23E+03.
        case 'e': piece = QString::number(arg.toDouble(), 'E', prec < 0 ? 15 : prec - 1); break;
        case 'g': piece = QString::number(arg.toDouble(), 'g', prec < 0 ? 15 : prec); break;
        case 'n':
        // These follow the default locale's way of writing numbers, while f, e and g don't depend
        // on it.
        case 'm': piece = QLocale().toString(arg.toDouble(), 'f', prec < 0 ? 2 : prec); break;
        case 's':
            piece = arg.toString();
            // For text the precision is a maximum length.
            if (prec >= 0)
                piece.truncate(prec);
            break;
        default:
            // An unknown letter leaves its specifier in the output as written, but its argument
            // has already been used up.
            piece = fmt.mid(i, j - i + 1);
            break;
        }
        // Width only pads, with blanks; a longer piece is never cut.
        if (width > piece.size())
            piece = left ? piece.leftJustified(width) : piece.rightJustified(width);
        out += piece;
        // j stands on the conversion letter, and the loop's own step moves past it.
        i = j;
    }
    return out;
}

namespace {

// Splits what a tool wrote into lines as it arrives; the line end is LF with
// an optional CR before it.
class LineSplitter
{
public:
    explicit LineSplitter(std::function<void(const QString &)> emitLine) : m_emit(std::move(emitLine)) {}
    // Bytes after the last LF wait in m_pending for the next call. With "ab\r" and then "\ncd",
    // the second call emits "ab" and keeps "cd", so a CR LF split between two reads still counts
    // as one line end.
    void add(const QByteArray &bytes)
    {
        m_pending += bytes;
        int start = 0;
        for (;;) {
            const int lf = m_pending.indexOf('\n', start);
            if (lf < 0)
                break;
            int end = lf;
            if (end > start && m_pending.at(end - 1) == '\r')
                --end;
            // Decoding waits for the whole line, so a multi-byte character split between two reads
            // is put together first.
            m_emit(QString::fromLocal8Bit(m_pending.constData() + start, end - start));
            start = lf + 1;
        }
        m_pending.remove(0, start);
    }
    // To be called once the stream has ended. Nothing is emitted when the output closed with a
    // line end, so no extra empty line appears.
    void finish()
    {
        if (m_pending.endsWith('\r'))
            m_pending.chop(1);
        if (!m_pending.isEmpty())
            m_emit(QString::fromLocal8Bit(m_pending));
        m_pending.clear();
    }

private:
    std::function<void(const QString &)> m_emit;
    QByteArray m_pending;
};

void appendMemoLine(QsciScintilla *memo, const QString &line)
{
    QString eol;
    switch (memo->eolMode()) {
    case QsciScintilla::EolWindows: eol = QStringLiteral("\r\n"); break;
    case QsciScintilla::EolMac: eol = QStringLiteral("\r"); break;
    default: eol = QStringLiteral("\n"); break;
    }
    const int len = memo->length();
    bool atLineStart = len == 0;
    if (!atLineStart) {
        const QString all = memo->text();
        atLineStart = all.endsWith(QLatin1Char('\n')) || all.endsWith(QLatin1Char('\r'));
    }
    // The line end goes in front of the new line, not behind it, so the memo doesn't finish with
    // an empty line.
    memo->append(atLineStart ? line : eol + line);
    const int last = memo->lines() - 1;
    // When the text ends in a line end, the last line is empty and the caret goes to the one
    // before it.
    const int lineNo = memo->text(last).isEmpty() && last > 0 ? last - 1 : last;
    memo->setCursorPosition(lineNo, 0);
    memo->ensureLineVisible(lineNo);
}

} // namespace

namespace {
// Set only while RunExternalTool waits; null means there is nothing to stop.
QProcess *runningTool = nullptr;
bool toolStopRequested = false;
} // namespace

void StopExternalTool()
{
    // A second request during the same run does nothing, so kill is called once.
    if (!runningTool || toolStopRequested)
        return;
    toolStopRequested = true;
    runningTool->kill();
}

TqxToolRun RunExternalTool(const QString &program, const QStringList &arguments, const ToolLineSink &onLine,
                           const QProcessEnvironment *environment, int timeoutMs)
{
    TqxToolRun r;
    // Keeps the windows painted while the tool runs but lets no command of
    // the user start meanwhile; notes Esc.
    qxui::BusyScope busy;

    auto emitLine = [&](const QString &line) {
        if (onLine)
            onLine(line);
    };
    // Each stream keeps its own unfinished line, so a partial line of one is
    // never glued to a line of the other.
    LineSplitter out(emitLine), err(emitLine);

    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    // A tool that tries to read input meets the end of file at once instead of waiting for it.
    process.setStandardInputFile(QProcess::nullDevice());
    if (environment)
        process.setProcessEnvironment(*environment);
    process.start(program, arguments, QIODevice::ReadOnly);
    if (!process.waitForStarted(-1))
        return r;
    r.Started = true;

    // Clears runningTool on every way out. It is declared after process and so destroyed before
    // it, which keeps StopExternalTool from ever reaching a dead QProcess.
    struct Running {
        explicit Running(QProcess *p)
        {
            runningTool = p;
            toolStopRequested = false;
        }
        ~Running() { runningTool = nullptr; }
    } running(&process);
    QElapsedTimer clock;
    clock.start();

    // Takes what both streams hold at the moment, output before errors. The order within a stream
    // is kept, but not the order between the two.
    auto drain = [&] {
        process.setReadChannel(QProcess::StandardOutput);
        const QByteArray o = process.readAll();
        if (!o.isEmpty())
            out.add(o);
        process.setReadChannel(QProcess::StandardError);
        const QByteArray e = process.readAll();
        if (!e.isEmpty())
            err.add(e);
    };
    while (process.state() != QProcess::NotRunning) {
        // The short wait bounds how late Esc and the timeout are noticed while the tool is silent.
        process.waitForReadyRead(50);
        drain();
        if (qxui::escapePressed() || (timeoutMs >= 0 && clock.hasExpired(timeoutMs)))
            StopExternalTool();
    }
    process.waitForFinished(-1);
    // Output written between the last read and the end of the process is still waiting here;
    // finish must come after it.
    drain();
    out.finish();
    err.finish();
    r.Stopped = toolStopRequested;
    // Tested before the exit status, because a killed process also reports an abnormal exit and
    // would pass for a crash.
    if (r.Stopped)
        return r;
    if (process.exitStatus() != QProcess::NormalExit)
        r.Crashed = true;
    else
        r.ExitCode = process.exitCode();
    return r;
}

int ExecToolToMemo(const QString &program, const QStringList &arguments, QsciScintilla *memo,
                   const ToolLineSink &onLine)
{
    const TqxToolRun r = RunExternalTool(program, arguments, [&](const QString &line) {
        if (memo) {
            appendMemoLine(memo, line);
            // Painted at once, as a plain update would wait for the event loop.
            memo->repaint();
        }
        if (onLine)
            onLine(line);
    });
    if (!r.Started)
        return ToolNotStarted;
    if (r.Stopped)
        return ToolStopped;
    if (r.Crashed)
        return ToolCrashed;
    return r.ExitCode;
}

QString GetShortPath(const QString &path)
{
    // The tools get their arguments as a list, so a path needs no short form
    // to survive blanks; what matters is that it exists and ends in the
    // separator, as callers append the file name to it.
    const QFileInfo fi(path);
    if (path.isEmpty() || !fi.exists())
        return QString();
    QString r = QDir::toNativeSeparators(fi.absoluteFilePath());
    if (!r.endsWith(QDir::separator()))
        r += QDir::separator();
    return r;
}
