#pragma once
#include "core/form.h"

#include <QPushButton>
#include <QTextBrowser>

// Shows the help pages below the start directory and nothing else: a link that leaves
// the help folder is not followed, and no resource outside it is loaded.
class HelpBrowser : public QTextBrowser {
    Q_OBJECT
public:
    explicit HelpBrowser(QWidget* parent = nullptr);
    QString help_folder;
    bool inside_help_folder(const QUrl& url) const;
    QVariant loadResource(int type, const QUrl& name) override;

private:
    void follow(const QUrl& url);
};

// One HTML help page per parameter, with back and forward.
class THTML_Page : public Form {
    Q_OBJECT
public:
    explicit THTML_Page(App& app);

    // Hides the window; shows the help page of parameter number, or "No help available".
    void open_parameter_help(const QString& number);

    HelpBrowser* Browser = nullptr;
    QPushButton* Back_Button = nullptr;
    QPushButton* Forward_Button = nullptr;
};
