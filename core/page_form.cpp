/*
 * Builds the shared shell of a navigation page and its numbered parts. The constructor sizes the
 * window and lays the background and "Home" on the canvas. build_controls then adds the navigation
 * menu, and a page adds its counted sub-pages (2, 3) before any overlay, since both draw numbers
 * from one sequence. Each SubPage is a child of the canvas at left 282 with its own buttons.
 * show_part, shown_part and renumber keep the parts' visibility and counters in step. Activation
 * and deactivation read and write the window position held in the shared AppState, so each page
 * opens where the last one stood.
 */
#include "core/page_form.h"

#include "core/memo_guard.h"
#include "core/menu_left_form.h"
#include "core/model/app_state.h"
#include "core/pictures.h"
#include "core/screen.h"
#include "core/windows.h"

#include <QCloseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>

namespace page_layout {

namespace {
// Draws a grey rounded shape under the caption, darker when disabled, then lets ClickLabel paint
// the text on top of it.
class ButtonLabel : public ClickLabel {
public:
    using ClickLabel::ClickLabel;

protected:
    void paintEvent(QPaintEvent* e) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(isEnabled() ? QColor(128, 128, 128) : QColor(90, 90, 90));
        // Inset by one pixel so the antialiased edge of the rounded shape stays inside the widget.
        p.drawRoundedRect(rect().adjusted(1, 1, -1, -1), 10, 10);
        p.end();
        ClickLabel::paintEvent(e);
    }
};
}  // namespace

// Width is the caption's size hint plus 24 of padding, but at least 90: a caption 50 wide gives 90
// and one 100 wide gives 124. Height is always 44.
ClickLabel* make_button(QWidget* parent, const QString& name, const QString& text, QPoint at) {
    auto* b = new ButtonLabel(text, parent);
    b->setObjectName(name);
    b->setFont(pixel_font("Tahoma", 24, true));
    b->setAlignment(Qt::AlignCenter);
    QPalette p = b->palette();
    p.setColor(QPalette::WindowText, Qt::white);
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(150, 150, 150));
    b->setPalette(p);
    b->setGeometry(QRect(at, QSize(std::max(90, b->sizeHint().width() + 24), 44)));
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

// Left unsized: renumber calls adjustSize after each setText so the label fits its text.
QLabel* make_counter(QWidget* parent, QPoint at) {
    auto* c = new QLabel(parent);
    c->setObjectName("Counter");
    c->setFont(pixel_font("Tahoma", 24, true));
    set_text_colour(c, Qt::white);
    c->move(at);
    return c;
}

QLabel* add_background(QWidget* parent, const AppState& state, QRect r, bool ground) {
    // The ground colour is skipped when a gradient painter already fills the canvas.
    if (ground) set_ground(parent, QColor(51, 51, 51));
    auto* image = new QLabel(parent);
    image->setObjectName("Image1");
    image->setGeometry(r);
    image->setScaledContents(true);
    image->setPixmap(bilder_picture(state, "BGD.bmp"));
    return image;
}

}  // namespace page_layout

SubPage::SubPage(PageForm& p, const QString& name, int n, bool is_overlay)
    : QWidget(p.canvas()), page(p), number(n), overlay(is_overlay) {
    setObjectName(name);
    // The canvas takes its size only when the page is first shown: size the sub-page by the page.
    setGeometry(282, 0, p.width() - 282, std::max({p.height(), p.scroll_range(), 995}));
    background = page_layout::add_background(this, p.state, rect());
    // The places in page_layout are canvas coordinates and the sub-page starts at 282, so kHome at
    // x 1168 lands at 886 inside it.
    const QPoint shift(-282, 0);
    hide();
    if (overlay) {
        back = page_layout::make_button(this, "Back", "Back", page_layout::kHome + shift);
        connect(back, &ClickLabel::clicked, this, &QWidget::hide);
        return;
    }
    home = page_layout::make_button(this, "Home", "Home", page_layout::kHome + shift);
    previous = page_layout::make_button(this, "Previous", "Previous", page_layout::kPrevious + shift);
    next = page_layout::make_button(this, "Next", "Next", page_layout::kNext + shift);
    counter = page_layout::make_counter(this, page_layout::kCounter + shift);
    connect(home, &ClickLabel::clicked, &page, &PageForm::Home);
    // "Previous" on sub-page 2 calls show_part(1), which hides every counted sub-page and leaves
    // the page itself in view.
    connect(previous, &ClickLabel::clicked, this, [this] { page.show_part(number - 1); });
    connect(next, &ClickLabel::clicked, this, [this] { page.show_part(number + 1); });
}

