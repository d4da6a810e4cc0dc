// The boxes the user sees: above the stay-on-top diary, and a save that needs a name.
#include "core/qt_dialogs.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>

class QtDialogsTest : public QObject {
    Q_OBJECT
    QtDialogs dialogs;
    QTemporaryDir dir;

    // Runs step on the box once it is open, as the user would act on it, while the call
    // that opened it waits.
    static void when_open(std::function<void(QWidget*)> step) {
        QTimer::singleShot(0, [step] {
            QTRY_VERIFY(QApplication::activeModalWidget());
            step(QApplication::activeModalWidget());
        });
    }
    static void close(QWidget* box) {
        if (auto* d = qobject_cast<QDialog*>(box)) d->reject();
    }
    Dialogs::FileRequest kdx_request() const { return {"Save", dir.path(), "Kdx Files (*.kdx)", "kdx", "*.kdx"}; }
    // Presses Enter in the name field with the text typed; Save's own default action.
    static void type_and_save(QWidget* box, const QString& typed) {
        auto* edit = box->findChild<QLineEdit*>("fileNameEdit");
        if (!edit) return;
        if (!typed.isNull()) {
            edit->clear();
            QTest::keyClicks(edit, typed);
        }
        QTest::keyClick(edit, Qt::Key_Return);
    }

private slots:
    void every_box_stays_above_the_diary_data() {
        QTest::addColumn<QString>("kind");
        for (const char* kind :
             {"message", "warning", "question", "changes question", "open", "save", "folder", "input"})
            QTest::newRow(kind) << kind;
    }
    void every_box_stays_above_the_diary() {
        QFETCH(QString, kind);
        // The diary's own flags: a tool window that stays on top.
        QWidget diary(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint);
        diary.show();
        diary.activateWindow();
        bool on_top = false;
        when_open([&](QWidget* box) {
            on_top = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint) && box->isModal();
            close(box);
        });
        const Dialogs::FileRequest files{"Open", dir.path(), "Kdx Files (*.kdx)", "kdx", {}};
        if (kind == "message") dialogs.message("Limit check is done");
        if (kind == "warning") dialogs.warning("Online Mode will be closed!");
        if (kind == "question") dialogs.ask_yes_no("Tarvelo", "exists already. Would you override it?");
        if (kind == "changes question") dialogs.ask_save_discard_cancel("Tarvelo", "The changes of DG1 are not saved.");
        if (kind == "open") dialogs.open_file(files);
        if (kind == "save") dialogs.save_file(files);
        if (kind == "folder") dialogs.choose_folder("Select folder", dir.path());
        if (kind == "input") dialogs.input_text("Device", "Number", "1");
        QVERIFY(on_top);
    }

    // The question about changes not saved: its three buttons by their words, Save the
    // default; Escape and a close of the box cancel.
    void the_changes_question_answers_by_its_buttons_data() {
        QTest::addColumn<QString>("act");
        QTest::addColumn<int>("choice");
        QTest::newRow("Save") << "Save" << int(Dialogs::Choice::Save);
        QTest::newRow("Discard") << "Discard" << int(Dialogs::Choice::Discard);
        QTest::newRow("Cancel") << "Cancel" << int(Dialogs::Choice::Cancel);
        QTest::newRow("Return") << "Return" << int(Dialogs::Choice::Save);
        QTest::newRow("Escape") << "Escape" << int(Dialogs::Choice::Cancel);
        QTest::newRow("closed") << "close" << int(Dialogs::Choice::Cancel);
    }
    void the_changes_question_answers_by_its_buttons() {
        QFETCH(QString, act);
        QFETCH(int, choice);
        QStringList buttons;
        QString title, text;
        when_open([&](QWidget* box) {
            title = box->windowTitle();
            for (QLabel* l : box->findChildren<QLabel*>())
                if (l->text().startsWith("The changes")) text = l->text();
            QPushButton* pressed = nullptr;
            for (QPushButton* b : box->findChildren<QPushButton*>()) {
                buttons << b->text();
                if (b->text() == act) pressed = b;
            }
            buttons.sort();
            if (pressed)
                QTest::mouseClick(pressed, Qt::LeftButton);
            else if (act == "Return")
                QTest::keyClick(box, Qt::Key_Return);
            else if (act == "Escape")
                QTest::keyClick(box, Qt::Key_Escape);
            else
                close(box);
        });
        const auto answer =
            dialogs.ask_save_discard_cancel("Tarvelo", "The changes of DG1 and TR1 are not saved. Save them?");
        QCOMPARE(int(answer), choice);
        QCOMPARE(title, QString("Tarvelo"));
        QCOMPARE(text, QString("The changes of DG1 and TR1 are not saved. Save them?"));
        QCOMPARE(buttons, (QStringList{"Cancel", "Discard", "Save"}));
    }

    // Save pressed without a name typed, or with the filter's pattern typed, writes
    // nothing: the dialog stays open until the user gives a name or cancels.
    void save_needs_a_name_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("nothing typed") << QString() << QString();
        QTest::newRow("the filter typed") << "*.kdx" << QString();
        QTest::newRow("a question mark") << "G?.kdx" << QString();
        QTest::newRow("a name") << "G1"
                                << "G1.kdx";
    }
    void save_needs_a_name() {
        QFETCH(QString, typed);
        QFETCH(QString, chosen);
        bool stayed_open = false;
        QString offered;
        when_open([&](QWidget* box) {
            const auto* edit = box->findChild<QLineEdit*>("fileNameEdit");
            offered = edit ? edit->text() : "no name field";
            type_and_save(box, typed);
            stayed_open = box->isVisible();
            if (stayed_open) close(box);
        });
        const QString path = dialogs.save_file(kdx_request());
        QCOMPARE(offered, QString());  // the filter's "*.kdx" is no name to offer
        QCOMPARE(stayed_open, chosen.isEmpty());
        QCOMPARE(path, chosen.isEmpty() ? QString() : dir.filePath(chosen));
    }
};

QTEST_MAIN(QtDialogsTest)
#include "tst_qt_dialogs.moc"
