#pragma once

// Small frames for the tests: a content frame that records the window messages it receives, and a
// button frame whose keys record that they fired.

#include "frame.h"
#include "main.h"

#include <QPushButton>
#include <QStringList>

namespace kvtest {

class RecordingFrame : public TFrameBase {
public:
    RecordingFrame(const QString& name, QStringList* log, const QString& cls = QString())
        : TFrameBase(cls.isEmpty() ? ("T" + name).toLatin1().constData() : cls.toLatin1().constData(),
                     name.toLatin1().constData()),
          m_log(log) {}

protected:
    void FrameShown() override { m_log->append(objectName() + QStringLiteral(":6025")); }
    void FrameHidden() override { m_log->append(objectName() + QStringLiteral(":6026")); }

private:
    QStringList* m_log;
};

class KeyButtons : public TButtonFrameBase {
public:
    // A button frame with the keys given (1..12); every key appends "F<n>" to <fired>.
    KeyButtons(const QString& name, QStringList* fired, QList<int> keys, QStringList* log = nullptr)
        : TButtonFrameBase(("T" + name).toLatin1().constData(), name.toLatin1().constData()), m_log(log) {
        CreateGroup("gb_test", QStringLiteral("[ Teszt ]"));
        for (int n : keys) {
            const QByteArray buttonName = QStringLiteral("sb_test%1").arg(n).toLatin1();
            buttons[n - 1] =
                AddKeyButton(n, buttonName.constData(), QStringLiteral("F%1 - Teszt").arg(n),
                             [fired, n](QObject*) { fired->append(QStringLiteral("F%1").arg(n)); });
        }
    }
    QPushButton* buttons[12] = {};

protected:
    void FrameShown() override {
        TButtonFrameBase::FrameShown();
        if (m_log)
            m_log->append(objectName() + QStringLiteral(":6025"));
    }
    void FrameHidden() override {
        if (m_log)
            m_log->append(objectName() + QStringLiteral(":6026"));
    }

private:
    QStringList* m_log;
};

} // namespace kvtest
