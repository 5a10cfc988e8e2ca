#pragma once
// The join dialog of the SQL builder: the two columns of one join line, its
// comparison and, shown openly, which side keeps all its rows (an outer
// join). OK writes them back; "削除" frees the line.

#include <QDialog>

#include "sqltools/builder/qxsqlbld_model.h"

class TNameBox;
class QGroupBox;
class QPushButton;
class QRadioButton;
class TqxCheckBox;
class TqxComboBox;
class TqxSQLDesigner;

class TfrmSQLBldConnect : public QDialog
{
    Q_OBJECT
public:
    TfrmSQLBldConnect(TqxSQLDesigner *designer, TqxBuildConnect *connect, QWidget *parent = nullptr);

    // Shows the dialog modally for one line; true on OK or after the line
    // was deleted (it is then already freed), false on Cancel.
    static bool ShowWindow(TqxSQLDesigner *designer, TqxBuildConnect *connect);

    TNameBox *cmbColumn1;
    TNameBox *cmbColumn2;
    QGroupBox *rdoConnectType;
    TqxCheckBox *chkLeftFull;
    TqxCheckBox *chkRightFull;
    QPushButton *btnOK;
    QPushButton *btnDelete;
    QPushButton *btnCancel;
    QPushButton *btnHelp;

    int ConnectTypeIndex() const;

private:
    void writeBack();

    TqxSQLDesigner *FDesigner;
    TqxBuildConnect *FConnect;
    QList<QRadioButton *> FTypes;
};
