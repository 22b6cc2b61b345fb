/*
 * Turns the OnClick names held in a form's controls into signal connections. bindHandlers visits
 * every descendant of the form; for one that carries a name it checks that the object can be
 * clicked, resolves the name through the form's meta-object and connects the matching signal. The
 * click then runs the method inside dispatchHandler, through moc's static metacall. A name that
 * cannot be bound throws ELayoutError while binding, not at the click.
 */
#include "HandlerBinding.h"

#include "Dispatch.h"
#include "ELayoutError.h"
#include "TForm.h"
#include "TRadioButton.h"

#include <QAbstractButton>
#include <QAction>
#include <QMetaMethod>

namespace vcl {
namespace {

[[noreturn]] void layoutError(const TForm& form, const QObject& control, const QString& what)
{
    throw ELayoutError(
        QStringLiteral("%1: %2 %3").arg(form.objectName(), control.objectName(), what).toStdString());
}

// The name is looked up without parameters, so a method that takes arguments is not found.
// indexOfMethod searches base classes as well: QObject's deleteLater() is found, but refused by
// the second check because its class does not inherit TForm.
QMetaMethod findHandler(const TForm& form, const QObject& control, const QString& name)
{
    const QMetaObject* formClass = form.metaObject();
    const QByteArray signature = QMetaObject::normalizedSignature((name + QStringLiteral("()")).toUtf8());
    const int index = formClass->indexOfMethod(signature.constData());
    if (index < 0)
        layoutError(form, control,
                    QStringLiteral("names the handler %1 in OnClick, but %2 has no method %1()")
                        .arg(name, QLatin1String(formClass->className())));
    const QMetaMethod handler = formClass->method(index);
    // Only the form's own code may be a handler: Qt's methods run in frames without exception tables.
    const bool ownMethod = handler.methodType() == QMetaMethod::Slot || handler.methodType() == QMetaMethod::Method;
    if (!ownMethod || !handler.enclosingMetaObject()->inherits(&TForm::staticMetaObject))
        layoutError(form, control,
                    QStringLiteral("names %1 in OnClick, which is not a slot or Q_INVOKABLE method of %2")
                        .arg(name, QLatin1String(formClass->className())));
    return handler;
}

// Calls the handler through the static metacall of the class that declares it, which moc generated from
// our own code: no frame of Qt's lies between the handler and dispatchHandler's catch.
void invoke(TForm& form, const QMetaMethod& handler)
{
    // Entry 0 is where a metacall stores the return value; null discards it.
    void* noArguments[] = {nullptr};
    // The static metacall counts from the declaring class's own first method, so it needs the
    // relative index, not the one from indexOfMethod.
    handler.enclosingMetaObject()->d.static_metacall(&form, QMetaObject::InvokeMetaMethod,
                                                     handler.relativeMethodIndex(), noArguments);
}

bool isClickable(const QObject& control)
{
    return qobject_cast<const QAbstractButton*>(&control) || qobject_cast<const QAction*>(&control);
}

void connectClick(TForm& form, QObject& control, const QMetaMethod& handler)
{
    const auto run = [&form, handler] { dispatchHandler([&] { invoke(form, handler); }); };
    // Tested before QAbstractButton, whose clicked signal would also fire for a radio button that
    // is already checked.
    if (auto* radio = qobject_cast<TRadioButton*>(&control))
        QObject::connect(radio, &TRadioButton::checkedByUser, &form, run);
    else if (auto* button = qobject_cast<QAbstractButton*>(&control))
        QObject::connect(button, &QAbstractButton::clicked, &form, run);
    else
        QObject::connect(qobject_cast<QAction*>(&control), &QAction::triggered, &form, run);
}

}  // namespace

void bindHandlers(TForm& form)
{
    for (QObject* control : form.findChildren<QObject*>()) {
        // Invalid means the property is absent. One that is present but empty goes on to
        // findHandler and fails there.
        const QVariant name = control->property("OnClick");
        if (!name.isValid())
            continue;
        if (!isClickable(*control))
            layoutError(form, *control,
                        QStringLiteral("has OnClick, but a %1 cannot be clicked")
                            .arg(QLatin1String(control->metaObject()->className())));
        connectClick(form, *control, findHandler(form, *control, name.toString()));
    }
}

}  // namespace vcl
