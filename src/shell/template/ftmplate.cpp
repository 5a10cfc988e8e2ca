/*
 * Shows an SQL reference, read from .tpl files, as a searchable tree beside a read-only text view.
 * ShowWindow reuses the visible window or builds one, and LoadReference reads the chosen version's
 * file into FRef, from which BuildTree fills the tree. Each tree item carries a line number that
 * ShowLines turns back into text. A new search word only rebuilds the tree, while a new version
 * reads its file first. The window's position is restored before it is shown and saved by the
 * destructor.
 */
#include "shell/template/ftmplate.h"

#include "platform/base/qxwords.h"
#include "shell/objectlist/fobject_host.h"
#include "platform/ui/qxbusy.h"
#include "platform/ui/qxexcept.h"
#include "platform/ui/qximages.h"
#include "core/editor/qxmemo.h"
#include "core/options/qxreg.h"
#include "core/ui/qxstdctl.h"
#include "core/options/qxsub_globals.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QSplitter>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Returned by reference so that SetTemplateDir can assign through it; while it is empty,
// TemplateDir() falls back to ProgramDir.
QString &templateDirOverride()
{
    static QString dir;
    return dir;
}

enum { LineRole = Qt::UserRole + 1 };

// The indicator that paints the title lines blue.
enum { TitleIndicator = 9 };

} // namespace

QString TfrmTemplate::TemplateDir()
{
    return templateDirOverride().isEmpty() ? ProgramDir : templateDirOverride();
}

// Callers append file names directly to the folder, so a missing final slash is added: "ref"
// becomes "ref/". An empty string stays empty and restores the default folder.
void TfrmTemplate::SetTemplateDir(const QString &dir)
{
    templateDirOverride() = dir.isEmpty() || dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/');
}

TfrmTemplate::TfrmTemplate(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmTemplate"));
    setWindowTitle(QStringLiteral("SQL リファレンス"));
    setWindowIcon(qxui::imageIcon(93));
    // Closing destroys the window, and that is what runs SavePosition and resets the pointer held
    // in ShowWindow.
    setAttribute(Qt::WA_DeleteOnClose);

    auto *split = new QSplitter(this);
    auto *left = new QWidget(split);
    auto *leftLay = new QVBoxLayout(left);
    leftLay->setContentsMargins(0, 0, 0, 0);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QString::fromUtf8(qxwords::Search), left));
    txtFind = new TqxStrEdit(left);
    txtFind->setObjectName(QStringLiteral("txtFind"));
    txtFind->setAutoSave(true);
    top->addWidget(txtFind, 1);
    top->addWidget(new QLabel(QStringLiteral("Ver."), left));
    cmbVersion = new TqxComboBox(left);
    cmbVersion->setObjectName(QStringLiteral("cmbVersion"));
    cmbVersion->setEditable(false);
    top->addWidget(cmbVersion);
    leftLay->addLayout(top);
    lstTemplate = new QTreeWidget(left);
    lstTemplate->setObjectName(QStringLiteral("lstTemplate"));
    lstTemplate->setHeaderHidden(true);
    lstTemplate->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstTemplate->setSelectionMode(QAbstractItemView::SingleSelection);
    leftLay->addWidget(lstTemplate, 1);
    txtSQL = new TqxMemo(split);
    txtSQL->setObjectName(QStringLiteral("txtSQL"));
    ApplyEditorSetting(txtSQL);
    txtSQL->setReadOnly(true);
    // This style recolours the text itself; ShowLines later fills the indicator over the title
    // lines.
    txtSQL->SendScintilla(QsciScintilla::SCI_INDICSETSTYLE, TitleIndicator, QsciScintilla::INDIC_TEXTFORE);
    txtSQL->SendScintilla(QsciScintilla::SCI_INDICSETFORE, TitleIndicator, 0xFF0000); // BGR: blue
    split->addWidget(left);
    split->addWidget(txtSQL);
    split->setStretchFactor(1, 1);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(2, 2, 2, 2);
    lay->addWidget(split);
    resize(760, 480);

    // The change of selection is acted on after a short pause, so running
    // through the tree with the arrow keys stays smooth.
    FChangeTimer = new QTimer(this);
    FChangeTimer->setSingleShot(true);
    FChangeTimer->setInterval(50);
    connect(FChangeTimer, &QTimer::timeout, this, [this] { lstTemplateChange(); });
    // Each move restarts the 50 ms wait, so only the item reached last is shown. BuildTree clears
    // the flag so that its own clearing and selecting do not start the timer.
    connect(lstTemplate, &QTreeWidget::currentItemChanged, this, [this] {
        if (FChangeAttached)
            FChangeTimer->start();
    });
    // The activated signal comes only from a choice by the user, so filling the box in ShowWindow
    // loads nothing. Loading can throw, and exceptions must not escape through Qt's signal
    // delivery.
    connect(cmbVersion, QOverload<int>::of(&QComboBox::activated), this,
            [this] { qxui::guarded([this] { cmbVersionChange(); }); });
    // Typed text is shown in upper case.
    connect(txtFind, &QLineEdit::textEdited, this, [this](const QString &t) {
        const QString up = t.toUpper();
        if (up != t) {
            // setText moves the cursor to the end, so its place is put back to let the user type
            // in the middle of a word. It does not emit textEdited, so this handler is not entered
            // again.
            const int pos = txtFind->cursorPosition();
            txtFind->setText(up);
            txtFind->setCursorPosition(pos);
        }
    });
    txtFind->installEventFilter(this);
}

