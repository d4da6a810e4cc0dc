// Renders every window with a device of the sample plant loaded into PNG files, each
// part of a page too, so all pages can be looked at at once.
//   tarvelo_screenshots <start-dir> <output-dir> [device.kdx | project folder]
#include "app/create_windows.h"
#include "core/diary_form.h"
#include "core/fonts.h"
#include "core/form.h"
#include "core/main_form.h"
#include "core/model/app_state.h"
#include "core/model/parameter_file.h"
#include "core/page_form.h"
#include "core/screen.h"
#include "core/windows.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <cstdio>

namespace {
// Boxes are answered at once and listed, so a run never waits for a click.
class LoggedDialogs : public Dialogs {
public:
    void show_message(Kind, const QString& text) override { std::printf("box: %s\n", qPrintable(text)); }
    bool ask_yes_no(const QString&, const QString& text) override {
        std::printf("question: %s\n", qPrintable(text));
        return false;
    }
    Choice ask_save_discard_cancel(const QString&, const QString& text) override {
        std::printf("question: %s\n", qPrintable(text));
        return Choice::Cancel;
    }
    QString open_file(const FileRequest&) override { return next_file; }
    QString save_file(const FileRequest&) override { return {}; }
    QString choose_folder(const QString&, const QString&) override { return next_file; }
    std::optional<QString> input_text(const QString&, const QString&, const QString&) override { return {}; }
    QString next_file;
};

void grab(QWidget* w, const QString& path) {
    QApplication::processEvents();
    if (!w->grab().save(path))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    else
        std::printf("%s\n", qPrintable(path));
}
}  // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QApplication::setApplicationName("Tarvelo v1.0");
    if (argc < 3) {
        std::fprintf(stderr, "usage: tarvelo_screenshots <start-dir> <output-dir> [device.kdx]\n");
        return 2;
    }
    register_layout_fonts();
    // The offscreen screen is 800x600; show the pages as on a full-height screen.
    set_screen_override(1200, 32);
    const QString start = QDir(argv[1]).absolutePath();
    const QString out = QDir(argv[2]).absolutePath();
    // Taken where the user typed it, before the start directory becomes the current one.
    const QString device = argc > 3 ? QDir(argv[3]).absolutePath() : start + "/plant/DG1.kdx";
    QDir().mkpath(out);
    QDir::setCurrent(start);

    // The pointer off every window: an entry under it would be drawn in its hover type.
    QCursor::setPos(-100, -100);

    LoggedDialogs dialogs;
    AppState state(dialogs);
    Windows windows;
    App app{state, windows};
    create_windows(app);
    show_start_windows(app);

    dialogs.next_file = device;
    if (auto* main = windows.get<TMainForm>(WindowRole::Home)) {
        if (QFileInfo(dialogs.next_file).isDir())
            main->load_project_click();
        else
            main->load_file();
    }

    for (Form* w : windows.all()) {
        w->open();
        if (auto* page = qobject_cast<PageForm*>(w)) {
            for (int part = 1; part <= int(page->sub_pages.size()) + 1; ++part) {
                page->show_part(part);
                grab(page, QString("%1/%2-%3.png").arg(out, w->form_name()).arg(part));
            }
            page->show_part(1);
            for (SubPage* overlay : page->overlays) {
                page->show_part(overlay->number);
                grab(page, QString("%1/%2-%3.png").arg(out, w->form_name()).arg(overlay->number));
                overlay->hide();
            }
        } else {
            grab(w, QString("%1/%2.png").arg(out, w->form_name()));
        }
        if (w->traits().role != WindowRole::Diary) w->hide();
    }
    // The diary expanded, as it shows the device chooser in a project.
    if (auto* diary = windows.get<TDiaryform>(WindowRole::Diary)) {
        diary->expand_click();
        grab(diary, out + "/Diaryform-expanded.png");
    }
    return 0;
}
