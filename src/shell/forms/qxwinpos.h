#pragma once
// Window positions kept under the program's GUI key: Left, Top, Width and
// Height, read only when the key exists and written when the window closes.

#include <QString>

class QWidget;

// key: the name below GUI ("SQLPREVIEW", "LOG", "TABLE", ...).
void LoadWindowPos(QWidget *window, const QString &key);
void SaveWindowPos(QWidget *window, const QString &key);