TfrmTemplate::~TfrmTemplate()
{
    SavePosition();
}

// Leaving the search box applies its word. The event is still passed on, so the edit does its own
// focus handling.
bool TfrmTemplate::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == txtFind && event->type() == QEvent::FocusOut)
        txtFindExit();
    return QWidget::eventFilter(watched, event);
}

TfrmTemplate *TfrmTemplate::ShowWindow(const QString &SelectWord)
{
    // Turns null by itself when the window is destroyed, so it never dangles.
    static QPointer<TfrmTemplate> open;
    // (a closed window waits hidden for its deletion: it does not count)
    if (TfrmTemplate *w = open.data(); w && w->isVisible()) {
        const QString word = SelectWord.toUpper().trimmed();
        // An empty or unchanged word keeps the present tree and selection, and the window is
        // merely brought forward.
        if (!word.isEmpty() && word != w->txtFind->text()) {
            w->txtFind->setText(word);
            w->txtFind->Save();
            w->BuildTree();
        }
        w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
        w->show();
        w->raise();
        w->activateWindow();
        w->txtFind->setFocus();
        return w;
    }
    QWidget *main = SessionHostWindow();
    auto *w = new TfrmTemplate(main);
    open = w;
    // Qt keeps a tool window above its parent. The flag is set before show() because changing
    // window flags hides a widget.
    if (main)
        w->setWindowFlag(Qt::Tool, true);
    // The version names: the reference files of the folder, sorted; the
    // last one is chosen.
    QStringList versions;
    for (const QFileInfo &fi : QDir(TemplateDir()).entryInfoList(QDir::Files))
        if (fi.suffix().compare(QLatin1String("tpl"), Qt::CaseInsensitive) == 0)
            versions << fi.completeBaseName();
    std::sort(versions.begin(), versions.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    w->cmbVersion->addItems(versions);
    // With no reference file the index is -1, which leaves the box without a choice and its
    // current text empty.
    w->cmbVersion->setCurrentIndex(versions.size() - 1);
    // Upper-cased here because the textEdited handler does not see text set by code.
    w->txtFind->setText(SelectWord.toUpper().trimmed());
    try {
        w->LoadReference();
    } catch (...) {
        // The window was never shown, so no close would delete it; the error goes on to the
        // caller.
        delete w;
        throw;
    }
    w->txtFind->Save();
    w->LoadPosition();
    w->show();
    w->txtFind->setFocus();
    return w;
}

void TfrmTemplate::LoadReference()
{
    QString file;
    // The folder is searched rather than the path composed, since the suffix may be in any case,
    // such as "x.TPL" on a case-sensitive file system. The composed path below serves when nothing
    // matches.
    for (const QFileInfo &fi : QDir(TemplateDir()).entryInfoList(QDir::Files))
        if (fi.suffix().compare(QLatin1String("tpl"), Qt::CaseInsensitive) == 0
            && fi.completeBaseName() == cmbVersion->currentText())
            file = fi.filePath();
    if (file.isEmpty())
        file = TemplateDir() + cmbVersion->currentText() + QStringLiteral(".tpl");
    // A file that cannot be read leaves the tree as it was.
    const QStringList lines = tpl::ReadFile(file);
    FRef.SetLines(lines);
    BuildTree();
}

// Rebuilds the tree from the lines already in FRef, filtered by the search word; the file is not
// read again.
void TfrmTemplate::BuildTree()
{
    qxui::BusyScope busy;
    FChangeAttached = false;
    // A change still waiting from the old tree would otherwise fire after the rebuild and replace
    // the editor's text.
    FChangeTimer->stop();
    lstTemplate->clear();
    const QString word = txtFind->text().trimmed();
    for (const tpl::Node &n : FRef.Tree(word)) {
        auto *item = new QTreeWidgetItem(lstTemplate, {n.caption});
        item->setIcon(0, qxui::imageIcon(n.category ? 72 : 93));
        item->setData(0, LineRole, n.line);
        for (const tpl::Node &c : n.children) {
            auto *child = new QTreeWidgetItem(item, {c.caption});
            child->setIcon(0, qxui::imageIcon(93));
            child->setData(0, LineRole, c.line);
        }
        item->setExpanded(n.category);
    }
    if (lstTemplate->topLevelItemCount() > 0) {
        QTreeWidgetItem *first = lstTemplate->topLevelItem(0);
        lstTemplate->scrollToItem(first, QAbstractItemView::PositionAtTop);
        // This is also the fallback when a word is given but no caption holds it; the editor's
        // text then stays too.
        lstTemplate->setCurrentItem(first);
        // The first node, in tree order, whose caption holds the word, is
        // selected and shown; without a word the editor keeps its text.
        if (!word.isEmpty()) {
            QTreeWidgetItemIterator it(lstTemplate);
            // The iterator visits a parent before its children, so a matching category wins over
            // the entries below it. Case counts in the comparison, and the word is in upper case.
            for (; *it; ++it)
                if ((*it)->text(0).contains(word, Qt::CaseSensitive)) {
                    lstTemplate->setCurrentItem(*it);
                    lstTemplate->scrollToItem(*it);
                    // Called directly because the selection signal is ignored while the tree is
                    // being built.
                    ShowLines(*it);
                    break;
                }
        }
    }
    FChangeAttached = true;
}

// Replaces the editor's text with the lines belonging to the item and marks the titles among them.
// Scintilla ignores text changes while read-only, so that state is lifted for the duration.
void TfrmTemplate::ShowLines(QTreeWidgetItem *item)
{
    txtSQL->setReadOnly(false);
    // No item gives line -1, which can happen when the tree is empty.
    const int line = item ? item->data(0, LineRole).toInt() : -1;
    const QList<tpl::ShownLine> lines = FRef.Shown(line);
    QStringList texts;
    for (const tpl::ShownLine &l : lines)
        texts << l.text;
    txtSQL->setText(texts.join(QLatin1Char('\n')));
    txtSQL->SendScintilla(QsciScintilla::SCI_SETINDICATORCURRENT, TitleIndicator);
    for (int i = 0; i < lines.size(); ++i) {
        if (!lines.at(i).title)
            continue;
        // Scintilla positions count bytes, not characters, so both ends are asked of the editor
        // instead of being summed from string lengths. The line end excludes the line break: 40 to
        // 52 fills 12 bytes.
        const long start = txtSQL->SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, i);
        const long end = txtSQL->SendScintilla(QsciScintilla::SCI_GETLINEENDPOSITION, i);
        txtSQL->SendScintilla(QsciScintilla::SCI_INDICATORFILLRANGE, start, end - start);
    }
    txtSQL->setReadOnly(true);
}

