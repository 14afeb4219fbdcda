#include "platform/MessageBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QMessageBox>
#include <QShortcut>
#include <QWindow>

#include <stdexcept>
#include <utility>

namespace platform {
namespace {

MessageBoxHook& Hook()
{
    static MessageBoxHook hook;
    return hook;
}

QMessageBox::StandardButton ButtonOf(int32_t answer)
{
    switch (answer) {
    case kAnswerOk: return QMessageBox::Ok;
    case kAnswerCancel: return QMessageBox::Cancel;
    case kAnswerAbort: return QMessageBox::Abort;
    case kAnswerRetry: return QMessageBox::Retry;
    case kAnswerIgnore: return QMessageBox::Ignore;
    case kAnswerYes: return QMessageBox::Yes;
    case kAnswerNo: return QMessageBox::No;
    default: return QMessageBox::NoButton;
    }
}

QMessageBox::Icon IconOf(int32_t style)
{
    switch (style & 0xF0) {
    case 0x10: return QMessageBox::Critical;
    case 0x20: return QMessageBox::Question;
    case 0x30: return QMessageBox::Warning;
    case 0x40: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

// What closing the box without a button (Esc, the window's close button) answers.
int32_t EscapeAnswer(const QList<int32_t>& answers)
{
    if (answers.contains(kAnswerCancel)) return kAnswerCancel;
    if (answers.contains(kAnswerNo)) return kAnswerNo;
    return answers.front();
}

// The box stands over the window that was active when it came up (a visible one only) without being its child:
// a child goes with its parent, and a parent hidden or closed meanwhile (the progress window at the end of a
// run) took the box away unanswered. It is modal for the whole program all the same.
void StandOver(QMessageBox& box, QWidget* active)
{
    box.setWindowModality(Qt::ApplicationModal);
    if (!active || !active->isVisible() || !active->windowHandle())
        return;
    box.winId();
    box.windowHandle()->setTransientParent(active->windowHandle());
}
}  // namespace

QList<int32_t> MessageBoxAnswers(int32_t style)
{
    switch (style & 0x0F) {
    case 1: return {kAnswerOk, kAnswerCancel};
    case 2: return {kAnswerAbort, kAnswerRetry, kAnswerIgnore};
    case 3: return {kAnswerYes, kAnswerNo, kAnswerCancel};
    case 4: return {kAnswerYes, kAnswerNo};
    case 5: return {kAnswerRetry, kAnswerCancel};
    default: return {kAnswerOk};
    }
}

int32_t MessageBoxDefaultAnswer(int32_t style)
{
    const QList<int32_t> answers = MessageBoxAnswers(style);
    const qsizetype index = (style >> 8) & 0x0F;
    return index < answers.size() ? answers[index] : answers.front();
}

MessageBoxHook SetMessageBoxHook(MessageBoxHook hook)
{
    return std::exchange(Hook(), std::move(hook));
}

int32_t ShowMessageBox(const QString& text, int32_t style, const QString& title)
{
    const MessageBoxCall call{text, style, title.isEmpty() ? QString::fromLatin1(kApplicationTitle) : title};
    if (Hook()) return Hook()(call);
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        throw std::runtime_error("a message box needs a QApplication");

    const QList<int32_t> answers = MessageBoxAnswers(style);
    QMessageBox box(IconOf(style), call.title, call.text, QMessageBox::NoButton);
    StandOver(box, QApplication::activeWindow());
    for (int32_t answer : answers) box.addButton(ButtonOf(answer));
    box.setDefaultButton(ButtonOf(MessageBoxDefaultAnswer(style)));
    box.setEscapeButton(ButtonOf(EscapeAnswer(answers)));
    // Ctrl+C copies the box's title and text, as the system boxes of the other platform do (Qt does so there
    // only), so that an error list can be pasted elsewhere.
    const QShortcut copy(QKeySequence::Copy, &box);
    QObject::connect(&copy, &QShortcut::activated, &box,
                     [&box] { QGuiApplication::clipboard()->setText(box.windowTitle() + u'\n' + box.text()); });
    box.exec();
    const QMessageBox::StandardButton pressed = box.standardButton(box.clickedButton());
    for (int32_t answer : answers)
        if (pressed == ButtonOf(answer)) return answer;
    return EscapeAnswer(answers);
}

MessageBoxRecorder::MessageBoxRecorder(QList<int32_t> answersToGive)
    : answers(std::move(answersToGive))
{
    previous_ = SetMessageBoxHook([this](const MessageBoxCall& call) {
        calls.push_back(call);
        if (!answers.isEmpty()) return answers.takeFirst();
        return MessageBoxDefaultAnswer(call.style);
    });
}

MessageBoxRecorder::~MessageBoxRecorder()
{
    SetMessageBoxHook(std::move(previous_));
}

}
