// Every page of the program as start-up builds it, walked through the shell: it opens from
// its navigation entry with its entry marked and its caption, its parts switch with their
// counters, and "Home" returns to the main window. The pages' own tests need not repeat it.
#include "app/create_windows.h"
#include "core/main_form.h"
#include "core/menu_left_form.h"
#include "core/page_controls.h"
#include "core/page_form.h"
#include "core/screen.h"
#include "devices/device_types.h"
#include "tests/support/fixtures.h"
#include "tests/support/stand_ins.h"
#include "tests/support/test_app.h"

#include <QtTest>

class PagesTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TestApp> t;

    QList<PageForm*> pages() const {
        QList<PageForm*> out;
        for (Form* w : t->windows.all())
            if (auto* p = qobject_cast<PageForm*>(w); p && !p->traits().menu_entry.isEmpty()) out << p;
        return out;
    }
    PageForm* page() {
        QFETCH(QString, name);
        return t->windows.get<PageForm>(name);
    }
    // Another page whose navigation frame leads on.
    PageForm* other_than(PageForm* page) {
        for (PageForm* p : pages())
            if (p != page) return p;
        return page;
    }
    void pages_data() {
        QTest::addColumn<QString>("name");
        for (PageForm* p : pages()) QTest::newRow(qPrintable(p->form_name())) << p->form_name();
    }
    // The device-type code whose device page this is.
    static int code_of(const QString& form_name) {
        for (int code = 0; code <= 14; ++code)
            if (const DeviceType* type = device_type(code); type && form_name == type->page) return code;
        return -1;
    }
    static bool marked(PageForm* page, const QString& caption) {
        return page->Menu_left_form1->entry(caption)->palette().color(QPalette::WindowText) == QColor(255, 255, 0);
    }
    void hide_all() {
        for (Form* w : t->windows.all()) w->hide();
    }

