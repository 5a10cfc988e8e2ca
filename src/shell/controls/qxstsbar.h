#pragma once
// The main window's status bar: panels of text that only the program writes.
// Hints of actions, menu entries and widgets (status tips) never appear in it.

#include <QLabel>
#include <QList>
#include <QStatusBar>

class TqxStatusBar : public QStatusBar
{
    Q_OBJECT
public:
    explicit TqxStatusBar(QWidget *parent = nullptr);

    // Adds a panel; width < 0 makes it take the remaining space.
    int AddPanel(int width = -1);
    QString PanelText(int i) const;
    void setPanelText(int i, const QString &text);
    QLabel *Panel(int i) const { return FPanels.value(i); }

protected:
    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void watchWindow();
    QList<QLabel *> FPanels;
    QObject *FWatched = nullptr;
};
