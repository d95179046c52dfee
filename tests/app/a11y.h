#pragma once
// The window as assistive technology sees it: controls found by role and name in the accessibility
// tree and pressed through their action interface, the way a screen reader drives them.

#include <QAccessible>
#include <QQuickWindow>
#include <QTest>

namespace tessaro::testing {

// The first shown element with `role` and `name` under the window's root, or null.
inline QAccessibleInterface *findAccessible(QQuickWindow *window, QAccessible::Role role,
                                            const QString &name) {
    QAccessible::setActive(true);
    QList<QAccessibleInterface *> pending{QAccessible::queryAccessibleInterface(window)};
    while (!pending.isEmpty()) {
        QAccessibleInterface *node = pending.takeFirst();
        if (!node || !node->isValid() || node->state().invisible) continue;
        if (node->role() == role && node->text(QAccessible::Name) == name) return node;
        for (int i = 0; i < node->childCount(); ++i)
            pending << node->child(i);
    }
    return nullptr;
}

// Waits up to `ms` for the element to show.
inline QAccessibleInterface *awaitAccessible(QQuickWindow *window, QAccessible::Role role,
                                             const QString &name, int ms = 10000) {
    QAccessibleInterface *found = nullptr;
    (void)QTest::qWaitFor([&] { return (found = findAccessible(window, role, name)) != nullptr; }, ms);
    return found;
}

// Presses the button named `name` through its action interface; false when there is none to press.
inline bool pressButton(QQuickWindow *window, const QString &name) {
    QAccessibleInterface *button = awaitAccessible(window, QAccessible::Button, name);
    if (!button || !button->actionInterface()) return false;
    if (!button->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()))
        return false;
    button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    return true;
}

} // namespace tessaro::testing
