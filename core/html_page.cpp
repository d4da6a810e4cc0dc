/*
 * Builds the help window and a browser limited to one folder. Clicked links and every resource
 * load are resolved against the current source, have their fragment removed, and are checked
 * against the canonical path of the help folder before QTextBrowser acts on them.
 * open_parameter_help sets the folder, checks the number and loads the page; the back and forward
 * buttons follow the browser's history signals.
 */
#include "core/html_page.h"

#include "core/model/app_state.h"

#include <QDir>
#include <QFileInfo>
#include <QPushButton>

HelpBrowser::HelpBrowser(QWidget* parent) : QTextBrowser(parent) {
    // Qt does not follow links itself; anchorClicked goes to follow(), which makes the folder
    // check first.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, &HelpBrowser::follow);
}

bool HelpBrowser::inside_help_folder(const QUrl& url) const {
    if (!url.isLocalFile() || help_folder.isEmpty()) return false;
    const QString folder = QFileInfo(help_folder).canonicalFilePath();
    const QString file = QFileInfo(url.toLocalFile()).canonicalFilePath();
    // canonicalFilePath is empty for a file that does not exist, so a missing file fails; the
    // added "/" stops a sibling folder such as PARA_HTM2 from matching PARA_HTM.
    return !folder.isEmpty() && !file.isEmpty() && file.startsWith(folder + "/");
}

void HelpBrowser::follow(const QUrl& url) {
    QUrl target = source().resolved(url);
    target.setFragment({});
    // The fragment is removed only for the check; the page loads with it, so an anchor inside the
    // page still scrolls to its place.
    if (inside_help_folder(target)) setSource(source().resolved(url));
}

QVariant HelpBrowser::loadResource(int type, const QUrl& name) {
    const QUrl resolved = source().resolved(name);
    QUrl file = resolved;
    file.setFragment({});
    // An empty QVariant leaves the resource unloaded.
    if (!inside_help_folder(file)) return {};
    return QTextBrowser::loadResource(type, resolved);
}

THTML_Page::THTML_Page(App& app) : Form(app, "HTML_Page") {
    setWindowTitle("HTML_Page");
    resize(1140, 978);
    const QFont f = pixel_font("Arial", 27);
    Back_Button = new QPushButton("<", canvas());
    Back_Button->setObjectName("Back_Button");
    Back_Button->setGeometry(8, 8, 89, 33);
    Back_Button->setFont(f);
    Forward_Button = new QPushButton(">", canvas());
    Forward_Button->setObjectName("Forward_Button");
    Forward_Button->setGeometry(112, 8, 89, 33);
    Forward_Button->setFont(f);
    Browser = new HelpBrowser(canvas());
    Browser->setObjectName("Browser");
    Browser->setGeometry(0, 48, 1129, 900);
    Back_Button->setEnabled(false);
    Forward_Button->setEnabled(false);
    connect(Back_Button, &QPushButton::clicked, Browser, &QTextBrowser::backward);
    connect(Forward_Button, &QPushButton::clicked, Browser, &QTextBrowser::forward);
    connect(Browser, &QTextBrowser::backwardAvailable, Back_Button, &QWidget::setEnabled);
    connect(Browser, &QTextBrowser::forwardAvailable, Forward_Button, &QWidget::setEnabled);
}

void THTML_Page::open_parameter_help(const QString& number) {
    // The window is hidden first, so it stays hidden when no page is found.
    hide();
    Browser->help_folder = state.start_dir + "/PARA_HTM";
    // Only a parameter number names a help page; nothing typed can reach another file.
    bool digits = !number.isEmpty();
    // An empty number, or any character outside 0-9, fails: "12" passes, "1a" and "../x" do not.
    for (QChar c : number) digits = digits && c >= '0' && c <= '9';
    const QString path = Browser->help_folder + "/parameter" + number + ".htm";
    if (!digits || !QFileInfo(path).isFile()) {
        dialogs.message("No help available");
        return;
    }
    Browser->setSource(QUrl::fromLocalFile(path));
    show();
}
