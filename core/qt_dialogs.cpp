/*
 * Puts up the program's questions and file choices as modal Qt boxes, each parented to the active
 * window and kept on top. Messages pass through shown() so carriage-return line breaks display as
 * new lines. Open and save requests share prepare() for title, folder, filter, suffix and default
 * name, then chosen_file() runs the dialog and rejects any name holding a wildcard. Cancelling
 * gives an empty string, std::nullopt, No or Cancel, depending on the call.
 */
#include "core/qt_dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {
// The messages break lines with a carriage return.
QString shown(const QString& text) { return QString(text).replace("\r\n", "\n").replace('\r', '\n'); }

// May be null when no window of the program is active; the box then opens as a window of its own.
QWidget* owner() { return QApplication::activeWindow(); }

// The diary stays on top of every window; a box that did not would open under it, its
// text cut and its buttons covered.
void above_the_diary(QWidget& box) { box.setWindowFlag(Qt::WindowStaysOnTopHint); }

// A file name holds no wildcard: "*.kdx" in the name field is the filter, not a file.
bool names_a_file(const QString& name) { return !name.isEmpty() && !name.contains('*') && !name.contains('?'); }

// Save stays without effect while the name field holds no file name.
class SaveDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;
    // Qt calls accept() for the Save button and for Enter; returning without the base call keeps
    // the dialog open, so a name field holding "*.kdx" stays on screen instead of closing.
    void accept() override {
        if (const QStringList files = selectedFiles(); files.isEmpty() || !names_a_file(QFileInfo(files[0]).fileName()))
            return;
        QFileDialog::accept();
    }
};

// The options are set before exec(), and the stay-on-top flag is set before the non-native option,
// so Qt's own dialog widget is the window that carries the flag.
void prepare(QFileDialog& d, const Dialogs::FileRequest& r) {
    above_the_diary(d);
    d.setOption(QFileDialog::DontUseNativeDialog);
    d.setWindowTitle(r.title);
    d.setDirectory(r.directory);
    // An empty filter leaves Qt's default, which lists every file.
    if (!r.filter.isEmpty()) d.setNameFilter(r.filter);
    if (!r.default_suffix.isEmpty()) d.setDefaultSuffix(r.default_suffix);
    // A default name such as "*.kdx" only repeats the filter; the name field starts empty.
    if (names_a_file(r.default_name)) d.selectFile(r.default_name);
}

// Returns an empty string on cancel, and also when the chosen path's last part is empty or holds
// '*' or '?'. Open dialogs get the same check, since only SaveDialog refuses the wildcard on
// accept.
QString chosen_file(QFileDialog& d) {
    if (d.exec() != QDialog::Accepted) return {};
    const QString path = d.selectedFiles().value(0);
    return names_a_file(QFileInfo(path).fileName()) ? path : QString();
}
}  // namespace

// Plain and Error take the application's name as title, Information and Warning a fixed word; only
// Plain shows no icon.
void QtDialogs::show_message(Kind kind, const QString& text) {
    QMessageBox box(owner());
    above_the_diary(box);
    switch (kind) {
    case Kind::Plain:
        box.setWindowTitle(QApplication::applicationName());
        break;
    case Kind::Information:
        box.setIcon(QMessageBox::Information);
        box.setWindowTitle("Information");
        break;
    case Kind::Warning:
        box.setIcon(QMessageBox::Warning);
        box.setWindowTitle("Warning");
        break;
    case Kind::Error:
        box.setIcon(QMessageBox::Critical);
        box.setWindowTitle(QApplication::applicationName());
        break;
    }
    box.setText(shown(text));
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}

bool QtDialogs::ask_yes_no(const QString& title, const QString& text) {
    QMessageBox box(owner());
    above_the_diary(box);
    box.setIcon(QMessageBox::Question);
    box.setWindowTitle(title);
    box.setText(shown(text));
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    // Enter on an unread box answers No.
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

Dialogs::Choice QtDialogs::ask_save_discard_cancel(const QString& title, const QString& text) {
    QMessageBox box(owner());
    above_the_diary(box);
    box.setIcon(QMessageBox::Question);
    box.setWindowTitle(title);
    box.setText(shown(text));
    box.setStandardButtons(QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    // The platform's theme may word Discard otherwise ("Close without Saving").
    box.button(QMessageBox::Save)->setText("Save");
    box.button(QMessageBox::Discard)->setText("Discard");
    box.button(QMessageBox::Cancel)->setText("Cancel");
    box.setDefaultButton(QMessageBox::Save);
    // Escape and the window's close button both end in Cancel.
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Save:
        return Choice::Save;
    case QMessageBox::Discard:
        return Choice::Discard;
    // Any result other than Save or Discard counts as Cancel.
    default:
        return Choice::Cancel;
    }
}

QString QtDialogs::open_file(const FileRequest& r) {
    QFileDialog d(owner());
    prepare(d, r);
    d.setAcceptMode(QFileDialog::AcceptOpen);
    // Only a file that exists can be accepted.
    d.setFileMode(QFileDialog::ExistingFile);
    return chosen_file(d);
}

QString QtDialogs::save_file(const FileRequest& r) {
    SaveDialog d(owner());
    prepare(d, r);
    d.setAcceptMode(QFileDialog::AcceptSave);
    // A new name is allowed; a default suffix, when set, is added to a name without one.
    d.setFileMode(QFileDialog::AnyFile);
    return chosen_file(d);
}

// Folders take no wildcard check; cancel gives an empty string.
QString QtDialogs::choose_folder(const QString& title, const QString& start) {
    QFileDialog d(owner());
    above_the_diary(d);
    d.setOption(QFileDialog::DontUseNativeDialog);
    d.setWindowTitle(title);
    d.setDirectory(start);
    d.setFileMode(QFileDialog::Directory);
    d.setOption(QFileDialog::ShowDirsOnly);
    return d.exec() == QDialog::Accepted ? d.selectedFiles().value(0) : QString();
}

// std::nullopt marks a cancel, so an accepted empty text stays distinguishable from it.
std::optional<QString> QtDialogs::input_text(const QString& title, const QString& prompt, const QString& value) {
    QInputDialog d(owner());
    above_the_diary(d);
    d.setWindowTitle(title);
    d.setLabelText(prompt);
    d.setTextValue(value);
    if (d.exec() != QDialog::Accepted) return std::nullopt;
    return d.textValue();
}
