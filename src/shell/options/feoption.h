#pragma once
// The editor options dialog: caret behaviour, tab width, font, the colours
// of the syntax classes and marks, the line numbers and ruler, and the
// reserved words of the SQL editors. It works on a copy shown live in a
// sample editor; OK writes the copy back into the settings object and the
// global reserved-word list, Cancel discards it.

#include "shell/forms/qxforms.h"
#include "core/editor/qxsub_keys.h"

#include <QList>
#include <QWidget>

class QCheckBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class TqxMemo;
class TqxNumEdit;
class TqxRadioGroup;

// The 16-colour grid: the foreground marker (left button) and the
// background marker (right button) each stand on one cell; position 16 is
// "no colour" (neither marker shows).
class TColorGrid : public QWidget
{
    Q_OBJECT
public:
    explicit TColorGrid(QWidget *parent = nullptr);
    int ForegroundIndex() const { return FForeground; }
    int BackgroundIndex() const { return FBackground; }
    void SetForegroundIndex(int i);
    void SetBackgroundIndex(int i);
    void SetBackgroundEnabled(bool on);
    // The cell under a point, -1 outside.
    int CellAt(const QPoint &pos) const;
    QRect CellRect(int index) const;
    QSize sizeHint() const override { return QSize(120, 120); }

signals:
    void MouseUp(Qt::MouseButton button);

protected:
    void paintEvent(QPaintEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    int FForeground = 16;
    int FBackground = 16;
    bool FBackgroundEnabled = true;
};

enum TColorEditState { csFountainColor, csEditorMark };

// A syntax colour: foreground and background of a settings entry.
struct TFountainColor {
    quint32 *Color = nullptr;
    quint32 *BkColor = nullptr;
};

// Ties the grid, the "指定なし" panel with the labels FG and BG, and the
// style boxes to one colour entry or mark at a time.
class TEditorColorManager : public QObject
{
    Q_OBJECT
public:
    TEditorColorManager(TColorGrid *ColorGrid, QWidget *clNonePanel, QLabel *BGLabel, QLabel *FGLabel,
                        QCheckBox *BoldCheckBox, QCheckBox *UnderlineCheckBox, QCheckBox *ItalicCheckBox);

    // The palette in grid order, then clNone as entry 16.
    static const QList<quint32> &ColorList();

    TColorEditState State() const { return FState; }
    void SetFountainColor(const TFountainColor &entry);
    void SetEditorMark(TqxEditorMark *mark);

    void ColorGridMouseUp(Qt::MouseButton button);
    void NoneMouseUp(Qt::MouseButton button);

signals:
    void OnChange();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static int indexOf(quint32 color);
    TColorEditState FState = csFountainColor;
    TFountainColor FFountainColor;
    TqxEditorMark *FEditorMark = nullptr;
    TColorGrid *FColorGrid;
    QWidget *FclNonePanel;
    QLabel *FBGLabel, *FFGLabel;
    QCheckBox *FBoldCheckBox, *FUnderlineCheckBox, *FItalicCheckBox;
};

class TfrmEditorOption : public TqxForm
{
    Q_OBJECT
public:
    explicit TfrmEditorOption(TqxMemoProp *EditorProp, QWidget *AOwner = nullptr);
    ~TfrmEditorOption() override;

    // Runs the dialog on the settings object; true when closed with OK.
    // No settings object: false at once.
    static bool ShowWindow(TqxMemoProp *EditorProp);

    QTabWidget *pagEditor = nullptr;
    QWidget *tabGeneral = nullptr, *tabColor = nullptr, *tabReserve = nullptr;
    QCheckBox *chkAutoIndent = nullptr, *chkBackSpaceUnIndent = nullptr, *chkFreeCaret = nullptr,
              *chkInTab = nullptr, *chkNextLine = nullptr, *chkTabIndent = nullptr, *chkSoftTab = nullptr,
              *chkSelMove = nullptr;
    QSpinBox *spnTabSize = nullptr;
    QListWidget *lstColors = nullptr;
    QWidget *pnlColors = nullptr;
    QLabel *lblFG = nullptr, *lblBG = nullptr;
    TColorGrid *grdColors = nullptr;
    QGroupBox *grpStyle = nullptr;
    QCheckBox *chkBold = nullptr, *chkUL = nullptr, *chkItalic = nullptr;
    TqxMemo *txtSample = nullptr;
    QCheckBox *chkLeftBarVisible = nullptr, *chkRulerVisible = nullptr;
    TqxRadioGroup *rdoRulerRange = nullptr;
    QListWidget *lstFontName = nullptr, *lstFontSize = nullptr;
    TqxNumEdit *txtFontSize = nullptr;
    QPlainTextEdit *txtReserve = nullptr;
    QPushButton *btnInitReserveword = nullptr;
    QPushButton *btnOk = nullptr, *btnCancel = nullptr, *btnHelp = nullptr;

    // The settings shown in the sample (what OK stores).
    const TqxMemoProp &SampleProp() const { return FProp; }

    bool FormOk();
    void btnInitReservewordClick();

private:
    void ApplySample();
    void lstColorsClick();
    void ColorChanged();

    TqxMemoProp *FEditorProp;
    TqxMemoProp FProp;
    bool FShowTrueType = false;
    TEditorColorManager *FViewColorManager = nullptr;
};
