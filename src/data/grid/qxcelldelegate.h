#pragma once
// Cell drawing and the cell editor of the data grid, in either orientation
// (the grid maps a view index to its record and field).

#include "platform/ui/qxexcept.h"
#include "data/grid/qxdbgrid_base.h"
#include "data/grid/qxdbgrid_model.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStyledItemDelegate>

#include <limits>

class TqxCellDelegate : public QStyledItemDelegate
{
public:
    explicit TqxCellDelegate(TqxDBGridBase *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    int recordOf(const QModelIndex &index) const { return m_grid->recordOf(index); }
    int fieldOf(const QModelIndex &index) const { return m_grid->fieldOf(index); }

    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // The grid's own selection decides the highlight, not Qt's.
        if (m_grid->CellHighlighted(recordOf(index), fieldOf(index)))
            option->state |= QStyle::State_Selected;
        else
            option->state &= ~QStyle::State_Selected;
        option->state &= ~QStyle::State_HasFocus;
        // Striped records: the first, third, fifth... unless selected.
        if (m_grid->m_stripe && recordOf(index) % 2 == 0 && !(option->state & QStyle::State_Selected)) {
            option->backgroundBrush = QColor(255, 255, 204);
            option->palette.setColor(QPalette::Text, Qt::black);
        }
        if (!m_grid->isEnabled())
            option->palette.setColor(QPalette::Text, option->palette.color(QPalette::Disabled, QPalette::Text));
        option->textElideMode = Qt::ElideNone;
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        // A focus frame on the current cell.
        if (index == m_grid->currentIndex() && m_grid->FocusFrameShown()) {
            painter->save();
            QPen pen(option.palette.color(QPalette::Text));
            pen.setStyle(Qt::DotLine);
            painter->setPen(pen);
            painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
            painter->restore();
        }
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        auto *e = new QLineEdit(parent);
        e->setFrame(false);
        // Values of any length are edited whole (the line edit would cut them
        // at 32767 characters), line breaks and tabs included.
        e->setMaxLength(std::numeric_limits<int>::max());
        e->setObjectName(QStringLiteral("InplaceEditor"));
        const int record = recordOf(index);
        e->setProperty("qxOriginal", m_grid->m_model->EditText(record, fieldOf(index)));
        // The record enters the edit state with the first change typed.
        QObject::connect(e, &QLineEdit::textEdited, m_grid, [grid = m_grid, record] {
            if (grid->m_model->State() == TDataSetState::dsBrowse)
                qxui::guarded([&] { grid->m_model->Edit(record); });
            grid->InvalidateRecord(record);
        });
        return e;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        auto *e = static_cast<QLineEdit *>(editor);
        // A NULL value edits as the empty text.
        const QString text = m_grid->m_model->EditText(recordOf(index), fieldOf(index));
        if (e->text() != text)
            e->setText(text);
    }

    // Writes the editor's text into the record; throws on text the column
    // cannot take.
    void write(QWidget *editor, const QModelIndex &index) const
    {
        auto *e = static_cast<QLineEdit *>(editor);
        // an editor left open when its grid's model went has no record to go to
        if (!m_grid->m_model || e->text() == e->property("qxOriginal").toString())
            return;
        m_grid->m_model->SetEditText(recordOf(index), fieldOf(index), e->text());
        e->setProperty("qxOriginal", e->text());
    }

    // Qt commits an editor that loses the focus: a failure is shown there.
    void setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &index) const override
    {
        qxui::guarded([&] { write(editor, index); });
    }

    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            auto *e = qobject_cast<QLineEdit *>(object);
            bool handled = false;
            if (e)
                m_grid->editorKey(e, static_cast<QKeyEvent *>(event), &handled);
            if (handled)
                return true;
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    TqxDBGridBase *m_grid;
};
