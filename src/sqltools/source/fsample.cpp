/*
 * Shows a sample SQL file in a read-only editor that floats above a source window. ShowWindow
 * creates the dialog on demand, keeps it in the owner's SampleWindow and reloads the text on each
 * call. The constructor restores the saved size and the destructor writes the window's place back,
 * so closing is what saves it.
 */
#include "sqltools/source/fsample.h"

#include "core/editor/qxmemo.h"
#include "platform/base/qxwords.h"
#include "platform/ui/qximages.h"
#include "core/options/qxreg.h"
#include "core/options/qxsub_globals.h"
#include "core/ui/qxsub_msg.h"
#include "core/sql/qxsub_objtype.h"
#include "platform/text/qxtextfile.h"
#include "sqltools/source/fsource.h"
#include "platform/ui/qxtoolkeys.h"
#include "platform/base/objectkind.h"

#include <QAction>
#include <QCursor>
#include <QFile>
#include <QFileInfo>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

QString sampleKey()
{
    return qxRegistryKey + QStringLiteral("\\GUI\\SAMPLE");
}

} // namespace

// Types have a sample of their own; every other kind gets the function sample.
QString TfrmSample::SampleFile(ObjectKind::Code ObjectType)
{
    return ProgramDir + QStringLiteral("sample/") + (ObjectType == ObjectKind::Type ? QStringLiteral("type.sql") : QStringLiteral("function.sql"));
}

TfrmSample::TfrmSample(TfrmSource *AOwner) : QDialog(AOwner, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmSample"));
    // Closing destroys the dialog, which runs the destructor and so saves the place.
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    actExit = bar->addAction(QString::fromUtf8(qxwords::ExitCaption));
    actExit->setObjectName(QStringLiteral("actExit"));
    qxui::setImage(actExit, 42);
    qxui::ToolBarKeys(this, {bar});
    layout->addWidget(bar);
    txtSample = new TqxMemo(this);
    txtSample->setObjectName(QStringLiteral("txtSample"));
    txtSample->setReadOnly(true);
    layout->addWidget(txtSample, 1);
    connect(actExit, &QAction::triggered, this, &QWidget::close);
    resize(560, 420);
    TqxRegistry reg;
    // Checked first, so that without saved settings the default size above stays.
    if (reg.KeyExists(sampleKey()) && reg.OpenKey(sampleKey(), false)) {
        const int state = reg.GetInteger(QStringLiteral("WindowState"), 0);
        if (state == 2) {
            setWindowState(Qt::WindowMaximized);
        } else {
            const int caption = style()->pixelMetric(QStyle::PM_TitleBarHeight);
            // A normal window opens at the mouse, not at a saved position. With a title bar of 30,
            // a cursor at (500, 300) puts the corner at (470, 270).
            move(QCursor::pos() - QPoint(caption, caption));
            resize(reg.GetInteger(QStringLiteral("Width"), width()), reg.GetInteger(QStringLiteral("Height"), height()));
        }
        reg.CloseKey();
    }
}

TfrmSample::~TfrmSample()
{
    WriteWindowSettings(sampleKey(), [this](TqxRegistry &reg) { WriteWindowPlace(reg, this); });
}

void TfrmSample::ShowWindow(TfrmSource *AOwner, ObjectKind::Code ObjectType)
{
    if (!AOwner->SampleWindow) {
        AOwner->SampleWindow = new TfrmSample(AOwner);
        AOwner->SampleWindow->setWindowTitle(GetObjectTypeName(ObjectType) + QStringLiteral(" - サンプル"));
    }
    TfrmSample *w = AOwner->SampleWindow;
    QFile f(SampleFile(ObjectType));
    if (!f.exists() || !f.open(QIODevice::ReadOnly)) {
        ShowMsg(QStringLiteral("ファイルが見つかりません。"), MB_ICONWARNING);
        // Applies to a window that was already open as well, so no text of an earlier call stays
        // on screen.
        w->close();
        return;
    }
    // Scintilla ignores text changes while read-only, so the state is lifted just for the load.
    w->txtSample->setReadOnly(false);
    w->txtSample->setText(qxtext::decode(f.readAll(), GetFileEncoding()));
    w->txtSample->setReadOnly(true);
    w->txtSample->setModified(false);
    // Drops the load from the undo history, so undo cannot bring back the previous text.
    w->txtSample->SendScintilla(QsciScintilla::SCI_EMPTYUNDOBUFFER);
    w->show();
    w->raise();
}
