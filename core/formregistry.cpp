/*
 * Keeps the program's forms in one registry, built on first use, as an ordered list and a lookup
 * by name. RegisterForm fills both, and a form that is destroyed drops out of the list by itself.
 */
#include "forms.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

namespace {
struct Registry {
    QList<QWidget*> order;
    // A QPointer turns null when its form is deleted, so a lookup then gives null although the
    // entry stays.
    QHash<QString, QPointer<QWidget>> byName;
};

Registry& registry() {
    static Registry r;
    return r;
}
} // namespace

void RegisterForm(QWidget* form) {
    if (!form)
        return;
    Registry& r = registry();
    if (!r.order.contains(form))
        r.order.append(form);
    r.byName.insert(form->objectName(), form);
    QObject::connect(form, &QObject::destroyed, [form] {
        Registry& reg = registry();
        reg.order.removeAll(form);
    });
}

QWidget* FindForm(const QString& instanceName) {
    return registry().byName.value(instanceName);
}

const QList<QWidget*>& AllForms() {
    return registry().order;
}

QList<QWidget*> AttachableFrames() {
    QList<QWidget*> frames;
    for (QWidget* w : registry().order)
        if (w->objectName().startsWith(QLatin1String("FR_")))
            frames.append(w);
    return frames;
}

void DestroyAllForms() {
    // Everything but the main form first, newest first; the main form owns nothing of them.
    QList<QWidget*> forms = registry().order;
    QWidget* main = FindForm(QStringLiteral("F_Main"));
    // Walks the copy, because each delete runs the destroyed handler, which removes that form from
    // the live list.
    for (auto it = forms.rbegin(); it != forms.rend(); ++it)
        if (*it != main)
            delete *it;
    delete main;
    registry().order.clear();
    registry().byName.clear();
}
