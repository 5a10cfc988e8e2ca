/*
 * Lets the user edit SQL editor settings by pointing every control at one working copy, FProp. The
 * check boxes, spin box and lists write their value into FProp and then call ApplySample. Colours
 * take a longer path: lstColorsClick hands the colour manager pointers into FProp, a click on the
 * grid or the "no colour" panel writes through them, and OnChange leads to ColorChanged, which
 * updates the dependent fields and redraws the sample. The reserved words stay in their text box
 * until FormOk checks them and stores everything. In the constructor, controls are filled before
 * their handlers are connected, so loading does not count as editing.
 */
#include "shell/options/feoption.h"

#include "platform/base/qxwords.h"
#include "shell/help/qxhhelp.h"

#include "shell/main/fmain.h"
#include "shell/options/qxradiogroup.h"
#include "core/ui/qxbuttonrow.h"
#include "platform/ui/qxdialogs.h"
#include "platform/ui/qxexcept.h"
#include "core/editor/qxmemo.h"
#include "core/ui/qxstdctl.h"
#include "core/qxsub.h"
#include "platform/ui/qxpagetabs.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

// ---------------------------------------------------------------------------
// TColorGrid

TColorGrid::TColorGrid(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("grdColors"));
    // 96 pixels over four columns and four rows keep each cell at least 24 by 24.
    setMinimumSize(96, 96);
}

// Moves the marker without emitting MouseUp, so the colour manager can place it from code without
// that being taken for a click. 16 matches no painted cell and so hides the marker.
void TColorGrid::SetForegroundIndex(int i)
{
    FForeground = i;
    update();
}

void TColorGrid::SetBackgroundIndex(int i)
{
    FBackground = i;
    update();
}

// Turning this off hides the BG marker and also makes mouseReleaseEvent ignore the right button;
// the stored index is left as it is.
void TColorGrid::SetBackgroundEnabled(bool on)
{
    FBackgroundEnabled = on;
    update();
}

QRect TColorGrid::CellRect(int index) const
{
    // Integer division drops the remainder: at a width of 98 each cell is 24 wide and the last 2
    // pixels belong to no cell. Index 6 gives column 2, row 1.
    const int w = width() / 4, h = height() / 4;
    return QRect((index % 4) * w, (index / 4) * h, w, h);
}

int TColorGrid::CellAt(const QPoint &pos) const
{
    // Tests the same rectangles that paintEvent draws from, so hit testing and painting stay in
    // step. A point in the strip left over by the division in CellRect gives -1.
    for (int i = 0; i < 16; ++i)
        if (CellRect(i).contains(pos))
            return i;
    return -1;
}

void TColorGrid::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QList<quint32> &colors = TEditorColorManager::ColorList();
    // Only the 16 real colours are drawn; entry 16 of the list is clNone and has no cell.
    for (int i = 0; i < 16; ++i) {
        // One pixel off each side leaves a visible gap between neighbours, though CellAt still
        // counts the gap as part of the cell.
        const QRect r = CellRect(i).adjusted(1, 1, -1, -1);
        const QColor c = ColorValueToQColor(colors.at(i));
        p.fillRect(r, isEnabled() ? c : c.lighter(150));
        // The ink follows the brightness of the full colour, so the marker text stays readable on
        // it: silver has a grey value of 192 and gets black, black has 0 and gets white.
        const QColor ink = qGray(c.rgb()) < 128 ? Qt::white : Qt::black;
        p.setPen(ink);
        if (i == FForeground)
            p.drawText(r, Qt::AlignLeft | Qt::AlignTop, QStringLiteral("FG"));
        if (FBackgroundEnabled && i == FBackground)
            p.drawText(r, Qt::AlignRight | Qt::AlignBottom, QStringLiteral("BG"));
    }
}

// Moves the marker first and emits MouseUp afterwards, because the receiver reads the chosen cell
// back from ForegroundIndex or BackgroundIndex. Releases outside the cells, with other buttons, or
// with the right button while the background is off change nothing and emit nothing.
void TColorGrid::mouseReleaseEvent(QMouseEvent *e)
{
    const int cell = CellAt(e->position().toPoint());
    if (cell < 0)
        return;
    if (e->button() == Qt::LeftButton)
        SetForegroundIndex(cell);
    else if (e->button() == Qt::RightButton && FBackgroundEnabled)
        SetBackgroundIndex(cell);
    else
        return;
    emit MouseUp(e->button());
}