private slots:
    void initTestCase() {
        set_screen_override(1200);
        t = std::make_unique<TestApp>();
        create_windows(t->app);
        // A generator of the sample plant, of the larger variant: every entry of the frame
        // shows, and a sound set fills every page without a box.
        t->dialogs.files = {fixtures::sample_dir() + "/plant/DG1.kdx"};
        t->windows.get<TMainForm>("MainForm")->load_file();
        t->state.Timer3.stop();
        QVERIFY(!pages().isEmpty());
    }
    void cleanupTestCase() {
        qDeleteAll(t->windows.all());
        t.reset();
        set_screen_override(0);
    }
    void init() {
        hide_all();
        t->dialogs.clear();
    }

    // Move the main window, open the list, move it, Home: each window opens where the one
    // before it stood, with the activations in the order the windows get them.
    void the_shared_position_follows_the_window_left() {
        auto* main = t->windows.get<TMainForm>("MainForm");
        Form* list = t->windows.find("paralist");
        main->open();
        QVERIFY(QTest::qWaitForWindowActive(main));
        main->move(120, 80);
        QTest::mouseClick(main->list_area, Qt::LeftButton);
        QVERIFY(QTest::qWaitForWindowActive(list));
        QCOMPARE(list->pos(), QPoint(120, 80));
        list->move(200, 150);
        QTest::mouseClick(list->findChild<ClickLabel*>("Label3"), Qt::LeftButton);  // "Home"
        QVERIFY(QTest::qWaitForWindowActive(main));
        QCOMPARE(main->pos(), QPoint(200, 150));
        // From page to page through the navigation frame, and Home again.
        PageForm* first = pages().first();
        PageForm* second = other_than(first);
        first->open();
        QVERIFY(QTest::qWaitForWindowActive(first));
        QCOMPARE(first->pos(), QPoint(200, 150));
        first->move(60, 30);
        QTest::mouseClick(first->Menu_left_form1->entry(second->traits().menu_entry), Qt::LeftButton);
        QVERIFY(QTest::qWaitForWindowActive(second));
        QCOMPARE(second->pos(), QPoint(60, 30));
        second->move(90, 70);
        QTest::mouseClick(second->home, Qt::LeftButton);
        QVERIFY(QTest::qWaitForWindowActive(main));
        QCOMPARE(main->pos(), QPoint(90, 70));
        QCOMPARE(QPoint(t->state.Paleft, t->state.Patop), QPoint(90, 70));
        t->state.Paleft = t->state.Patop = 0;
    }

    void opens_from_its_navigation_entry_data() { pages_data(); }
    void opens_from_its_navigation_entry() {
        PageForm* target = page();
        PageForm* from = other_than(target);
        from->open();
        const WindowTraits& traits = target->traits();
        if (traits.device_page) {
            const int code = code_of(target->form_name());
            QVERIFY(code >= 0);
            t->state.grid1.set_cell(kValue, 161, "$01" + QString::number(code, 16).toUpper().rightJustified(2, '0'));
        }
        t->state.project_mode = traits.menu_entry == "Overview";
        ClickLabel* entry = from->Menu_left_form1->entry(traits.menu_entry);
        QVERIFY(entry);
        entry->setEnabled(true);  // "Overview" answers in a project, as the pointer over the frame enables it
        QTest::mouseClick(entry, Qt::LeftButton);
        QVERIFY(target->isVisible());
        if (from != target) QVERIFY(!from->isVisible());
        QCOMPARE(t->state.actual_page_name, target->page_name());
        QCOMPARE(t->state.actual_page_form.data(), target);
        QVERIFY(marked(target, traits.menu_entry));
        const KnownWindow* known = known_window(target->form_name());
        QVERIFY(known);
        QCOMPARE(target->windowTitle(), known->caption);
        // The main window's width; the generator protection page keeps its laid-out one.
        QCOMPARE(target->size().width(), target->form_name() == "ConsumerForm" ? 1272 : 1280);
        QCOMPARE(t->dialogs.texts(), QStringList{});
        t->state.project_mode = false;
    }

    // Every orange link of every window leads to a window start-up built, and its click
    // opens that window: a typo in a target or a page left out of the start-up order fails.
    void every_link_opens_its_target_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("index");
        for (Form* w : t->windows.all()) {
            w->build_now();
            const QList<LinkLabel*> links = w->findChildren<LinkLabel*>();
            for (int i = 0; i < links.size(); ++i)
                if (!links[i]->target.isEmpty())
                    QTest::newRow(qPrintable(w->form_name() + "/" + links[i]->objectName() + "#" + QString::number(i)))
                        << w->form_name() << i;
        }
    }
    void every_link_opens_its_target() {
        QFETCH(QString, name);
        QFETCH(int, index);
        Form* from = t->windows.find(name);
        LinkLabel* link = from->findChildren<LinkLabel*>().at(index);
        Form* target = t->windows.find(link->target);
        QVERIFY2(target, qPrintable(link->target));
        from->open();
        link->setEnabled(true);  // a gate may hold it; where it leads is the question here
        QTest::mouseClick(link, Qt::LeftButton);
        QVERIFY2(target->isVisible(), qPrintable(link->target));
    }

    // The notes on the third module's inputs stand in two labels, the second beginning with
    // a blank ("Only with MIR700#3:15" and " active (DI 7)"): the first one's text ends
    // before the second begins, so the blank shows.
    void the_input_notes_keep_their_blank_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("pairs");
        QTest::newRow("generator") << "GraphicForm" << 2;
        QTest::newRow("emergency generator") << "EMGeneratorForm" << 2;
        QTest::newRow("transformer secondary") << "TrasSform" << 1;
        QTest::newRow("breaker") << "Currentform" << 1;
        QTest::newRow("transformer group") << "EditGroup" << 1;
    }
    void the_input_notes_keep_their_blank() {
        QFETCH(int, pairs);
        PageForm* p = page();
        p->build_now();
        const QList<QLabel*> labels = p->findChildren<QLabel*>();
        int found = 0;
        for (QLabel* first : labels) {
            if (!first->text().startsWith("Only with MIR700#3:")) continue;
            QLabel* second = nullptr;
            for (QLabel* l : labels)
                if (l->parent() == first->parent() && l->y() == first->y() && l->text().startsWith(" active (DI ") &&
                    l->x() > first->x() && (!second || l->x() < second->x()))
                    second = l;
            QVERIFY2(second, qPrintable(first->text()));
            const int first_ends = first->x() + QFontMetrics(first->font()).horizontalAdvance(first->text());
            QVERIFY2(first_ends <= second->x(), qPrintable(QString("%1 ends at %2, %3 begins at %4")
                                                               .arg(first->text())
                                                               .arg(first_ends)
                                                               .arg(second->text())
                                                               .arg(second->x())));
            ++found;
        }
        QCOMPARE(found, pairs);
    }

    void parts_switch_with_their_counters_data() { pages_data(); }
    void parts_switch_with_their_counters() {
        PageForm* p = page();
        p->open();
        p->show_part(1);
        const int parts = int(p->sub_pages.size()) + 1;
        if (parts == 1) {
            QVERIFY(!p->next);  // a page of one part has no "Next", "Previous" or counter
            return;
        }
        QCOMPARE(p->counter->text(), QString("1/%1").arg(parts));
        QVERIFY(!p->previous->isEnabled());
        QVERIFY(p->next->isEnabled());
        for (SubPage* s : p->sub_pages) {
            QCOMPARE(s->counter->text(), QString("%1/%2").arg(s->number).arg(parts));
            QCOMPARE(s->x(), 282);
            QVERIFY(s->isHidden());
            QCOMPARE(s->next->isEnabled(), s->number < parts);
        }
        QTest::mouseClick(p->next, Qt::LeftButton);
        QCOMPARE(p->shown_part(), 2);
        for (SubPage* s : p->sub_pages) {
            if (s->number == parts) break;
            QTest::mouseClick(s->next, Qt::LeftButton);
            QCOMPARE(p->shown_part(), s->number + 1);
        }
        for (int n = parts; n > 1; --n) {
            QTest::mouseClick(p->sub_pages[n - 2]->previous, Qt::LeftButton);
            QCOMPARE(p->shown_part(), n - 1);
        }
        QVERIFY(p->isVisible());
    }

    void home_returns_from_every_part_data() { pages_data(); }
    void home_returns_from_every_part() {
        PageForm* p = page();
        auto* main = t->windows.find("MainForm");
        for (int part = 1; part <= int(p->sub_pages.size()) + 1; ++part) {
            hide_all();
            p->open();
            p->show_part(part);
            ClickLabel* home = part == 1 ? p->home : p->sub_pages[part - 2]->home;
            QVERIFY(home->isVisible());
            QTest::mouseClick(home, Qt::LeftButton);
            QVERIFY2(!p->isVisible(), qPrintable(QString("part %1").arg(part)));
            QVERIFY(main->isVisible());
        }
        p->show_part(1);
    }
};

QTEST_MAIN(PagesTest)
#include "tst_pages.moc"
