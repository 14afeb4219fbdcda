#pragma once

#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

// The modal message box behind FuncMdl::ShowMessage.
//
// The style is the classic message-box style word: its low four bits pick the buttons, the next four the icon
// and the next four the default button.
//   buttons  0 OK, 1 OK Cancel, 2 Abort Retry Ignore, 3 Yes No Cancel, 4 Yes No, 5 Retry Cancel
//   icon     0x10 error, 0x20 question, 0x30 exclamation (warning), 0x40 information
//   default  0x000 first button, 0x100 second, 0x200 third
// The styles in use: 16 OK/error, 17 OK Cancel/error, 51 Yes No Cancel/exclamation, 64 OK/information,
// 68 Yes No/information, 324 Yes No/information with No as the default.
// Answers: 1 OK, 2 Cancel, 3 Abort, 4 Retry, 5 Ignore, 6 Yes, 7 No.
//
// Test hook: while a hook is set, every box goes to it instead of the screen, and the hook's answer is the
// box's answer. Tests usually take the recorder below:
//
//     platform::MessageBoxRecorder boxes({platform::kAnswerNo});   // answers the first box with No
//     ...code that shows boxes...
//     QCOMPARE(boxes.calls.size(), size_t(1));
//     QCOMPARE(boxes.calls[0].style, 324);
//
// Once its list of answers runs out, the recorder answers each box as Enter would: with its default button.
namespace platform {

inline constexpr int32_t kAnswerOk = 1;
inline constexpr int32_t kAnswerCancel = 2;
inline constexpr int32_t kAnswerAbort = 3;
inline constexpr int32_t kAnswerRetry = 4;
inline constexpr int32_t kAnswerIgnore = 5;
inline constexpr int32_t kAnswerYes = 6;
inline constexpr int32_t kAnswerNo = 7;

// The caption of a box shown without a title.
inline constexpr char kApplicationTitle[] = "BrskSrc";

struct MessageBoxCall {
    QString text;
    int32_t style = 0;
    QString title;   // the caption as it would be shown ("BrskSrc" for an empty title)
};

using MessageBoxHook = std::function<int32_t(const MessageBoxCall&)>;

// Shows the box (or hands it to the hook) and answers the button pressed. Throws std::runtime_error when there
// is no hook and no QApplication to show a box with.
int32_t ShowMessageBox(const QString& text, int32_t style, const QString& title);

// An empty hook shows real boxes again. Answers the hook it replaces.
MessageBoxHook SetMessageBoxHook(MessageBoxHook hook);

// Answer codes of the style's buttons, in their order on the box ({1} for style 0, {6, 7} for style 68).
QList<int32_t> MessageBoxAnswers(int32_t style);

// The answer of the style's default button (7 for style 324).
int32_t MessageBoxDefaultAnswer(int32_t style);

// Installs itself as the hook for its lifetime and restores the previous hook afterwards.
class MessageBoxRecorder {
public:
    explicit MessageBoxRecorder(QList<int32_t> answers = {});
    ~MessageBoxRecorder();
    MessageBoxRecorder(const MessageBoxRecorder&) = delete;
    MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

    std::vector<MessageBoxCall> calls;
    QList<int32_t> answers;   // taken from the front, one per box

private:
    MessageBoxHook previous_;
};

}
