#pragma once
// The completion of an editable box fills in the first entry that begins
// with the typed text; with EqualEntryFirst, an entry equal to the typed
// text wins over a longer one listed before it (columns ab then a: a typed
// stays a; times HH:mm:ss then HH:mm: HH:mm typed stays HH:mm).

class QComboBox;

void EqualEntryFirst(QComboBox *box);
