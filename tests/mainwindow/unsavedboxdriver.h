#pragma once

#include "prompt.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>

// Lets the window's boxes run for real (with their own event loop, as
// exec() does) and, from a timer, presses the named buttons of the box of
// unsaved changes in turn, as a user would. Other boxes get their default
// answer without being shown.
struct BoxDriver
{
    QStringList presses;
    QStringList texts;
    QStringList titles;
    // The titles of the other boxes, answered unseen.
    QStringList others;
    QTimer timer;

    explicit BoxDriver(QStringList buttons) : presses(std::move(buttons))
    {
        Prompt::setAnswerer([this](Prompt::Shown const &shown) {
            if (shown.dialog)
                return shown.dialog->exec();
            others << shown.title;
            return int(shown.defaultButton != QMessageBox::NoButton ? shown.defaultButton : QMessageBox::Ok);
        });
        timer.setInterval(50);
        QObject::connect(&timer, &QTimer::timeout, &timer, [this] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                auto *box = qobject_cast<QMessageBox *>(widget);
                if (!box || !box->isVisible() || box->objectName() != QLatin1String("m_unsavedChangesMessageBox"))
                    continue;
                texts << box->text();
                titles << box->windowTitle();
                QString const press = presses.value(texts.size() - 1);
                for (QAbstractButton *button : box->buttons()) {
                    if (button->text() == press) {
                        button->click();
                        return;
                    }
                }
                // Not asked for: the box goes, the test fails on the count.
                box->done(-1);
                return;
            }
        });
        timer.start();
    }
    ~BoxDriver() { Prompt::setAnswerer({}); }
};
