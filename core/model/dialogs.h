#pragma once
#include <QString>
#include <QStringList>
#include <optional>

// Names as a message lists them: "a", "a and b", "a, b and c".
inline QString listed_names(const QStringList& names) {
    if (names.size() < 2) return names.value(0);
    return names.mid(0, names.size() - 1).join(", ") + " and " + names.last();
}

// Every modal interaction goes through this interface, so the program's logic never
// opens a box itself and tests answer from a script.
class Dialogs {
public:
    enum class Kind {
        Plain,        // a plain box with OK
        Information,  // information icon, OK
        Warning,      // warning icon, OK
        Error,        // a conversion or file error the operation ends on
    };

    // The answers of a question about changes not saved.
    enum class Choice { Save, Discard, Cancel };

    struct FileRequest {
        QString title;
        QString directory;
        QString filter;          // "Kdx Files (*.kdx)"
        QString default_suffix;  // "kdx"
        QString default_name;
    };

    virtual ~Dialogs() = default;

    virtual void show_message(Kind kind, const QString& text) = 0;
    // A yes/no question; No is the default answer.
    virtual bool ask_yes_no(const QString& title, const QString& text) = 0;
    // A question with Save, Discard and Cancel; Save is the default, closing the box cancels.
    virtual Choice ask_save_discard_cancel(const QString& title, const QString& text) = 0;
    // Empty when cancelled.
    virtual QString open_file(const FileRequest& request) = 0;
    virtual QString save_file(const FileRequest& request) = 0;
    virtual QString choose_folder(const QString& title, const QString& start) = 0;
    // nullopt when cancelled.
    virtual std::optional<QString> input_text(const QString& title, const QString& prompt, const QString& value) = 0;

    void message(const QString& text) { show_message(Kind::Plain, text); }
    void information(const QString& text) { show_message(Kind::Information, text); }
    void warning(const QString& text) { show_message(Kind::Warning, text); }
    void error(const QString& text) { show_message(Kind::Error, text); }
};

// For tools that run without a user (benchmarks, the fuzzer): shows nothing, answers
// every question Yes or No as set (Save or Cancel), and cancels every dialog.
class SilentDialogs : public Dialogs {
public:
    explicit SilentDialogs(bool yes = false) : yes_(yes) {}
    void show_message(Kind, const QString&) override {}
    bool ask_yes_no(const QString&, const QString&) override { return yes_; }
    Choice ask_save_discard_cancel(const QString&, const QString&) override {
        return yes_ ? Choice::Save : Choice::Cancel;
    }
    QString open_file(const FileRequest&) override { return {}; }
    QString save_file(const FileRequest&) override { return {}; }
    QString choose_folder(const QString&, const QString&) override { return {}; }
    std::optional<QString> input_text(const QString&, const QString&, const QString&) override { return {}; }

private:
    bool yes_;
};
