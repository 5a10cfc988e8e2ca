#pragma once
// The settings name Windows fonts ("ＭＳ ゴシック", "MS UI Gothic",
// "FixedSys"); they stay as stored, and at start the program maps each to an
// installed face: a Japanese gothic for the gothic names, a fixed-pitch face
// for the fixed-pitch ones, so that Japanese text renders and fixed pitch
// stays fixed pitch.

#include <QStringList>

// Installs the substitutions (QFont::insertSubstitutions) and returns the
// Windows names for which an installed face was found.
QStringList InstallFontSubstitutions();
