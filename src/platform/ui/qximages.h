#pragma once
// The program's image list.
//
// Windows, actions, tool buttons, tree nodes and list rows name their image by
// a small index; for an object kind the index is its object type code. This
// unit turns an index into an icon:
// - standard commands (open, save, copy, paste, find, print, refresh, the
//   arrows, ...) take the icon of the freedesktop icon theme;
// - object kinds (table, view, index, sequence, function, trigger, rule,
//   constraint, type, schema, database, user, ...) are drawn here as small
//   vector glyphs in one style;
// - any index without an icon of its own, and a theme name the installed
//   themes lack, get a drawn placeholder, so no button is ever blank.

#include <QIcon>
#include <QString>

class QAbstractButton;
class QAction;
class QObject;
class QWidget;

namespace qxui {

// The icon theme used when the desktop names none, or names one that is not
// installed. The project's scripts install it.
QString defaultIconTheme();

// Chooses the icon theme, once per process: the desktop's theme when it names
// an installed one, otherwise defaultIconTheme(); defaultIconTheme() also
// serves the names the desktop's theme lacks. imageIcon() calls it.
void ensureIconTheme();

enum class ImageKind {
    Theme,       // an icon of the installed icon theme
    Glyph,       // drawn by the program (object kinds and the program's own)
    Placeholder, // no icon of its own: the drawn stand-in
};
ImageKind imageKind(int index);

// The icon of an image index; never null.
QIcon imageIcon(int index);

// Gives an action, a button or a window the image `index`: the index is kept
// in the "ImageIndex" property (the code that dispatches on it reads it back)
// and the icon is shown.
void setImage(QAction *action, int index);
void setImage(QAbstractButton *button, int index);
void setWindowImage(QWidget *window, int index);

// A named action of `owner` with its caption and image (none when `index` is
// negative).
QAction *newAction(QObject *owner, const char *name, const QString &caption, int index);

} // namespace qxui
