#pragma once

#include <QStringList>

#include <functional>

class QWidget;

// What a window does with its writes when the user leaves it: it waits a
// little for them, and names what is still out or unsaved in one box that
// lets the user wait longer or leave without it.
namespace LeaveWait {
// The first wait, and each one the user asks for after it.
constexpr int firstMSecs = 1500;
constexpr int longerMSecs = 5000;

// Runs timers and replies (no clicks or keys) until done() is true or
// `bound` milliseconds have passed; done() is asked every 50 ms.
void wait(int bound, std::function<bool()> const &done);
// The box "Changes Not Saved" naming `unsaved`; true when the user chose
// to wait longer. Without anything under way it only tells what is lost.
bool askWaitLonger(QWidget *parent, QStringList const &unsaved, bool underWay);
// Waits, asks, waits longer while the user wants to; false when the user
// left with `unsaved()` not empty.
bool run(QWidget *parent, std::function<bool()> const &underWay, std::function<QStringList()> const &unsaved);
}
