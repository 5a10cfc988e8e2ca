/*
 * Gathers facts about the running program, the client library, the operating system and the user,
 * turns them into an aligned text report and shows it in a modal dialog. TSupportEnv::Current()
 * reads the live values, BuildReport() formats the values it is given, and ShowWindow() joins the
 * lines into the text box. Copying and printing take their text back from that box, so what leaves
 * the dialog is what the user sees. Printing goes through the static PrintHook, which has to be
 * set before the dialog is constructed, because the constructor reads it once to enable the
 * command.
 */
#include "shell/help/fsupport.h"

#include "core/ui/qxbuttonrow.h"
#include "platform/base/qxwords.h"
#include "shell/objectlist/fobject_host.h"
#include "platform/ui/qxdialogs.h"
#include "platform/ui/qximages.h"
#include "platform/ui/qxexcept.h"
#include "core/ui/qxsub_msg.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSysInfo>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/pg/pgconnection.h"

#if defined(Q_OS_UNIX)
#include <grp.h>
#include <pwd.h>
#include <unistd.h>
#endif

TfrmSupport::TPrintLinesProc TfrmSupport::PrintHook;

namespace {

// Labels are padded to 19 display columns (a full-width character takes
// two), so the values line up below each other.
QString label(const QString &text)
{
    // Codes from 0x1100 up count as two columns, lower ones as one. "OS" is 2 wide and gets 17
    // blanks, "プログラムのパス" is 16 wide and gets 3. A label wider than 19 gets no padding: qMax keeps
    // the blank count from going negative, and its value starts further right.
    int width = 0;
    for (const QChar c : text)
        width += c.unicode() >= 0x1100 ? 2 : 1;
    return QStringLiteral("  ") + text + QString(qMax(0, 19 - width), QLatin1Char(' ')) + QStringLiteral(": ");
}

// 160003 gives "16.3" (160003 / 10000 and the remainder 3); 90624 gives "9.6.24" (9, then 906 %
// 100, then 24). Zero, the default of LibpqVersion, and negative numbers give "Unknown".
QString libpqVersionText(int v)
{
    if (v <= 0)
        return QStringLiteral("Unknown");
    // 100000 and later: major * 10000 + minor; before: major * 10000 + minor * 100 + patch.
    if (v >= 100000)
        return QStringLiteral("%1.%2").arg(v / 10000).arg(v % 10000);
    return QStringLiteral("%1.%2.%3").arg(v / 10000).arg(v / 100 % 100).arg(v % 100);
}

} // namespace

TSupportEnv TSupportEnv::Current()
{
    TSupportEnv env;
    env.Version = QCoreApplication::applicationVersion();
    // When the application object carries no version, the one compiled into the program stands in.
    if (env.Version.isEmpty())
        env.Version = QStringLiteral(QX_PROGRAM_VERSION);
    env.ProgramPath = QDir::toNativeSeparators(QCoreApplication::applicationFilePath());
    env.LibpqVersion = pg::libraryVersion();
#if defined(Q_OS_UNIX)
    // canonicalFilePath() follows symbolic links, so the report names the real file; it returns an
    // empty string when that file does not exist.
    const QString libpq = pg::libraryFile();
    if (!libpq.isEmpty())
        env.LibpqPath = QFileInfo(libpq).canonicalFilePath();
    // The effective IDs are used, those the process acts with. getpwuid() returns a pointer to
    // shared storage that a later call may overwrite, so the name is copied at once.
    if (const passwd *pw = getpwuid(geteuid()))
        env.User = QString::fromLocal8Bit(pw->pw_name);
    // The primary group first, then the supplementary ones.
    QVector<gid_t> ids{getegid()};
    // Called with size 0, getgroups() only returns the count. If the second call fails it returns
    // -1, the loop does not run and the primary group stands alone. The contains() test is needed
    // because the supplementary list may repeat the primary group.
    const int n = getgroups(0, nullptr);
    if (n > 0) {
        QVector<gid_t> more(n);
        const int got = getgroups(n, more.data());
        for (int i = 0; i < got; ++i)
            if (!ids.contains(more.at(i)))
                ids << more.at(i);
    }
    // An ID without an entry in the group database is listed by its number instead of being
    // dropped.
    for (gid_t id : ids)
        if (const group *g = getgrgid(id))
            env.Groups << QString::fromLocal8Bit(g->gr_name);
        else
            env.Groups << QString::number(id);
#else
    // Groups and LibpqPath stay empty on this branch, so the report shows "Unknown" for the rights
    // and a blank library path.
    env.User = qEnvironmentVariable("USERNAME");
#endif
    const QString pretty = QSysInfo::prettyProductName();
    // The four values go in with one arg() call, so a percent sign inside one of them is not taken
    // for a placeholder of the next.
    if (!pretty.isEmpty() && pretty != QLatin1String("Unknown"))
        env.OS = QStringLiteral("%1 (%2 %3, %4)")
                     .arg(pretty, QSysInfo::kernelType(), QSysInfo::kernelVersion(),
                          QSysInfo::currentCpuArchitecture());
    env.Path = qEnvironmentVariable("PATH");
    env.PathSeparator = QDir::listSeparator();
    return env;
}

