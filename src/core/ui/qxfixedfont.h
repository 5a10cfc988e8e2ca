#pragma once
// Text that has to line up in columns (statements, listings) is drawn in a
// face whose letters are all of one width. The settings name such faces by
// their Windows names ("ＭＳ ゴシック", "FixedSys"); where neither that name
// nor the face the start-up mapping gives it draws letters of one width, the
// system's fixed-pitch face stands in, at the size asked for.

#include <QFont>

// `family` at `pointSize` (the application's size when not positive) as a
// font of one letter width. The family of the result is the installed face
// itself, not the name asked for: an editor control that builds its own font
// from the family name (the SQL editors do) then draws that same face.
QFont FixedPitchFont(const QString &family, int pointSize);

// Whether the face `font` resolves to draws its letters, digits and blank in
// one width.
bool HasOneLetterWidth(const QFont &font);
