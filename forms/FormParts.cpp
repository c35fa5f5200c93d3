/*
 * Factory functions that build form controls with their object name and hint already set, and for
 * text boxes the byte limit too. A helper lays out the paper height and width, with their captions
 * and units, in one row.
 */
#include "forms/FormParts.h"

#include "forms/FrmOBaseU.h"
#include "widgets/ByteLimit.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace parts {

QLineEdit *edit(const QString &name, const QString &hint, int bytes, QWidget *parent, Reset reset)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    setHint(e, hint);
    ByteLimit::apply(e, bytes);
    // Tag 1 is the marker that TFrmEditBase::resetInputs looks for when it empties and recolours
    // inputs on a state change.
    if (reset == Reset::WithInputs)
        e->setProperty("Tag", 1);
    return e;
}

QPushButton *button(const QString &name, const QString &caption, QWidget *parent, const QString &hint)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    // Keeps the button from becoming the dialog's default button when it takes the focus.
    b->setAutoDefault(false);
    if (!hint.isEmpty())
        setHint(b, hint);
    return b;
}

QLabel *display(const QString &name, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setObjectName(name);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    // A label paints its Window background only when autofill is on, so callers can colour the
    // panel through its palette.
    l->setAutoFillBackground(true);
    return l;
}

void addPaperSize(QBoxLayout *row, QLabel *height, QLabel *width, QWidget *parent)
{
    row->addWidget(new QLabel(QStringLiteral("高さ"), parent));
    row->addWidget(height);
    row->addWidget(new QLabel(QStringLiteral("㎜"), parent));
    row->addWidget(new QLabel(QStringLiteral("幅"), parent));
    row->addWidget(width);
    row->addWidget(new QLabel(QStringLiteral("㎜"), parent));
}

} // namespace parts
