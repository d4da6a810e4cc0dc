#include "core/widgets.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QSignalBlocker>
#include <QTimer>
#include <QWindow>
#include <optional>
#include <utility>

// A child widget paints no background of its own unless it asks to, so captions lie on
// whatever is beneath them.
ClickLabel::ClickLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {}

void ClickLabel::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) emit clicked();
    QLabel::mouseReleaseEvent(e);
}

void ClickLabel::mouseDoubleClickEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) emit double_clicked();
    QLabel::mouseDoubleClickEvent(e);
}

void ClickLabel::enterEvent(QEnterEvent* e) {
    emit hovered();
    QLabel::enterEvent(e);
}

ClickArea::ClickArea(QWidget* parent) : QWidget(parent) { setCursor(Qt::PointingHandCursor); }

void ClickArea::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) emit clicked();
    QWidget::mouseReleaseEvent(e);
}

Canvas::Canvas(QWidget* parent) : QWidget(parent) {}

void Canvas::paintEvent(QPaintEvent*) {
    if (!painter) return;
    QPainter p(this);
    painter(p);
}

void ShadowCaption::set_visible(bool on) {
    shadow->setVisible(on);
    caption->setVisible(on);
}

namespace {
QString family_for(const QString& family, bool bold, bool italic) {
    // The free Tahoma's bold face is hardly bolder than its regular one, and where a
    // family has no bold italic face Qt slants the regular one and loses the bold.
    // DejaVu Sans, of which the free Tahoma is made, has both; its condensed cut keeps
    // Tahoma's narrower widths.
    const QStringList families = QFontDatabase::families();
    const QString stand_in = families.contains("DejaVu Sans Condensed") ? "DejaVu Sans Condensed" : "DejaVu Sans";
    if (bold && families.contains(stand_in)) {
        const QStringList styles = QFontDatabase::styles(family);
        const bool has_bold_italic = std::any_of(styles.begin(), styles.end(), [](const QString& s) {
            return s.contains("Bold") && (s.contains("Italic") || s.contains("Oblique"));
        });
        if (family == "Tahoma" || (italic && !has_bold_italic)) return stand_in;
    }
    return family;
}
}  // namespace

QFont pixel_font(const QString& family, int pixels, bool bold, bool italic) {
    // Asking the font database is the dearest step of building a page's captions; its
    // answer changes only when fonts are added.
    static QHash<QString, QString> chosen;
    static const bool watched = [] {
        if (qGuiApp) QObject::connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, [] { chosen.clear(); });
        return true;
    }();
    Q_UNUSED(watched);
    const QString key = family + QChar(bold ? 'b' : '-') + QChar(italic ? 'i' : '-');
    auto it = chosen.find(key);
    if (it == chosen.end()) it = chosen.insert(key, family_for(family, bold, italic));
    const QString& name = *it;
    QFont f(name);
    f.setPixelSize(pixels);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

void set_ground(QWidget* w, QColor c) {
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, c);
    w->setPalette(p);
}

namespace {
// Some window managers (openbox) draw minimise and maximise on every window with a title,
// whatever it asks for. Those icons are left without effect: the window keeps its
// laid-out state, so it is never lost out of sight nor spread over the screen.
class KeepsItsState : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override {
        static constexpr Qt::WindowStates kOther = Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen;
        auto* w = qobject_cast<QWidget*>(o);
        if (w && e->type() == QEvent::WindowStateChange && (w->windowState() & kOther))
            QTimer::singleShot(0, w, [w] { w->setWindowState(w->windowState() & ~kOther); });
        return false;
    }
};
}  // namespace

void make_tool_window(QWidget* w) {
    // Only the hints given: the window system adds no icons of its own.
    w->setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    w->installEventFilter(new KeepsItsState(w));
}

void set_text_colour(QWidget* w, QColor c) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, c);
    p.setColor(QPalette::Text, c);
    w->setPalette(p);
}

ShadowCaption make_shadow_caption(QWidget* parent, const QString& name, const QString& text, QPoint at,
                                  const QFont& font, QColor colour, QColor shadow, QPoint offset) {
    ShadowCaption s;
    s.shadow = new ClickLabel(text, parent);
    s.shadow->setObjectName(name + "_shadow");
    s.shadow->setFont(font);
    set_text_colour(s.shadow, shadow);
    s.shadow->adjustSize();
    s.shadow->move(at + offset);
    s.caption = new ClickLabel(text, parent);
    s.caption->setObjectName(name);
    s.caption->setFont(font);
    set_text_colour(s.caption, colour);
    s.caption->adjustSize();
    s.caption->move(at);
    return s;
}

#include <QValidator>

namespace {
// Limits typing only: QLineEdit validates what the user types, not what setText shows.
class LengthValidator : public QValidator {
public:
    LengthValidator(const int& max, QObject* parent) : QValidator(parent), max_(max) {}
    State validate(QString& input, int&) const override {
        return max_ > 0 && input.size() > max_ ? Invalid : Acceptable;
    }

private:
    const int& max_;
};
}  // namespace

