#pragma once
// The bind grid of the windows that run a statement typed by the user (the
// SQL window, the index adviser): one row per bind variable of the
// statement with its value and its type, the types offered from the
// session's type list, and the values handed to a query as parameters.

#include "shell/controls/qxgrid.h"

#include <functional>

class TfrmObject;
namespace pg { class Query; }

class TqxBindGrid : public TqxStringGrid
{
public:
    // `session` gives the session whose types the type column offers.
    TqxBindGrid(QWidget *parent, std::function<TfrmObject *()> session);

    // Lists `names` (none: the grid hides). True when the grid already listed
    // exactly these names, so their values stand as the user typed them;
    // otherwise the rows are made again, a value and a type staying with
    // their variable's name, the first value cell becomes current and the
    // user is to fill them first. A value still in a cell's editor is taken
    // into its cell first.
    bool ShowNames(const QStringList &names);
    // Sets every parameter of `q` from the row of its name, converted by the
    // row's type. Raises qxui::Error naming a variable without a row or with
    // a value that does not convert.
    void Bind(pg::Query &q) const;
    // Forgets the type list (another session is shown).
    void ClearTypes() { FTypes.clear(); }

private:
    std::function<TfrmObject *()> FSession;
    QStringList FTypes;
};