// Saving the word before rebuilding makes it the new basis for IsChanged(), so leaving the box
// again without an edit does nothing.
void TfrmTemplate::txtFindExit()
{
    if (!txtFind->IsChanged())
        return;
    txtFind->Save();
    BuildTree();
}

// The search word is kept, so the new version's tree is filtered by it as well.
void TfrmTemplate::cmbVersionChange()
{
    LoadReference();
}

void TfrmTemplate::lstTemplateChange()
{
    ShowLines(lstTemplate->currentItem());
    // The text is already in place here, so a failed jump is dropped without a message.
    try {
        txtSQL->Jump(1);
    } catch (...) {
    }
}

// Without the registry key the window keeps the size given in the constructor.
void TfrmTemplate::LoadPosition()
{
    TqxRegistry reg;
    if (!reg.OpenKey(qxRegistryKey + QStringLiteral("\\GUI\\TEMPLATE"), true))
        return;
    int state = reg.GetInteger(QStringLiteral("WindowState"), 0);
    // A window closed while minimized (1) opens as a normal one, at the last stored normal
    // geometry.
    if (state == 1)
        state = 0;
    if (state == 2) {
        setWindowState(windowState() | Qt::WindowMaximized);
    } else {
        const QRect g = geometry();
        // Each value missing from the registry falls back to the window's present one.
        setGeometry(reg.GetInteger(QStringLiteral("Left"), g.x()), reg.GetInteger(QStringLiteral("Top"), g.y()),
                    reg.GetInteger(QStringLiteral("Width"), g.width()),
                    reg.GetInteger(QStringLiteral("Height"), g.height()));
    }
    reg.CloseKey();
}

void TfrmTemplate::SavePosition()
{
    TqxRegistry reg;
    if (!reg.OpenKey(qxRegistryKey + QStringLiteral("\\GUI\\TEMPLATE"), true))
        return;
    const int state = isMinimized() ? 1 : isMaximized() ? 2 : 0;
    reg.WriteInteger(QStringLiteral("WindowState"), state);
    // Position and size are written only for a normal window. Closing it maximized or minimized
    // stores the state alone, leaving the last normal geometry for a later start.
    if (state == 0) {
        const QRect g = geometry();
        reg.WriteInteger(QStringLiteral("Left"), g.x());
        reg.WriteInteger(QStringLiteral("Top"), g.y());
        reg.WriteInteger(QStringLiteral("Width"), g.width());
        reg.WriteInteger(QStringLiteral("Height"), g.height());
    }
    reg.CloseKey();
}
