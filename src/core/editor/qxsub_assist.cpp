#include "core/editor/qxsub_assist.h"

#include "core/editor/qxmemo.h"
#include "core/sql/qxshownname.h"
#include "core/sql/qxsub_text.h"
#include "sqltext/sqlquote.h"
#include "platform/base/qxwords.h"
#include "platform/ui/qximages.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QSizeGrip>

std::function<QIcon(int)> TqxCodeAssist::ImageProvider = qxui::imageIcon;

namespace {

enum { ImageRole = Qt::UserRole + 1 };

} // namespace

// ---------------------------------------------------------------------------
// Names

QString NormalizeCompletionName(const QString &text)
{
    QString s = text;
    if (s.endsWith(QLatin1Char(';')))
        s.chop(1);
    return sqltext::nameAsRead(s);
}

QString QuoteCompletionName(const QString &text, sqltext::NameCase nameCase)
{
    return sqltext::quoteCatalogIdent(text, nameCase);
}

// ---------------------------------------------------------------------------
// TqxCodeAssist

TqxCodeAssist::TqxCodeAssist(TqxMemo *AEdit, QWidget *AOwner, int X, int Y)
    : QTreeWidget(AOwner), FOwner(AEdit), FBuffer(new QLineEdit(this))
{
    setObjectName(QStringLiteral("CodeAssist"));
    FBuffer->setObjectName(QStringLiteral("buffer"));
    FBuffer->hide();
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFont(QFont(QString::fromUtf8(qxwords::DefaultFontName), 10));
    setMinimumSize(200, 100);
    setFrameShape(QFrame::Box);
    setColumnCount(2);
    header()->setStretchLastSection(false);
    // Resizable by its corner, like a sizing frame.
    auto *grip = new QSizeGrip(this);
    grip->setFixedSize(12, 12);
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, [this](int) {
        if (FInScroll)
            return;
        for (int i = 0; i < 6; ++i)
            AddItems();
    });

    // Placement: below the caret, inside the editor's width.
    const TqxCodeAssistSize &size = AEdit->CASize;
    int w = size.Width, h = size.Height;
    const QPoint origin = AOwner ? AEdit->mapTo(AOwner, QPoint(0, 0)) : QPoint(0, 0);
    int left = origin.x() + X;
    const int top = origin.y() + Y + AEdit->font().pointSize() + 40;
    const int editWidth = AEdit->width();
    if (w > editWidth)
        w = editWidth;
    if (X + w > editWidth - 30) {
        left = origin.x() + qMax(0, editWidth - 30 - w);
        h = 150;
    }
    setGeometry(left, top, qMax(w, 200), qMax(h, 100));
    grip->move(width() - grip->width(), height() - grip->height());
    for (int c = 0; c < 2 && c < size.ColumnWidth.size(); ++c)
        setColumnWidth(c, size.ColumnWidth.at(c));
}

void TqxCodeAssist::SetBuffer(const QString &text)
{
    FBuffer->setText(text);
    FBuffer->setCursorPosition(text.size());
}

void TqxCodeAssist::AddEntry(const QString &caption, const QString &subItem, int image)
{
    CaptionList.append(caption);
    SubItemList.append(subItem);
    ImageList.append(image);
}

void TqxCodeAssist::addRow(int k)
{
    auto *item = new QTreeWidgetItem(this);
    // Names that read alike bare (" t8", t8, "t8 ") are told apart.
    const bool keyword = ImageListW.at(k) == KeywordImage;
    item->setText(0, keyword ? CaptionListW.at(k) : ShownName(CaptionListW.at(k)));
    item->setData(0, NameRole, k);
    item->setText(1, SubItemListW.at(k));
    const int image = ImageListW.at(k);
    item->setData(0, ImageRole, image);
    if (image >= 0 && ImageProvider)
        item->setIcon(0, ImageProvider(image));
}

