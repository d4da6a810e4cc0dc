#pragma once
#include "core/widgets.h"

#include <QWidget>

class AppState;
class Windows;
class QScrollBar;
class QLabel;

// The navigation frame embedded in every function page, device page and the
// device-type page.
class TMenu_left_form : public QWidget {
    Q_OBJECT
public:
    // The frame's own layout: its captions in their order. Which page an entry opens is
    // the page's to say (its menu_entry); an entry whose page is not built opens nothing.
    struct Entry {
        const char* caption;
        const char* name;  // object name of the entry label
    };
    static const QVector<Entry>& entries();

    TMenu_left_form(AppState& state, Windows& windows, QWidget* parent);

    void scroll_menu(int position);
    void show_actual_page();
    void close_page();
    // A wheel step over the frame or its page: positive delta scrolls up.
    void wheel(int delta);
    void entry_click(int index);

    ClickLabel* entry(const QString& caption) const;
    QScrollBar* ScrollBar1 = nullptr;
    QLabel* Image1 = nullptr;

protected:
    void wheelEvent(QWheelEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void entry_hovered(int index);
    void background_hovered();
    bool is_current(int index) const;
    void set_font_size(ClickLabel* label, int points);

    AppState& state_;
    Windows& windows_;
    QVector<ClickLabel*> labels_;
};
