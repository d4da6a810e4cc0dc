// The two bit-mask editors: the word in the boxes and the hex field, the list's editor
// storing through the hex path, the search's editor writing into its row after the upper
// limit, and both hidden whenever the table takes another file or device.
#include "core/diary_form.h"
#include "tests/support/fixtures.h"
#include "tests/support/page_test.h"
#include "tools/bit_mask_editor.h"
#include "tools/paralist.h"
#include "tools/search_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QtTest>

namespace {
const QString kTooHigh = "The input is to high ";
}

class BitMaskEditorTest : public PageTest<TForm2> {
    Q_OBJECT
    TForm2*& editor = page;
    Tparalist* list = nullptr;
    TSearchADV* search = nullptr;
    TBitmasksearchform* search_editor = nullptr;

    TForm2* make_page() override {
        list = t->make<Tparalist>();
        search = t->make<TSearchADV>();
        auto* e = t->make<TForm2>();
        search_editor = t->make<TBitmasksearchform>();
        install_bit_mask_editors(t->app);
        return e;
    }
    void fill_table() override { load("G1.kdx", fixtures::parameter_lines(512)); }

    // What was changed before is given up.
    void load(const QString& name, const QStringList& lines) {
        t->dialogs.files = {fixtures::write_file(t->start.path(), name, lines)};
        t->dialogs.choices = {Dialogs::Choice::Discard};
        main->load_file();
        t->dialogs.choices.clear();
        t->dialogs.clear();
    }
    // The "Par.New" field of the list row that shows parameter n (1..20 as opened).
    FieldEdit* list_value(int n) { return list->field(n, kValue); }
    void open_list_editor(int n, const QString& word) {
        set_word(n, word);
        main->list_click();
        QTest::mouseDClick(list_value(n), Qt::LeftButton);
    }
    // The search showing code, then a double-click on its reaction row F1..F4.
    void open_search_editor(const QString& code, int slot) {
        main->search_click();
        QTest::mouseClick(search->Edit67, Qt::LeftButton);
        QTest::keyClicks(search->Edit67, code);
        QTest::keyClick(search->Edit67, Qt::Key_Return);
        QTest::mouseDClick(search->field(10 + slot, kValue), Qt::LeftButton);
    }
    static QList<int> ticked(const BitMaskEditor* e) {
        QList<int> bits;
        for (int b = 15; b >= 0; --b)
            for (int n = 1; n <= 16; ++n)
                if (BitMaskEditor::bit_of_box(n) == 1 << b && e->box(n)->isChecked()) bits << b;
        return bits;
    }
    static QCheckBox* box_of_bit(const BitMaskEditor* e, int bit) {
        for (int n = 1; n <= 16; ++n)
            if (BitMaskEditor::bit_of_box(n) == 1 << bit) return e->box(n);
        return nullptr;
    }

private slots:
    void the_boxes_follow_the_word_and_the_clicks() {
        open_list_editor(7, "$A5F0");
        QVERIFY(editor->isVisible());
        QCOMPARE(editor->Edit2->text(), QString("7"));
        QCOMPARE(editor->Edit1->text(), QString("$A5F0"));
        QCOMPARE(ticked(editor), (QList<int>{15, 13, 10, 8, 7, 6, 5, 4}));
        QTest::mouseClick(box_of_bit(editor, 0), Qt::LeftButton);
        QCOMPARE(editor->Edit1->text(), QString("$A5F1"));
        QTest::mouseClick(box_of_bit(editor, 15), Qt::LeftButton);
        QCOMPARE(editor->Edit1->text(), QString("$25F1"));
        QCOMPARE(t->state.bit_mask_value, 0x25F1);
        QCOMPARE(cell(7), QString("$A5F0"));  // nothing stored by ticking
    }

