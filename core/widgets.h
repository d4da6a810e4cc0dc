#pragma once
#include <QLabel>
#include <QWidget>
#include <functional>
#include <memory>

class QPainter;

// A label that answers a click (Delphi-style OnClick) and a double click.
class ClickLabel : public QLabel {
    Q_OBJECT
public:
    explicit ClickLabel(const QString& text, QWidget* parent = nullptr);
signals:
    void clicked();
    void double_clicked();
    void hovered();

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
};

// An invisible area laid over a caption that has no click of its own.
class ClickArea : public QWidget {
    Q_OBJECT
public:
    explicit ClickArea(QWidget* parent = nullptr);
signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
};

// The drawing surface of a window: it holds the controls at their layout positions and
// paints the window's background.
class Canvas : public QWidget {
    Q_OBJECT
public:
    explicit Canvas(QWidget* parent = nullptr);
    std::function<void(QPainter&)> painter;

protected:
    void paintEvent(QPaintEvent* e) override;
};

// A caption over a copy of itself in a dark colour, offset by dx, dy. The shadow is
// created first so it lies beneath.
struct ShadowCaption {
    ClickLabel* shadow = nullptr;
    ClickLabel* caption = nullptr;
    void set_visible(bool on);
};

QFont pixel_font(const QString& family, int pixels, bool bold = false, bool italic = false);
ShadowCaption make_shadow_caption(QWidget* parent, const QString& name, const QString& text, QPoint at,
                                  const QFont& font, QColor colour, QColor shadow, QPoint offset);
void set_text_colour(QWidget* w, QColor c);
// The widget fills its background with c.
void set_ground(QWidget* w, QColor c);
// A small window on top of the others: a tool window with a caption and no border icons,
// so neither a minimise, a maximise nor a close; where the window manager draws them all
// the same, minimise and maximise change nothing.
void make_tool_window(QWidget* w);

#include <QLineEdit>

// An edit field as the pages use it. fill() shows a text from the table: the change
// handler runs only when the shown text really changes, and the maximum length limits
// what is typed, never a filled text.
class FieldEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit FieldEdit(QWidget* parent = nullptr);
    // Ends the entry being typed first.
    void fill(const QString& text);
    // The same without the change: the field only shows the text.
    void fill_quietly(const QString& text);
    // Runs the change again with the text as it stands, as if it had just been typed.
    void rerun_change() { emit changed(text()); }
    // The same as a keystroke of the user's: what the change has to say waits for the end
    // of the entry it opens, which whoever typed ends.
    void rerun_typed_change();
    // What the fields that mirror this one show of it.
    virtual QString mirrored_text() const { return text(); }
    void set_typed_length(int max_length);
    int typed_length() const { return typed_length_; }

    // While changed() is being handled: whether the user typed the change.
    bool typing() const { return typing_; }

    // The entry being typed: a control opens it at its first keystroke; Enter, the field
    // losing focus or being hidden (its page changing), or a fill over it ends it, once.
    // Nothing ends it while one of its keystrokes is being handled (a box that one opens
    // takes the focus).
    struct Entry {
        virtual ~Entry() = default;
        virtual void end() = 0;
    };
    Entry* entry() const { return entry_.get(); }
    void open_entry(std::unique_ptr<Entry> entry) { entry_ = std::move(entry); }
    void finish_entry();

signals:
    // Every change of the text: each keystroke and each fill that changes it.
    void changed(const QString& text);
    void clicked();
    void double_clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    void report_change(const QString& text, bool typed);
    int typed_length_ = 0;
    bool edited_ = false;
    bool typing_ = false;
    bool held_ = false;
    std::unique_ptr<Entry> entry_;
};
