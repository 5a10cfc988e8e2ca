#pragma once
// The find and replace dialogs of the main window. Both are modeless and
// keep their texts and options between uses; what they find and replace is
// done by the main window's edit commands, which they call through their
// signals.

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

class TqxFindDialog : public QDialog
{
    Q_OBJECT
public:
    // withReplace: the replace dialog (replacement text and the two replace
    // buttons); otherwise the find dialog.
    TqxFindDialog(QWidget *parent, bool withReplace);

    QString FindText() const;
    void SetFindText(const QString &text);
    QString ReplaceText() const;
    bool MatchCase() const;

    QLineEdit *txtFind = nullptr;
    QLineEdit *txtReplace = nullptr;
    QCheckBox *chkMatchCase = nullptr;
    QPushButton *btnFindNext = nullptr;
    QPushButton *btnReplace = nullptr;
    QPushButton *btnReplaceAll = nullptr;
    QPushButton *btnCancel = nullptr;

signals:
    void Find();
    // all: replace every occurrence instead of the selected one.
    void Replace(bool all);
};