namespace {
// The left-button press whose release has not come yet. A press on a control takes the
// focus from the field being typed into, so the press itself can end that entry. A box the
// end shows blocks the window pressed: the release made while it is open is dropped, and
// one made after it has closed finds no control, since blocking the window forgets which
// control was pressed. Either way the control would never see its click.
struct Press {
    quint64 number = 0;
    QPointF global;
    QPointer<QObject> window;
    QPointer<QWidget> control;
    bool blocked = false;  // a box blocked its window
    bool waits = false;    // for its release, still held when the entry had ended
};

class PressWatch : public QObject {
public:
    static PressWatch& instance() {
        static QPointer<PressWatch> watch;
        if (!watch) watch = new PressWatch(QCoreApplication::instance());
        return *watch;
    }
    // The press being handled, taken by the end of an entry: the presses and releases of
    // the box that end shows are the box's own and leave it alone.
    std::optional<quint64> take_pending() {
        if (!press_) return std::nullopt;
        taken_ = press_;
        return taken_->number;
    }
    // The entry has ended. Unless a box blocked the window meanwhile, the release comes to
    // the control as ever; otherwise the control gets it from here, once the press has been
    // handled and the button is up.
    void release_taken(quint64 number) {
        if (!taken_ || taken_->number != number) return;
        if (!taken_->blocked)
            taken_.reset();
        else if (QGuiApplication::mouseButtons() & Qt::LeftButton)
            taken_->waits = true;  // still held: its release goes on from the window
        else
            release_soon(number);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::WindowBlocked && taken_ && taken_->window == watched) taken_->blocked = true;
        if (e->type() != QEvent::MouseButtonPress && e->type() != QEvent::MouseButtonRelease) return false;
        if (static_cast<QMouseEvent*>(e)->button() != Qt::LeftButton) return false;
        // A window gets the event before the control under the pointer does.
        if (watched->isWindowType()) {
            if (e->type() == QEvent::MouseButtonPress) {
                press_.emplace();
                press_->number = ++presses_;
                press_->global = static_cast<QMouseEvent*>(e)->globalPosition();
                press_->window = watched;
                return false;
            }
            if (press_ && press_->window == watched) press_.reset();
            if (taken_ && taken_->window == watched) {
                if (taken_->waits)
                    release_soon(taken_->number);
                else
                    taken_.reset();
            }
        } else if (e->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
            // The press taken goes on to its control once the entry's end has returned.
            auto* control = static_cast<QWidget*>(watched);
            for (std::optional<Press>* p : {&press_, &taken_})
                if (*p && !(*p)->control && control->window()->windowHandle() == (*p)->window.data())
                    (*p)->control = control;
        }
        return false;
    }

private:
    explicit PressWatch(QObject* parent) : QObject(parent) { parent->installEventFilter(this); }
    // After the window has handled what it is handling now.
    void release_soon(quint64 number) {
        taken_->waits = false;
        QTimer::singleShot(0, this, [this, number] { release(number); });
    }
    void release(quint64 number) {
        if (!taken_ || taken_->number != number) return;
        const Press press = *std::exchange(taken_, std::nullopt);
        if (press_ && press_->number == number) press_.reset();
        if (!press.control || !press.control->isVisible() || !press.control->isEnabled()) return;
        const QPointF at = press.control->mapFromGlobal(press.global);
        QMouseEvent e(QEvent::MouseButtonRelease, at, at, press.global, Qt::LeftButton, Qt::NoButton,
                      QGuiApplication::keyboardModifiers());
        QCoreApplication::sendEvent(press.control, &e);
    }
    std::optional<Press> press_;
    // The press an entry's end took, until its control has had its release.
    std::optional<Press> taken_;
    quint64 presses_ = 0;
};
}  // namespace

FieldEdit::FieldEdit(QWidget* parent) : QLineEdit(parent) {
    PressWatch::instance();
    setValidator(new LengthValidator(typed_length_, this));
    // A typed change is reported by textEdited just before its textChanged.
    connect(this, &QLineEdit::textEdited, this, [this] { edited_ = true; });
    connect(this, &QLineEdit::textChanged, this,
            [this](const QString& text) { report_change(text, std::exchange(edited_, false)); });
}

void FieldEdit::report_change(const QString& text, bool typed) {
    const bool was_typing = std::exchange(typing_, typed);
    const bool was_held = std::exchange(held_, held_ || typed);
    emit changed(text);
    typing_ = was_typing;
    held_ = was_held;
}

void FieldEdit::rerun_typed_change() { report_change(text(), true); }

void FieldEdit::fill(const QString& text) {
    finish_entry();
    if (text != this->text()) setText(text);
}

void FieldEdit::fill_quietly(const QString& text) {
    finish_entry();
    const QSignalBlocker quiet(this);
    if (text != this->text()) setText(text);
}

void FieldEdit::finish_entry() {
    if (held_ || !entry_) return;
    const std::unique_ptr<Entry> ending = std::move(entry_);
    // A click that ends the entry runs its command once the entry's boxes have closed.
    const auto press = PressWatch::instance().take_pending();
    ending->end();
    if (press) PressWatch::instance().release_taken(*press);
}

void FieldEdit::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) finish_entry();
    QLineEdit::keyPressEvent(e);
}

void FieldEdit::focusOutEvent(QFocusEvent* e) {
    QLineEdit::focusOutEvent(e);
    finish_entry();
}

void FieldEdit::hideEvent(QHideEvent* e) {
    QLineEdit::hideEvent(e);
    finish_entry();
}

void FieldEdit::set_typed_length(int max_length) { typed_length_ = max_length; }

void FieldEdit::mouseReleaseEvent(QMouseEvent* e) {
    QLineEdit::mouseReleaseEvent(e);
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) emit clicked();
}

void FieldEdit::mouseDoubleClickEvent(QMouseEvent* e) {
    QLineEdit::mouseDoubleClickEvent(e);
    if (e->button() == Qt::LeftButton) emit double_clicked();
}