// ---------------------------------------------------------------------------
// TEditorColorManager

TEditorColorManager::TEditorColorManager(TColorGrid *ColorGrid, QWidget *clNonePanel, QLabel *BGLabel,
                                         QLabel *FGLabel, QCheckBox *BoldCheckBox, QCheckBox *UnderlineCheckBox,
                                         QCheckBox *ItalicCheckBox)
    : QObject(ColorGrid)
    , FColorGrid(ColorGrid)
    , FclNonePanel(clNonePanel)
    , FBGLabel(BGLabel)
    , FFGLabel(FGLabel)
    , FBoldCheckBox(BoldCheckBox)
    , FUnderlineCheckBox(UnderlineCheckBox)
    , FItalicCheckBox(ItalicCheckBox)
{
    // The manager is a child of the grid and is deleted with it. The panel and the two labels have
    // no click signal of their own, so their mouse releases are caught through the event filter.
    connect(FColorGrid, &TColorGrid::MouseUp, this, &TEditorColorManager::ColorGridMouseUp);
    for (QWidget *w : {FclNonePanel, static_cast<QWidget *>(FBGLabel), static_cast<QWidget *>(FFGLabel)})
        w->installEventFilter(this);
}

// The position in this list is the cell number in the grid, so the order must not change on its
// own. Values hold red in the low byte: 0x0000FF is red and 0xFF0000 is blue. Entry 16 lets an
// index of 16 be looked up like the others.
const QList<quint32> &TEditorColorManager::ColorList()
{
    // black, maroon, green, olive, navy, purple, teal, silver, gray, red,
    // lime, yellow, blue, fuchsia, aqua, white; then no colour.
    static const QList<quint32> colors = {
        0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0xC0C0C0, 0x808080,
        0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF, clNone,
    };
    return colors;
}

// Maps a stored colour to its cell. clNone is found at 16, and a colour outside the palette gives
// -1; both come back as 16, so they show no marker in the grid.
int TEditorColorManager::indexOf(quint32 color)
{
    const int i = int(ColorList().indexOf(color));
    return i < 0 || i > 15 ? 16 : i;
}

// Makes a foreground and background pair the target of later clicks. Only the pointers are kept,
// so both values must outlive the selection. If either pointer is null the controls are disabled
// and both markers and labels are hidden.
void TEditorColorManager::SetFountainColor(const TFountainColor &entry)
{
    FState = csFountainColor;
    FFountainColor = entry;
    // Just one target is set at a time; clearing the other keeps a later click from writing to the
    // entry selected before.
    FEditorMark = nullptr;
    const bool present = entry.Color && entry.BkColor;
    FColorGrid->setEnabled(present);
    FclNonePanel->setEnabled(present);
    FColorGrid->SetBackgroundEnabled(true);
    for (QCheckBox *c : {FBoldCheckBox, FUnderlineCheckBox, FItalicCheckBox})
        if (c) {
            c->setEnabled(present);
            c->setChecked(false); // the settings keep no styles
        }
    if (!present) {
        FFGLabel->setVisible(false);
        FBGLabel->setVisible(false);
        FColorGrid->SetForegroundIndex(16);
        FColorGrid->SetBackgroundIndex(16);
        return;
    }
    const int fg = indexOf(*entry.Color), bg = indexOf(*entry.BkColor);
    FColorGrid->SetForegroundIndex(fg);
    FColorGrid->SetBackgroundIndex(bg);
    // The label stands in for the marker: it shows when the colour has no cell, and hides when the
    // grid itself shows FG or BG.
    FFGLabel->setVisible(fg == 16);
    FBGLabel->setVisible(bg == 16);
}

