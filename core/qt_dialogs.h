/*
 * Implements Dialogs with modal boxes: every call waits until the user answers, and a cancelled
 * file or folder request returns an empty string.
 */
#pragma once
#include "core/model/dialogs.h"

// The boxes the user sees: QMessageBox and Qt's own (non-native) file dialogs.
class QtDialogs : public Dialogs {
public:
    void show_message(Kind kind, const QString& text) override;
    bool ask_yes_no(const QString& title, const QString& text) override;
    Choice ask_save_discard_cancel(const QString& title, const QString& text) override;
    QString open_file(const FileRequest& request) override;
    QString save_file(const FileRequest& request) override;
    QString choose_folder(const QString& title, const QString& start) override;
    std::optional<QString> input_text(const QString& title, const QString& prompt, const QString& value) override;
};