QString TqxCodeAssist::typedName(bool *quoted) const
{
    // A name typed with its opening double quote stands for what follows
    // the quote, blanks at its ends and its case included; the quote stays
    // in the buffer, so that the committed name (quoted again when it needs
    // it) replaces it too.
    const QString typed = FBuffer->text();
    *quoted = typed.trimmed().startsWith(QLatin1Char('"'));
    if (!*quoted)
        return sqltext::nameAsRead(typed.trimmed());
    const QString t = typed.mid(typed.indexOf(QLatin1Char('"')));
    return t.size() > 1 && !inQuotedName() ? UnquoteIdent(t)
                                            : t.mid(1).replace(QStringLiteral("\"\""), QStringLiteral("\""));
}

void TqxCodeAssist::ShowItems()
{
    bool quoted = false;
    const QString name = typedName(&quoted);
    // A bare word also shows the names that differ from it in case only
    // (and key words in any case), for the user to see and pick; none of
    // them is selected for it.
    const QString bare = FBuffer->text().trimmed();
    CaptionListW.clear();
    SubItemListW.clear();
    ImageListW.clear();
    clear();
    int own = -1, continues = -1;
    for (int i = 0; i < CaptionList.size(); ++i) {
        const QString &entry = CaptionList.at(i);
        const bool keyword = ImageList.at(i) == KeywordImage;
        if (quoted ? !entry.startsWith(name) : !entry.startsWith(bare, Qt::CaseInsensitive))
            continue;
        const int k = int(CaptionListW.size());
        CaptionListW.append(CaptionList.at(i));
        SubItemListW.append(SubItemList.at(i));
        ImageListW.append(ImageList.at(i));
        if (CaptionListW.size() <= ItemMax)
            addRow(k);
        // A key word has no case; a quoted word is never one.
        if (keyword && quoted)
            continue;
        if (own < 0 && isOwnEntry(k, name, quoted))
            own = k;
        if (continues < 0 && (keyword ? entry.startsWith(bare, Qt::CaseInsensitive) : entry.startsWith(name)))
            continues = k;
    }
    const int pick = own >= 0 ? own : continues;
    FOwnSelected = own >= 0;
    FChosen = false;
    while (pick >= topLevelItemCount() && topLevelItemCount() < CaptionListW.size())
        AddItems();
    if (pick >= 0) {
        setCurrentItem(topLevelItem(pick));
        topLevelItem(pick)->setSelected(true);
    } else {
        setCurrentItem(nullptr);
        clearSelection();
    }
}

void TqxCodeAssist::AddItems()
{
    const int rows = topLevelItemCount();
    if (rows < CaptionListW.size())
        addRow(rows);
}

bool TqxCodeAssist::isOwnEntry(int k, const QString &name, bool quoted) const
{
    const QString &entry = CaptionListW.at(k);
    if (ImageListW.at(k) == KeywordImage)
        return !quoted && entry.compare(FBuffer->text().trimmed(), Qt::CaseInsensitive) == 0;
    return entry == name;
}

bool TqxCodeAssist::ownEntrySelected() const
{
    if (!HasSelectedEntry())
        return false;
    const int k = currentItem()->data(0, NameRole).toInt();
    if (k < 0 || k >= CaptionListW.size())
        return false;
    bool quoted = false;
    const QString name = typedName(&quoted);
    return isOwnEntry(k, name, quoted);
}

QString TqxCodeAssist::committedText(int k) const
{
    // A reserved word goes in as it stands. A name is written bare when it
    // is plain lower case, whatever the option for the program's own
    // scripts says, and quoted otherwise.
    const QString &name = CaptionListW.at(k);
    return ImageListW.at(k) == KeywordImage ? name : QuoteCompletionName(name, sqltext::NameCase::Lower);
}

bool TqxCodeAssist::HasSelectedEntry() const
{
    const QTreeWidgetItem *item = currentItem();
    return item && item->isSelected();
}