QStringList TfrmSupport::BuildReport(const TSupportEnv &env)
{
    QStringList r;
    r << QStringLiteral("【Quillon情報】");
    r << label(QStringLiteral("バージョン")) + env.Version;
    r << label(QStringLiteral("プログラムのパス")) + env.ProgramPath;
    r << QString() << QStringLiteral("【PostgreSQL情報】");
    r << label(QStringLiteral("libpqのパス")) + env.LibpqPath;
    r << label(QStringLiteral("libpqのバージョン")) + libpqVersionText(env.LibpqVersion);
    r << QString() << QStringLiteral("【OS情報】");
    r << label(QStringLiteral("OS")) + (env.OS.isEmpty() ? QStringLiteral("Unknown") : env.OS);
    r << label(QStringLiteral("ユーザ")) + (env.User.isEmpty() ? QStringLiteral("Unknown") : env.User);
    r << label(QStringLiteral("ユーザ権限"))
             + (env.Groups.isEmpty() ? QStringLiteral("Unknown") : env.Groups.join(QStringLiteral(", ")));
    // Every entry of the search path on a line of its own, the one after the
    // last separator included (blank when the value ends in one).
    const QStringList parts = env.Path.split(env.PathSeparator.isNull() ? QDir::listSeparator() : env.PathSeparator);
    // Splitting an empty PATH still yields one empty entry, so this line is always there.
    // "/bin:/usr/bin:" gives "/bin", "/usr/bin" and "", hence three lines.
    r << label(QStringLiteral("PATH環境変数")) + parts.value(0);
    // 23 is the width label() produces: 2 leading blanks, 19 for the text and 2 for ": ". Change
    // them together or the entries no longer line up.
    for (int i = 1; i < parts.size(); ++i)
        r << QString(23, QLatin1Char(' ')) + parts.at(i);
    return r;
}

TfrmSupport::TfrmSupport(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSupport"));
    setWindowTitle(QStringLiteral("サポート情報"));
    auto *lay = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    actOutput = new QAction(QString::fromUtf8(qxwords::OutputPCaption), this);
    actOutput->setObjectName(QStringLiteral("actOutput"));
    actCopy = new QAction(QString::fromUtf8(qxwords::ClipboardOutputCaption), this);
    actCopy->setObjectName(QStringLiteral("actCopy"));
    actPrint = new QAction(QString::fromUtf8(qxwords::PrintCaption), this);
    actPrint->setObjectName(QStringLiteral("actPrint"));
    qxui::setImage(actOutput, 36);
    qxui::setImage(actCopy, 21);
    qxui::setImage(actPrint, 98);
    actPrint->setEnabled(bool(PrintHook));
    auto *menu = new QMenu(this);
    menu->addActions({actCopy, actPrint});
    btnOutput = new QToolButton(this);
    btnOutput->setObjectName(QStringLiteral("btnOutput"));
    // The button's main part triggers actOutput, which merely opens the menu, so both the button
    // and its arrow lead to copy and print.
    btnOutput->setDefaultAction(actOutput);
    btnOutput->setMenu(menu);
    btnOutput->setPopupMode(QToolButton::MenuButtonPopup);
    btnOutput->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar->addWidget(btnOutput);
    bar->addStretch();
    lay->addLayout(bar);
    txtSupport = new QPlainTextEdit(this);
    txtSupport->setObjectName(QStringLiteral("txtSupport"));
    txtSupport->setReadOnly(true);
    txtSupport->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtSupport->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtSupport->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont f(QString::fromUtf8(qxwords::DefaultFontName));
    f.setStyleHint(QFont::Monospace);
    txtSupport->setFont(f);
    lay->addWidget(txtSupport, 1);
    // btnOK is null until this call receives it, so the connect on it below has to come later.
    lay->addLayout(NewOkRow(this, btnOK, QStringLiteral("OK"), QStringLiteral("btnOK")));
    resize(560, 420);
    setWindowFlags((windowFlags() | Qt::MSWindowsFixedSizeDialogHint) & ~Qt::WindowContextHelpButtonHint);

    connect(btnOK, &QPushButton::clicked, this, [this] { actExitExecute(); });
    connect(actOutput, &QAction::triggered, this, [this] { actOutputExecute(); });
    connect(actCopy, &QAction::triggered, this, [this] { actCopyExecute(); });
    connect(actPrint, &QAction::triggered, this, [this] { qxui::guarded([this] { actPrintExecute(); }); });
}

void TfrmSupport::actExitExecute()
{
    accept();
}

void TfrmSupport::actOutputExecute()
{
    btnOutput->showMenu();
}

void TfrmSupport::actCopyExecute()
{
    QApplication::clipboard()->setText(txtSupport->toPlainText());
    ShowMsg(QString::fromUtf8(qxwords::WroteClipboard), MB_ICONINFORMATION);
}

void TfrmSupport::actPrintExecute()
{
    // The method is public and can be called while the action is disabled; calling an empty
    // std::function would throw.
    if (!PrintHook)
        return;
    PrintHook(QStringLiteral("サポート情報"), txtSupport->toPlainText().split(QLatin1Char('\n')));
    activateWindow();
    txtSupport->setFocus();
}

int TfrmSupport::ShowWindow()
{
    QWidget *main = SessionHostWindow();
    TfrmSupport dlg(main);
    dlg.txtSupport->setPlainText(BuildReport(TSupportEnv::Current()).join(QLatin1Char('\n')));
    // Centres the dialog on the main window: for a window at (100, 100) of 800 x 600 the centre is
    // (499, 399), the 560 x 420 dialog's own centre is (279, 209), so it moves to (220, 190).
    // Without a main window the placement is left to the system.
    if (main)
        dlg.move(main->geometry().center() - dlg.rect().center());
    return qxui::Dialogs::exec(&dlg);
}
