/*
 * Maps windows to topic numbers and opens the matching place in a local HTML book with the
 * system's URL handler. An application-wide event filter catches F1, ContextOfWidget() walks up
 * from the focused widget to find a number, and ShowContext() turns it into a URL that openPage()
 * checks and opens. The folder override is shared by all instances, and hlpMain points to the
 * first instance created for as long as that one lives.
 */
#include "shell/help/qxhhelp.h"

#include "core/options/qxsub_globals.h"
#include "core/ui/qxsub_msg.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QKeyEvent>
#include <QWidget>

THTMLHelp *hlpMain = nullptr;

namespace {

// A function-local static is built on first use, so the folder can be set or read at any time
// during start-up.
QString &helpDirOverride()
{
    static QString dir;
    return dir;
}

// The keys have to equal the class name the meta-object reports, character for character. Two
// classes may share a topic, as TfrmConst and TfrmPreview do with 12100. 0 cannot serve as a
// topic, since it means "not found" to the callers.
const QHash<QString, int> &contextTable()
{
    static const QHash<QString, int> table = {
        {QStringLiteral("TfrmMain"), 100},          {QStringLiteral("TfrmLogon"), 200},
        {QStringLiteral("TfrmObject"), 10100},      {QStringLiteral("TfrmTable"), 10200},
        {QStringLiteral("TfrmIndex"), 10300},       {QStringLiteral("TfrmView"), 10400},
        {QStringLiteral("TfrmTrigger"), 11200},     {QStringLiteral("TfrmSeq"), 11300},
        {QStringLiteral("TfrmConst"), 12100},       {QStringLiteral("TfrmPreview"), 12100},
        {QStringLiteral("TfrmRule"), 12200},        {QStringLiteral("TfrmExecProc"), 20100},
        {QStringLiteral("TfrmScriptOption"), 20300}, {QStringLiteral("TfrmPrint"), 20400},
        {QStringLiteral("TfrmMatrix"), 20700},      {QStringLiteral("TfrmGrant"), 20800},
        {QStringLiteral("TfrmAnalyze"), 20900},     {QStringLiteral("TfrmGrep"), 21100},
        {QStringLiteral("TfrmDataGenerate"), 21200}, {QStringLiteral("TfrmProject"), 21300},
        {QStringLiteral("TfrmXlsSQL"), 21400},      {QStringLiteral("TfrmSQL"), 30100},
        {QStringLiteral("TfrmExecScript"), 30200},  {QStringLiteral("TfrmField"), 30300},
        {QStringLiteral("TfrmTemplate"), 30400},    {QStringLiteral("TfrmUserList"), 40100},
        {QStringLiteral("TfrmUser"), 40200},        {QStringLiteral("TfrmSchema"), 40300},
        {QStringLiteral("TfrmRole"), 40400},        {QStringLiteral("TfrmStorage"), 40500},
        {QStringLiteral("TfrmTBS"), 40600},         {QStringLiteral("TfrmSession"), 40900},
        {QStringLiteral("TfrmLock"), 41100},        {QStringLiteral("TfrmDB"), 41200},
        {QStringLiteral("TfrmExp"), 41400},         {QStringLiteral("TfrmImp"), 41500},
        {QStringLiteral("TfrmLoader"), 41600},      {QStringLiteral("TfrmOption"), 50100},
        {QStringLiteral("TfrmEditorOption"), 50200}, {QStringLiteral("TfrmNameTable"), 50300},
        {QStringLiteral("TfrmUserCommand"), 50400}, {QStringLiteral("TfrmXLSSetup"), 50500},
        {QStringLiteral("TfrmComp"), 50600},        {QStringLiteral("TfrmDDLExec"), 50700},
        {QStringLiteral("TfrmDDLPreview"), 50800},  {QStringLiteral("TfrmPerform"), 51000},
        {QStringLiteral("TfrmSQLBldConnect"), 51100}, {QStringLiteral("TfrmSQLCatch"), 51200},
        {QStringLiteral("TfrmSQLCRUD"), 51300},     {QStringLiteral("TfrmComment"), 51501},
        {QStringLiteral("TfrmIndexAdviser"), 51600},
    };
    return table;
}

const QString BookFile = QStringLiteral("quillon.html");

} // namespace