void SubPage::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // Counted sub-pages keep their laid-out places; only an overlay with its "Back" button is
    // rearranged.
    if (!overlay || !back) return;
    // An overlay made smaller than a sub-page keeps its ground whole and "Back" in its lower
    // right corner.
    background->setGeometry(rect());
    // kHome.x() - 282 is 886; an overlay 600 wide with "Back" 90 wide puts it at 600 - 90 - 16 =
    // 494 instead.
    back->move(std::min(page_layout::kHome.x() - 282, width() - back->width() - 16),
               std::min(page_layout::kHome.y(), height() - back->height() - 12));
}

PageForm::PageForm(App& app, const QString& form_name, Options options, WindowTraits traits)
    : Form(app, form_name, std::move(traits)) {
    setWindowTitle(options.caption);
    Form* main = windows.find(WindowRole::Home);
    // Size order: an explicit Options::size, then the home window's size, then 1280×995.
    resize(options.size.isValid() ? options.size : main ? main->size() : QSize(1280, 995));
    if (options.gradient) {
        canvas()->painter = [this](QPainter& p) {
            GradientForm(p, canvas()->width(), canvas()->height(), QColor(120, 120, 120), QColor(20, 20, 20));
        };
    }
    // At least 995 high, the same floor a sub-page's height takes.
    background =
        page_layout::add_background(canvas(), state, {0, 0, width(), std::max(height(), 995)}, !options.gradient);
    background->setObjectName(options.background_name);
    if (options.background_to_screen) stretched_background = background;

    home = page_layout::make_button(canvas(), "Home", "Home", page_layout::kHome);
    connect(home, &ClickLabel::clicked, this, &PageForm::Home);
    if (options.fit_to_screen) fit_form_to_screen(*this);
    canvas()->installEventFilter(this);
}

void PageForm::build_controls() {
    // The navigation frame lies between the background and "Home", as when it was made with them.
    Menu_left_form1 = new TMenu_left_form(state, windows, canvas());
    Menu_left_form1->stackUnder(home);
}

SubPage* PageForm::add_sub_page(const QString& frame_name) {
    // Page 1's navigation is made only with the first sub-page, so a page without parts has no
    // "Previous", "Next" or counter. Its "Previous" is never connected, and renumber keeps it
    // disabled.
    if (!next) {
        previous = page_layout::make_button(canvas(), "Previous", "Previous", page_layout::kPrevious);
        next = page_layout::make_button(canvas(), "Next", "Next", page_layout::kNext);
        counter = page_layout::make_counter(canvas(), page_layout::kCounter);
        connect(next, &ClickLabel::clicked, this, [this] { show_part(2); });
    }
    // Overlays are numbered after the counted sub-pages, so a counted one added later would reuse
    // an overlay's number: with sub-page 2 and overlay 3, the next sub-page would also get 3.
    if (!overlays.isEmpty()) qFatal("page %s: counted sub-pages come before overlays", qPrintable(form_name()));
    // Numbers start at 2 because 1 is the page itself.
    auto* sub = new SubPage(*this, frame_name, int(sub_pages.size()) + 2);
    // Wheel events over a sub-page reach the same filter as those over the canvas.
    sub->installEventFilter(this);
    sub_pages.append(sub);
    renumber();
    return sub;
}

