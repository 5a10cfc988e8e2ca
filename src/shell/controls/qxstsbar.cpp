/*
 * Builds a status bar out of sunken label panels addressed by the index AddPanel returned, and
 * swallows status-tip events twice: in event() for those sent to the bar and in eventFilter() for
 * those reaching its parent widget.
 */
#include "shell/controls/qxstsbar.h"

#include <QEvent>

TqxStatusBar::TqxStatusBar(QWidget *parent) : QStatusBar(parent)
{
    // Needed here because the base constructor cannot reach this class's event() override, so the
    // first parent raises no watchWindow call of its own.
    watchWindow();
}

int TqxStatusBar::AddPanel(int width)
{
    auto *label = new QLabel(this);
    label->setObjectName(QStringLiteral("Panel%1").arg(FPanels.size()));
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    if (width >= 0) {
        label->setFixedWidth(width);
        addWidget(label, 0);
    } else {
        addWidget(label, 1);
    }
    FPanels.append(label);
    return int(FPanels.size()) - 1;
}

QString TqxStatusBar::PanelText(int i) const
{
    // value() answers null for an index out of range, so a wrong index reads as empty text.
    QLabel *l = FPanels.value(i);
    return l ? l->text() : QString();
}

void TqxStatusBar::setPanelText(int i, const QString &text)
{
    if (QLabel *l = FPanels.value(i))
        l->setText(text);
}

void TqxStatusBar::watchWindow()
{
    // Status tips travel up to the window, which would put them into its
    // status bar; the bar's own window is watched and the tips dropped there.
    QObject *w = parentWidget();
    if (w == FWatched)
        return;
    if (FWatched)
        FWatched->removeEventFilter(this);
    FWatched = w;
    if (FWatched)
        FWatched->installEventFilter(this);
}

bool TqxStatusBar::event(QEvent *e)
{
    if (e->type() == QEvent::ParentChange)
        watchWindow();
    if (e->type() == QEvent::StatusTip)
        return true;
    return QStatusBar::event(e);
}

bool TqxStatusBar::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == FWatched && e->type() == QEvent::StatusTip)
        return true;
    return QStatusBar::eventFilter(watched, e);
}