    // Four columns, bits 15..12, 11..8, 7..4, 3..0 from the left, the highest on top; the
    // search's captions keep their blanks.
    void the_boxes_stand_as_laid_out() {
        for (const BitMaskEditor* e : std::initializer_list<const BitMaskEditor*>{editor, search_editor}) {
            for (int bit = 0; bit < 16; ++bit) {
                const QRect at = box_of_bit(e, bit)->geometry();
                if (bit % 4 != 3) QVERIFY(at.top() > box_of_bit(e, bit + 1)->geometry().top());
                if (bit < 12) QVERIFY(at.left() > box_of_bit(e, bit + 4)->geometry().left());
            }
        }
        QCOMPARE(editor->box(9)->text(), QString("Bit 0"));
        QCOMPARE(editor->box(1)->text(), QString("Bit 8"));
        QStringList search_captions;
        for (int bit = 0; bit < 8; ++bit) search_captions << box_of_bit(search_editor, bit)->text();
        QCOMPARE(search_captions,
                 (QStringList{"Bit 0 ", "Bit 1 ", "Bit 2 ", "Bit 3 ", "Bit 4 ", "Bit 5", "Bit 6 ", "Bit 7"}));
        QCOMPARE(editor->size(), QSize(374, 259));
        QCOMPARE(search_editor->size(), QSize(478, 295));
        QVERIFY(editor->Edit1->isReadOnly());
        QVERIFY(!search_editor->Edit1->isReadOnly());
        QVERIFY(editor->Edit2->isHidden());
    }

    // One working value: whichever editor was used before, the word opened is what shows.
    void the_word_opened_is_what_shows() {
        set_word(102, "$0002");
        open_search_editor("50", 2);  // F2 is Par. 102
        QVERIFY(search_editor->isVisible());
        QCOMPARE(search_editor->Edit1->text(), QString("$0002"));
        open_list_editor(5, "$0005");
        QCOMPARE(editor->Edit1->text(), QString("$0005"));
        QCOMPARE(ticked(editor), (QList<int>{2, 0}));
        QTest::mouseDClick(list_value(5), Qt::LeftButton);  // the same word again
        QCOMPARE(editor->Edit1->text(), QString("$0005"));
        QCOMPARE(ticked(editor), (QList<int>{2, 0}));
    }