THTMLHelp::THTMLHelp(QObject *AOwner) : QObject(AOwner)
{
    // Without an application object no filter is installed and F1 stays unhandled, so create the
    // instance after the QApplication.
    if (qApp)
        qApp->installEventFilter(this);
    if (!hlpMain)
        hlpMain = this;
}

THTMLHelp::~THTMLHelp()
{
    // A second instance must not clear the pointer while the first is still in use.
    if (hlpMain == this)
        hlpMain = nullptr;
}

QString THTMLHelp::HelpDir()
{
    if (!helpDirOverride().isEmpty())
        return helpDirOverride();
    // No separator is inserted here, so ProgramDir has to end in a slash.
    return ProgramDir + QStringLiteral("help/");
}

void THTMLHelp::SetHelpDir(const QString &dir)
{
    // "/opt/book" is stored as "/opt/book/", because BookFile is appended directly. An empty
    // string stays empty and brings back the default folder.
    helpDirOverride() = dir.isEmpty() || dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/');
}

int THTMLHelp::ContextOf(const QString &className)
{
    return contextTable().value(className, 0);
}

int THTMLHelp::ContextOfWidget(const QWidget *w)
{
    // The walk starts at the widget itself and also crosses from a dialog to its parent window, so
    // a dialog whose class has no entry, such as TfrmSupport, gets the topic of the window it
    // belongs to. At each step the property wins over the class; a property of 0 or less is
    // ignored.
    for (const QWidget *p = w; p; p = p->parentWidget()) {
        const QVariant own = p->property("HelpContext");
        if (own.isValid() && own.toInt() > 0)
            return own.toInt();
        const int n = ContextOf(QLatin1String(p->metaObject()->className()));
        if (n)
            return n;
    }
    return 0;
}

// 10100 becomes "quillon.html#h10100". The number is not looked up in the table, so the book needs
// an anchor of that name.
QUrl THTMLHelp::TopicUrl(int context)
{
    if (context <= 0)
        return QUrl();
    QUrl url = QUrl::fromLocalFile(HelpDir() + BookFile);
    url.setFragment(QStringLiteral("h") + QString::number(context));
    return url;
}

QUrl THTMLHelp::ContentsUrl()
{
    return QUrl::fromLocalFile(HelpDir() + BookFile);
}

namespace {

bool openPage(const QUrl &url)
{
    // toLocalFile() leaves the fragment out, so the test concerns the book file and not the
    // anchor.
    if (!QFileInfo::exists(url.toLocalFile())) {
        ShowMsg(QStringLiteral("ヘルプファイルが見つかりません。\r\n") + QDir::toNativeSeparators(url.toLocalFile()),
                MB_ICONERROR);
        return false;
    }
    // Success means that the system accepted the request, not that the page was displayed.
    if (!QDesktopServices::openUrl(url)) {
        ShowMsg(QStringLiteral("ヘルプファイルを開けません。\r\n") + QDir::toNativeSeparators(url.toLocalFile()),
                MB_ICONERROR);
        return false;
    }
    return true;
}

} // namespace

bool THTMLHelp::ShowContext(int context)
{
    const QUrl url = context > 0 ? TopicUrl(context) : ContentsUrl();
    return openPage(url.isEmpty() ? ContentsUrl() : url);
}

bool THTMLHelp::ShowContents()
{
    return openPage(ContentsUrl());
}

bool THTMLHelp::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier)
        return false;
    // Only the widget the key goes to answers (the application sees the
    // event once per receiver up the chain).
    auto *w = qobject_cast<QWidget *>(watched);
    // A key the focused widget ignores is offered to its parents, and the filter sees each of
    // those deliveries. Without this test a focused widget that keeps F1 would still bring up help
    // through its parent. When nothing has the focus, the first widget to receive the key answers.
    if (!w || (QApplication::focusWidget() && w != QApplication::focusWidget()))
        return false;
    if (w->property("TakesHelpKey").toBool())
        return false;
    ShowContext(ContextOfWidget(w));
    // The key is consumed even if the page could not be opened, since the user has already been
    // told.
    return true;
}
