#pragma once
// What the tests of the device pages share: the three words they edit (and the word of
// "Activate Down3"), and a byte typed into a field compared with the four words after.
#include "core/page_controls.h"
#include "tests/support/page_test.h"

#include <QLabel>
#include <QMap>
#include <QtTest>

template <class Page>
class DevicePageTest : public PageTest<Page> {
protected:
    using PageTest<Page>::t;
    using PageTest<Page>::page;

    static inline const QList<int> kWords = {91, 161, 162, 189};

    void fill_table() override {
        this->set_word(161, "$0C01");
        this->set_word(162, "$1E14");
        this->set_word(91, "$0A1E");
        this->set_word(189, "$0000");
    }
    QMap<int, QString> words() const {
        QMap<int, QString> w;
        for (int row : kWords) w[row] = this->cell(row);
        return w;
    }
    // As the user types it; an empty text is the field's text deleted.
    void enter(const QString& field, const QString& text) {
        if (!text.isEmpty()) return this->type(field, text);
        FieldEdit* f = page->field(field);
        f->selectAll();
        QTest::keyClick(f, Qt::Key_Backspace);
        QTest::keyClick(f, Qt::Key_Return);
    }
    // Every text the page shows in its labels, help lines included.
    QStringList label_texts() const {
        QStringList texts;
        for (const QLabel* l : page->template findChildren<QLabel*>()) texts << l->text();
        return texts;
    }
    void check_lines(const QStringList& lines) const {
        const QStringList texts = label_texts();
        for (const QString& line : lines) QVERIFY2(texts.contains(line), qPrintable(line));
    }
    QString shown(const QString& field) const { return page->field(field)->text(); }
    QStringList shown(const QStringList& fields) const {
        QStringList s;
        for (const QString& f : fields) s << shown(f);
        return s;
    }

    // A byte typed key by key: exactly that word changes, to `stored`.
    static void byte_field_columns() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
    }
    void check_byte_field() {
        QFETCH(QString, field);
        QFETCH(int, row);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        this->open();
        QMap<int, QString> expected = words();
        expected[row] = stored;
        enter(field, typed);
        QCOMPARE(words(), expected);
        QCOMPARE(shown(field), typed);
        QCOMPARE(t->dialogs.texts(), QStringList{});
    }

    // A mirror group: what is typed into `field` shows in every member, and only what
    // was stored.
    static void mirror_columns() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QStringList>("messages");
    }
    void check_mirror_group(int row, const QStringList& group) {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QFETCH(QStringList, messages);
        this->open();
        enter(field, typed);
        QCOMPARE(this->cell(row), stored);
        QCOMPARE(this->shown(group), QStringList(QList<QString>(group.size(), shown)));
        QCOMPARE(t->dialogs.texts(), messages);
    }
};