// Makes a mark the target. A mark is edited through its single Color, so the background side is
// switched off, its marker cleared and its label hidden. A null mark disables the grid and the
// panel.
void TEditorColorManager::SetEditorMark(TqxEditorMark *mark)
{
    FState = csEditorMark;
    FEditorMark = mark;
    FFountainColor = TFountainColor{};
    FColorGrid->setEnabled(mark != nullptr);
    FclNonePanel->setEnabled(mark != nullptr);
    FColorGrid->SetBackgroundEnabled(false);
    FColorGrid->SetBackgroundIndex(16);
    FBGLabel->setVisible(false);
    for (QCheckBox *c : {FBoldCheckBox, FUnderlineCheckBox, FItalicCheckBox})
        if (c) {
            c->setChecked(false);
            c->setEnabled(false);
        }
    const int fg = mark ? indexOf(mark->Color) : 16;
    FColorGrid->SetForegroundIndex(fg);
    FFGLabel->setVisible(mark && fg == 16);
}

// Writes the colour of the newly marked cell straight into the current target. The grid has
// already moved its marker, so the index read here is the clicked cell. OnChange is emitted only
// after a value was written; a right click on a mark, or a click without a target, returns early.
void TEditorColorManager::ColorGridMouseUp(Qt::MouseButton button)
{
    const QList<quint32> &colors = ColorList();
    if (button == Qt::LeftButton) {
        const quint32 c = colors.at(FColorGrid->ForegroundIndex());
        if (FState == csEditorMark && FEditorMark)
            FEditorMark->Color = c;
        else if (FState == csFountainColor && FFountainColor.Color)
            *FFountainColor.Color = c;
        else
            return;
        FFGLabel->setVisible(false);
    } else if (button == Qt::RightButton && FState == csFountainColor && FFountainColor.BkColor) {
        *FFountainColor.BkColor = colors.at(FColorGrid->BackgroundIndex());
        FBGLabel->setVisible(false);
    } else {
        return;
    }
    emit OnChange();
}

// Counterpart of ColorGridMouseUp for "no colour": stores clNone in the foreground (left) or
// background (right). The click came from outside the grid, so the marker has to be moved to 16
// here, and the matching label appears in its place.
void TEditorColorManager::NoneMouseUp(Qt::MouseButton button)
{
    if (button == Qt::LeftButton) {
        if (FState == csEditorMark && FEditorMark)
            FEditorMark->Color = clNone;
        else if (FState == csFountainColor && FFountainColor.Color)
            *FFountainColor.Color = clNone;
        else
            return;
        FFGLabel->setVisible(true);
        FColorGrid->SetForegroundIndex(16);
    } else if (button == Qt::RightButton && FState == csFountainColor && FFountainColor.BkColor) {
        *FFountainColor.BkColor = clNone;
        FBGLabel->setVisible(true);
        FColorGrid->SetBackgroundIndex(16);
    } else {
        return;
    }
    emit OnChange();
}

