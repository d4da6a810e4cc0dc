#pragma once
#include <QHash>
#include <QPointer>
#include <QString>
#include <functional>

class Form;

// What a window is to every other: they find it by this, not by its name.
enum class WindowRole { None, Home, Diary };

// Where show_device_page was called from: the entries differ in the titles they give
// the page and in what they do with an unknown type.
enum class DevicePageEntry { Groups, BusbarNumber, DiaryIcon, DeviceChooser, ListLink };

// Every window of the program by its form name. Pages of different folders reach each
// other only through here, so a window the program lacks simply opens nothing.
class Windows {
public:
    void add(Form* window);
    Form* find(const QString& form_name) const;
    // The window that says it has this role (WindowTraits::role): the main window ("Home")
    // and the diary, which every page reaches.
    Form* find(WindowRole role) const;
    template <class T, class Key>
    T* get(const Key& key) const {
        return dynamic_cast<T*>(find(key));
    }
    // Opens the window; false when there is none.
    bool open(const QString& form_name) const;
    bool open(WindowRole role) const;
    // Hides it when it exists.
    void hide(const QString& form_name) const;
    void hide(WindowRole role) const;
    // In creation order.
    const QList<Form*>& all() const { return order_; }
    // The window that records itself under this page name (actual_page_name).
    Form* page(const QString& page_name) const;
    // The window the navigation entry of this caption opens; blanks at its ends do not
    // count ("Generator " and "Generator").
    Form* by_menu_entry(const QString& caption) const;

    // The window whose activation ran last and whose deactivation has not yet: the one that
    // stores the shared position when another window opens.
    Form* active() const;
    void set_active(Form* window);

    // Filled by the device pages' folder: opens the page of the shown device's type.
    // False when the type could not be read or the loaded file does not give it (a box
    // has said so).
    std::function<bool(DevicePageEntry)> show_device_page;

private:
    QHash<QString, Form*> by_name_;
    QHash<WindowRole, Form*> by_role_;
    QList<Form*> order_;
    QPointer<Form> active_;
};