bool TqxCodeAssist::Commit()
{
    QTreeWidgetItem *item = currentItem();
    if (!HasSelectedEntry())
        return false;
    // The entry's name, never the row's text.
    const int k = item->data(0, NameRole).toInt();
    if (k < 0 || k >= CaptionListW.size())
        return false;
    const int before = FBuffer->cursorPosition();
    const int after = FBuffer->text().size() - before;
    FOwner->ReplaceAroundCaret(before, after, committedText(k));
    return true;
}

bool TqxCodeAssist::OffersOnlyTyped() const
{
    if (!FOwner || CaptionListW.size() != 1)
        return false;
    const QString typed = FBuffer->text();
    if (committedText(0) == typed)
        return true;
    // A key word means the same in any case.
    return ImageListW.first() == KeywordImage && CaptionListW.first().compare(typed, Qt::CaseInsensitive) == 0;
}

bool TqxCodeAssist::inQuotedName() const
{
    const QString t = FBuffer->text().trimmed();
    return t.startsWith(QLatin1Char('"')) && TqxMemo::InQuotedName(t);
}

void TqxCodeAssist::closeWhenOnlyTyped()
{
    if (OffersOnlyTyped())
        FOwner->CloseCodeAssist();
}

void TqxCodeAssist::passToEditor(QEvent *e)
{
    if (!FOwner)
        return;
    if (e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        QKeyEvent copy(QEvent::KeyPress, k->key(), k->modifiers(), k->text(), k->isAutoRepeat(),
                       ushort(k->count()));
        QApplication::sendEvent(FOwner, &copy);
    } else if (e->type() == QEvent::InputMethod) {
        auto *m = static_cast<QInputMethodEvent *>(e);
        QInputMethodEvent copy(m->preeditString(), m->attributes());
        copy.setCommitString(m->commitString(), m->replacementStart(), m->replacementLength());
        QApplication::sendEvent(FOwner, &copy);
    }
}

void TqxCodeAssist::closeAndPass(QEvent *e)
{
    QPointer<TqxMemo> owner(FOwner);
    owner->CloseCodeAssist();
    if (owner)
        passToEditor(e);
}

void TqxCodeAssist::commitAndClose(QKeyEvent *e)
{
    QPointer<TqxMemo> owner(FOwner);
    Commit();
    owner->CloseCodeAssist();
    if (owner && e)
        passToEditor(e);
}

void TqxCodeAssist::textKey(QKeyEvent *e)
{
    if (HasSelectedEntry() && (FChosen || FOwnSelected || nothingTyped()))
        commitAndClose(e);
    else
        closeAndPass(e);
}