    void a_list_value_that_is_no_word_opens_nothing_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("decimal") << "100" << QStringList{};
        QTest::newRow("empty") << "" << QStringList{};
        QTest::newRow("not hexadecimal") << "$12G" << QStringList{"'$12G' is not a valid integer value"};
    }
    void a_list_value_that_is_no_word_opens_nothing() {
        QFETCH(QString, text);
        QFETCH(QStringList, messages);
        main->list_click();
        list_value(7)->fill_quietly(text);
        QTest::mouseDClick(list_value(7), Qt::LeftButton);
        QVERIFY(!editor->isVisible());
        QCOMPARE(t->dialogs.texts(), messages);
    }

    // The hex path: no decimal check and no limit check, into the parameter the editor was
    // opened for, however the list has moved since.
    void upload_stores_the_word_into_its_parameter() {
        set(12, "$0000", "0", "10");  // limits a decimal store would break
        main->list_click();
        list_value(12)->fill_quietly("$0000");
        QTest::mouseDClick(list_value(12), Qt::LeftButton);
        for (int b : {0, 1, 2, 3, 4, 5, 6, 7}) QTest::mouseClick(box_of_bit(editor, b), Qt::LeftButton);
        for (int i = 0; i < 30; ++i) list->BT_DownClick();
        const QStringList before = [&] {
            QStringList out;
            for (int r = 1; r <= kLastRow; ++r) out << cell(r);
            return out;
        }();
        QTest::mouseClick(editor->write_back, Qt::LeftButton);
        QCOMPARE(cell(12), QString("$00FF"));
        for (int r = 1; r <= kLastRow; ++r)
            if (r != 12) QCOMPARE(cell(r), before[r - 1]);
        QVERIFY(t->dialogs.texts().isEmpty());
        QVERIFY(!editor->isVisible());
    }

    // The word written back shows at once in the list's row of its parameter, wherever the
    // list has moved it, whichever editor wrote it.
    void the_word_written_back_shows_in_the_list_data() {
        QTest::addColumn<bool>("from_search");
        QTest::newRow("the list's editor") << false;
        QTest::newRow("the search's editor") << true;
    }
    void the_word_written_back_shows_in_the_list() {
        QFETCH(bool, from_search);
        const int n = from_search ? 101 : 7;  // F1 of "50"
        set_word(n, "$0001");
        main->list_click();
        while (list->first_row() < n - 4) list->BT_DownClick();
        FieldEdit* shown = list_value(5);
        QCOMPARE(list->field(5, kNumber)->text(), QString::number(n));
        QCOMPARE(shown->text(), QString("$0001"));
        BitMaskEditor* e = editor;
        if (from_search) {
            QVERIFY(t->windows.open("SearchADV"));
            search->Edit67->setText("50");
            search->search();
            QTest::mouseDClick(search->field(11, kValue), Qt::LeftButton);
            e = search_editor;
        } else {
            QTest::mouseDClick(shown, Qt::LeftButton);
        }
        QVERIFY(e->isVisible());
        QTest::mouseClick(box_of_bit(e, 4), Qt::LeftButton);
        QTest::mouseClick(e->write_back, Qt::LeftButton);
        QCOMPARE(cell(n), QString("$0011"));
        QCOMPARE(shown->text(), QString("$0011"));
        QVERIFY(t->dialogs.texts().isEmpty());
    }

    void back_stores_nothing() {
        open_list_editor(7, "$0001");
        QTest::mouseClick(box_of_bit(editor, 4), Qt::LeftButton);
        QTest::mouseClick(editor->back, Qt::LeftButton);
        QVERIFY(!editor->isVisible());
        QCOMPARE(cell(7), QString("$0001"));
        open_search_editor("50", 1);
        QTest::mouseClick(search_editor->back, Qt::LeftButton);
        QVERIFY(!search_editor->isVisible());
    }

    // The search's editor writes into its row's "Par. New" when the row's upper limit
    // allows; that row stores it under its parameter (F1 of "50" is Par. 101).
    void input_in_the_grid_data() {
        QTest::addColumn<QString>("upper");
        QTest::addColumn<QString>("typed");  // into the hex field; empty: the boxes' word
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("below the limit") << "$00FF"
                                         << ""
                                         << "$0081" << QStringList{};
        QTest::newRow("at the limit") << "$00FF"
                                      << "$00FF"
                                      << "$00FF" << QStringList{};
        QTest::newRow("above the limit") << "$00FF"
                                         << "$0100"
                                         << "$0001" << QStringList{kTooHigh};
        QTest::newRow("a decimal typed") << "$00FF"
                                         << "12"
                                         << "12" << QStringList{};
        QTest::newRow("not a number") << "$00FF"
                                      << "$12G"
                                      << "$0001" << QStringList{"'$12G' is not a valid integer value"};
        QTest::newRow("an upper limit that is no number")
            << "max"
            << "$0002"
            << "$0001" << QStringList{"'max' is not a valid integer value"};
    }
    void input_in_the_grid() {
        QFETCH(QString, upper);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(QStringList, messages);
        set(101, "$0001", "$0000", upper);
        open_search_editor("50", 1);
        QCOMPARE(search_editor->Edit2->text(), QString("1"));
        QCOMPARE(search_editor->Edit1->text(), QString("$0001"));
        if (typed.isEmpty())
            QTest::mouseClick(box_of_bit(search_editor, 7), Qt::LeftButton);
        else
            keys(search_editor->Edit1, typed);
        t->dialogs.clear();
        QTest::mouseClick(search_editor->write_back, Qt::LeftButton);
        QCOMPARE(cell(101), stored);
        QCOMPARE(search->field(11, kValue)->text(), stored);
        QCOMPARE(t->dialogs.texts(), messages);
        if (messages == QStringList{kTooHigh}) QCOMPARE(t->dialogs.texts(Dialogs::Kind::Information), messages);
        QVERIFY(search_editor->isVisible());  // it stays open
    }

    // The slot decides, not what the row shows now; a row without a word hands nothing over.
    void the_slot_decides_the_row() {
        set_word(102, "$0004");
        open_search_editor("50", 2);
        QTest::mouseClick(search->Edit67, Qt::LeftButton);
        QTest::keyClicks(search->Edit67, "27");  // F2 now shows Par. 109
        QTest::keyClick(search->Edit67, Qt::Key_Return);
        set_word(109, "$0000");
        search->refill_rows();
        QTest::mouseClick(box_of_bit(search_editor, 8), Qt::LeftButton);
        QTest::mouseClick(search_editor->write_back, Qt::LeftButton);
        QCOMPARE(cell(109), QString("$0104"));
        QCOMPARE(cell(102), QString("$0004"));

        QTest::mouseClick(search->Edit67, Qt::LeftButton);
        QTest::keyClicks(search->Edit67, "51LR");
        QTest::keyClick(search->Edit67, Qt::Key_Return);
        QTest::mouseDClick(search->field(11, kValue), Qt::LeftButton);  // F1 empty
        QCOMPARE(search_editor->Edit2->text(), QString("1"));
        QCOMPARE(search_editor->Edit1->text(), QString("$0104"));  // as shown last
    }

    // Whatever a load or a device switch brings, an editor left open never writes the word
    // of the file or device before into it.
    // Tool windows that stay on top, with a caption and no minimise, maximise or close
    // icon: the diary's border.
    void both_have_the_diarys_border() {
        auto* diary = t->make<TDiaryform>();
        for (BitMaskEditor* e : std::initializer_list<BitMaskEditor*>{editor, search_editor}) {
            e->show();
            QVERIFY(QTest::qWaitForWindowExposed(e));
            QCOMPARE(e->windowType(), Qt::Tool);
            QCOMPARE(e->windowFlags(), diary->windowFlags());
            for (Qt::WindowType icon : {Qt::WindowMinimizeButtonHint, Qt::WindowMaximizeButtonHint,
                                        Qt::WindowCloseButtonHint, Qt::WindowSystemMenuHint})
                QVERIFY(!(e->windowFlags() & icon));
            QCOMPARE(e->windowTitle(), QString("Bit mask"));
        }
    }

    // A window manager may draw minimise and maximise all the same (openbox does): the
    // editors and the diary keep their laid-out state, so none goes out of sight.
    void minimise_and_maximise_change_nothing_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("state");
        for (const char* w : {"Form2", "Bitmasksearchform", "Diaryform"}) {
            QTest::addRow("%s minimised", w) << QString(w) << int(Qt::WindowMinimized);
            QTest::addRow("%s maximised", w) << QString(w) << int(Qt::WindowMaximized);
        }
    }
    void minimise_and_maximise_change_nothing() {
        QFETCH(QString, window);
        QFETCH(int, state);
        t->make<TDiaryform>();
        QWidget* w = t->windows.find(window);
        QVERIFY(w);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        const QRect laid_out = w->geometry();
        w->setWindowState(Qt::WindowStates(state));
        QTRY_COMPARE(w->windowState(), Qt::WindowNoState);
        QVERIFY(w->isVisible());
        QTRY_COMPARE(w->geometry(), laid_out);
    }

    void both_hide_when_the_table_changes_data() {
        QTest::addColumn<QString>("change");
        QTest::newRow("another file") << "file";
        QTest::newRow("the same file again") << "same";
        QTest::newRow("a project") << "project";
        QTest::newRow("the device chooser") << "chooser";
    }
    void both_hide_when_the_table_changes() {
        QFETCH(QString, change);
        const QString folder = t->start.path() + "/plant";
        fixtures::write_file(folder, "G1.kdx", fixtures::parameter_lines(512));
        fixtures::write_file(folder, "G2.kdx", fixtures::parameter_lines(512));
        auto* diary = t->make<TDiaryform>();
        if (change == "chooser") {
            t->dialogs.files = {folder};
            main->load_project_click();
            t->dialogs.clear();
        }
        set_word(101, "$0001");
        open_search_editor("50", 1);
        open_list_editor(7, "$00F0");
        QVERIFY(editor->isVisible());
        QVERIFY(search_editor->isVisible());
        if (change == "file") load("G2.kdx", fixtures::parameter_lines(300));
        if (change == "same") load("G1.kdx", fixtures::parameter_lines(512));
        if (change == "project") {
            t->dialogs.files = {folder};
            t->dialogs.choices = {Dialogs::Choice::Discard};
            main->load_project_click();
        }
        if (change == "chooser") diary->actual_device->setCurrentIndex(1);
        QVERIFY(!editor->isVisible());
        QVERIFY(!search_editor->isVisible());
    }
};

QTEST_MAIN(BitMaskEditorTest)
#include "tst_bit_mask_editor.moc"
