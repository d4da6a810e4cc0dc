#include "core/diary_form.h"

#include "core/model/app_state.h"

#include <QDate>
#include <QLocale>
#include <QPlainTextEdit>

TDiaryform::TDiaryform(App& app) : Form(app, "Diaryform") {
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle("OFFLINE");
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);
    memo1 = new QPlainTextEdit(canvas());
    memo1->setObjectName("memo1");
    memo1->setReadOnly(true);
    memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo1->setGeometry(8, 136, 345, 224);
    connect(&state, &AppState::diary_changed, this, &TDiaryform::show_lines);
    restart_diary();
    move(100, 240);
    resize(186, 150);
}

void TDiaryform::restart_diary() {
    state.diary = {"Parameters changed on date: " +
                   QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat)};
    emit state.diary_changed();
}

void TDiaryform::apply_mode_width() { resize(state.project_mode ? 700 : 354, height()); }

void TDiaryform::show_single_layout() { resize(354, height()); }

void TDiaryform::enable_after_load() {}

void TDiaryform::show_lines() { memo1->setPlainText(state.diary.join('\n')); }
