/*
 * Holds the grid in which the user gives a value and a type to the bind variables of a statement.
 * ShowNames lays out one row per name under the fixed header row and carries typed text over by
 * name; Bind later looks up each query parameter in those rows and has sqlbind convert the text.
 * The offered types come from the session's list, filtered by sqlbind and kept in FTypes until
 * ClearTypes empties it.
 */
#include "sqltools/common/bindgrid.h"

#include "platform/base/qxwords.h"
#include "sqltools/common/sqlbind.h"

#include "shell/objectlist/fobject.h"
#include "platform/ui/qxexcept.h"

#include "platform/pg/pgquery.h"

#include <QHash>
#include <QPainter>

TqxBindGrid::TqxBindGrid(QWidget *parent, std::function<TfrmObject *()> session)
    : TqxStringGrid(parent), FSession(std::move(session))
{
    setObjectName(QStringLiteral("grdParam"));
    setFixedCols(0);
    setColCount(3);
    setRowCount(2);
    setFixedRows(1);
    setHeader({QStringLiteral("バインド変数名"), QString::fromUtf8(qxwords::Value), QString::fromUtf8(qxwords::Type)});
    setColWidths(0, 120);
    setColWidths(1, 134);
    setColWidths(2, 120);
    setOptions(goEditing | goTabs | goColSizing);
    setEditStyles(2, gePickList);
    // the list holds only the built-in types a value is converted for,
    // words the program reads in any case
    setWordColumn(2);
    hide();
    // The name column is never edited.
    OnSelectCell = [](TqxStringGrid *g, int ACol, int, bool &) {
        // goEditing holds for the whole grid, so it is switched at each cell selection according
        // to the column.
        g->setOptions(ACol == 0 ? (g->Options() & ~goEditing) : (g->Options() | goEditing));
    };
    OnGetPickListitems = [this](int ACol, int, QStringList &Items) {
        qxui::guarded([&] {
            TfrmObject *s = FSession ? FSession() : nullptr;
            if (ACol != 2 || !s)
                return;
            // The session is asked while FTypes is empty; later drop-downs reuse the filtered
            // list.
            if (FTypes.isEmpty()) {
                QStringList all;
                s->GetDataType(all, ObjectKind::None);
                for (const QString &t : std::as_const(all))
                    if (sqlbind::IsBindTypeName(t))
                        FTypes << t;
            }
            Items = FTypes;
        });
    };
    OnDrawCell = [](TqxStringGrid *g, int ACol, int ARow, QPainter *p, const QRect &r, bool) {
        if (ACol == 0 && ARow > 0) {
            p->fillRect(r, g->palette().color(QPalette::Button));
            p->drawText(r.adjusted(2, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft, g->Cells(ACol, ARow));
        }
    };
}

bool TqxBindGrid::ShowNames(const QStringList &names)
{
    // A value still in the cell's editor counts as typed: the run button
    // takes no focus, so the editor is open when the user clicks it.
    HideEditor();
    // The rows stay behind the hidden grid, so their values come back if the names do.
    if (names.isEmpty()) {
        hide();
        return true;
    }
    bool same = !isHidden() && RowCount() == names.size() + 1;
    for (int i = 0; same && i < names.size(); ++i)
        same = Cells(0, i + 1) == names.at(i);
    if (same)
        return true;
    // Values and types stay with their variable's name.
    QHash<QString, QStringList> old;
    // Keys are in lower case, so a variable changed from :Id to :ID keeps its value although its
    // row is made again.
    for (int r = 1; r < RowCount(); ++r)
        old.insert(Cells(0, r).toLower(), {Cells(1, r), Cells(2, r)});
    setRowCount(int(names.size()) + 1);
    setHeader({QStringLiteral("バインド変数名"), QString::fromUtf8(qxwords::Value), QString::fromUtf8(qxwords::Type)});
    for (int i = 0; i < names.size(); ++i) {
        const QStringList kept = old.value(names.at(i).toLower(), {QString(), QString()});
        setRows(i + 1, {names.at(i), kept.value(0), kept.value(1)});
    }
    setFixedRows(1);
    show();
    setCurrentCell(1, 1);
    return false;
}

void TqxBindGrid::Bind(pg::Query &q) const
{
    // Parameters are set in order, so an exception at the third leaves the first two already
    // changed.
    for (int i = 0; i < q.paramCount(); ++i) {
        pg::Param &p = q.param(i);
        int row = -1;
        for (int r = 1; r < RowCount() && row < 0; ++r)
            if (Cells(0, r).compare(p.name, Qt::CaseInsensitive) == 0)
                row = r;
        if (row < 0)
            throw qxui::Error(QStringLiteral("バインド変数 %1 の値がありません。").arg(p.name));
        // The type name is trimmed but the value is not, since blanks may belong to a string
        // value.
        const sqlbind::BindValue v =
            sqlbind::ConvertBindValue(p.name, Cells(2, row).trimmed(), Cells(1, row));
        p.value = v.text.toUtf8();
        p.typeOid = v.typeOid;
    }
}
