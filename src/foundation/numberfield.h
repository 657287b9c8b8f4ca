#pragma once

#include <QString>

class QLineEdit;

// Number fields typed by hand. A text that is not a number (an empty field
// included) writes nothing: the value keeps its last valid content and the
// field shows in red, with the same tool tip everywhere, until its text
// reads as a number again.
namespace NumberField {

// The tool-tip line of a field whose text is not a number.
QString notANumberText();

// True, with *value set, when the field's text is a number; otherwise the
// value is left alone. Either way the field is marked accordingly.
bool read(QLineEdit *field, double *value);
bool read(QLineEdit *field, int *value);
// The same for a text edited into the field (textEdited()'s argument).
bool read(QLineEdit *field, QString const &text, double *value);
bool read(QLineEdit *field, QString const &text, int *value);

// A stored number as a field shows it: the shortest text that reads back
// to the same value, so leaving the field untouched, or editing one digit,
// keeps every other digit of the value.
QString text(double value);
// Shows the number and unmarks the field.
void show(QLineEdit *field, double value);

// Marks or unmarks the field; its own tool tip is kept and shown above the
// mark.
void mark(QLineEdit *field, bool isNumber);

}
