#include "core/qt_dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace {
// The messages break lines with a carriage return.
QString shown(const QString& text) { return QString(text).replace("\r\n", "\n").replace('\r', '\n'); }

QWidget* owner() { return QApplication::activeWindow(); }
}  // namespace

void QtDialogs::show_message(Kind kind, const QString& text) {
    QMessageBox box(owner());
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
    box.setIcon(QMessageBox::Question);
    box.setWindowTitle(title);
    box.setText(shown(text));
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

static void prepare(QFileDialog& d, const Dialogs::FileRequest& r) {
    d.setOption(QFileDialog::DontUseNativeDialog);
    d.setWindowTitle(r.title);
    d.setDirectory(r.directory);
    if (!r.filter.isEmpty()) d.setNameFilter(r.filter);
    if (!r.default_suffix.isEmpty()) d.setDefaultSuffix(r.default_suffix);
    if (!r.default_name.isEmpty()) d.selectFile(r.default_name);
}

QString QtDialogs::open_file(const FileRequest& r) {
    QFileDialog d(owner());
    prepare(d, r);
    d.setAcceptMode(QFileDialog::AcceptOpen);
    d.setFileMode(QFileDialog::ExistingFile);
    return d.exec() == QDialog::Accepted ? d.selectedFiles().value(0) : QString();
}

QString QtDialogs::save_file(const FileRequest& r) {
    QFileDialog d(owner());
    prepare(d, r);
    d.setAcceptMode(QFileDialog::AcceptSave);
    d.setFileMode(QFileDialog::AnyFile);
    return d.exec() == QDialog::Accepted ? d.selectedFiles().value(0) : QString();
}

QString QtDialogs::choose_folder(const QString& title, const QString& start) {
    QFileDialog d(owner());
    d.setOption(QFileDialog::DontUseNativeDialog);
    d.setWindowTitle(title);
    d.setDirectory(start);
    d.setFileMode(QFileDialog::Directory);
    d.setOption(QFileDialog::ShowDirsOnly);
    return d.exec() == QDialog::Accepted ? d.selectedFiles().value(0) : QString();
}

std::optional<QString> QtDialogs::input_text(const QString& title, const QString& prompt,
                                             const QString& value) {
    bool ok = false;
    const QString s = QInputDialog::getText(owner(), title, prompt, QLineEdit::Normal, value, &ok);
    if (!ok) return std::nullopt;
    return s;
}
