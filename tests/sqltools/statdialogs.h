#pragma once
// Answers the modal dialogs of a test by keys, one after the other, as the
// user would: Return for the default button, or the focus moved to Yes and
// Space pressed, optionally with the dialog's first check box ticked
// first. What each dialog said is kept.
#include "qxtest.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace stattest {

struct Answer {
    enum Kind { Default, Yes, TypeText };
    Answer() = default;
    Answer(Kind k, bool t = false, const QString &x = QString()) : kind(k), tick(t), text(x) {}
    Kind kind = Default;
    bool tick = false;
    QString text;   // TypeText: typed into the dialog's line edit
};

class Answers : public QObject
{
public:
    explicit Answers(QList<Answer> answers = {}) : m_answers(std::move(answers))
    {
        connect(&m_timer, &QTimer::timeout, this, &Answers::poll);
        m_timer.start(10);
    }
    QStringList texts;

private:
    Answer next() const { return texts.size() < m_answers.size() ? m_answers.at(texts.size()) : Answer{}; }

    void poll()
    {
        auto *dlg = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dlg || !dlg->isVisible())
            return;
        if (dlg == m_last)
            return;
        m_last = dlg;
        const Answer a = next();
        QString text;
        for (QLabel *l : dlg->findChildren<QLabel *>())
            if (!l->text().isEmpty())
                text += l->text();
        texts << text;
        const QList<QCheckBox *> boxes = dlg->findChildren<QCheckBox *>();
        if (a.tick && !boxes.isEmpty() && !boxes.first()->isChecked()) {
            boxes.first()->setFocus();
            QTest::keyClick(boxes.first(), Qt::Key_Space);
        }
        if (a.kind == Answer::TypeText) {
            if (auto *edit = dlg->findChild<QLineEdit *>()) {
                edit->setFocus();
                QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
                if (a.text.isEmpty())
                    QTest::keyClick(edit, Qt::Key_Delete);
                else
                    QTest::keyClicks(edit, a.text);
            }
        }
        if (a.kind == Answer::Yes) {
            QAbstractButton *yes = nullptr;
            if (auto *box = qobject_cast<QMessageBox *>(dlg))
                yes = box->button(QMessageBox::Yes);
            if (!yes)
                if (auto *bb = dlg->findChild<QDialogButtonBox *>())
                    yes = bb->button(QDialogButtonBox::Yes);
            if (yes) {
                yes->setFocus();
                QTest::keyClick(yes, Qt::Key_Space);
                return;
            }
        }
        QTest::keyClick(dlg, Qt::Key_Return);
    }

    QList<Answer> m_answers;
    QPointer<QDialog> m_last;
    QTimer m_timer;
};

} // namespace stattest
