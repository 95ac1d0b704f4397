#pragma once
// Digits typed into a date box write the part of the date they are typed
// into. Qt's date box types into the text at the cursor: a click puts the
// cursor inside a part that is already whole ("16" of the day), so a typed
// "0" would make "160" and is refused, and so is every digit after it; only
// the arrow keys would change the date. Here the first digit typed into a
// part replaces that part, the next ones go on from it, and a part once
// whole moves on to the next as Qt does.

class QDateTimeEdit;

namespace platform::ui {

// For as long as edit lives.
void typeDatesIntoParts(QDateTimeEdit& edit);

}  // namespace platform::ui