void TqxCodeAssist::keyPressEvent(QKeyEvent *e)
{
    const int key = e->key();
    const Qt::KeyboardModifiers mods = e->modifiers();
    const QString text = e->text();
    const bool ctrl = mods & Qt::ControlModifier;

    if (ctrl && key == Qt::Key_Space)
        return;
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // Enter takes the highlighted row. With none, the list goes and
        // the line breaks; with the typed word's own entry, the word is
        // done as a space would end it (the entry goes in, a quoted name
        // still open closed) and the line breaks, in the one key press.
        if (!HasSelectedEntry() || OffersOnlyTyped())
            closeAndPass(e);
        else
            commitAndClose(ownEntrySelected() ? e : nullptr);
        return;
    }
    if (key == Qt::Key_Tab && !(mods & (Qt::ControlModifier | Qt::AltModifier))) {
        commitAndClose(e);
        return;
    }
    if (!ctrl && inQuotedName() && !text.isEmpty() && text.at(0).isPrint()) {
        // Inside a quoted name a blank, a point, a comma is part of the
        // name as typed, not a key that takes an entry. The closing quote
        // ends the name: it stands as typed, and the list goes.
        FBuffer->insert(text);
        passToEditor(e);
        if (!inQuotedName()) {
            FOwner->CloseCodeAssist();
            return;
        }
        ShowItems();
        closeWhenOnlyTyped();
        return;
    }
    if (!ctrl && text.size() == 1 && QStringLiteral(" %,.;").contains(text.at(0))) {
        textKey(e);
        return;
    }
    if (key == Qt::Key_Escape) {
        FOwner->CloseCodeAssist();
        return;
    }
    if (key == Qt::Key_Backspace) {
        if (FBuffer->cursorPosition() == 0) {
            closeAndPass(e);
            return;
        }
        FBuffer->backspace();
        passToEditor(e);
        ShowItems();
        closeWhenOnlyTyped();
        return;
    }
    if (key == Qt::Key_Delete) {
        FBuffer->del();
        passToEditor(e);
        ShowItems();
        closeWhenOnlyTyped();
        return;
    }
    if (key == Qt::Key_Left) {
        if (FBuffer->cursorPosition() == 0) {
            closeAndPass(e);
            return;
        }
        FBuffer->cursorBackward(false);
        passToEditor(e);
        return;
    }
    if (key == Qt::Key_Right) {
        if (FBuffer->cursorPosition() >= FBuffer->text().size()) {
            closeAndPass(e);
            return;
        }
        FBuffer->cursorForward(false);
        passToEditor(e);
        return;
    }
    if (key == Qt::Key_Down) {
        AddItems();
        QTreeWidget::keyPressEvent(e);
        FChosen = true;
        return;
    }
    if (key == Qt::Key_PageDown) {
        for (int i = 0; i < 8; ++i)
            AddItems();
        FInScroll = true;
        QTreeWidget::keyPressEvent(e);
        FInScroll = false;
        FChosen = true;
        return;
    }
    if (key == Qt::Key_End) {
        while (topLevelItemCount() < CaptionListW.size())
            AddItems();
        FInScroll = true;
        QTreeWidget::keyPressEvent(e);
        FInScroll = false;
        FChosen = true;
        return;
    }
    if (key == Qt::Key_Up || key == Qt::Key_PageUp || key == Qt::Key_Home) {
        FInScroll = true;
        QTreeWidget::keyPressEvent(e);
        FInScroll = false;
        FChosen = true;
        return;
    }
    if (ctrl && (key == Qt::Key_V || key == Qt::Key_X)) {
        passToEditor(e);
        return;
    }
    if (!text.isEmpty() && !ctrl && text.at(0).isPrint()) {
        FBuffer->insert(text);
        passToEditor(e);
        ShowItems();
        closeWhenOnlyTyped();
        return;
    }
    QTreeWidget::keyPressEvent(e);
}

void TqxCodeAssist::inputMethodEvent(QInputMethodEvent *e)
{
    if (!e->commitString().isEmpty()) {
        FBuffer->insert(e->commitString());
        passToEditor(e);
        ShowItems();
        closeWhenOnlyTyped();
    }
    e->accept();
}

// Only the left button chooses and puts a name into the text; the others
// leave the text as it is.
void TqxCodeAssist::mousePressEvent(QMouseEvent *e)
{
    QTreeWidget::mousePressEvent(e);
    if (e->button() == Qt::LeftButton && itemAt(e->position().toPoint()))
        FChosen = true;
}

void TqxCodeAssist::mouseDoubleClickEvent(QMouseEvent *e)
{
    QTreeWidget::mouseDoubleClickEvent(e);
    if (e->button() == Qt::LeftButton)
        commitAndClose(nullptr);
}

bool TqxCodeAssist::focusNextPrevChild(bool)
{
    return false;
}

void TqxCodeAssist::focusOutEvent(QFocusEvent *e)
{
    QTreeWidget::focusOutEvent(e);
    QWidget *now = QApplication::focusWidget();
    if (now && now != this && now != FOwner && !isAncestorOf(now) && FOwner)
        FOwner->CloseCodeAssist();
}

void TqxCodeAssist::wheelEvent(QWheelEvent *e)
{
    for (int i = 0; i < 8; ++i)
        AddItems();
    FInScroll = true;
    QTreeWidget::wheelEvent(e);
    FInScroll = false;
}

void TqxCodeAssist::scrollContentsBy(int dx, int dy)
{
    QTreeWidget::scrollContentsBy(dx, dy);
}
