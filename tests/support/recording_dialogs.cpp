/*
 * Plays the program's boxes in tests. Every message and question is appended to shown in order,
 * runs its hook and may hold a local event loop open as a modal box does. Answers are taken from
 * the fronts of the scripted deques, each used once. An empty deque gives No, Cancel, an empty
 * file name or no input.
 */
#include "tests/support/recording_dialogs.h"

#include <QEventLoop>
#include <QTimer>

// A local event loop quit by a single-shot timer lets timers and posted events run for
// hold_open_ms, as they would under a modal box.
void RecordingDialogs::hold_open() const {
    if (hold_open_ms <= 0) return;
    QEventLoop loop;
    QTimer::singleShot(hold_open_ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void RecordingDialogs::show_message(Kind kind, const QString& text) {
    shown.append({kind, text});
    if (on_message) on_message(text);
    hold_open();
}

bool RecordingDialogs::ask_yes_no(const QString& title, const QString& text) {
    questions.append(text);
    // A question is recorded in questions and also in shown as Plain, so texts() lists it among
    // the messages.
    shown.append({Kind::Plain, text});
    if (on_question) on_question(text);
    hold_open();
    if (answers.empty()) return false;
    const bool a = answers.front();
    answers.pop_front();
    return a;
}

Dialogs::Choice RecordingDialogs::ask_save_discard_cancel(const QString& title, const QString& text) {
    questions.append(text);
    shown.append({Kind::Plain, text});
    if (on_question) on_question(text);
    hold_open();
    // With no scripted choice, the question is answered Cancel.
    if (choices.empty()) return Choice::Cancel;
    const Choice c = choices.front();
    choices.pop_front();
    return c;
}

static QString next(std::deque<QString>& q) {
    // An empty string stands for a cancelled file dialog when no answer is scripted.
    if (q.empty()) return {};
    QString s = q.front();
    q.pop_front();
    return s;
}

QString RecordingDialogs::open_file(const FileRequest& request) {
    file_requests.append(request);
    return next(files);
}

QString RecordingDialogs::save_file(const FileRequest& request) {
    file_requests.append(request);
    return next(files);
}

QString RecordingDialogs::choose_folder(const QString& title, const QString& start) {
    file_requests.append({title, start, {}, {}, {}});
    return next(files);
}

std::optional<QString> RecordingDialogs::input_text(const QString& title, const QString& prompt, const QString& value) {
    input_requests.append({title, prompt, value});
    if (inputs.empty()) return std::nullopt;
    auto v = inputs.front();
    inputs.pop_front();
    return v;
}

QStringList RecordingDialogs::texts() const {
    QStringList out;
    for (const auto& s : shown) out.append(s.text);
    return out;
}

QStringList RecordingDialogs::texts(Kind kind) const {
    QStringList out;
    for (const auto& s : shown)
        if (s.kind == kind) out.append(s.text);
    return out;
}

void RecordingDialogs::clear() {
    // Only the records of shown boxes are cleared; scripted answers and the lists of requests
    // remain.
    shown.clear();
    questions.clear();
}
