#pragma once
// Tests reach a form's controls the way a user's tools would: by the design
// name each control carries as its objectName. The form's members stay private.
#include <QObject>
#include <QString>
#include <gtest/gtest.h>

#include <stdexcept>

// The one control of type T named `name` under `form`. A missing control, or
// one of another type, is a test failure at the call (the test stops there
// rather than crash on a null pointer).
template <class T>
T *control(const QObject *form, const char *name)
{
    const QList<T *> found = form->findChildren<T *>(QString::fromLatin1(name));
    if (found.size() != 1) {
        ADD_FAILURE() << "form " << form->metaObject()->className() << " has " << found.size() << " controls named "
                      << name << " of the asked type";
        throw std::runtime_error("control not found");
    }
    return found.front();
}
