#pragma once
// The controls every form is made of, made one way: each carries its design
// name as objectName (tests and the keyboard rules find it by that name), its
// hint "short|long" (setHint), and for text boxes the byte limit of the column
// it is stored in.
#include <QString>

class QBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace parts {

// Whether a control is one of the form's inputs that "clear" resets
// (the Tag property the editing frame looks for).
enum class Reset { No, WithInputs };

// A text box of `bytes` Shift_JIS bytes.
QLineEdit *edit(const QString &name, const QString &hint, int bytes, QWidget *parent, Reset reset = Reset::No);

// A push button that Enter presses only when it has the focus (never the
// dialog's default button).
QPushButton *button(const QString &name, const QString &caption, QWidget *parent, const QString &hint = QString());

// A sunken read-only text (a value shown, not typed).
QLabel *display(const QString &name, QWidget *parent);

// "高さ [height] ㎜ 幅 [width] ㎜": the paper's size in a row of the form.
void addPaperSize(QBoxLayout *row, QLabel *height, QLabel *width, QWidget *parent);

} // namespace parts
