#pragma once
// The SQL reference window: syntax notes read from the reference files
// (*.tpl) in the program's folder, one file per server version. On the left
// a tree of categories and entries with a search box and a version box; on
// the right a read-only editor showing the selected entry followed by every
// entry it refers to. A modeless window that stays on top of the main
// window; it needs no session.

#include "shell/template/tpldata.h"

#include <QWidget>

class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class TqxComboBox;
class TqxMemo;
class TqxStrEdit;

class TfrmTemplate : public QWidget
{
    Q_OBJECT
public:
    // Opens the window with SelectWord (upper case, trimmed) as the search
    // word. One window serves: when it is open already it comes to the
    // front, searching for SelectWord when that is not empty. A reference
    // file that cannot be read raises, and a new window is then not shown.
    static TfrmTemplate *ShowWindow(const QString &SelectWord);

    // The folder of the reference files: ProgramDir unless set.
    static QString TemplateDir();
    static void SetTemplateDir(const QString &dir);

    explicit TfrmTemplate(QWidget *parent = nullptr);
    ~TfrmTemplate() override;

    // Reads the file of the chosen version and rebuilds the tree.
    void LoadReference();
    void BuildTree();
    void txtFindExit();
    void cmbVersionChange();
    void lstTemplateChange();

    const tpl::Reference &Reference() const { return FRef; }

    TqxStrEdit *txtFind = nullptr;
    TqxComboBox *cmbVersion = nullptr;
    QTreeWidget *lstTemplate = nullptr;
    TqxMemo *txtSQL = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ShowLines(QTreeWidgetItem *item);
    void LoadPosition();
    void SavePosition();

    tpl::Reference FRef;
    QTimer *FChangeTimer = nullptr;
    bool FChangeAttached = true;
};