SubPage* PageForm::add_overlay(const QString& frame_name) {
    // With two counted sub-pages (2, 3), the first overlay gets 4 and the next 5.
    auto* sub = new SubPage(*this, frame_name, int(sub_pages.size() + overlays.size()) + 2, true);
    sub->installEventFilter(this);
    overlays.append(sub);
    return sub;
}

SubPage* PageForm::sub_page(int n) const {
    // Sub-pages are made with the page's controls, so the build must run before the search.
    const_cast<PageForm*>(this)->build_now();
    for (SubPage* s : sub_pages)
        if (s->number == n) return s;
    for (SubPage* s : overlays)
        if (s->number == n) return s;
    return nullptr;
}

void PageForm::set_part_background(int n, const QString& file) {
    build_now();
    // 1 is the page's own background and sub_page returns nullptr for it, so it is handled first.
    // qFatal stops the program on an unknown number.
    QLabel* image = n == 1 ? background : sub_page(n) ? sub_page(n)->background : nullptr;
    if (!image) qFatal("page %s: no sub-page %d", qPrintable(form_name()), n);
    image->setPixmap(bilder_picture(state, file));
}

void PageForm::renumber() {
    // The count includes page 1. With two sub-pages it is 3, giving "1/3", "2/3" and "3/3", and
    // only the last sub-page's "Next" is disabled.
    const int count = int(sub_pages.size()) + 1;
    // Called only from add_sub_page, after page 1's buttons exist.
    previous->setEnabled(false);
    next->setEnabled(count > 1);
    counter->setText(QString("1/%1").arg(count));
    counter->adjustSize();
    for (SubPage* s : sub_pages) {
        s->counter->setText(QString("%1/%2").arg(s->number).arg(count));
        s->counter->adjustSize();
        s->next->setEnabled(s->number < count);
    }
}

void PageForm::show_part(int n) {
    build_now();
    for (SubPage* s : overlays) {
        // An overlay's number only opens that overlay; the counted sub-pages keep their state.
        if (s->number != n) continue;
        s->show();
        s->raise();
        return;
    }
    for (SubPage* s : sub_pages) {
        // Parts above n are hidden, and parts below n keep their visibility. Going from 2 to 3
        // leaves 2 under 3, while a jump from 1 to 3 leaves 2 hidden. n = 1 hides every counted
        // sub-page.
        if (s->number <= n) {
            s->setVisible(s->number == n || (s->number < n && s->isVisible()));
            if (s->number == n) s->raise();
        } else {
            s->hide();
        }
    }
    // Open overlays are raised again so they stay above the part just shown.
    for (SubPage* s : overlays)
        if (s->isVisible()) s->raise();
}

int PageForm::shown_part() const {
    const_cast<PageForm*>(this)->build_now();
    int part = 1;
    for (SubPage* s : sub_pages)
        if (!s->isHidden()) part = std::max(part, s->number);
    return part;
}

void PageForm::form_activate() {
    // build_now runs first so Menu_left_form1 exists. The page's own fill runs last, after the
    // name, menu and position are set.
    build_now();
    state.actual_page_name = page_name();
    Menu_left_form1->show_actual_page();
    move(state.Paleft, state.Patop);
    state.actual_page_form = this;
    fill();
}

void PageForm::form_deactivate() {
    // Saved so the next activated page is moved to the same place.
    state.Paleft = x();
    state.Patop = y();
}

void PageForm::Home() {
    hide();
    windows.open(WindowRole::Home);
}

void PageForm::closeEvent(QCloseEvent* e) {
    // The close is accepted and the home window is opened in its place.
    e->accept();
    windows.open(WindowRole::Home);
}

bool PageForm::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::Wheel) {
        // The page's wheel scrolls its navigation menu, not while the pointer rests over its memo.
        if (!memo_guard || !memo_guard->over_memo())
            Menu_left_form1->wheel(static_cast<QWheelEvent*>(e)->angleDelta().y());
        // Wheel events are consumed either way, so the canvas and sub-pages never handle them
        // themselves. One mouse notch usually gives an angleDelta y of 120.
        return true;
    }
    return Form::eventFilter(watched, e);
}
