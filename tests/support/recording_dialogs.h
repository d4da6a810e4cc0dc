#pragma once
#include "core/model/dialogs.h"

#include <QStringList>
#include <QVector>
#include <deque>
#include <functional>

// Records every box the program shows and answers questions and file dialogs from a
// script. An unscripted question is answered No (or Cancel), an unscripted dialog is
// cancelled.
class RecordingDialogs : public Dialogs {
public:
    struct Shown {
        Kind kind;
        QString text;
    };

    void show_message(Kind kind, const QString& text) override;
    bool ask_yes_no(const QString& title, const QString& text) override;
    Choice ask_save_discard_cancel(const QString& title, const QString& text) override;
    QString open_file(const FileRequest& request) override;
    QString save_file(const FileRequest& request) override;
    QString choose_folder(const QString& title, const QString& start) override;
    std::optional<QString> input_text(const QString& title, const QString& prompt, const QString& value) override;

    // The texts of all boxes shown, questions included, in order.
    QStringList texts() const;
    QStringList texts(Kind kind) const;
    void clear();

    QVector<Shown> shown;
    QStringList questions;
    std::deque<bool> answers;
    std::deque<Choice> choices;  // answers of the Save, Discard, Cancel questions
    std::deque<QString> files;   // answers of open_file, save_file and choose_folder
    std::deque<std::optional<QString>> inputs;
    // Each input box asked for: its caption, its prompt and the text it offered.
    struct InputRequest {
        QString title, prompt, value;
    };
    QVector<InputRequest> input_requests;
    QVector<FileRequest> file_requests;
    // Run inside each message box, as a modal box lets timers and events run.
    std::function<void(const QString&)> on_message;
    // The same inside each question, before it is answered.
    std::function<void(const QString&)> on_question;
    // How long each message box and question stays open, running its own event loop as a
    // modal box does, so timers tick while it is open; 0 closes it at once.
    int hold_open_ms = 0;

private:
    void hold_open() const;
};