bool TEditorColorManager::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        auto *w = qobject_cast<QWidget *>(watched);
        // An event filter sees the event before the widget handles it, so the enabled state has to
        // be tested here; otherwise a disabled panel would still change colours. Returning true
        // ends the handling of the release.
        if (w && w->isEnabled() && (w == FclNonePanel || w == FBGLabel || w == FFGLabel)) {
            NoneMouseUp(static_cast<QMouseEvent *>(event)->button());
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// TfrmEditorOption

namespace {

// The object name is set from the same identifier as the member. The caller still has to place the
// box in a layout and connect it.
QCheckBox *check(QWidget *parent, const char *name, const QString &caption)
{
    auto *c = new QCheckBox(caption, parent);
    c->setObjectName(QLatin1String(name));
    return c;
}

} // namespace

// Builds the pages, loads FProp into them, then connects the handlers and selects the first colour
// entry. A null EditorProp gives default settings to look at, but FormOk needs a real object to
// write to.
TfrmEditorOption::TfrmEditorOption(TqxMemoProp *EditorProp, QWidget *AOwner)
    : TqxForm(AOwner, false), FEditorProp(EditorProp), FProp(EditorProp ? *EditorProp : TqxMemoProp())
{
    // ShowWindow owns the dialog through a unique_ptr, so closing must not delete it as well.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setObjectName(QStringLiteral("frmEditorOption"));
    setWindowTitle(QStringLiteral("エディタオプション"));
    setModal(true);
    resize(532, 453);

    pagEditor = new QTabWidget(this);
    qxui::PageTabsLast(pagEditor, this);
    pagEditor->setObjectName(QStringLiteral("pagEditor"));

    // 全般
    tabGeneral = new QWidget(pagEditor);
    tabGeneral->setObjectName(QStringLiteral("tabGeneral"));
    pagEditor->addTab(tabGeneral, QStringLiteral("全般"));
    auto *gv = new QVBoxLayout(tabGeneral);
    auto *grpCaret = new QGroupBox(QStringLiteral("　編集時の動作 "), tabGeneral);
    grpCaret->setObjectName(QStringLiteral("grpCaret"));
    auto *cv = new QVBoxLayout(grpCaret);
    chkAutoIndent = check(grpCaret, "chkAutoIndent", QStringLiteral("オートインデント"));
    chkBackSpaceUnIndent = check(grpCaret, "chkBackSpaceUnIndent", QStringLiteral("バックスペース アンインデント"));
    chkFreeCaret = check(grpCaret, "chkFreeCaret",
                         QStringLiteral("フリーカーソル ( 改行コードを超えてカーソルを移動できる )"));
    chkInTab = check(grpCaret, "chkInTab", QStringLiteral("タブ文字上を移動可能にする"));
    chkNextLine = check(grpCaret, "chkNextLine", QStringLiteral("行末から次行の先頭にカーソルを移動する"));
    chkTabIndent = check(grpCaret, "chkTabIndent", QStringLiteral("タブ文字を使ってインデントする"));
    chkSoftTab = check(grpCaret, "chkSoftTab", QStringLiteral("タブ文字を空白に置き換える"));
    for (QCheckBox *c : {chkAutoIndent, chkBackSpaceUnIndent, chkFreeCaret, chkInTab, chkNextLine, chkTabIndent,
                         chkSoftTab})
        cv->addWidget(c);
    auto *tabRow = new QHBoxLayout;
    spnTabSize = new QSpinBox(grpCaret);
    spnTabSize->setObjectName(QStringLiteral("spnTabSize"));
    // From an even value the arrows give 2, 4, 6 and 8.
    spnTabSize->setRange(2, 8);
    spnTabSize->setSingleStep(2);
    // Chosen with the arrows only.
    spnTabSize->findChild<QLineEdit *>()->setReadOnly(true);
    tabRow->addWidget(new QLabel(QStringLiteral("タブ文字数"), grpCaret));
    tabRow->addWidget(spnTabSize);
    tabRow->addStretch();
    cv->addLayout(tabRow);
    chkSelMove = check(grpCaret, "chkSelMove", QStringLiteral("選択領域のマウス・ドラッグを許可"));
    cv->addWidget(chkSelMove);
    gv->addWidget(grpCaret);
    gv->addStretch();

    // 色・フォント
    tabColor = new QWidget(pagEditor);
    tabColor->setObjectName(QStringLiteral("tabColor"));
    pagEditor->addTab(tabColor, QStringLiteral("色・フォント"));
    auto *colorGrid = new QGridLayout(tabColor);
    lstColors = new QListWidget(tabColor);
    lstColors->setObjectName(QStringLiteral("lstColors"));
    // The row numbers are the case labels in lstColorsClick: adding, removing or moving an entry
    // here requires the same change there.
    lstColors->addItems({QStringLiteral("基本色"), QString::fromUtf8(qxwords::Comment), QStringLiteral("リテラル値"),
                         QStringLiteral("予約語"), QStringLiteral("EOF記号"), QStringLiteral("改行記号"),
                         QStringLiteral("半角スペース記号"), QStringLiteral("全角スペース記号"),
                         QStringLiteral("下線"), QStringLiteral("検索結果")});
    colorGrid->addWidget(lstColors, 0, 0, 2, 1);
    pnlColors = new QLabel(QStringLiteral("指定なし"), tabColor);
    pnlColors->setObjectName(QStringLiteral("pnlColors"));
    static_cast<QLabel *>(pnlColors)->setFrameShape(QFrame::Panel);
    static_cast<QLabel *>(pnlColors)->setAlignment(Qt::AlignCenter);
    lblFG = new QLabel(QStringLiteral("FG"), tabColor);
    lblFG->setObjectName(QStringLiteral("lblFG"));
    lblBG = new QLabel(QStringLiteral("BG"), tabColor);
    lblBG->setObjectName(QStringLiteral("lblBG"));
    auto *noneRow = new QHBoxLayout;
    noneRow->addWidget(pnlColors, 1);
    noneRow->addWidget(lblFG);
    noneRow->addWidget(lblBG);
    grdColors = new TColorGrid(tabColor);
    auto *gridColumn = new QVBoxLayout;
    gridColumn->addWidget(grdColors, 1);
    gridColumn->addLayout(noneRow);
    colorGrid->addLayout(gridColumn, 0, 1, 2, 1);
    grpStyle = new QGroupBox(QStringLiteral(" スタイル "), tabColor);
    grpStyle->setObjectName(QStringLiteral("grpStyle"));
    auto *sv = new QVBoxLayout(grpStyle);
    chkBold = check(grpStyle, "chkBold", QStringLiteral("太字"));
    chkUL = check(grpStyle, "chkUL", QStringLiteral("下線"));
    chkItalic = check(grpStyle, "chkItalic", QStringLiteral("斜体"));
    sv->addWidget(chkBold);
    sv->addWidget(chkUL);
    sv->addWidget(chkItalic);
    // The style boxes stay hidden, yet they are created and handed to the colour manager, which
    // keeps them unchecked.
    grpStyle->setVisible(false);
    colorGrid->addWidget(grpStyle, 0, 2);

    auto *fontBox = new QVBoxLayout;
    fontBox->addWidget(new QLabel(QStringLiteral("フォント"), tabColor));
    lstFontName = new QListWidget(tabColor);
    lstFontName->setObjectName(QStringLiteral("lstFontName"));
    fontBox->addWidget(lstFontName);
    auto *sizeBox = new QVBoxLayout;
    sizeBox->addWidget(new QLabel(QString::fromUtf8(qxwords::Size), tabColor));
    txtFontSize = new TqxNumEdit(tabColor);
    txtFontSize->setObjectName(QStringLiteral("txtFontSize"));
    // Two characters allow sizes up to 99, so the field accepts sizes that the list of 8 to 50
    // does not offer.
    txtFontSize->setMaxLength(2);
    sizeBox->addWidget(txtFontSize);
    lstFontSize = new QListWidget(tabColor);
    lstFontSize->setObjectName(QStringLiteral("lstFontSize"));
    for (int s = 8; s <= 50; ++s)
        lstFontSize->addItem(QString::number(s));
    sizeBox->addWidget(lstFontSize);
    auto *fontRow = new QHBoxLayout;
    fontRow->addLayout(fontBox, 3);
    fontRow->addLayout(sizeBox, 1);
    colorGrid->addLayout(fontRow, 2, 0, 1, 3);

    txtSample = new TqxMemo(tabColor);
    txtSample->setObjectName(QStringLiteral("txtSample"));
    txtSample->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    txtSample->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    colorGrid->addWidget(txtSample, 3, 0, 1, 3);
    auto *barRow = new QHBoxLayout;
    chkLeftBarVisible = check(tabColor, "chkLeftBarVisible", QStringLiteral("行番号を表示する"));
    chkRulerVisible = check(tabColor, "chkRulerVisible", QStringLiteral("ルーラーを表示する"));
    // Index 0 stands for 10 and index 1 for 8; the load and the Clicked handler below both rely on
    // this order.
    rdoRulerRange = new TqxRadioGroup(QStringLiteral(" ルーラー単位 "), {QStringLiteral("10"), QStringLiteral("8")},
                                      tabColor, 2);
    rdoRulerRange->setObjectName(QStringLiteral("rdoRulerRange"));
    barRow->addWidget(chkLeftBarVisible);
    barRow->addWidget(chkRulerVisible);
    barRow->addWidget(rdoRulerRange);
    colorGrid->addLayout(barRow, 4, 0, 1, 3);

    // 予約語
    tabReserve = new QWidget(pagEditor);
    tabReserve->setObjectName(QStringLiteral("tabReserve"));
    pagEditor->addTab(tabReserve, QStringLiteral("予約語"));
    auto *rv = new QVBoxLayout(tabReserve);
    txtReserve = new QPlainTextEdit(tabReserve);
    txtReserve->setObjectName(QStringLiteral("txtReserve"));
    rv->addWidget(txtReserve);
    btnInitReserveword = new QPushButton(QStringLiteral("初期値"), tabReserve);
    btnInitReserveword->setObjectName(QStringLiteral("btnInitReserveword"));
    rv->addWidget(btnInitReserveword, 0, Qt::AlignLeft);

    auto *buttons = NewOkCancelRow(this, btnOk, btnCancel);
    btnHelp = new QPushButton(QString::fromUtf8(qxwords::Help), this);
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    connect(btnHelp, &QPushButton::clicked, this, [this] { THTMLHelp::ShowContext(THTMLHelp::ContextOfWidget(this)); });
    buttons->addWidget(btnHelp);
    auto *top = new QVBoxLayout(this);
    top->addWidget(pagEditor);
    top->addLayout(buttons);

    // The background label comes before the foreground label here. Both are QLabel pointers, so
    // swapping them would compile and show the wrong label.
    FViewColorManager = new TEditorColorManager(grdColors, pnlColors, lblBG, lblFG, chkBold, chkUL, chkItalic);

    // Opening: the settings into the controls and the sample.
    const struct {
        QCheckBox *box;
        // A pointer to member ties each box to its flag, so one loop can load and connect them
        // all. A new switch needs a row here besides its widget.
        bool TqxMemoProp::*field;
    } switches[] = {
        {chkAutoIndent, &TqxMemoProp::AutoIndent}, {chkBackSpaceUnIndent, &TqxMemoProp::BackSpaceUnIndent},
        {chkFreeCaret, &TqxMemoProp::FreeCaret},   {chkInTab, &TqxMemoProp::InTab},
        {chkNextLine, &TqxMemoProp::NextLine},     {chkTabIndent, &TqxMemoProp::TabIndent},
        {chkSoftTab, &TqxMemoProp::SoftTab},       {chkSelMove, &TqxMemoProp::SelMove},
        {chkLeftBarVisible, &TqxMemoProp::LeftbarVisible}, {chkRulerVisible, &TqxMemoProp::RulerVisible},
    };
    for (const auto &s : switches) {
        // Set before the connect, so that loading a value does not run the handler and redraw the
        // sample once per box.
        s.box->setChecked(FProp.*(s.field));
        // The handler outlives both the loop and the local table, so it captures a copy of the
        // member pointer and not a reference to the row.
        auto field = s.field;
        connect(s.box, &QCheckBox::toggled, this, [this, field](bool on) {
            FProp.*field = on;
            ApplySample();
        });
    }
    spnTabSize->setValue(FProp.TabSpaceCount);
    connect(spnTabSize, QOverload<int>::of(&QSpinBox::valueChanged), this, [this](int v) {
        FProp.TabSpaceCount = v;
        ApplySample();
    });
    rdoRulerRange->SetItemIndex(FProp.RulerGaugeRange == 8 ? 1 : 0);
    connect(rdoRulerRange, &TqxRadioGroup::Clicked, this, [this](int i) {
        FProp.RulerGaugeRange = i == 1 ? 8 : 10;
        ApplySample();
    });
    // No handler is attached to this text: edits reach FProp, and with it the sample, only through
    // FormOk.
    txtReserve->setPlainText(FProp.ReserveWordList.join(QLatin1Char('\n')));
    pagEditor->setCurrentWidget(tabGeneral);

    // Holds a block comment, a literal, keywords, line breaks, a tab and a line comment, so that
    // changes to the different colours and marks have something to show on.
    txtSample->setText(QStringLiteral("/* 表示サンプル */\r\nSELECT COL01, 'ABC' FROM SAMPLE01\r\n\tORDER BY 1; -- COL01 でソート"));

    // Fixed-pitch faces only, no vertical ("@") variants; then MS UI Gothic.
    QStringList faces;
    for (const QString &f : QFontDatabase::families()) {
        if (f.startsWith(QLatin1Char('@')))
            continue;
        if (!FShowTrueType && !QFontDatabase::isFixedPitch(f))
            continue;
        faces << f;
    }
    // Added without the pitch test. It also keeps the list from being empty, which the fallback to
    // row 0 below depends on.
    faces << QStringLiteral("MS UI Gothic");
    lstFontName->addItems(faces);
    const QList<QListWidgetItem *> face = lstFontName->findItems(FProp.FontName, Qt::MatchExactly);
    if (!face.isEmpty()) {
        lstFontName->setCurrentItem(face.first());
    } else {
        lstFontName->setCurrentRow(0);
        // A face that is not in the list is replaced in FProp too, so the sample and a later OK
        // use the font the list shows.
        FProp.FontName = lstFontName->item(0)->text();
    }
    const QList<QListWidgetItem *> size = lstFontSize->findItems(QString::number(FProp.FontSize), Qt::MatchExactly);
    if (!size.isEmpty()) {
        lstFontSize->setCurrentItem(size.first());
    } else {
        lstFontSize->setCurrentRow(0);
        // Row 0 is size 8, so list and setting agree. A stored size outside 8 to 50, such as 60,
        // opens as 8.
        FProp.FontSize = 8;
    }
    txtFontSize->setText(QString::number(FProp.FontSize));

    connect(lstFontName, &QListWidget::currentTextChanged, this, [this](const QString &name) {
        // The text is empty when the list has no current item; the font in use is then kept.
        if (name.isEmpty())
            return;
        FProp.FontName = name;
        ApplySample();
    });
    // Goes through the text field instead of setting FProp, so its handler is the one place where
    // the font size changes. Typing a size does not move the selection in the list.
    connect(lstFontSize, &QListWidget::currentTextChanged, this, [this](const QString &s) {
        if (!s.isEmpty())
            txtFontSize->setText(s);
    });
    connect(txtFontSize, &QLineEdit::textChanged, this, [this](const QString &t) {
        bool ok = false;
        const int n = t.trimmed().toInt(&ok);
        // Text that is no number, such as the empty field while a size is being retyped, shows the
        // sample at 10. A typed 0 does parse and is stored here, but FormOk refuses it.
        FProp.FontSize = ok ? n : 10;
        ApplySample();
    });
    connect(lstColors, &QListWidget::currentRowChanged, this, [this] { lstColorsClick(); });
    connect(FViewColorManager, &TEditorColorManager::OnChange, this, [this] { ColorChanged(); });
    connect(btnInitReserveword, &QPushButton::clicked, this, [this] { btnInitReservewordClick(); });
    // accept runs only when FormOk has stored the settings; a refused entry leaves the dialog open
    // for correction.
    connect(btnOk, &QPushButton::clicked, this, [this] {
        qxui::guarded([this] {
            if (FormOk())
                accept();
        });
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    lstColors->setCurrentRow(0);
    // Loads the first entry into the colour manager even if setCurrentRow reported no change of
    // row; running it twice has no further effect.
    lstColorsClick();
    ApplySample();
}

TfrmEditorOption::~TfrmEditorOption() = default;

// Pushes the working copy into the sample. Code that changes FProp while the dialog is open has to
// call this, since the sample does not follow FProp by itself.
void TfrmEditorOption::ApplySample()
{
    txtSample->ApplyProp(FProp, nullptr);
}

// Points the colour manager at the fields of FProp for the selected row. FProp is a member of the
// dialog, so the addresses hold as long as the dialog lives. With no row selected (-1) the default
// case passes null pointers, which disables the controls.
void TfrmEditorOption::lstColorsClick()
{
    switch (lstColors->currentRow()) {
    case 0: FViewColorManager->SetFountainColor({&FProp.FontColor, &FProp.Color}); break;
    case 1: FViewColorManager->SetFountainColor({&FProp.CommentColor, &FProp.CommentBkColor}); break;
    case 2: FViewColorManager->SetFountainColor({&FProp.ConstColor, &FProp.ConstBkColor}); break;
    case 3: FViewColorManager->SetFountainColor({&FProp.ReserveColor, &FProp.ReserveBkColor}); break;
    case 4: FViewColorManager->SetEditorMark(&FProp.EofMark); break;
    case 5: FViewColorManager->SetEditorMark(&FProp.RetMark); break;
    case 6: FViewColorManager->SetEditorMark(&FProp.SemiSpaceMark); break;
    case 7: FViewColorManager->SetEditorMark(&FProp.SpaceMark); break;
    case 8: FViewColorManager->SetEditorMark(&FProp.Underline); break;
    case 9: FViewColorManager->SetFountainColor({&FProp.SearchColor, &FProp.SearchBkColor}); break;
    default: FViewColorManager->SetFountainColor({}); break;
    }
}

// Runs after each colour written by the manager and brings the fields derived from it up to date
// before the sample is redrawn. Choosing "no colour" for the EOF mark, for example, sets its
// Visible to false; picking a cell sets it to true again.
void TfrmEditorOption::ColorChanged()
{
    // A mark shows exactly when it has a colour; the block comment follows
    // the comment colours.
    for (TqxEditorMark *m : {&FProp.EofMark, &FProp.RetMark, &FProp.Underline, &FProp.SemiSpaceMark,
                             &FProp.SpaceMark})
        m->Visible = m->Color != clNone;
    // The first bracket entry carries its own copy of the comment colours; without this step it
    // would keep the old ones. The list may be empty, and first() needs an element.
    if (!FProp.Brackets.isEmpty()) {
        FProp.Brackets.first().ItemColor = FProp.CommentColor;
        FProp.Brackets.first().ItemBkColor = FProp.CommentBkColor;
    }
    ApplySample();
}

// Replaces only the text in the box after a confirmation. Nothing is stored until OK, so Cancel
// still brings back the earlier words.
void TfrmEditorOption::btnInitReservewordClick()
{
    if (ShowMsg(QStringLiteral("予約語を初期値に戻しますか？"), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    QStringList words;
    AddDefaultReserveWords(words);
    words.sort();
    txtReserve->setPlainText(words.join(QLatin1Char('\n')));
}

// Checks the input, then writes FProp to the caller's settings and the global word list. Both
// checks come before the first write, so a refusal leaves the stored settings untouched; it also
// opens the page concerned and puts the focus on the field. FEditorProp must not be null here,
// which ShowWindow ensures.
bool TfrmEditorOption::FormOk()
{
    if (txtFontSize->ValueInt() == 0) {
        pagEditor->setCurrentWidget(tabColor);
        ShowMsg(QStringLiteral("サイズは1以上の整数で入力して下さい。"), MB_ICONWARNING);
        txtFontSize->setFocus();
        return false;
    }
    QStringList lines = txtReserve->toPlainText().split(QLatin1Char('\n'));
    for (QString &line : lines) {
        // Trimming first means that blanks around a word are accepted and removed; only a space,
        // tab or full-width space (U+3000) inside a word is refused.
        line = line.trimmed();
        if (line.contains(QLatin1Char(' ')) || line.contains(QLatin1Char('\t')) || line.contains(QChar(0x3000))) {
            pagEditor->setCurrentWidget(tabReserve);
            ShowMsg(QStringLiteral("予約語に空白が含まれているため登録できません。(") + line + QStringLiteral(")"), MB_OK);
            txtReserve->setFocus();
            return false;
        }
    }
    // Leading blank lines go; of consecutive empty lines every second goes
    // (one pass over pairs of line ends).
    QString text = lines.join(QStringLiteral("\r\n"));
    int lead = 0;
    while (lead < text.size() && text.at(lead).isSpace())
        ++lead;
    text = text.mid(lead);
    // "A", an empty line and "B" are joined with two line ends between the words; these become
    // one, and the split below gives just "A" and "B".
    text.replace(QStringLiteral("\r\n\r\n"), QStringLiteral("\r\n"));
    QStringList words = text.split(QStringLiteral("\r\n"));
    // A line end after the last word leaves an empty last element. An empty box also splits into
    // one empty string, and dropping it gives an empty list instead of one empty word.
    if (!words.isEmpty() && words.last().isEmpty())
        words.removeLast();

    FProp.ReserveWordList = words;
    // The global list and the settings object get the same words, so the two must be updated
    // together.
    ReserveWordList = words;
    // Set before the copy below so that the stored settings have both scroll bars on, whatever
    // they held when the dialog opened.
    FProp.ScrollBarHorz = true;
    FProp.ScrollBarVert = true;
    *FEditorProp = FProp;
    return true;
}

// The settings are already written when exec returns, because FormOk runs before accept; the
// result only tells the caller whether that happened. The dialog is destroyed on return, along
// with its working copy.
bool TfrmEditorOption::ShowWindow(TqxMemoProp *EditorProp)
{
    if (!EditorProp)
        return false;
    std::unique_ptr<TfrmEditorOption> dlg(new TfrmEditorOption(EditorProp, frmMain));
    return qxui::Dialogs::exec(dlg.get()) == QDialog::Accepted;
}
